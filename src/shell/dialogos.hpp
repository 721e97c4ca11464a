#pragma once
// The file dialogs: the one the page opens (a backup to restore, the extra backup folder), and what
// every file dialog of the program shares.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "nucleo/json.hpp"

namespace zantu {

// Qt's own dialog rather than the desktop's: the program carries its texts in Portuguese on any
// desktop.
void dialogo_arquivos_preparar(QFileDialog& dialogo);

// Opens a file (or, with "directory": true, a folder) dialog and answers the chosen path, or
// nullopt when the user cancels. Options: "title" (text), "directory" (boolean), "filters" (a list
// of {"name": text, "extensions": [texts]}), "defaultPath" (the folder or file to start from; the
// user's home when it is missing or names nothing). Throws ErroLeitura for options of the wrong
// shape; never waits: `resposta` is called later.
void dialogo_abrir(QWidget* pai, const Json& opcoes,
                   std::function<void(std::optional<QString>)> resposta);

// The page's own file picker (an <input type=file>), answered by the program's dialog: files of
// the types the input accepts (its list of MIME types, "image/*" and ".ext" entries), under a
// Portuguese name ("Imagens" when every one is a picture), starting in the user's home. Waits
// for the user, as the engine asks; answers the chosen paths, none when the user cancels.
QStringList dialogo_arquivos_pagina(QWidget* pai, bool varios, bool pasta,
                                    const QStringList& aceitos);

}  // namespace zantu
