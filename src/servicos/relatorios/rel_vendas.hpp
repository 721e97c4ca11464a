#pragma once
// The administrator's sales and finance reports over a period (`inicio`, `fim`: YYYY-MM-DD texts,
// both days included, compared as texts and never checked): money received and sold, the best
// sellers, purchases per supplier. They only read.
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// Receipts paid in the period (those of cancelled sales left out) by payment method, by day and by
// origin, and what was sold: orders delivered in the period that are still delivered, and the
// finished sales made in it.
TextoJson rel_faturamento(Banco& banco, const std::optional<Sessao>& sessao,
                          std::string_view inicio, std::string_view fim);
// At most 100 products and services by quantity, then value, over the lines of finished sales and
// of delivered orders that were not refused quotes; catalogue lines group by item, free lines by
// their text (ASCII case folded).
TextoJson rel_mais_vendidos(Banco& banco, const std::optional<Sessao>& sessao,
                            std::string_view inicio, std::string_view fim);
// Purchase orders created in the period, cancelled ones left out, per supplier.
TextoJson rel_compras_fornecedor(Banco& banco, const std::optional<Sessao>& sessao,
                                 std::string_view inicio, std::string_view fim);

}  // namespace zantu
