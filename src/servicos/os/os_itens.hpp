#pragma once
// The services and parts of a service order, and the link between its parts and the stock: a part
// is reserved while the quote is open, leaves the stock once the quote is approved, is released
// when the quote is refused or the order canceled, and comes back only when its item is changed or
// removed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct OsItemIn {
  std::optional<int64_t> id;  // none: a new item
  std::string tipo;           // servico or peca
  std::optional<int64_t> catalogo_id;
  std::string descricao;
  int64_t qtd = 0;
  int64_t valor_unit = 0;  // centavos
  int64_t desconto = 0;    // centavos, on the whole line
  bool comissionavel = false;
};

OsItemIn os_item_in_de_json(const Json& v);

// The item's id.
int64_t os_item_salvar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                       const OsItemIn& x);
void os_item_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

// Brings every stock-controlled part of the order in line with its state: released when the order
// is canceled or its quote refused, taken when the quote is approved, reserved otherwise. A part
// that left the stock stays out. Runs inside the caller's transaction; the first failing movement
// ends it.
void os_estoque_sincronizar(Banco& banco, int64_t os_id, int64_t usuario_id);
// Gives back what the item holds (a reservation, or a part taken) and clears its stock state,
// before the item is changed or removed. "Item não encontrado." without the row.
void os_item_estoque_desfazer(Banco& banco, int64_t item_id, int64_t usuario_id);
// One movement of a part of order `numero`, at the catalogue item's current average cost.
void os_estoque_movimentar(Banco& banco, int64_t catalogo_id, std::string_view tipo, int64_t qtd,
                           int64_t numero, int64_t os_id, int64_t usuario_id);
// The order of an item, or nothing when the item does not exist.
std::optional<int64_t> os_item_os_obter(Banco& banco, int64_t item_id);

}  // namespace zantu
