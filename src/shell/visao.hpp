#pragma once
// The web view of the main window; it prints what the page asks to print.
#include <QWebEngineView>

namespace zantu {

class VisaoWeb : public QWebEngineView {
  Q_OBJECT
 public:
  explicit VisaoWeb(QWidget* pai = nullptr);

 private:
  void imprimir();
  bool imprimindo_ = false;
};

}  // namespace zantu
