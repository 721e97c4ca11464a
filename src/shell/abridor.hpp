#pragma once
// Opening outside addresses and showing files, with the desktop's own applications.
#include <QStringList>
#include <QUrl>
#include <expected>
#include <string>

namespace zantu {

// Only the schemes of link_permitido; anything else is refused with a text.
std::expected<void, std::string> link_abrir(const QString& url);

// Shows the files in the desktop's file manager (its D-Bus interface), or opens the folder of the
// first one where that interface is missing.
void arquivos_mostrar(const QStringList& caminhos);

}  // namespace zantu
