// Finance on the large shop (200,000 receipts, 20,000 payable instalments, 5,000 cash movements),
// through the command road: one month of receivables and of payables with every situation, and
// the cash register day of the busiest day.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "relatorio.hpp"
#include "servicos/financeiro/caixa.hpp"
#include "servicos/financeiro/pagar.hpp"
#include "servicos/financeiro/receber.hpp"

namespace zantu::bench {
namespace {

constexpr const char* mes_inicio = "2025-06-01";
constexpr const char* mes_fim = "2025-06-30";

struct AmbienteFinanceiro : Comandos {
  std::string dia_movimentado;
  int64_t linhas_do_dia = 0;

  // Every command measured here only reads, so the cached shop is opened as it is.
  AmbienteFinanceiro() : Comandos(loja_grande_preparar(tamanho_da_execucao())) {
    entrar();
    auto banco = estado->banco.travar();
    auto c = banco->preparar(
        "SELECT pago_em, COUNT(*) FROM recebimentos WHERE pago_em IS NOT NULL "
        "GROUP BY pago_em ORDER BY 2 DESC, 1 LIMIT 1");
    if (c.passo()) dia_movimentado = c.texto(0);
  }
  // Through chamar against the service alone, counting the answer's rows.
  void medir(benchmark::State& st, const char* cmd, const Json& args, const Servico& servico) {
    medir_par(st, *this, Json{{"cmd", cmd}, {"args", args}}.dump(), servico, [&](const Json& ok) {
      st.counters["linhas"] =
          static_cast<double>(ok.is_array() ? ok.size() : ok["movimentos"].size());
    });
  }
};

AmbienteFinanceiro& ambiente() {
  static AmbienteFinanceiro a;
  return a;
}

const Json filtro_mes = {{"situacao", "todas"}, {"inicio", mes_inicio}, {"fim", mes_fim}};

void BM_receber_listar_mes(benchmark::State& st) {
  ambiente().medir(st, "receber_listar", {{"f", filtro_mes}}, [](Banco& b, const auto& s) {
    return receber_listar(b, s, Filtro{"todas", mes_inicio, mes_fim}).texto.size();
  });
}
BENCHMARK(BM_receber_listar_mes)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_pagar_listar_mes(benchmark::State& st) {
  ambiente().medir(st, "pagar_listar", {{"f", filtro_mes}}, [](Banco& b, const auto& s) {
    return pagar_listar(b, s, Filtro{"todas", mes_inicio, mes_fim}).texto.size();
  });
}
BENCHMARK(BM_pagar_listar_mes)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_caixa_dia_movimentado(benchmark::State& st) {
  auto& a = ambiente();
  a.medir(st, "caixa_dia", {{"data", a.dia_movimentado}}, [](Banco& b, const auto& s) {
    return caixa_dia_para_json(caixa_dia(b, s, ambiente().dia_movimentado)).texto.size();
  });
  a.linhas_do_dia = static_cast<int64_t>(st.counters["linhas"]);
}
BENCHMARK(BM_caixa_dia_movimentado)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    if (tempo_ms(t, "BM_receber_listar_mes") < 0) return;
    lista_imprimir(t, "receber_listar_mes", 20);
    lista_imprimir(t, "pagar_listar_mes", 20);
    lista_imprimir(t, "caixa_dia_movimentado", 20);
    std::printf("(um mês: receber e pagar com todas as situações; o dia: %s, %lld linhas)\n",
                ambiente().dia_movimentado.c_str(),
                static_cast<long long>(ambiente().linhas_do_dia));
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
