#pragma once
// The one window of the program, labelled "main": it holds the web view. A close request is not
// decided here: the window asks, and start-up answers (a server hides, the others end).
#include <QWidget>

#include "shell/contexto.hpp"
#include "shell/visao.hpp"

namespace zantu {

class JanelaPrincipal : public QWidget {
  Q_OBJECT
 public:
  explicit JanelaPrincipal(const ContextoAplicativo& contexto);

  VisaoWeb& visao() { return *visao_; }
  // Show, leave the minimised state, take the focus.
  void mostrar();

 signals:
  void fecharPedido();

 protected:
  void closeEvent(QCloseEvent* evento) override;

 private:
  VisaoWeb* visao_;
};

}  // namespace zantu
