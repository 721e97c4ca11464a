#include "shell/folha_impressao.hpp"

#include <QPageSize>
#include <QSize>
#include <QSizeF>
#include <QTimer>
#include <QWebEngineScript>

#include "shell/ativos.hpp"

namespace zantu {

namespace {

// Laid out once (which asks for the fonts the text uses), is everything the document shows in?
// Then the height of the print area as laid out, the whole of it (null while it is not ready).
constexpr char pronta_js[] = R"((() => {
  void document.body.offsetHeight;
  if (document.fonts.status !== 'loaded' || ![...document.images].every((i) => i.complete)) {
    return null;
  }
  const area = document.querySelector('.area-impressao');
  return area ? area.getBoundingClientRect().height : 0;
})())";

// The page's rule of the paper, in place of the ones the page had.
constexpr char regra_js[] = R"(((regra) => {
  for (const e of document.querySelectorAll('style')) {
    if (e.textContent.trimStart().startsWith('@page')) e.remove();
  }
  const estilo = document.createElement('style');
  estilo.textContent = regra;
  document.head.append(estilo);
  return true;
}))";

constexpr int intervalo_ms = 20;
// A font that never arrives does not hold the print: after a second and a half it is drawn with
// what is there, as the program's own page would be.
constexpr int tentativas_maximas = 75;

}  // namespace

QPageLayout documento_pagina(const DocumentoImpresso& d) {
  if (d.papel == Papel::a4) {
    const qreal m = a4_margem_mm;
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(m, m, m, m),
                       QPageLayout::Millimeter);
  }
  const QPageSize rolo(QSizeF(rolo_largura_mm, d.altura_mm), QPageSize::Millimeter, "Rolo 80 mm",
                       QPageSize::ExactMatch);
  // The engine lays a page out across a whole number of CSS pixels (3 pt are 4 px) and stretches
  // what it drew to the page's width: at the roll's 227 pt a receipt would come out 0.2 % longer
  // than the page measured it, which pushes the end of a long one onto a second page. Side
  // margins that leave whole pixels between them keep it at its measured length; the page centres
  // its text between them.
  const int sobra = rolo.sizePoints().width() % 3;
  const qreal esquerda = sobra / 2;
  const qreal m = rolo_margem_pt;
  return QPageLayout(rolo, QPageLayout::Portrait, QMarginsF(esquerda, m, sobra - esquerda, m),
                     QPageLayout::Point);
}

FolhaImpressao::FolhaImpressao(QWebEngineProfile* perfil, EsquemaAtivos& esquema, QByteArray html,
                               DocumentoImpresso documento, Pronto pronto, QObject* pai)
    : QObject(pai),
      esquema_(&esquema),
      pagina_web_(new QWebEnginePage(perfil, this)),
      endereco_(esquema.documento_servir(std::move(html))),
      documento_(std::move(documento)),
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
                             [self = QPointer(this), tentativas](const QVariant& altura) {
                               if (!self) return;
                               if (altura.isNull() && tentativas > 0) {
                                 QTimer::singleShot(intervalo_ms, self.data(), [self, tentativas] {
                                   self->quando_pronta(tentativas - 1);
                                 });
                                 return;
                               }
                               self->medida(altura.toDouble());
                             });
}

void FolhaImpressao::medida(double altura_px) {
  // What could not be measured is drawn as the program's page laid it out.
  if (altura_px <= 0) return desenhar();
  QString script;
  if (documento_.papel == Papel::rolo) {
    // A roll is as long as its document.
    documento_.altura_mm = rolo_altura_mm(altura_px);
    const QString regra = QString::fromStdString(rolo_regra_pagina(documento_.altura_mm));
    script = QString("%1(%2)").arg(regra_js, QString("'%1'").arg(regra));
  } else {
    // A sheet is drawn smaller where that keeps its document on one.
    script = QString::fromStdString(a4_escala_js(a4_escala(altura_px)));
  }
  pagina_web_->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                             [self = QPointer(this)](const QVariant&) {
                               if (self) self->desenhar();
                             });
}

void FolhaImpressao::desenhar() {
  if (!pronto_) return;
  pagina_web_->printToPdf(
      [self = QPointer(this)](const QByteArray& pdf) {
        if (self) self->terminar(pdf);
      },
      documento_pagina(documento_));
}

void FolhaImpressao::terminar(const QByteArray& pdf) {
  // The page goes with this object, and its process with the page.
  deleteLater();
  if (auto pronto = std::exchange(pronto_, nullptr)) pronto(pdf, documento_);
}

}  // namespace zantu
