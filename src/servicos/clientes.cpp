/*
 * Returns an empty span, so the clients group contributes no command rows.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_clientes() { return {}; }

}  // namespace zantu
