// The dashboard and the six reports on the large shop, through the command road, each report over
// the year 2025 (the generated sales fill that year; the orders span the two years before now).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "relatorio.hpp"
#include "servicos/relatorios/painel.hpp"
#include "servicos/relatorios/rel_os.hpp"
#include "servicos/relatorios/rel_vendas.hpp"

namespace zantu::bench {
namespace {

struct AmbienteRelatorios : Comandos {
  // Reports write nothing, so the cached shop is opened as it is.
  AmbienteRelatorios() : Comandos(loja_grande_preparar(tamanho_da_execucao())) { entrar(); }

  // Through chamar against the service alone.
  void medir(benchmark::State& st, const char* cmd, const Json& args, const Servico& servico) {
    medir_par(st, *this, Json{{"cmd", cmd}, {"args", args}}.dump(), servico);
  }
};

AmbienteRelatorios& ambiente() {
  static AmbienteRelatorios a;
  return a;
}

const Json ano = {{"inicio", "2025-01-01"}, {"fim", "2025-12-31"}};

// Each report through chamar against its service alone.
#define RELATORIO(nome, cmd, args, servico)                                           \
  void BM_##nome(benchmark::State& st) {                                              \
    ambiente().medir(st, cmd, args,                                                   \
                     [](Banco& b, const auto& s) { return (servico).texto.size(); }); \
  }                                                                                   \
  BENCHMARK(BM_##nome)->Unit(benchmark::kMillisecond)->UseManualTime();

constexpr const char* inicio = "2025-01-01";
constexpr const char* fim = "2025-12-31";

RELATORIO(painel, "painel", Json::object(), painel(b, s))
RELATORIO(rel_faturamento_ano, "rel_faturamento", ano, rel_faturamento(b, s, inicio, fim))
RELATORIO(rel_mais_vendidos_ano, "rel_mais_vendidos", ano, rel_mais_vendidos(b, s, inicio, fim))
RELATORIO(rel_compras_fornecedor_ano, "rel_compras_fornecedor", ano,
          rel_compras_fornecedor(b, s, inicio, fim))
RELATORIO(rel_os_status_ano, "rel_os_status", ano, rel_os_status(b, s, inicio, fim))
// Open orders untouched for a week: the stalled ones of the whole shop, whatever the period.
RELATORIO(rel_parados, "rel_parados", (Json{{"dias", 7}}), rel_parados(b, s, 7))
RELATORIO(rel_comissoes_ano, "rel_comissoes", ano, rel_comissoes(b, s, inicio, fim, std::nullopt))

#undef RELATORIO

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    if (tempo_ms(t, "BM_painel") < 0) return;
    lista_imprimir(t, "painel", 30);
    for (const char* nome :
         {"rel_faturamento_ano", "rel_mais_vendidos_ano", "rel_compras_fornecedor_ano",
          "rel_os_status_ano", "rel_parados", "rel_comissoes_ano"}) {
      lista_imprimir(t, nome, 100);
    }
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
