#pragma once
// The file dialog the page opens (a backup to restore, the extra backup folder).
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "nucleo/json.hpp"

namespace zantu {

// Opens a file (or, with "pasta": true, a folder) dialog and answers the chosen path, or nullopt
// when the user cancels. Options: "titulo" (text), "pasta" (boolean), "filtros" (a list of
// {"nome": text, "extensoes": [texts]}), "caminho" (the folder or file to start from). Throws
// ErroLeitura for options of the wrong shape; never waits: `resposta` is called later.
void dialogo_abrir(QWidget* pai, const Json& opcoes,
                   std::function<void(std::optional<QString>)> resposta);

}  // namespace zantu
