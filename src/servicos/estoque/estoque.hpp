#pragma once
// Stock: every change is one signed row of estoque_movimentos, written only through
// estoque_movimentar; balances are sums of an item's rows. The schema's triggers keep those sums in
// estoque_saldos (one row per catalogue item, equal to v_saldos) inside the writing statement, so
// every reader takes the balances from there.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct Saldo {
  int64_t fisico = 0;
  int64_t reservado = 0;
  int64_t disponivel() const { return fisico - reservado; }
};

struct Movimento {
  int64_t catalogo_id = 0;
  std::string_view tipo;  // entrada, saida, ajuste, devolucao, reserva, liberacao
  int64_t qtd = 0;
  int64_t custo_unit = 0;
  std::string_view origem;  // os, venda, compra, ajuste, inventario
  std::optional<int64_t> origem_id;
  std::string_view motivo;
  std::optional<int64_t> usuario_id;
};

// Runs inside the caller's transaction. An item that does not control stock records nothing.
// Movements that lower availability (saida, a negative ajuste, reserva) are refused when they would
// leave it below zero and negative stock is not allowed; giving back a reservation or returning
// goods is never refused for lack of stock.
void estoque_movimentar(Banco& banco, const Movimento& m);

// The balances of one item.
Saldo saldo_obter(Banco& banco, int64_t catalogo_id);

// estoque.permitir_negativo is exactly "1".
bool estoque_negativo_permitido(Banco& banco);

// {valor_estoque, itens_controlados, abaixo_minimo, permite_negativo} over the active items that
// control stock.
Json estoque_resumo(Banco& banco, const std::optional<Sessao>& sessao);
// The newest 500 movements, of one item or of all.
TextoJson estoque_movimentos(Banco& banco, const std::optional<Sessao>& sessao,
                             std::optional<int64_t> catalogo_id);
// A manual correction of the physical balance (qtd signed, not 0) at the item's average cost.
void estoque_ajustar(Banco& banco, const std::optional<Sessao>& sessao, int64_t catalogo_id,
                     int64_t qtd, std::string_view motivo);
void estoque_permitir_negativo(Banco& banco, const std::optional<Sessao>& sessao, bool sim);
// Active stock-controlled items below their minimum, with what open purchase orders will bring.
TextoJson estoque_sugestao_compra(Banco& banco, const std::optional<Sessao>& sessao);

}  // namespace zantu
