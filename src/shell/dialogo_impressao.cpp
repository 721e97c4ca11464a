#include "shell/dialogo_impressao.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

#include "shell/destino_impressao.hpp"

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
      impressoras_(impressoras),
      papel_(documento.papel),
      destinos_(new QListWidget),
      aviso_(new QWidget),
      aviso_texto_(new QLabel),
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

  // The warning's sign and its sentence, on one line under the list, while the destination asks it.
  auto* sinal = new QLabel;
  const int lado = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
  sinal->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(lado));
  aviso_texto_->setTextFormat(Qt::PlainText);
  aviso_texto_->setObjectName("aviso");
  auto* linha_aviso = new QHBoxLayout(aviso_);
  linha_aviso->setContentsMargins(0, 0, 0, 0);
  linha_aviso->addWidget(sinal);
  linha_aviso->addWidget(aviso_texto_, 1);
  int largura_aviso = 0;
  for (const Impressora& i : impressoras) {
    const QString texto = QString::fromStdString(destino_aviso(papel_, &i));
    if (!texto.isEmpty()) {
      largura_aviso =
          std::max(largura_aviso, lado + std::max(0, linha_aviso->spacing()) +
                                      aviso_texto_->fontMetrics().horizontalAdvance(texto) + 2);
    }
  }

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
  layout->addWidget(aviso_);
  layout->addLayout(formulario);
  layout->addWidget(botoes);
  // Enter confirms from anywhere in the dialog; only a button inside the dialog can be its default.
  confirmar_->setDefault(true);
  aviso_->hide();
  const QMargins margens = layout->contentsMargins();
  resize(std::clamp(std::max(sizeHint().width(), largura_aviso + margens.left() + margens.right()),
                    largura_minima, largura_maxima),
         0);
  destino_mudou();
  destinos_->setFocus();
}

std::optional<std::size_t> DialogoImpressao::impressora() const {
  const int linha = destinos_->currentRow();
  if (linha < 0 || static_cast<std::size_t>(linha) >= impressoras_.size()) return std::nullopt;
  return static_cast<std::size_t>(linha);
}

int DialogoImpressao::copias() const {
  return copias_->value();
}

void DialogoImpressao::destino_mudou() {
  const auto escolhida = impressora();
  copias_->setEnabled(escolhida.has_value());
  // Shown, the line makes the dialog as tall as it needs; hidden again, its room goes to the list.
  const QString aviso = QString::fromStdString(
      destino_aviso(papel_, escolhida ? &impressoras_[*escolhida] : nullptr));
  aviso_texto_->setText(aviso);
  aviso_->setVisible(!aviso.isEmpty());
  confirmar_->setText(!escolhida        ? "Salvar"
                      : aviso.isEmpty() ? "Imprimir"
                                        : "Imprimir mesmo assim");
}

}  // namespace zantu
