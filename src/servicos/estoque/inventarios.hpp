#pragma once
// Inventory counts: a snapshot of the physical balances of the stock-controlled products, the
// counted quantities, and the closing that brings the balances to what was counted. At most one
// count is open at a time.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct Contagem {
  int64_t catalogo_id = 0;
  std::optional<int64_t> contado;  // null: not counted (again)
};

Contagem contagem_de_json(const Json& v);

// The 50 newest counts, newest first, without their items.
TextoJson inventarios_listar(Banco& banco, const std::optional<Sessao>& sessao);
// One of the 50 newest counts with its items.
TextoJson inventario_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
int64_t inventario_abrir(Banco& banco, const std::optional<Sessao>& sessao,
                         std::string_view observacao);
void inventario_contar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                       const std::vector<Contagem>& contagens);
// Answers the number of adjustment movements written.
int64_t inventario_fechar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
void inventario_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

// "Inventário não encontrado." or "Este inventário já foi fechado." unless the count is open.
void inventario_status_exigir(Banco& banco, int64_t id);

}  // namespace zantu
