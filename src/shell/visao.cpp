#include "shell/visao.hpp"

#include <QPrintDialog>
#include <QPrinter>

namespace zantu {

VisaoWeb::VisaoWeb(QWidget* pai) : QWebEngineView(pai) {
  connect(this, &QWebEngineView::printRequested, this, &VisaoWeb::imprimir);
}

// window.print(): the system print dialog (which also saves PDF), then the page is printed.
void VisaoWeb::imprimir() {
  if (imprimindo_) return;
  auto* impressora = new QPrinter(QPrinter::HighResolution);
  QPrintDialog dialogo(impressora, this);
  dialogo.setWindowTitle("Imprimir");
  if (dialogo.exec() != QDialog::Accepted) {
    delete impressora;
    return;
  }
  // The printer must live until the page has been drawn on it.
  imprimindo_ = true;
  connect(
      this, &QWebEngineView::printFinished, this,
      [this, impressora](bool) {
        delete impressora;
        imprimindo_ = false;
      },
      Qt::SingleShotConnection);
  print(impressora);
}

}  // namespace zantu
