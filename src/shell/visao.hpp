#pragma once
// The web view of the main window: it prints what the page asks to print through the program's own
// print path, and its text-field menu speaks Portuguese.
#include <QWebEngineView>

#include "shell/impressao.hpp"

namespace zantu {

class VisaoWeb : public QWebEngineView {
  Q_OBJECT
 public:
  explicit VisaoWeb(QWidget* pai = nullptr);

  // Called once the page is in place: the texts of the page's menu actions.
  void pagina_preparada();

  Impressao& impressao() { return *impressao_; }

 protected:
  void contextMenuEvent(QContextMenuEvent* evento) override;

 private:
  Impressao* impressao_;
};

// True when the program was started with the engine's remote debugging on.
bool depuracao_ligada();

}  // namespace zantu
