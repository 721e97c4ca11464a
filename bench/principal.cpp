// zantu-bench: the benchmarks, and a summary of the figures that have an aim.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "gerador/gerador.hpp"
#include "relatorio.hpp"
#include "servicos/tabela.hpp"

int main(int argc, char** argv) {
  // --loja-pequena: every benchmark on a small shop, to see that each one runs.
  int restantes = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--loja-pequena") == 0) {
      zantu::bench::loja_pequena_usar();
    } else {
      argv[restantes++] = argv[i];
    }
  }
  argc = restantes;
  zantu::tabela_areas_instalar();
  benchmark::Initialize(&argc, argv);
  zantu::bench::Relatorio relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  relatorio.resumir();
  benchmark::Shutdown();
  return 0;
}
