/*
 * Collects each benchmark's time as Google Benchmark reports it, then prints the summary lines
 * that other benchmark files registered. ReportRuns prints the usual table and keeps, per name
 * without "/manual_time", the fastest time in microseconds and every "razao" counter. tempos()
 * merges these into one map, adding each median ratio under "#razao". resumir hands that map to
 * each registered line in the order they were registered.
 */
#include "relatorio.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace zantu::bench {

namespace {
// A function-local static, so registrations made from other files' static initializers find the
// vector built, whatever the order of initialization.
std::vector<std::function<void(const std::map<std::string, double>&)>>& linhas() {
  static std::vector<std::function<void(const std::map<std::string, double>&)>> l;
  return l;
}
}  // namespace

namespace {

void menor_guardar(std::map<std::string, double>& m, const std::string& nome, double valor) {
  const auto [it, novo] = m.try_emplace(nome, valor);
  // On a repeated name, the smaller time is kept.
  if (!novo) it->second = std::min(it->second, valor);
}

}  // namespace

void Relatorio::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  constexpr std::string_view manual = "/manual_time";
  for (const auto& r : runs) {
    // Aggregate rows such as mean or median are skipped, as are runs with no iterations.
    if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
    std::string nome = r.benchmark_name();
    if (nome.ends_with(manual)) nome.resize(nome.size() - manual.size());
    // Example: 25 in milliseconds divided by 1e3 gives 0.025 s, stored as 25000 µs.
    const double segundos = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    // Of repeated runs (--benchmark_repetitions) the fastest: the one least disturbed.
    menor_guardar(tempos_, nome, segundos * 1e6);
    if (const auto it = r.counters.find("servico"); it != r.counters.end()) {
      menor_guardar(tempos_, nome + "#servico", it->second.value * 1e6);
    }
    if (const auto it = r.counters.find("razao"); it != r.counters.end()) {
      razoes_[nome].push_back(it->second.value);
    }
  }
}

std::map<std::string, double> Relatorio::tempos() const {
  std::map<std::string, double> t = tempos_;
  // A ratio is taken in pairs within each run, so the fastest run says nothing of it: the median.
  for (auto [nome, razoes] : razoes_) {
    std::sort(razoes.begin(), razoes.end());
    t[nome + "#razao"] = razoes[razoes.size() / 2];
  }
  return t;
}

void Relatorio::resumir() const {
  // Nothing is printed, not even the heading, when no line was registered.
  if (linhas().empty()) return;
  const auto t = tempos();
  std::printf("\nResumo\n");
  for (const auto& l : linhas()) l(t);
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
  const double via = tempo_ms(tempos, "BM_" + nome);
  // A benchmark left out of this run prints no line.
  if (via < 0) return;
  std::string meta = meta_ms > 0 ? fmt::format("(meta < {:g})", meta_ms) : std::string();
  std::string razao;
  const auto servico = tempos.find("BM_" + nome + "#servico");
  const auto r = tempos.find("BM_" + nome + "#razao");
  if (servico != tempos.end() && r != tempos.end()) {
    razao = fmt::format("serviço {:8.2f} ms   razão {:.2f} (meta <= 1.1)", servico->second / 1000,
                        r->second);
  }
  std::printf("%-34s %8.2f ms %-12s %s\n", nome.c_str(), via, meta.c_str(), razao.c_str());
}

}  // namespace zantu::bench
