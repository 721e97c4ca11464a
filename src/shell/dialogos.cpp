#include "shell/dialogos.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>
#include <QStringList>
#include <QTreeView>

namespace zantu {

namespace {

// Qt's catalogue of Portuguese texts lacks the file list's word for a folder.
class IconesArquivos : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QStringLiteral("Pasta") : QFileIconProvider::type(info);
  }
};

// The file list writes sizes and dates in the system's locale, which on a system without a
// Brazilian one names the months in English: here they follow the program's own.
class ListaBrasileira : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& indice, int papel) const override {
    const auto* arquivos = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!arquivos || papel != Qt::DisplayRole || !indice.isValid()) {
      return QIdentityProxyModel::data(indice, papel);
    }
    const QModelIndex origem = mapToSource(indice);
    constexpr int coluna_tamanho = 1;
    constexpr int coluna_data = 3;
    if (indice.column() == coluna_tamanho && !arquivos->isDir(origem)) {
      return QLocale().formattedDataSize(arquivos->size(origem));
    }
    if (indice.column() == coluna_data) {
      return QLocale().toString(arquivos->lastModified(origem), QLocale::ShortFormat);
    }
    return QIdentityProxyModel::data(indice, papel);
  }
};

QString filtro_texto(const Json& filtro) {
  const LeitorObjeto f(filtro);
  const std::string nome = f.texto_ou("name", "");
  const auto extensoes = f.com("extensions", [](const Json& v) {
    return v.is_null() ? std::vector<std::string>{} : ler_lista(v, ler_texto);
  });
  QStringList padroes;
  for (const std::string& e : extensoes) padroes << "*." + QString::fromStdString(e);
  if (padroes.isEmpty()) padroes << "*";
  return QString::fromStdString(nome) + " (" + padroes.join(' ') + ")";
}

// Where the dialog opens: the given folder, or the given file's folder with the file chosen; a
// relative path is taken from the home; nothing usable given, the home itself.
void lugar_inicial(QFileDialog& dialogo, const QString& caminho) {
  const QFileInfo dado(QDir::home(), caminho);
  if (!caminho.isEmpty() && dado.isDir()) {
    dialogo.setDirectory(dado.absoluteFilePath());
  } else if (!caminho.isEmpty() && dado.isFile()) {
    dialogo.setDirectory(dado.absolutePath());
    dialogo.selectFile(dado.fileName());
  } else {
    dialogo.setDirectory(QDir::homePath());
  }
}

// The name filter of an input's accept list; empty when it names no type this computer knows.
QString filtro_aceitos(const QStringList& aceitos) {
  const QMimeDatabase base;
  QStringList padroes;
  bool imagens = true;
  for (const QString& entrada : aceitos) {
    const QString a = entrada.trimmed().toLower();
    if (a.startsWith('.') && a.size() > 1) {
      padroes << "*" + a;
      imagens =
          imagens &&
          base.mimeTypeForFile("x" + a, QMimeDatabase::MatchExtension).name().startsWith("image/");
    } else if (a.endsWith("/*")) {
      const QString familia = a.chopped(1);
      for (const QMimeType& t : base.allMimeTypes()) {
        if (t.name().startsWith(familia)) padroes << t.globPatterns();
      }
      imagens = imagens && familia == "image/";
    } else if (const QMimeType t = base.mimeTypeForName(a); t.isValid()) {
      padroes << t.globPatterns();
      imagens = imagens && t.name().startsWith("image/");
    }
  }
  padroes.removeDuplicates();
  if (padroes.isEmpty()) return {};
  return QString(imagens ? "Imagens" : "Arquivos aceitos") + " (" + padroes.join(' ') + ")";
}

}  // namespace

void dialogo_arquivos_preparar(QFileDialog& dialogo) {
  // Made once, kept for the life of the program: every file dialog uses it.
  static auto* const icones = new IconesArquivos;
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setIconProvider(icones);
  dialogo.setProxyModel(new ListaBrasileira(&dialogo));
  // The detailed list's size, type and date whole, the name in the rest of the width.
  dialogo.resize(860, 520);
  if (auto* lista = dialogo.findChild<QTreeView*>("treeView")) {
    QHeaderView* colunas = lista->header();
    colunas->setStretchLastSection(false);
    colunas->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < colunas->count(); ++c) {
      colunas->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
  }
}

void dialogo_abrir(QWidget* pai, const Json& opcoes,
                   std::function<void(std::optional<QString>)> resposta) {
  const Json& o_json = opcoes.is_null() ? Json::object() : opcoes;
  const LeitorObjeto o(o_json);
  const QString titulo = QString::fromStdString(o.texto_ou("title", ""));
  const bool pasta = o.booleano_ou("directory", false);
  const QString caminho = QString::fromStdString(o.texto_ou("defaultPath", ""));
  const auto filtros = o.com("filters", [](const Json& v) {
    return v.is_null() ? std::vector<QString>{} : ler_lista(v, filtro_texto);
  });

  auto* dialogo = new QFileDialog(pai, titulo);
  dialogo->setAttribute(Qt::WA_DeleteOnClose);
  dialogo_arquivos_preparar(*dialogo);
  dialogo->setAcceptMode(QFileDialog::AcceptOpen);
  if (pasta) {
    dialogo->setFileMode(QFileDialog::Directory);
    dialogo->setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialogo->setFileMode(QFileDialog::ExistingFile);
    QStringList lista;
    for (const QString& f : filtros) lista << f;
    if (!lista.isEmpty()) dialogo->setNameFilters(lista);
  }
  lugar_inicial(*dialogo, caminho);
  // Exactly one answer: a chosen path, or none when the dialog closes otherwise.
  auto respondido = std::make_shared<bool>(false);
  QObject::connect(dialogo, &QFileDialog::fileSelected, dialogo,
                   [resposta, respondido](const QString& escolhido) {
                     if (*respondido) return;
                     *respondido = true;
                     resposta(escolhido);
                   });
  QObject::connect(dialogo, &QFileDialog::finished, dialogo, [resposta, respondido](int) {
    if (!*respondido) resposta(std::nullopt);
    *respondido = true;
  });
  dialogo->open();
}

QStringList dialogo_arquivos_pagina(QWidget* pai, bool varios, bool pasta,
                                    const QStringList& aceitos) {
  QFileDialog dialogo(pai,
                      pasta    ? "Escolher pasta"
                      : varios ? "Escolher arquivos"
                               : "Escolher arquivo",
                      QDir::homePath());
  dialogo_arquivos_preparar(dialogo);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  if (pasta) {
    dialogo.setFileMode(QFileDialog::Directory);
    dialogo.setOption(QFileDialog::ShowDirsOnly);
  } else {
    dialogo.setFileMode(varios ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    // The list shows the filter's name alone; its patterns can run to dozens.
    dialogo.setOption(QFileDialog::HideNameFilterDetails);
    if (const QString filtro = filtro_aceitos(aceitos); !filtro.isEmpty()) {
      dialogo.setNameFilter(filtro);
    }
  }
  return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles() : QStringList();
}

}  // namespace zantu
