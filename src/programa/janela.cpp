#include "programa/janela.hpp"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace zantu {

LugarJanela janela_lugar(const QRect& area, const QMargins& moldura, const JanelaConfig& config) {
  const QRect livre = area.marginsRemoved(moldura);
  const QSize minimo(config.largura_minima, config.altura_minima);
  const QSize borda(moldura.left() + moldura.right(), moldura.top() + moldura.bottom());
  LugarJanela lugar;
  if (livre.width() < minimo.width() || livre.height() < minimo.height()) {
    // Restored from maximised, it takes the whole area too.
    lugar.maximizada = true;
    lugar.minimo = minimo.boundedTo(livre.size()).expandedTo(QSize(0, 0));
    lugar.tamanho = livre.size().expandedTo(QSize(0, 0));
    lugar.posicao = area.topLeft();
    return lugar;
  }
  lugar.minimo = minimo;
  lugar.tamanho = QSize(config.largura, config.altura).boundedTo(livre.size());
  QRect quadro(QPoint(0, 0), lugar.tamanho + borda);
  quadro.moveCenter(area.center());
  lugar.posicao = quadro.topLeft();
  return lugar;
}

JanelaPrincipal::JanelaPrincipal(const ContextoAplicativo& contexto)
    : config_(contexto.janela), visao_(new VisaoWeb(this)) {
  setObjectName(contexto.janela.rotulo);
  setWindowTitle(contexto.janela.titulo);
  setWindowIcon(icone_programa());
  // Before the window manager has framed it: placed as if it had no frame, and looked at again
  // once it shows on the screen, framed.
  encaixar();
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

// A bar of the window's own rather than of the page: it says so also while the page is gone.
void JanelaPrincipal::atualizacao_mostrar(const QString& texto) {
  if (!barra_atualizacao_) {
    barra_atualizacao_ = new QFrame(this);
    barra_atualizacao_->setObjectName("atualizacao");
    barra_atualizacao_->setStyleSheet(
        "#atualizacao { background: #fff4d6; border-bottom: 1px solid #e0b84c; }"
        "#atualizacao QLabel { color: #4a3500; }");
    auto* linha = new QHBoxLayout(barra_atualizacao_);
    linha->setContentsMargins(12, 6, 12, 6);
    auto* rotulo = new QLabel(barra_atualizacao_);
    rotulo->setObjectName("texto");
    rotulo->setWordWrap(true);
    auto* botao = new QPushButton("Fechar e abrir a versão nova", barra_atualizacao_);
    botao->setObjectName("trocar");
    linha->addWidget(rotulo, 1);
    linha->addWidget(botao);
    connect(botao, &QPushButton::clicked, this, &JanelaPrincipal::trocarVersao);
    barra_atualizacao_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* coluna = static_cast<QVBoxLayout*>(layout());
    coluna->insertWidget(0, barra_atualizacao_);
    coluna->setStretchFactor(visao_, 1);
  }
  barra_atualizacao_->findChild<QLabel*>("texto")->setText(texto);
  barra_atualizacao_->show();
}

void JanelaPrincipal::closeEvent(QCloseEvent* evento) {
  evento->ignore();
  emit fecharPedido();
}

LugarJanela JanelaPrincipal::lugar() const {
  const QScreen* tela = screen();
  const QMargins moldura = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  return janela_lugar(tela ? tela->availableGeometry() : geometry(), moldura, config_);
}

void JanelaPrincipal::encaixar() {
  const LugarJanela l = lugar();
  setMinimumSize(l.minimo);
  // Placed by its frame's corner, so that its title bar lands inside the area also before the
  // window manager has framed it.
  resize(l.tamanho);
  move(l.posicao);
  if (l.maximizada) setWindowState(windowState() | Qt::WindowMaximized);
}

void JanelaPrincipal::reencaixar() {
  if (windowState() & Qt::WindowFullScreen) return;
  // Maximised, its frame stays inside the area only while its least size leaves the frame room.
  if (windowState() & Qt::WindowMaximized) return setMinimumSize(lugar().minimo);
  // A size or place the user chose inside the area stays.
  const QScreen* tela = screen();
  if (tela && !tela->availableGeometry().contains(frameGeometry())) encaixar();
}

void JanelaPrincipal::showEvent(QShowEvent* evento) {
  QWidget::showEvent(evento);
  if (mostrada_) return;
  mostrada_ = true;
  vigiar_tela(screen());
  if (QWindow* w = windowHandle()) {
    connect(w, &QWindow::screenChanged, this, &JanelaPrincipal::vigiar_tela);
    w->installEventFilter(this);
  }
}

bool JanelaPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
  if (evento->type() == QEvent::Expose && windowHandle()->isExposed()) {
    // On the screen, framed: looked at again with its frame known.
    windowHandle()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, &JanelaPrincipal::reencaixar, Qt::QueuedConnection);
  }
  return QWidget::eventFilter(objeto, evento);
}

void JanelaPrincipal::vigiar_tela(QScreen* tela) {
  disconnect(area_mudou_);
  if (!tela) return;
  // A panel that comes or goes, a screen whose resolution changed.
  area_mudou_ =
      connect(tela, &QScreen::availableGeometryChanged, this, &JanelaPrincipal::reencaixar);
}

}  // namespace zantu
