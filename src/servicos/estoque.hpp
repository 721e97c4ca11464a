#pragma once
// Stock: every change is one signed row of estoque_movimentos, written only through
// estoque_movimentar; balances are sums of an item's rows.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"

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
// leave it below zero and negative stock is not allowed; giving back a reservation or returning goods
// is never refused for lack of stock.
void estoque_movimentar(Banco& banco, const Movimento& m);

// The balances of one item, read from its own movements only (the index on catalogo_id).
Saldo saldo_obter(Banco& banco, int64_t catalogo_id);

// estoque.permitir_negativo is exactly "1".
bool estoque_negativo_permitido(Banco& banco);

}  // namespace zantu
