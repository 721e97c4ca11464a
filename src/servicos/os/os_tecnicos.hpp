#pragma once
// Technicians of a service order with their commission terms, and the amount on which percentage
// commissions of an order are paid (shared with the commissions report).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct TecnicoIn {
  int64_t usuario_id = 0;
  std::string comissao_tipo;  // "pct" or "fixo"
  double comissao_pct = 0;    // a percentage, such as 10.5
  int64_t comissao_fixo = 0;  // centavos
};

// `usuario_id` and `comissao_tipo` are required; the two amounts default to 0.
TecnicoIn tecnico_in_de_json(const Json& v);

// Assigns the user to the order, or updates the terms when already assigned.
void os_tecnico_salvar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                       const TecnicoIn& t);
// Removing a user who is not assigned is no error and leaves no history line.
void os_tecnico_remover(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                        int64_t usuario_id);

// The sum of an order's commissionable lines, as an SQL expression over the alias `o` of its
// ordens_servico row: the sum the schema keeps in the row, or, where that sum once left the 64-bit
// range and became a floating-point value, the lines summed again, so that the engine answers
// such a sum as it answers any SUM of them.
#define ZANTU_OS_SOMA_COMISSIONAVEL(o)                                                        \
  "CASE WHEN typeof(" o ".soma_comissionavel) = 'integer' THEN " o                            \
  ".soma_comissionavel "                                                                      \
  "ELSE (SELECT COALESCE(SUM(qtd * valor_unit - desconto), 0) FROM os_itens WHERE os_id = " o \
  ".id AND comissionavel = 1) END"

// Centavos on which percentage commissions are paid: the total of a refused quote (the diagnosis
// fee); otherwise the total in the proportion of the commissionable items to the subtotal (0 for a
// subtotal of 0 or less), so that the order's discount and the non-commissionable items reduce it.
// No guard, writes nothing; an unknown order fails with the database layer's no-row error.
int64_t os_base_comissao(Banco& banco, int64_t os_id);
// The same from the order's figures: the sum of its commissionable lines, its subtotal, its total
// and whether its quote was refused (for readers that load many orders at once).
int64_t base_comissao_calcular(int64_t comissionavel, int64_t subtotal, int64_t total,
                               bool recusado);

// One technician's commission on an order: `fixo` when the type is exactly "fixo", otherwise
// round(base × pct / 100), halves away from zero, saturated to the int64 range.
int64_t comissao_valor_calcular(std::string_view comissao_tipo, double comissao_pct,
                                int64_t comissao_fixo, int64_t base);

}  // namespace zantu
