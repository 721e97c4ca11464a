#pragma once
// What the reports share. Money summed over a period, by the engine or here, stays within the
// bounds of limites.hpp: a total out of range answers "Valor fora do limite permitido.", never a
// wrapped or rounded number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/banco.hpp"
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

// The command row of a report over the text arguments `inicio` and `fim`, read before its guard.
using RelatorioPeriodo = Json (*)(Banco&, const std::optional<Sessao>&, std::string_view,
                                  std::string_view);

template <RelatorioPeriodo relatorio>
SaidaComando relatorio_periodo_executar(const Chamada& c) {
  const std::string inicio = arg_texto(c.args, "inicio");
  const std::string fim = arg_texto(c.args, "fim");
  return saida::Valor{relatorio(*c.banco, c.sessao, inicio, fim)};
}

}  // namespace zantu
