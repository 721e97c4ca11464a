#pragma once
// Prints Google Benchmark's table, then the comparisons that the benchmarks registered.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zantu::bench {

class Relatorio : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  void resumir() const;

 private:
  // Time per iteration in microseconds, by benchmark name without "/manual_time" (the fastest of
  // repeated runs); a benchmark of medir_par adds "<name>#servico" (the service's time, the
  // fastest) and "<name>#razao" (the ratio, the median of the runs).
  std::map<std::string, double> tempos() const;
  std::map<std::string, double> tempos_;
  std::map<std::string, std::vector<double>> razoes_;
};

// A line of the summary, computed from the recorded times once every benchmark has run.
void resumo_registrar(std::function<void(const std::map<std::string, double>&)> linha);

// The time of a benchmark in milliseconds, or a negative number when it did not run.
double tempo_ms(const std::map<std::string, double>& tempos, const std::string& nome);

// One line for a list or report measured by medir_par as BM_<nome>: the time through chamar with
// its aim (none when meta_ms is 0), the service's time and the ratio of the two, whose aim is 1.1
// at most.
void lista_imprimir(const std::map<std::string, double>& tempos, const std::string& nome,
                    double meta_ms);

}  // namespace zantu::bench
