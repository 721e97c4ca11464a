#include "lib/ganchos.hpp"

#include "rede/comandos.hpp"
#include "rede/servidor.hpp"

namespace zantu {

GanchosPrograma ganchos_programa() {
  GanchosPrograma g;
  g.rede = ganchos_rede();
  g.servidor_parar = [](AppState& estado) { servidor_parar(estado); };
  return g;
}

}  // namespace zantu
