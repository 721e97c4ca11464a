/*
 * Returns an empty span, so the catalogue group contributes no command rows.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_catalogo() { return {}; }

}  // namespace zantu
