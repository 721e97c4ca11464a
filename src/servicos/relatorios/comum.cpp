/*
 * Turns the engine's "integer overflow" failure on a summed step into the bound's message. It also
 * reads summed columns, held to the signed money bound.
 */
#include "servicos/relatorios/comum.hpp"

#include <string_view>

#include "nucleo/falha.hpp"
#include "servicos/limites.hpp"

namespace zantu {

bool passo_somando(Comando& c) {
  try {
    return c.passo();
  } catch (const Falha& f) {
    if (std::string_view(f.what()) == "integer overflow") falhar(texto_valor_fora_do_limite);
    throw;
  }
}

void linha_somando(Comando& c) {
  if (!passo_somando(c)) falhar("Query returned no rows");
}

int64_t soma_ler(const Comando& c, int coluna) {
  const int64_t v = c.inteiro(coluna);
  valor_com_sinal_conferir(v);
  return v;
}

}  // namespace zantu
