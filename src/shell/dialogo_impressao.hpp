#pragma once
// The program's own print dialog: where the document goes (this computer's printers and "Salvar
// como PDF") and, for a printer, how many copies; under the destination, a word where the
// document's paper does not fit the printer chosen.
#include <QDialog>
#include <optional>
#include <vector>

#include "shell/documento_impresso.hpp"
#include "shell/impressoras.hpp"

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace zantu {

class DialogoImpressao : public QDialog {
  Q_OBJECT
 public:
  // Printers in the order given (the default one first), "Salvar como PDF" after them; the row
  // `inicial` chosen at first (impressoras.size() is "Salvar como PDF").
  DialogoImpressao(const std::vector<Impressora>& impressoras, const DocumentoImpresso& documento,
                   std::size_t inicial, QWidget* pai);

  // The chosen printer's position in the list given, or nullopt for "Salvar como PDF".
  std::optional<std::size_t> impressora() const;
  int copias() const;

 private:
  void destino_mudou();

  std::vector<Impressora> impressoras_;
  Papel papel_;
  QListWidget* destinos_;
  QWidget* aviso_;
  QLabel* aviso_texto_;
  QSpinBox* copias_;
  QPushButton* confirmar_;
};

}  // namespace zantu
