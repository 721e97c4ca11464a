#include "shell/dialogo_impressao.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

namespace zantu {

namespace {

constexpr int copias_maximo = 99;

QString papel_texto(const DocumentoImpresso& d) {
  if (d.papel == Papel::a4) return "A4";
  return QString("rolo de 80 mm (%1 mm de comprimento)").arg(std::ceil(d.altura_mm));
}

// The dialog is as wide as its texts need, within these bounds (it opens over a window of at
// least 1000 px).
constexpr int largura_minima = 420;
constexpr int largura_maxima = 720;

// A text on one line: whole where the dialog has room for it, else cut with "…" at the end and
// whole in its tooltip. (A wrapped label in a form has its lines cut off above and below.)
class TextoInteiro final : public QLabel {
 public:
  explicit TextoInteiro(QString texto) : texto_(std::move(texto)) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ajustar();
  }

  QSize sizeHint() const override {
    return {fontMetrics().horizontalAdvance(texto_) + 2, QLabel::sizeHint().height()};
  }
  QSize minimumSizeHint() const override {
    return {fontMetrics().averageCharWidth() * 12, QLabel::minimumSizeHint().height()};
  }

 protected:
  void resizeEvent(QResizeEvent* evento) override {
    QLabel::resizeEvent(evento);
    ajustar();
  }

 private:
  void ajustar() {
    const QString visto = fontMetrics().elidedText(texto_, Qt::ElideRight, width());
    setText(visto);
    setToolTip(visto == texto_ ? QString() : texto_);
  }

  QString texto_;
};

}  // namespace

DialogoImpressao::DialogoImpressao(const std::vector<Impressora>& impressoras,
                                   const DocumentoImpresso& documento, std::size_t inicial,
                                   QWidget* pai)
    : QDialog(pai),
      total_impressoras_(impressoras.size()),
      destinos_(new QListWidget),
      copias_(new QSpinBox),
      confirmar_(nullptr) {
  setWindowTitle("Imprimir");
  setWindowModality(Qt::WindowModal);

  for (const Impressora& i : impressoras) {
    const QString nome = QString::fromStdString(i.descricao);
    destinos_->addItem(i.padrao ? nome + " (padrão)" : nome);
  }
  destinos_->addItem("Salvar como PDF");
  destinos_->setCurrentRow(static_cast<int>(std::min(inicial, impressoras.size())));
  destinos_->setObjectName("destinos");

  copias_->setRange(1, copias_maximo);
  copias_->setValue(1);

  auto* formulario = new QFormLayout;
  formulario->addRow("Documento:", new TextoInteiro(QString::fromStdString(documento.nome)));
  formulario->addRow("Papel:", new TextoInteiro(papel_texto(documento)));
  formulario->addRow("Cópias:", copias_);

  auto* botoes = new QDialogButtonBox;
  botoes->addButton("Cancelar", QDialogButtonBox::RejectRole);
  confirmar_ = botoes->addButton("Imprimir", QDialogButtonBox::AcceptRole);
  connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(destinos_, &QListWidget::currentRowChanged, this, &DialogoImpressao::destino_mudou);
  connect(destinos_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Destino:"));
  layout->addWidget(destinos_);
  layout->addLayout(formulario);
  layout->addWidget(botoes);
  // Enter confirms from anywhere in the dialog; only a button inside the dialog can be its default.
  confirmar_->setDefault(true);
  resize(std::clamp(sizeHint().width(), largura_minima, largura_maxima), 0);
  destino_mudou();
  destinos_->setFocus();
}

std::optional<std::size_t> DialogoImpressao::impressora() const {
  const int linha = destinos_->currentRow();
  if (linha < 0 || static_cast<std::size_t>(linha) >= total_impressoras_) return std::nullopt;
  return static_cast<std::size_t>(linha);
}

int DialogoImpressao::copias() const {
  return copias_->value();
}

void DialogoImpressao::destino_mudou() {
  const bool impressora_escolhida = impressora().has_value();
  copias_->setEnabled(impressora_escolhida);
  confirmar_->setText(impressora_escolhida ? "Imprimir" : "Salvar");
}

}  // namespace zantu
