/*
 * Contributes an empty list of command rows to the dispatch table.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_os_detalhe() { return {}; }

}  // namespace zantu
