#pragma once
// The page a print is drawn on: the document alone, copied from the program's page with its
// stylesheets, in a page of its own that goes away once its PDF is made. Drawing a PDF leaves the
// engine's page process holding tens of MB (its layout for paper, the PDF's fonts and images);
// in a page of its own, that memory leaves with the page's process.
#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QWebEnginePage>
#include <functional>

namespace zantu {

class EsquemaAtivos;

class FolhaImpressao final : public QObject {
 public:
  // Loads `html` through `esquema` in a page of `perfil` and, once its fonts and images are in,
  // hands `pronto` the PDF at `pagina` (empty when it could not be made), then goes away.
  FolhaImpressao(QWebEngineProfile* perfil, EsquemaAtivos& esquema, QByteArray html,
                 QPageLayout pagina, std::function<void(const QByteArray&)> pronto, QObject* pai);
  ~FolhaImpressao() override;

 private:
  void carregada(bool ok);
  void quando_pronta(int tentativas);
  void terminar(const QByteArray& pdf);

  QPointer<EsquemaAtivos> esquema_;
  QWebEnginePage* pagina_web_;
  QUrl endereco_;
  const QPageLayout pagina_;
  std::function<void(const QByteArray&)> pronto_;
};

}  // namespace zantu
