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
  // Time per iteration in microseconds, by benchmark name.
  const std::map<std::string, double>& tempos() const { return tempos_; }
  void resumir() const;

 private:
  std::map<std::string, double> tempos_;
};

// A line of the summary, computed from the recorded times once every benchmark has run.
void resumo_registrar(std::function<void(const std::map<std::string, double>&)> linha);

}  // namespace zantu::bench
