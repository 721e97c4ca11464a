/*
 * Contributes no commands: linhas_inventarios returns an empty table.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_inventarios() { return {}; }

}  // namespace zantu
