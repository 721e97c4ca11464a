/*
 * Opens allowed links and shows files through the desktop's own applications.
 */
#include "shell/abridor.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>

#include "shell/links.hpp"

namespace zantu {

std::expected<void, std::string> link_abrir(const QString& url) {
  // StrictMode parsing refuses a malformed address before link_permitido even sees it.
  const QUrl endereco(url, QUrl::StrictMode);
  if (!endereco.isValid() || !link_permitido(url.toStdString())) {
    return std::unexpected("Este endereço não pode ser aberto: " + url.toStdString());
  }
  // openUrl reports only whether the desktop accepted the address, not whether anything opened.
  if (!QDesktopServices::openUrl(endereco)) {
    return std::unexpected("Não foi possível abrir " + url.toStdString() + ".");
  }
  return {};
}

void arquivos_mostrar(const QStringList& caminhos) {
  if (caminhos.isEmpty()) return;
  QStringList uris;
  for (const QString& c : caminhos)
    uris << QUrl::fromLocalFile(QFileInfo(c).absoluteFilePath()).toString();
  // The fallback opens only the first file's folder; the other files are not shown.
  const QUrl pasta = QUrl::fromLocalFile(QFileInfo(caminhos.front()).absolutePath());
  auto abrir_pasta = [pasta] { QDesktopServices::openUrl(pasta); };

  QDBusConnection sessao = QDBusConnection::sessionBus();
  if (!sessao.isConnected()) return abrir_pasta();
  QDBusMessage pedido = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                                       "/org/freedesktop/FileManager1",
                                                       "org.freedesktop.FileManager1", "ShowItems");
  // ShowItems takes the URIs and a startup id, sent empty.
  pedido << uris << QString();
  // The call does not block; the watcher deletes itself through deleteLater once the answer or
  // error arrives.
  auto* espera = new QDBusPendingCallWatcher(sessao.asyncCall(pedido));
  QObject::connect(espera, &QDBusPendingCallWatcher::finished, espera,
                   [abrir_pasta](QDBusPendingCallWatcher* w) {
                     // An error, such as no file manager offering the interface, falls back to
                     // opening the folder.
                     if (w->isError()) abrir_pasta();
                     w->deleteLater();
                   });
}

}  // namespace zantu
