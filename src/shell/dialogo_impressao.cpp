#include "shell/dialogo_impressao.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace zantu {

namespace {

constexpr int copias_maximo = 99;

QString papel_texto(const DocumentoImpresso& d) {
  if (d.papel == Papel::a4) return "A4";
  return QString("rolo de 80 mm (%1 mm de comprimento)").arg(std::ceil(d.altura_mm));
}

QLabel* texto_simples(const QString& texto) {
  auto* rotulo = new QLabel(texto);
  rotulo->setTextFormat(Qt::PlainText);
  rotulo->setWordWrap(true);
  return rotulo;
}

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
  formulario->addRow("Documento:", texto_simples(QString::fromStdString(documento.nome)));
  formulario->addRow("Papel:", texto_simples(papel_texto(documento)));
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
  resize(420, 0);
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
