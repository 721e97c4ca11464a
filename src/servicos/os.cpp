#include "despacho/tabela.hpp"

namespace zantu {

std::span<const LinhaComando> linhas_os() { return {}; }

}  // namespace zantu
