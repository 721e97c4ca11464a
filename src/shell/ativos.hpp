#pragma once
// The page's files, embedded at build time, served under zantu://app/, and the documents the
// program makes for a moment (a print's page) beside them.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace zantu {

inline constexpr char esquema_app[] = "zantu";
inline constexpr char host_app[] = "app";
inline constexpr char pagina_inicial[] = "zantu://app/index.html";

// Registers the scheme (secure, local, with a host); must run before the application object exists.
void esquema_registrar();

// The embedded file for a URL path ("/" is the page), or an empty string when there is none.
QString ativo_recurso(const QString& caminho_url);
QByteArray ativo_tipo(const QString& recurso);

class EsquemaAtivos : public QWebEngineUrlSchemeHandler {
 public:
  using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
  void requestStarted(QWebEngineUrlRequestJob* pedido) override;

  // Serves `html` at the address answered, on the page's own origin (so its stylesheets and fonts
  // load as the page's do), until it is withdrawn.
  QUrl documento_servir(QByteArray html);
  void documento_retirar(const QUrl& url);

 private:
  QHash<QString, QByteArray> documentos_;
  quint64 proximo_ = 0;
};

}  // namespace zantu
