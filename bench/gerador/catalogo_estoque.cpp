#include "gerador/gerador.hpp"

namespace zantu::bench {

// Filled by the stock area; until then the shop has no catalogue.
void gerar_catalogo_estoque(Gerador&) {}

}  // namespace zantu::bench
