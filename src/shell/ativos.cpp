/*
 * Serves the program's web pages under its own URL scheme: built-in resources below :/app and HTML
 * documents kept in memory. requestStarted answers only GET requests for host_app, looking first
 * in the documents map that documento_servir fills and documento_retirar empties, then in the
 * resources through ativo_recurso and ativo_tipo. Each answer's buffer belongs to its request.
 */
#include "shell/ativos.hpp"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace zantu {

// Marked secure and local so pages under it count as a secure origin; Qt accepts scheme
// registration only before the web engine starts.
void esquema_registrar() {
  QWebEngineUrlScheme esquema(esquema_app);
  esquema.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  esquema.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme);
  QWebEngineUrlScheme::registerScheme(esquema);
}

QString ativo_recurso(const QString& caminho_url) {
  // An empty path or "/" is the index page.
  QString caminho = caminho_url.isEmpty() || caminho_url == "/" ? "/index.html" : caminho_url;
  // Only files below the table's own folder: no "..", no other resources of the program.
  caminho = QDir::cleanPath(caminho);
  // Example: "/css/../app.js" is cleaned to "/app.js" and served as ":/app/app.js"; a path that
  // still holds ".." after cleaning, or lacks the leading "/", gives an empty string.
  if (!caminho.startsWith('/') || caminho.contains("/../") || caminho.endsWith("/..")) return {};
  const QString recurso = ":/app" + caminho;
  // An empty string tells the caller the resource does not exist or is a folder.
  return QFile::exists(recurso) && !QFileInfo(recurso).isDir() ? recurso : QString();
}

QByteArray ativo_tipo(const QString& recurso) {
  static const std::pair<const char*, const char*> tipos[] = {
      {".html", "text/html"},   {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},     {".json", "application/json"}, {".png", "image/png"},
      {".jpg", "image/jpeg"},   {".jpeg", "image/jpeg"},       {".svg", "image/svg+xml"},
      {".webp", "image/webp"},  {".gif", "image/gif"},         {".ico", "image/x-icon"},
      {".woff2", "font/woff2"}, {".woff", "font/woff"},        {".ttf", "font/ttf"},
      {".txt", "text/plain"},   {".map", "application/json"},
  };
  // Matched by ending, ignoring case, first match in table order: "LOGO.PNG" gives "image/png".
  for (const auto& [extensao, tipo] : tipos) {
    if (recurso.endsWith(QLatin1String(extensao), Qt::CaseInsensitive)) return tipo;
  }
  // Any other ending is served as raw bytes.
  return "application/octet-stream";
}

namespace {
void responder(QWebEngineUrlRequestJob* pedido, const QByteArray& tipo, const QByteArray& dados) {
  // The buffer belongs to the request and goes with it.
  auto* corpo = new QBuffer(pedido);
  corpo->setData(dados);
  corpo->open(QIODevice::ReadOnly);
  pedido->reply(tipo, corpo);
}
}  // namespace

void EsquemaAtivos::requestStarted(QWebEngineUrlRequestJob* pedido) {
  const QUrl url = pedido->requestUrl();
  // Other methods and hosts are refused outright, not answered as missing.
  if (pedido->requestMethod() != "GET" || url.host() != host_app) {
    pedido->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  // Documents take precedence over resources with the same path.
  if (const auto documento = documentos_.constFind(url.path()); documento != documentos_.cend()) {
    responder(pedido, "text/html", *documento);
    return;
  }
  const QString recurso = ativo_recurso(url.path());
  QFile arquivo(recurso);
  // A refused path and a file that fails to open both answer as not found.
  if (recurso.isEmpty() || !arquivo.open(QIODevice::ReadOnly)) {
    pedido->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  responder(pedido, ativo_tipo(recurso), arquivo.readAll());
}

QUrl EsquemaAtivos::documento_servir(QByteArray html) {
  // The counter is raised before use, so the first document is "/documento-1.html" and no path is
  // reused while the counter grows.
  const QString caminho = QString("/documento-%1.html").arg(++proximo_);
  // Kept until documento_retirar removes it, and served as often as it is asked for.
  documentos_.insert(caminho, std::move(html));
  return QUrl(QString("%1://%2%3").arg(esquema_app, host_app, caminho));
}

void EsquemaAtivos::documento_retirar(const QUrl& url) {
  // Only the path counts, so a URL with another host or scheme removes the same document.
  documentos_.remove(url.path());
}

}  // namespace zantu
