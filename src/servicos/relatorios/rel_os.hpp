#pragma once
// Service-order reports: orders opened in a period per status, open orders nobody touched for some
// days, and the technicians' commissions on the orders delivered in a period. They only read.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// Every status (final ones included) with the orders created in the period that are in it now.
// Administrators only.
TextoJson rel_os_status(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim);
// Orders in a non-final status last changed at least `dias` days ago (fractional days, local time),
// oldest change first, each with its whole days. Any logged-in user.
TextoJson rel_parados(Banco& banco, const std::optional<Sessao>& sessao, int64_t dias);
// One line per technician on each order delivered in the period (and still delivered), the sums
// per technician and the total. An atendente may not see them; a tecnico sees only his own lines,
// whatever `usuario_id` says; an administrador sees the one asked for, or everybody's.
TextoJson rel_comissoes(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim, std::optional<int64_t> usuario_id);

}  // namespace zantu
