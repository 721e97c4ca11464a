#pragma once
// The home dashboard: orders waiting per open status, the late and the ready ones, the orders of
// the month, items below their minimum and, for the profiles that handle money, the month's and
// today's figures. It only reads.
#include <optional>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// Any logged-in user; `financeiro` is null for a tecnico. Today and the first of the month come
// from one reading of the clock.
TextoJson painel(Banco& banco, const std::optional<Sessao>& sessao);

}  // namespace zantu
