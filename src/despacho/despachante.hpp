#pragma once
// The single entry point of the business commands, for the local road (remoto = false) and for the
// server's forwarded calls (remoto = true).
#include <optional>
#include <string_view>

#include "despacho/saida.hpp"
#include "despacho/tabela.hpp"

namespace zantu {

inline constexpr const char* texto_so_servidor = "Isto só pode ser feito no computador servidor.";

// Errors are values: nothing is thrown out of it.
ResultadoComando comando_despachar(const ContextoComando& ctx, const std::optional<Sessao>& sessao,
                                   std::string_view cmd, const Json& args, bool remoto);

}  // namespace zantu
