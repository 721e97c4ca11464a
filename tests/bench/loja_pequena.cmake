# Runs zantu-bench on a small shop in an empty temporary folder and fails when it ends badly, when a
# benchmark reports an error or when the summary of the figures (with the lists' ratios) is missing.
file(REMOVE_RECURSE ${PASTA})
file(MAKE_DIRECTORY ${PASTA})
set(ENV{TMPDIR} ${PASTA})
execute_process(
  COMMAND ${BENCH} --loja-pequena --benchmark_min_time=0.001 --benchmark_color=false
  RESULT_VARIABLE codigo
  OUTPUT_VARIABLE saida
  ERROR_VARIABLE erros)
message("${saida}")
message("${erros}")
if(NOT codigo EQUAL 0)
  message(FATAL_ERROR "zantu-bench terminou com ${codigo}")
endif()
if(saida MATCHES "ERROR OCCURRED")
  message(FATAL_ERROR "um benchmark falhou")
endif()
if(NOT saida MATCHES "\nResumo\n")
  message(FATAL_ERROR "sem o resumo das metas")
endif()
# Each list is measured against its service alone: the ratio stands beside it.
foreach(lista receber_listar_mes os_listar_sem_filtro rel_comissoes_ano vendas_listar_mes)
  if(NOT saida MATCHES "\n${lista} [^\n]*razão [0-9]")
    message(FATAL_ERROR "${lista} sem a razão sobre o serviço")
  endif()
endforeach()
file(REMOVE_RECURSE ${PASTA})
