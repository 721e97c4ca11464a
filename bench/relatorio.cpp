#include "relatorio.hpp"

#include <fmt/format.h>

#include <algorithm>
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
    // Of repeated runs (--benchmark_repetitions) the fastest: the one least disturbed.
    const auto [it, novo] = tempos_.try_emplace(r.benchmark_name(), segundos * 1e6);
    if (!novo) it->second = std::min(it->second, segundos * 1e6);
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

double tempo_ms(const std::map<std::string, double>& tempos, const std::string& nome) {
  const auto it = tempos.find(nome);
  return it == tempos.end() ? -1.0 : it->second / 1000.0;
}

void lista_imprimir(const std::map<std::string, double>& tempos, const std::string& nome,
                    double meta_ms) {
  const double via = tempo_ms(tempos, "BM_" + nome), direto = tempo_ms(tempos, "BM_direto_" + nome);
  if (via < 0) return;
  std::string meta = meta_ms > 0 ? fmt::format("(meta < {:g})", meta_ms) : std::string();
  std::string razao;
  if (direto > 0) {
    razao = fmt::format("serviço {:8.2f} ms   razão {:.2f} (meta <= 1.1)", direto, via / direto);
  }
  std::printf("%-34s %8.2f ms %-12s %s\n", nome.c_str(), via, meta.c_str(), razao.c_str());
}

}  // namespace zantu::bench
