#pragma once
// The seams through which the backup and network areas join the program's start-up and exit: each
// area plugs its functions in encaixes_programa() and start-up calls them at their place.
#include <functional>
#include <stop_token>

#include "despacho/chamar.hpp"
#include "nucleo/estado.hpp"

namespace zantu {

struct EncaixesBackup {
  // The daily-backup thread's body: returns soon after `parar` is requested. Empty: no thread.
  std::function<void(AppState&, std::stop_token parar)> diario;
  // The backup made as the program ends (reason "ao fechar"); never called on a terminal.
  std::function<void(AppState&)> ao_fechar;
};

struct EncaixesPrograma {
  EncaixesRede rede = encaixes_rede_padrao();
  // Stops the local server and its threads; called before the application state goes away.
  std::function<void(AppState&)> servidor_parar;
  EncaixesBackup backup;
};

EncaixesPrograma encaixes_programa();

}  // namespace zantu
