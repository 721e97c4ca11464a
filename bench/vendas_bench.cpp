// Counter sales on the large shop, through the command road: closing a sale (lines with stock
// exits, two payments) and listing one month of sales.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "despacho/diretos.hpp"
#include "gerador/gerador.hpp"
#include "relatorio.hpp"
#include "servicos/compras_vendas/vendas.hpp"

namespace zantu::bench {
namespace {

// The month that both the sales count and the listing benchmarks use. With BETWEEN on
// date(criado_em), the first and last days are both included.
constexpr const char* mes_inicio = "2025-06-01";
constexpr const char* mes_fim = "2025-06-30";

// Sales are written during the run, so they go to a copy: the cached shop stays as generated.
struct AmbienteVendas : PastaPropria, Comandos {
  std::string venda_texto;
  std::string listar_texto;
  int64_t vendas_no_mes = 0;

  AmbienteVendas()
      : PastaPropria("vendas", loja_grande_preparar(tamanho_da_execucao())), Comandos(pasta) {
    entrar();

    Json itens;
    {
      // The database lock is held only inside this block, so it is released before the sale and
      // listing texts are built.
      auto banco = estado->banco.travar();
      itens = itens_com_estoque(*banco);
      auto n =
          banco->preparar("SELECT COUNT(*) FROM vendas WHERE date(criado_em) BETWEEN ?1 AND ?2");
      n.com(mes_inicio, mes_fim).uma_linha();
      vendas_no_mes = n.inteiro(0);
    }
    itens.push_back({{"descricao", "Película avulsa"}, {"qtd", 2}, {"valor_unit", 500}});
    // After the push_back, itens.size() - 1 counts the stocked items, each taken as 1000, and the
    // loose line adds 2 × 500 = 1000. With two stocked items the total is 2 × 1000 + 1000 = 3000.
    const int64_t total = static_cast<int64_t>(itens.size() - 1) * 1000 + 1000;
    const Json v = {
        {"itens", itens},
        {"desconto", 0},
        {"pagamentos", Json::array({{{"forma_pagamento_id", 1}, {"valor", total / 2}},
                                    {{"forma_pagamento_id", 4}, {"valor", total - total / 2}}})}};
    venda_texto = Json{{"cmd", "venda_finalizar"}, {"args", {{"v", v}}}}.dump();
    listar_texto =
        Json{{"cmd", "vendas_listar"}, {"args", {{"inicio", mes_inicio}, {"fim", mes_fim}}}}.dump();
  }
};

// Built on the first call and then shared by every benchmark and by the summary. Sales written by
// one benchmark stay in the copy for the others.
AmbienteVendas& ambiente() {
  static AmbienteVendas a;
  return a;
}

bool conferir(benchmark::State& st, const std::string& resposta) {
  // rfind at position 0 is a prefix test. Any answer that does not begin with {"erro" counts as
  // success.
  if (resposta.rfind("{\"erro\"", 0) != 0) return true;
  st.SkipWithError(resposta.c_str());
  return false;
}

void BM_chamar_venda_finalizar(benchmark::State& st) {
  auto& a = ambiente();
  // Each iteration finalizes another sale into the copy, so the shop grows during the run while
  // vendas_no_mes keeps the count taken at construction.
  for (auto _ : st) {
    const std::string r = a.chamar_texto(a.venda_texto);
    if (!conferir(st, r)) break;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_chamar_venda_finalizar)->Unit(benchmark::kMicrosecond);

void BM_vendas_listar_mes(benchmark::State& st) {
  auto& a = ambiente();
  // With UseManualTime, the reported time is the one set through SetIterationTime, which this
  // benchmark leaves to medir_par.
  medir_par(st, a, a.listar_texto, [](Banco& b, const auto& s) {
    return vendas_listar(b, s, mes_inicio, mes_fim).texto.size();
  });
  // This count was taken when the environment was built, so it does not include sales added by
  // BM_chamar_venda_finalizar.
  st.counters["vendas"] = static_cast<double>(a.vendas_no_mes);
}
BENCHMARK(BM_vendas_listar_mes)->Unit(benchmark::kMillisecond)->UseManualTime();

// The dispatcher and the copy of the answer it hands back, without the worker hop and the text.
void BM_tarefa_local_vendas_listar_mes(benchmark::State& st) {
  auto& a = ambiente();
  const Json args = {{"inicio", mes_inicio}, {"fim", mes_fim}};
  for (auto _ : st) {
    auto r = chamar_tarefa_local(*a.estado, "vendas_listar", args);
    if (!r) {
      st.SkipWithError(r.error().c_str());
      break;
    }
    benchmark::DoNotOptimize(r->escrito());
  }
}
BENCHMARK(BM_tarefa_local_vendas_listar_mes)->Unit(benchmark::kMillisecond);

// Runs during static initialization so that the summary is registered before main. The bool itself
// is never read.
const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    // The line is skipped when tempo_ms gives a negative time. The milliseconds are multiplied by
    // 1000 to print microseconds.
    if (const double venda = tempo_ms(t, "BM_chamar_venda_finalizar"); venda >= 0) {
      std::printf("venda_finalizar (2 itens com estoque, 1 avulso, 2 pagamentos)  %8.1f µs\n",
                  venda * 1000);
    }
    lista_imprimir(t, "vendas_listar_mes", 20);
    std::printf("  (%lld vendas no mês; pelo despachante, sem a ponte, %.2f ms)\n",
                static_cast<long long>(ambiente().vendas_no_mes),
                tempo_ms(t, "BM_tarefa_local_vendas_listar_mes"));
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
