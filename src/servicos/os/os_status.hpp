#pragma once
// The status engine of a service order: moving it between statuses, approving and refusing its
// quote. It reacts only to the role of a status and to its `finaliza` flag, never to its name or
// id.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

void os_mudar_status(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                     int64_t status_id);
// Moves the order to the execution status; the order's own checks come before the session check.
void os_aprovar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id);
// Refuses the quote with a diagnosis fee (centavos) and a reason, and moves the order to the
// return-without-repair status.
void os_recusar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id, int64_t taxa,
                std::string_view motivo);

}  // namespace zantu
