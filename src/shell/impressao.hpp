#pragma once
// The print path of the page. When the page prints, the program reads what it prints (the paper and
// the document's name), draws the page as a vector PDF at that paper's size with the engine's own
// PDF printing, and asks where it goes with its own dialog: the PDF is saved where the user says,
// or sent to one of this computer's printers through CUPS.
#include <QObject>
#include <QPageLayout>
#include <QPointer>
#include <QWebEngineView>

#include "shell/documento_impresso.hpp"

namespace zantu {

// The PDF's page for a document: A4 portrait with 12 mm margins, or the 80 mm roll at the
// document's own length with 2 mm margins.
QPageLayout documento_pagina(const DocumentoImpresso& d);

class Impressao : public QObject {
  Q_OBJECT
 public:
  explicit Impressao(QWebEngineView* visao);

  // The page asked to print. One print at a time: a request while one is under way is dropped.
  void iniciar();

 private:
  QWebEngineView* visao_;
  QPointer<QObject> atual_;
};

}  // namespace zantu
