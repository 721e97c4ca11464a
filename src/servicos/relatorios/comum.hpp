#pragma once
// What the reports share. Money summed over a period, by the engine or here, stays within the
// bounds of limites.hpp: a total out of range answers "Valor fora do limite permitido.", never a
// wrapped or rounded number.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// One step of a statement with SUM() columns. The engine stops a SUM that leaves the 64-bit range
// with its own message ("integer overflow"); that one becomes the bound's text.
bool passo_somando(Comando& c);
// One step that must give a row, as Comando::uma_linha.
void linha_somando(Comando& c);

// A summed column, held to ±valor_maximo.
int64_t soma_ler(const Comando& c, int coluna);

// Runs `a` on this connection and, at the same time, `b` on a read-only one of its own thread
// (Banco::leitor_emprestar); where none can be had (inside a transaction, say), `b` runs after `a`
// here. Answers both results; the failure of either is the report's.
template <class A, class B>
auto em_paralelo(Banco& banco, A&& a, B&& b) {
  using RA = std::invoke_result_t<A&, Banco&>;
  using RB = std::invoke_result_t<B&, Banco&>;
  std::optional<LeitorEmprestado> leitor =
      banco.em_transacao() ? std::optional<LeitorEmprestado>() : banco.leitor_emprestar();
  if (!leitor) {
    RA ra = a(banco);
    return std::pair<RA, RB>(std::move(ra), b(banco));
  }
  // Declared after the loan: a failure of `a` waits here for `b` before the loan ends.
  auto futuro = std::async(std::launch::async, [&b, &leitor] { return b(**leitor); });
  RA ra = a(banco);
  return std::pair<RA, RB>(std::move(ra), futuro.get());
}

// The command row of a report over the text arguments `inicio` and `fim`, read before its guard.
using RelatorioPeriodo = TextoJson (*)(Banco&, const std::optional<Sessao>&, std::string_view,
                                       std::string_view);

template <RelatorioPeriodo relatorio>
SaidaComando relatorio_periodo_executar(const Chamada& c) {
  const std::string inicio = arg_texto(c.args, "inicio");
  const std::string fim = arg_texto(c.args, "fim");
  return saida::Valor{relatorio(*c.banco, c.sessao, inicio, fim)};
}

}  // namespace zantu
