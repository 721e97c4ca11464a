#pragma once
// The print path of the page. When the page prints, the program reads what it prints (the paper,
// the document's name and the document itself), draws the document as a vector PDF at that
// paper's size with the engine's own PDF printing, on a page of its own that goes once the PDF is
// made, and asks where it goes with its own dialog: the PDF is saved where the user says, or sent
// to one of this computer's printers through CUPS.
#include <QObject>
#include <QPointer>
#include <QWebEngineView>
#include <filesystem>

namespace zantu {

class EsquemaAtivos;

class Impressao : public QObject {
  Q_OBJECT
 public:
  explicit Impressao(QWebEngineView* visao);

  // The data folder, where the destination last used for each paper is kept (until it is known,
  // the dialog starts at the default printer and remembers nothing), and the scheme that serves
  // the page a print is drawn on (without it, the program's own page is drawn).
  void preparar(std::filesystem::path pasta_dados, EsquemaAtivos* esquema);

  // The page asked to print. One print at a time: a request while one is under way is dropped.
  void iniciar();

 private:
  QWebEngineView* visao_;
  std::filesystem::path pasta_dados_;
  QPointer<EsquemaAtivos> esquema_;
  QPointer<QObject> atual_;
};

}  // namespace zantu
