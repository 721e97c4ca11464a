#include "shell/impressao.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThreadPool>
#include <QWebEnginePage>
#include <functional>
#include <optional>

#include "shell/ativos.hpp"
#include "shell/destino_impressao.hpp"
#include "shell/dialogo_impressao.hpp"
#include "shell/dialogos.hpp"
#include "shell/documento_impresso.hpp"
#include "shell/folha_impressao.hpp"
#include "shell/impressoras.hpp"
#include "shell/memoria.hpp"

namespace zantu {

namespace {

// What the page prints: its last print area (the one drawn above the others), the paper the area
// was laid out for, its length when it is a roll and the name of the document in it; and the area
// alone as a document of its own, with the page's stylesheets and its root's attributes.
constexpr char descricao_pagina[] = R"((() => {
  const areas = document.querySelectorAll('.area-impressao');
  const area = areas[areas.length - 1];
  if (!area) return null;
  const doc = area.querySelector('.doc[data-nome]');
  const raiz = document.documentElement.cloneNode(false);
  const cabeca = document.head.cloneNode(false);
  for (const e of document.head.querySelectorAll('meta, style, link[rel~="stylesheet"]')) {
    cabeca.append(e.cloneNode(true));
  }
  const corpo = document.body.cloneNode(false);
  corpo.append(area.cloneNode(true));
  raiz.append(cabeca, corpo);
  return {
    descricao: JSON.stringify({
      formato: area.dataset.formato || 'a4',
      altura_mm: Number(area.dataset.alturaMm) || 0,
      nome: doc ? doc.dataset.nome : '',
    }),
    html: '<!doctype html>' + raiz.outerHTML,
  };
})())";

// Runs `trabalho` on the shared pool and hands its answer to `depois` on the main thread, unless
// `contexto` is gone by then.
template <class R>
void em_segundo_plano(QObject* contexto, std::function<R()> trabalho,
                      std::function<void(R)> depois) {
  QThreadPool::globalInstance()->start([contexto = QPointer<QObject>(contexto),
                                        trabalho = std::move(trabalho),
                                        depois = std::move(depois)]() mutable {
    R resultado = trabalho();
    QCoreApplication* programa = QCoreApplication::instance();
    if (!programa) return;  // the program is ending
    QMetaObject::invokeMethod(
        programa,
        [contexto, depois = std::move(depois), resultado = std::move(resultado)]() mutable {
          if (contexto) depois(std::move(resultado));
        },
        Qt::QueuedConnection);
  });
}

QString pasta_documentos() {
  const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return !documentos.isEmpty() && QDir(documentos).exists() ? documentos : QDir::homePath();
}

std::optional<QString> pdf_gravar(const QString& caminho, const QByteArray& pdf) {
  QSaveFile arquivo(caminho);
  if (arquivo.open(QIODevice::WriteOnly) && arquivo.write(pdf) == pdf.size() && arquivo.commit()) {
    return std::nullopt;
  }
  const QString motivo = arquivo.error() == QFileDevice::PermissionsError
                             ? "não há permissão para gravar nessa pasta."
                             : arquivo.errorString() + ".";
  return "Não foi possível salvar o PDF em " + QDir::toNativeSeparators(caminho) + ": " + motivo;
}

std::optional<QString> pdf_imprimir(const TrabalhoImpressao& base, const QByteArray& pdf) {
  QTemporaryFile arquivo(QDir::tempPath() + "/zantu-impressao-XXXXXX.pdf");
  if (!arquivo.open() || arquivo.write(pdf) != pdf.size() || !arquivo.flush()) {
    return "Não foi possível preparar o documento para a impressora: " + arquivo.errorString() +
           ".";
  }
  TrabalhoImpressao t = base;
  t.arquivo = arquivo.fileName().toStdString();
  if (auto enviado = impressora_enviar(t); !enviado) return QString::fromStdString(enviado.error());
  return std::nullopt;
}

}  // namespace

// One print, from the page's request to the file saved or the job sent. The PDF is drawn while the
// user chooses, so that it is usually there when the choice is made. It goes away when both the
// drawing and the user's part have ended.
class PedidoImpressao final : public QObject {
 public:
  PedidoImpressao(QWebEngineView* visao, std::filesystem::path pasta_dados, EsquemaAtivos* esquema,
                  QObject* pai)
      : QObject(pai), visao_(visao), pasta_dados_(std::move(pasta_dados)), esquema_(esquema) {}

  void comecar() {
    em_segundo_plano<Destinos>(
        this,
        [pasta = pasta_dados_] {
          return Destinos{impressoras_listar(),
                          pasta.empty() ? DestinosLembrados{} : destinos_carregar(pasta)};
        },
        [this](Destinos d) {
          destinos_ = std::move(d);
          talvez_perguntar();
        });
    visao_->page()->runJavaScript(descricao_pagina, [self = QPointer(this)](const QVariant& v) {
      if (self) self->descrito(v.toMap());
    });
  }

 private:
  void descrito(const QVariantMap& pagina) {
    documento_ = documento_ler(pagina.value("descricao").toString().toStdString());
    desenhando_ = true;
    talvez_perguntar();
    const QByteArray html = pagina.value("html").toString().toUtf8();
    if (esquema_ && !html.isEmpty()) {
      new FolhaImpressao(
          visao_->page()->profile(), *esquema_, html, *documento_,
          [self = QPointer(this)](const QByteArray& pdf, const DocumentoImpresso& desenhado) {
            if (self) self->desenhado(pdf, desenhado);
          },
          this);
    } else {
      // Without a page of its own, the program's page is drawn at the length it measured.
      visao_->page()->printToPdf(
          [self = QPointer(this), documento = *documento_](const QByteArray& pdf) {
            if (self) self->desenhado(pdf, documento);
          },
          documento_pagina(*documento_));
    }
  }

  void talvez_perguntar() {
    if (!documento_ || !destinos_) return;
    const auto& impressoras = destinos_->impressoras;
    auto* dialogo = new DialogoImpressao(
        impressoras, *documento_,
        destino_inicial(impressoras, destinos_->lembrados.de(documento_->papel), documento_->papel),
        janela());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialogo, &QDialog::accepted, this, [this, dialogo] {
      const auto escolhida = dialogo->impressora();
      const auto& impressoras = destinos_->impressoras;
      lembrar(escolhida ? Destino{impressoras[*escolhida].nome} : Destino{});
      if (escolhida) {
        imprimir(impressoras[*escolhida], dialogo->copias());
      } else {
        perguntar_arquivo();
      }
    });
    connect(dialogo, &QDialog::rejected, this, [this] { concluir(); });
    dialogo->open();
  }

  // The destination chosen is where this paper's next document starts.
  void lembrar(const Destino& destino) {
    if (pasta_dados_.empty() || destinos_->lembrados.de(documento_->papel) == destino) return;
    QThreadPool::globalInstance()->start(
        [pasta = pasta_dados_, papel = documento_->papel, destino] {
          (void)destino_lembrar(pasta, papel, destino);
        });
  }

  void perguntar_arquivo() {
    auto* dialogo = new QFileDialog(janela(), "Salvar como PDF", pasta_documentos());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo_arquivos_preparar(*dialogo);
    dialogo->setAcceptMode(QFileDialog::AcceptSave);
    dialogo->setFileMode(QFileDialog::AnyFile);
    dialogo->setNameFilter("Documento PDF (*.pdf)");
    dialogo->setDefaultSuffix("pdf");
    dialogo->selectFile(QString::fromStdString(documento_arquivo(*documento_)));
    auto escolhido = std::make_shared<bool>(false);
    connect(dialogo, &QFileDialog::fileSelected, this, [this, escolhido](const QString& caminho) {
      *escolhido = true;
      quando_desenhado([this, caminho](const QByteArray& pdf) {
        em_segundo_plano<std::optional<QString>>(
            this, [caminho, pdf] { return pdf_gravar(caminho, pdf); },
            [this](std::optional<QString> erro) { concluir(erro); });
      });
    });
    connect(dialogo, &QFileDialog::finished, this, [this, escolhido](int) {
      if (!*escolhido) concluir();
    });
    dialogo->open();
  }

  // The job asks for the paper as drawn: a roll at the length its page measured.
  void imprimir(const Impressora& impressora, int copias) {
    quando_desenhado([this, impressora, copias](const QByteArray& pdf) {
      em_segundo_plano<std::optional<QString>>(
          this, [t = trabalho_cups(impressora, copias), pdf] { return pdf_imprimir(t, pdf); },
          [this](std::optional<QString> erro) { concluir(erro); });
    });
  }

  TrabalhoImpressao trabalho_cups(const Impressora& impressora, int copias) const {
    TrabalhoImpressao t;
    t.impressora = impressora;
    t.titulo = documento_->nome;
    t.copias = copias;
    t.midia = documento_midia(*documento_);
    return t;
  }

  // What to do with the PDF: now when it is drawn, else as soon as it is.
  void quando_desenhado(std::function<void(const QByteArray&)> usar) {
    usar_ = std::move(usar);
    if (pdf_) entregar();
  }

  void desenhado(const QByteArray& pdf, const DocumentoImpresso& documento) {
    desenhando_ = false;
    documento_ = documento;
    pdf_ = pdf;
    if (usar_) {
      entregar();
    } else if (usuario_terminou_) {
      deleteLater();
    }
  }

  void entregar() {
    auto usar = std::exchange(usar_, nullptr);
    if (pdf_->isEmpty()) return concluir("Não foi possível gerar o PDF do documento.");
    usar(*pdf_);
  }

  // The user's part has ended: with an error to show, or none.
  void concluir(std::optional<QString> erro = std::nullopt) {
    if (erro) {
      auto* aviso =
          new QMessageBox(QMessageBox::Warning, "Imprimir", *erro, QMessageBox::Ok, janela());
      aviso->setAttribute(Qt::WA_DeleteOnClose);
      aviso->setWindowModality(Qt::WindowModal);
      aviso->open();
    }
    usuario_terminou_ = true;
    if (!desenhando_) deleteLater();
  }

  QWidget* janela() const { return visao_->window(); }

  // This computer's printers and where each paper went last.
  struct Destinos {
    std::vector<Impressora> impressoras;
    DestinosLembrados lembrados;
  };

  QWebEngineView* visao_;
  const std::filesystem::path pasta_dados_;
  QPointer<EsquemaAtivos> esquema_;
  std::optional<DocumentoImpresso> documento_;
  std::optional<Destinos> destinos_;
  std::optional<QByteArray> pdf_;
  std::function<void(const QByteArray&)> usar_;
  bool desenhando_ = false;
  bool usuario_terminou_ = false;
};

Impressao::Impressao(QWebEngineView* visao) : QObject(visao), visao_(visao) {}

void Impressao::preparar(std::filesystem::path pasta_dados, EsquemaAtivos* esquema) {
  pasta_dados_ = std::move(pasta_dados);
  esquema_ = esquema;
}

void Impressao::iniciar() {
  if (atual_) return;
  auto* pedido = new PedidoImpressao(visao_, pasta_dados_, esquema_, this);
  atual_ = pedido;
  // What the print used (its PDF, the engine's buffers, the dialogs) is freed as it ends.
  connect(pedido, &QObject::destroyed, this, [] { memoria_devolver_em_breve(); });
  pedido->comecar();
}

}  // namespace zantu
