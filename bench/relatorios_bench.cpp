// The dashboard and the six reports on the large shop, through the command road, each report over
// the year 2025 (the generated sales fill that year; the orders span the two years before now).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

struct AmbienteRelatorios : Comandos {
  // Reports write nothing, so the cached shop is opened as it is.
  AmbienteRelatorios() : Comandos(loja_grande_preparar(Tamanho{})) { entrar(); }

  void medir(benchmark::State& st, const char* cmd, const Json& args) {
    medir_chamada(st, *this, Json{{"cmd", cmd}, {"args", args}}.dump());
  }
};

AmbienteRelatorios& ambiente() {
  static AmbienteRelatorios a;
  return a;
}

const Json ano = {{"inicio", "2025-01-01"}, {"fim", "2025-12-31"}};

void BM_painel(benchmark::State& st) {
  ambiente().medir(st, "painel", Json::object());
}
BENCHMARK(BM_painel)->Unit(benchmark::kMillisecond);

void BM_rel_faturamento_ano(benchmark::State& st) {
  ambiente().medir(st, "rel_faturamento", ano);
}
BENCHMARK(BM_rel_faturamento_ano)->Unit(benchmark::kMillisecond);

void BM_rel_mais_vendidos_ano(benchmark::State& st) {
  ambiente().medir(st, "rel_mais_vendidos", ano);
}
BENCHMARK(BM_rel_mais_vendidos_ano)->Unit(benchmark::kMillisecond);

void BM_rel_compras_fornecedor_ano(benchmark::State& st) {
  ambiente().medir(st, "rel_compras_fornecedor", ano);
}
BENCHMARK(BM_rel_compras_fornecedor_ano)->Unit(benchmark::kMillisecond);

void BM_rel_os_status_ano(benchmark::State& st) {
  ambiente().medir(st, "rel_os_status", ano);
}
BENCHMARK(BM_rel_os_status_ano)->Unit(benchmark::kMillisecond);

// Open orders untouched for a week: the stalled ones of the whole shop, whatever the period.
void BM_rel_parados(benchmark::State& st) {
  ambiente().medir(st, "rel_parados", {{"dias", 7}});
}
BENCHMARK(BM_rel_parados)->Unit(benchmark::kMillisecond);

void BM_rel_comissoes_ano(benchmark::State& st) {
  ambiente().medir(st, "rel_comissoes", ano);
}
BENCHMARK(BM_rel_comissoes_ano)->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    const auto ms = [&](const char* nome) {
      const auto it = t.find(nome);
      return it == t.end() ? -1.0 : it->second / 1000.0;
    };
    if (ms("BM_painel") < 0) return;
    std::printf("painel  %.2f ms (meta < 30)\n", ms("BM_painel"));
    std::printf(
        "relatórios de um ano (meta < 100 ms cada): faturamento %.2f ms   mais vendidos %.2f ms   "
        "compras por fornecedor %.2f ms\n",
        ms("BM_rel_faturamento_ano"), ms("BM_rel_mais_vendidos_ano"),
        ms("BM_rel_compras_fornecedor_ano"));
    std::printf(
        "                                           OS por status %.2f ms   parados %.2f ms   "
        "comissões %.2f ms\n",
        ms("BM_rel_os_status_ano"), ms("BM_rel_parados"), ms("BM_rel_comissoes_ano"));
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
