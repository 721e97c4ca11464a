#include "programa/janela.hpp"

#include <QCloseEvent>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

namespace zantu {

JanelaPrincipal::JanelaPrincipal(const ContextoAplicativo& contexto) : visao_(new VisaoWeb(this)) {
  setObjectName(contexto.janela.rotulo);
  setWindowTitle(contexto.janela.titulo);
  if (!contexto.icone.isNull()) setWindowIcon(QIcon(QPixmap::fromImage(contexto.icone)));
  resize(contexto.janela.largura, contexto.janela.altura);
  setMinimumSize(contexto.janela.largura_minima, contexto.janela.altura_minima);
  // The first frames, before the page has painted, in the entry screen's colour (no white flash).
  QPalette paleta = palette();
  paleta.setColor(QPalette::Window, cor_entrada);
  setPalette(paleta);
  setAutoFillBackground(true);
  visao_->setPalette(paleta);
  visao_->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(visao_);
}

void JanelaPrincipal::mostrar() {
  show();
  setWindowState(windowState() & ~Qt::WindowMinimized);
  raise();
  activateWindow();
}

void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
  evento->ignore();
  emit fecharPedido();
}

}  // namespace zantu
