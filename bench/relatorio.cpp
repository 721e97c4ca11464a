#include "relatorio.hpp"

#include <cstdio>

namespace zantu::bench {

namespace {
std::vector<std::function<void(const std::map<std::string, double>&)>>& linhas() {
  static std::vector<std::function<void(const std::map<std::string, double>&)>> l;
  return l;
}
}  // namespace

void Relatorio::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const auto& r : runs) {
    if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
    const double segundos = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    tempos_[r.benchmark_name()] = segundos * 1e6;
  }
}

void Relatorio::resumir() const {
  if (linhas().empty()) return;
  std::printf("\nResumo\n");
  for (const auto& l : linhas()) l(tempos_);
}

void resumo_registrar(std::function<void(const std::map<std::string, double>&)> linha) {
  linhas().push_back(std::move(linha));
}

}  // namespace zantu::bench
