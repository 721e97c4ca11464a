#include "shell/pagina.hpp"

#include <QWebEngineView>

#include "shell/ativos.hpp"
#include "shell/dialogos.hpp"

namespace zantu {

namespace {

// A window the page asked for (a target="_blank" link, window.open): it never shows; the address it
// would load goes to the opener.
class CapturaLink : public QWebEnginePage {
 public:
  CapturaLink(QWebEngineProfile* perfil, PaginaWeb* origem)
      : QWebEnginePage(perfil, origem), origem_(origem) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
    if (!url.isEmpty() && url.scheme() != "about") emit origem_->linkExterno(url);
    deleteLater();
    return false;
  }

 private:
  PaginaWeb* origem_;
};

}  // namespace

bool url_propria(const QUrl& url) {
  return url.scheme() == esquema_app && url.host() == host_app;
}

PaginaWeb::PaginaWeb(QWebEngineProfile* perfil, QObject* pai) : QWebEnginePage(perfil, pai) {
  connect(this, &QWebEnginePage::featurePermissionRequested, this, &PaginaWeb::permissao_pedida);
}

bool PaginaWeb::acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool principal) {
  if (url_propria(url)) return true;
  // Frames the page builds itself (a print area, say) start empty.
  if (!principal && (url.scheme() == "about" || url.scheme() == "data")) return true;
  if (tipo == NavigationTypeLinkClicked) emit linkExterno(url);
  return false;
}

QWebEnginePage* PaginaWeb::createWindow(WebWindowType) {
  return new CapturaLink(profile(), this);
}

// The engine's own picker speaks English and names folders by their MIME type.
QStringList PaginaWeb::chooseFiles(FileSelectionMode modo, const QStringList&,
                                   const QStringList& aceitos) {
  return dialogo_arquivos_pagina(QWebEngineView::forPage(this), modo == FileSelectOpenMultiple,
                                 modo == FileSelectUploadFolder, aceitos);
}

void PaginaWeb::permissao_pedida(const QUrl& origem, Feature recurso) {
  const bool camera = recurso == MediaVideoCapture;
  setFeaturePermission(
      origem, recurso,
      camera && url_propria(origem) ? PermissionGrantedByUser : PermissionDeniedByUser);
}

}  // namespace zantu
