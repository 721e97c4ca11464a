#pragma once
// The page of the main window: it stays on the program's own scheme, sends outside links to the
// opener, and grants the camera to its own origin only.
#include <QWebEnginePage>

namespace zantu {

class PaginaWeb : public QWebEnginePage {
  Q_OBJECT
 public:
  PaginaWeb(QWebEngineProfile* perfil, QObject* pai);

 signals:
  // An outside address the page tried to open: the opener decides what to do with it.
  void linkExterno(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool principal) override;
  QWebEnginePage* createWindow(WebWindowType tipo) override;
  QStringList chooseFiles(FileSelectionMode modo, const QStringList& anteriores,
                          const QStringList& aceitos) override;

 private:
  void permissao_pedida(const QUrl& origem, Feature recurso);
};

// True for zantu://app/ addresses.
bool url_propria(const QUrl& url);

}  // namespace zantu
