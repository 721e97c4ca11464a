#include "lib/ganchos.hpp"

#include "servicos/backup/agendador.hpp"

namespace zantu {

GanchosPrograma ganchos_programa() {
  GanchosPrograma g;
  g.backup.diario = [](AppState& estado, std::stop_token parar) {
    backup_diario_executar(estado, std::move(parar));
  };
  g.backup.ao_fechar = backup_ao_fechar;
  return g;
}

}  // namespace zantu
