#include "shell/folha_impressao.hpp"

#include <QTimer>
#include <QWebEngineScript>

#include "shell/ativos.hpp"

namespace zantu {

namespace {

// Laid out once (which asks for the fonts the text uses), is everything the document shows in?
constexpr char pronta_js[] = R"((() => {
  void document.body.offsetHeight;
  return document.fonts.status === 'loaded' && [...document.images].every((i) => i.complete);
})())";

constexpr int intervalo_ms = 20;
// A font that never arrives does not hold the print: after a second and a half it is drawn with
// what is there, as the program's own page would be.
constexpr int tentativas_maximas = 75;

}  // namespace

FolhaImpressao::FolhaImpressao(QWebEngineProfile* perfil, EsquemaAtivos& esquema, QByteArray html,
                               QPageLayout pagina, std::function<void(const QByteArray&)> pronto,
                               QObject* pai)
    : QObject(pai),
      esquema_(&esquema),
      pagina_web_(new QWebEnginePage(perfil, this)),
      endereco_(esquema.documento_servir(std::move(html))),
      pagina_(std::move(pagina)),
      pronto_(std::move(pronto)) {
  connect(pagina_web_, &QWebEnginePage::loadFinished, this, &FolhaImpressao::carregada);
  // A page process that ends before its PDF is made leaves no PDF to wait for.
  connect(pagina_web_, &QWebEnginePage::renderProcessTerminated, this, [this] { terminar({}); });
  pagina_web_->load(endereco_);
}

FolhaImpressao::~FolhaImpressao() {
  if (esquema_) esquema_->documento_retirar(endereco_);
}

void FolhaImpressao::carregada(bool ok) {
  disconnect(pagina_web_, &QWebEnginePage::loadFinished, this, &FolhaImpressao::carregada);
  if (!ok) return terminar({});
  quando_pronta(tentativas_maximas);
}

void FolhaImpressao::quando_pronta(int tentativas) {
  if (!pronto_) return;  // already ended
  pagina_web_->runJavaScript(pronta_js, QWebEngineScript::ApplicationWorld,
                             [self = QPointer(this), tentativas](const QVariant& pronta) {
                               if (!self) return;
                               if (!pronta.toBool() && tentativas > 0) {
                                 QTimer::singleShot(intervalo_ms, self.data(), [self, tentativas] {
                                   self->quando_pronta(tentativas - 1);
                                 });
                                 return;
                               }
                               self->pagina_web_->printToPdf(
                                   [self](const QByteArray& pdf) {
                                     if (self) self->terminar(pdf);
                                   },
                                   self->pagina_);
                             });
}

void FolhaImpressao::terminar(const QByteArray& pdf) {
  // The page goes with this object, and its process with the page.
  deleteLater();
  if (auto pronto = std::exchange(pronto_, nullptr)) pronto(pdf);
}

}  // namespace zantu
