# Compares the checked-in page types (ARQUIVO) with what zantu-descrever (DESCREVER) writes now.
execute_process(COMMAND ${DESCREVER} OUTPUT_VARIABLE gerado RESULT_VARIABLE resultado)
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "zantu-descrever falhou (${resultado}).")
endif()
file(READ ${ARQUIVO} atual)
if(NOT gerado STREQUAL atual)
  message(FATAL_ERROR
    "${ARQUIVO} não corresponde à tabela de comandos do núcleo. Gere-o de novo com `make ponte` "
    "e confira a diferença (git diff): a página passa a ver os argumentos e campos novos.")
endif()
