#pragma once
// Money received for a service order: paid now with a method (its fee fixed at that moment) or
// registered on credit with a due date. Together they may never exceed the order's total.
#include <cstdint>
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct RecebimentoIn {
  int64_t valor = 0;  // centavos
  std::optional<int64_t> forma_pagamento_id;
  bool a_prazo = false;
  std::optional<std::string> vencimento;  // YYYY-MM-DD; empty counts as absent
  std::string observacao;
  std::optional<int64_t> valor_dado;  // cash handed over, the change included; none: not told
};

RecebimentoIn recebimento_in_de_json(const Json& v);

// The new row's id.
int64_t os_recebimento_adicionar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                                 const RecebimentoIn& r);
void os_recebimento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
