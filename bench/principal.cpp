// zantu-bench: the benchmarks, and a summary of the figures that have an aim.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "relatorio.hpp"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zantu::bench::Relatorio relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  relatorio.resumir();
  benchmark::Shutdown();
  return 0;
}
