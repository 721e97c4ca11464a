#pragma once
// The main page brought back when its process ends (a crash, a kill, the system short of memory):
// loaded again after a moment, saying so in one line; a page that keeps dying is not loaded in a
// loop, the window says why instead.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>
#include <chrono>
#include <deque>

class QWidget;

namespace zantu {

// How often the page may die and be loaded again by itself: at most `recargas` loads within
// `janela`; the next death within it leaves the window's message.
struct RegraRecarga {
  int recargas = 3;
  std::chrono::seconds janela{120};
  std::chrono::milliseconds espera{1000};
};

// The deaths counted by the rule: whether one at `agora` may be loaded again (then it is counted).
class ContaRecargas {
 public:
  explicit ContaRecargas(RegraRecarga regra = {}) : regra_(regra) {}
  bool permitir(std::chrono::steady_clock::time_point agora);
  void zerar() { vezes_.clear(); }
  const RegraRecarga& regra() const { return regra_; }

 private:
  RegraRecarga regra_;
  std::deque<std::chrono::steady_clock::time_point> vezes_;
};

// The address of a page loaded again by the program: the page reads the mark and says so.
QUrl url_recarregada(const QUrl& inicial);

class RecargaPagina : public QObject {
  Q_OBJECT
 public:
  // `vista`: where the message of a page that keeps dying stands.
  RecargaPagina(QWebEnginePage* pagina, QWidget* vista, QUrl inicial, RegraRecarga regra = {});
  // The program is ending: a page that dies now is not loaded again.
  void parar() { parado_ = true; }

 protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  void terminou(QWebEnginePage::RenderProcessTerminationStatus estado, int codigo);
  void carregar();
  void desistir();

  QPointer<QWebEnginePage> pagina_;
  QPointer<QWidget> vista_;
  QUrl inicial_;
  ContaRecargas conta_;
  QPointer<QWidget> mensagem_;
  bool parado_ = false;
};

}  // namespace zantu
