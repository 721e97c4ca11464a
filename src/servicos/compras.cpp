/*
 * Defines linhas_compras to return an empty span of command rows.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_compras() { return {}; }

}  // namespace zantu
