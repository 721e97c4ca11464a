#pragma once
// The one window of the program, labelled "main": it holds the web view. A close request is not
// decided here: the window asks, and start-up answers (a server hides, the others end).
#include <QMargins>
#include <QMetaObject>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "shell/contexto.hpp"
#include "shell/visao.hpp"

class QFrame;
class QScreen;

namespace zantu {

// Where the window stands on a screen whose free area (what the panels leave) is `area`, its frame
// taking `moldura` around the page: the size it was made for, cut to the area but never below its
// least size; an area too small even for that opens it maximised, its least size cut to the area.
// Centred in the area.
struct LugarJanela {
  QPoint posicao;  // of the frame
  QSize tamanho;   // of the page, inside the frame
  QSize minimo;
  bool maximizada = false;
};
LugarJanela janela_lugar(const QRect& area, const QMargins& moldura, const JanelaConfig& config);

class JanelaPrincipal : public QWidget {
  Q_OBJECT
 public:
  explicit JanelaPrincipal(const ContextoAplicativo& contexto);

  VisaoWeb& visao() { return *visao_; }
  // Show, leave the minimised state, take the focus.
  void mostrar();
  // The bar above the page that says a newer version was installed, with its button.
  void atualizacao_mostrar(const QString& texto);

 signals:
  void fecharPedido();
  // The bar's button: end this program and open the installed one.
  void trocarVersao();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void showEvent(QShowEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  // Where janela_lugar puts it on its screen, with the frame as known now.
  LugarJanela lugar() const;
  // The window placed there.
  void encaixar();
  // Placed again when it no longer fits its screen's free area.
  void reencaixar();
  // Follows the free area of the screen the window stands on.
  void vigiar_tela(QScreen* tela);

  JanelaConfig config_;
  VisaoWeb* visao_;
  QFrame* barra_atualizacao_ = nullptr;
  bool mostrada_ = false;
  QMetaObject::Connection area_mudou_;
};

}  // namespace zantu
