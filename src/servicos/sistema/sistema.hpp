#pragma once
// The computer's mode and the first-run state the screens start from.
#include <optional>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

void sistema_definir_modo(Banco& banco, const std::optional<Sessao>& sessao, Modo modo);
// {"admin_ok", "empresa_ok", "modo"}
Json sistema_estado(Banco& banco);

}  // namespace zantu
