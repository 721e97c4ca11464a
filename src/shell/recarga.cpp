#include "shell/recarga.hpp"

#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWidget>
#include <iostream>

#include "shell/contexto.hpp"

namespace zantu {

bool ContaRecargas::permitir(std::chrono::steady_clock::time_point agora) {
  while (!vezes_.empty() && agora - vezes_.front() >= regra_.janela) vezes_.pop_front();
  if (static_cast<int>(vezes_.size()) >= regra_.recargas) return false;
  vezes_.push_back(agora);
  return true;
}

QUrl url_recarregada(const QUrl& inicial) {
  QUrl url = inicial;
  QUrlQuery consulta(url);
  consulta.removeAllQueryItems("recarregada");
  consulta.addQueryItem("recarregada", "1");
  url.setQuery(consulta);
  return url;
}

namespace {

const char* estado_texto(QWebEnginePage::RenderProcessTerminationStatus estado) {
  switch (estado) {
    case QWebEnginePage::NormalTerminationStatus:
      return "terminou";
    case QWebEnginePage::AbnormalTerminationStatus:
      return "terminou com erro";
    case QWebEnginePage::CrashedTerminationStatus:
      return "caiu";
    case QWebEnginePage::KilledTerminationStatus:
      return "foi encerrado";
  }
  return "terminou";
}

}  // namespace

RecargaPagina::RecargaPagina(QWebEnginePage* pagina, QWidget* vista, QUrl inicial,
                             RegraRecarga regra)
    : QObject(pagina), pagina_(pagina), vista_(vista), inicial_(std::move(inicial)), conta_(regra) {
  connect(pagina, &QWebEnginePage::renderProcessTerminated, this, &RecargaPagina::terminou);
}

void RecargaPagina::terminou(QWebEnginePage::RenderProcessTerminationStatus estado, int codigo) {
  if (parado_) return;
  std::cerr << "o processo que desenha a tela " << estado_texto(estado) << " (código " << codigo
            << ")" << std::endl;
  if (!conta_.permitir(std::chrono::steady_clock::now())) return desistir();
  // A moment first: a system short of memory gets it back before the page asks again.
  QTimer::singleShot(conta_.regra().espera, this, &RecargaPagina::carregar);
}

// The new page asks what was in flight as a page loaded again does (its first question says it is
// new), so what the dead one never showed is told there.
void RecargaPagina::carregar() {
  if (parado_ || !pagina_) return;
  if (mensagem_) mensagem_->deleteLater();
  std::cerr << "a tela foi carregada de novo" << std::endl;
  pagina_->load(url_recarregada(inicial_));
}

// The page died again and again: the window says so instead of loading it in a loop, and loads it
// only when the clerk asks.
void RecargaPagina::desistir() {
  std::cerr << "a tela parou " << conta_.regra().recargas + 1 << " vezes em "
            << conta_.regra().janela.count() << " s: não será carregada de novo sozinha"
            << std::endl;
  if (!vista_ || mensagem_) return;
  auto* caixa = new QWidget(vista_);
  caixa->setObjectName("tela_parou");
  caixa->setAutoFillBackground(true);
  QPalette paleta = caixa->palette();
  paleta.setColor(QPalette::Window, cor_entrada);
  paleta.setColor(QPalette::WindowText, Qt::white);
  caixa->setPalette(paleta);
  auto* layout = new QVBoxLayout(caixa);
  layout->setAlignment(Qt::AlignCenter);
  auto* texto = new QLabel(
      QString("A tela do Zantu OS parou %1 vezes em %2 minutos e não foi carregada de novo. "
              "O que já foi gravado está guardado. Feche outros programas para liberar memória e "
              "clique em \"Carregar a tela de novo\"; se ela parar outra vez, feche e abra o "
              "Zantu OS.")
          .arg(conta_.regra().recargas + 1)
          .arg(conta_.regra().janela.count() / 60),
      caixa);
  texto->setWordWrap(true);
  texto->setMaximumWidth(560);
  texto->setAlignment(Qt::AlignCenter);
  auto* botao = new QPushButton("Carregar a tela de novo", caixa);
  botao->setObjectName("carregar_de_novo");
  layout->addWidget(texto, 0, Qt::AlignCenter);
  layout->addSpacing(12);
  layout->addWidget(botao, 0, Qt::AlignCenter);
  connect(botao, &QPushButton::clicked, this, [this] {
    conta_.zerar();
    (void)conta_.permitir(std::chrono::steady_clock::now());
    carregar();
  });
  caixa->setGeometry(vista_->rect());
  caixa->show();
  caixa->raise();
  botao->setFocus();
  mensagem_ = caixa;
  // The view's size follows the window's.
  vista_->installEventFilter(this);
}

bool RecargaPagina::eventFilter(QObject* objeto, QEvent* evento) {
  if (objeto == vista_ && evento->type() == QEvent::Resize && mensagem_) {
    mensagem_->setGeometry(vista_->rect());
  }
  return QObject::eventFilter(objeto, evento);
}

}  // namespace zantu
