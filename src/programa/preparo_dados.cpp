#include "programa/preparo_dados.hpp"

#include <QEventLoop>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <chrono>
#include <exception>

#include "shell/contexto.hpp"

namespace zantu {

namespace {

using namespace std::chrono_literals;

// A start that opens its data at once shows no extra window.
constexpr auto espera_aviso = 800ms;
// The stack the core's own threads get (the start's context thread too).
constexpr unsigned pilha = 8u * 1024u * 1024u;

class AvisoDados : public QWidget {
 public:
  AvisoDados() {
    setWindowTitle("Zantu OS");
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    // The entry screen's colours: the window the page then opens in starts dark as well, and
    // nothing light flashes between the two.
    QPalette cores = palette();
    cores.setColor(QPalette::Window, cor_entrada);
    cores.setColor(QPalette::WindowText, Qt::white);
    cores.setColor(QPalette::Base, cor_entrada.darker(140));
    cores.setColor(QPalette::Highlight, QColor(0x25, 0x63, 0xeb));
    setPalette(cores);
    setAutoFillBackground(true);
    auto* texto = new QLabel(
        "<b>Atualizando os dados do Zantu OS…</b><br><br>Os dados desta loja estão sendo "
        "preparados para esta versão do programa. Depois de uma atualização isso pode levar "
        "alguns instantes; a janela do Zantu OS abre em seguida.");
    texto->setWordWrap(true);
    auto* barra = new QProgressBar;
    barra->setRange(0, 0);
    barra->setTextVisible(false);
    auto* caixa = new QVBoxLayout(this);
    caixa->setContentsMargins(24, 20, 24, 24);
    caixa->setSpacing(16);
    caixa->addWidget(texto);
    caixa->addWidget(barra);
    setFixedWidth(440);
  }
};

}  // namespace

std::unique_ptr<AppState> estado_preparar_avisando(const std::filesystem::path& pasta_dados) {
  std::unique_ptr<AppState> estado;
  std::exception_ptr erro;
  QEventLoop espera;
  QThread* thread = QThread::create([&] {
    try {
      estado = estado_preparar(pasta_dados);
    } catch (...) {
      erro = std::current_exception();
    }
  });
  thread->setStackSize(pilha);
  QObject::connect(thread, &QThread::finished, &espera, &QEventLoop::quit, Qt::QueuedConnection);
  AvisoDados aviso;
  QTimer::singleShot(espera_aviso, &aviso, [&aviso] { aviso.show(); });
  thread->start();
  // Only what the window needs to draw itself runs meanwhile: a second start's question waits
  // for the event loop proper.
  espera.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
  thread->wait();
  delete thread;
  if (erro) std::rethrow_exception(erro);
  return estado;
}

}  // namespace zantu
