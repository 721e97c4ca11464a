/*
 * Registers no commands: linhas_equipamentos returns an empty table.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_equipamentos() { return {}; }

}  // namespace zantu
