/*
 * Fills the program's seams: the network hooks, stopping the local server, and the daily and exit
 * backups, each forwarding to its own area's function.
 */
#include "programa/encaixes.hpp"

#include "rede/comandos.hpp"
#include "rede/servidor.hpp"
#include "servicos/backup/agendador.hpp"

namespace zantu {

EncaixesPrograma encaixes_programa() {
  EncaixesPrograma g;
  g.rede = encaixes_rede();
  g.servidor_parar = [](AppState& estado) { servidor_parar(estado); };
  g.backup.diario = [](AppState& estado, std::stop_token parar) {
    backup_diario_executar(estado, std::move(parar));
  };
  g.backup.ao_fechar = backup_ao_fechar;
  return g;
}

}  // namespace zantu
