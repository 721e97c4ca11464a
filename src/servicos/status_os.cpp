/*
 * Returns an empty span, so this area adds no command rows.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_status_os() { return {}; }

}  // namespace zantu
