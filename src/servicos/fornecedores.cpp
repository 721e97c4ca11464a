/*
 * Contributes no commands: linhas_fornecedores returns an empty table.
 */
#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_fornecedores() { return {}; }

}  // namespace zantu
