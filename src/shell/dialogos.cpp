#include "shell/dialogos.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QStringList>

namespace zantu {

namespace {

// Qt's catalogue of Portuguese texts lacks the file list's word for a folder.
class IconesArquivos : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    return info.isDir() ? QStringLiteral("Pasta") : QFileIconProvider::type(info);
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

}  // namespace

void dialogo_arquivos_preparar(QFileDialog& dialogo) {
  // Made once, kept for the life of the program: every file dialog uses it.
  static auto* const icones = new IconesArquivos;
  dialogo.setOption(QFileDialog::DontUseNativeDialog);
  dialogo.setIconProvider(icones);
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

}  // namespace zantu
