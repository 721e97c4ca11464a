#pragma once
// The page a print is drawn on: the document alone, copied from the program's page with its
// stylesheets, in a page of its own that goes away once its PDF is made. Drawing a PDF leaves the
// engine's page process holding tens of MB (its layout for paper, the PDF's fonts and images);
// in a page of its own, that memory leaves with the page's process. The document is measured there,
// as it is laid out to be drawn: a roll's page is as long as the document on it, and a sheet's
// document a little longer than the sheet is drawn smaller, to fit it.
#include <QByteArray>
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QWebEnginePage>
#include <functional>

#include "shell/documento_impresso.hpp"

namespace zantu {

class EsquemaAtivos;

// The PDF's page for a document: A4 portrait with 12 mm margins, or the 80 mm roll at the
// document's own length with 2 mm above and below (the page centres its text between the sides).
QPageLayout documento_pagina(const DocumentoImpresso& d);

class FolhaImpressao final : public QObject {
 public:
  // What `pronto` is handed: the PDF (empty when it could not be made) and the document as drawn,
  // a roll at the length measured on this page.
  using Pronto = std::function<void(const QByteArray& pdf, const DocumentoImpresso& documento)>;

  // Loads `html` through `esquema` in a page of `perfil` and, once its fonts and images are in,
  // hands `pronto` the PDF of `documento`, then goes away.
  FolhaImpressao(QWebEngineProfile* perfil, EsquemaAtivos& esquema, QByteArray html,
                 DocumentoImpresso documento, Pronto pronto, QObject* pai);
  ~FolhaImpressao() override;

 private:
  void carregada(bool ok);
  void quando_pronta(int tentativas);
  void medida(double altura_px);
  void desenhar();
  void terminar(const QByteArray& pdf);

  QPointer<EsquemaAtivos> esquema_;
  QWebEnginePage* pagina_web_;
  QUrl endereco_;
  DocumentoImpresso documento_;
  Pronto pronto_;
};

}  // namespace zantu
