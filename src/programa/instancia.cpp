#include "programa/instancia.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <thread>

#include "programa/atualizacao.hpp"
#include "shell/notificacao_inicio.hpp"

namespace zantu {

namespace {

using namespace std::chrono_literals;

// How long a start waits for a program that holds the folder and does not answer. An ending program
// waits for the commands it was running: a forwarded command's deadline is 30 s, a photo's or a
// backup's 120 s; then it makes its exit backup and stops the engine. 150 s is the longest of those
// with room for the rest. The wait ends as soon as the lock is free or someone answers.
constexpr auto espera_fim = 150s;
constexpr auto intervalo = 250ms;
// A Unix socket's path has room for 107 bytes.
constexpr std::size_t caminho_canal_maximo = 107;

// The channel lives in the data folder itself (its permissions are the folder's); a folder whose
// path is too long for a socket gets one in the temporary folder, named after the folder's path.
QString canal_caminho(const std::filesystem::path& pasta_dados) {
  std::error_code ec;
  std::filesystem::path pasta = std::filesystem::absolute(pasta_dados, ec);
  if (ec) pasta = pasta_dados;
  const std::string dentro = (pasta / "zantu-os.canal").string();
  if (dentro.size() <= caminho_canal_maximo) return QString::fromStdString(dentro);
  const QByteArray resumo = QCryptographicHash::hash(QByteArray::fromStdString(pasta.string()),
                                                     QCryptographicHash::Sha256)
                                .toHex()
                                .left(16);
  return QDir::tempPath() + "/zantu-os-" + QString::fromLatin1(resumo) + ".canal";
}

// One question to the program on the channel; true when it answered.
bool atendido(const QString& caminho, const QByteArray& pedido) {
  QLocalSocket conexao;
  conexao.connectToServer(caminho);
  if (!conexao.waitForConnected(1000)) return false;
  conexao.write(pedido + "\n");
  QByteArray resposta;
  while (!resposta.contains('\n') && resposta.size() < 64) {
    if (!conexao.waitForReadyRead(3000)) return false;
    resposta += conexao.readAll();
  }
  return resposta.startsWith("ok\n");
}

// The running program's version as it says it; empty when it says none (a program older than
// this question, or nobody answering).
QString versao_aberta(const QString& caminho) {
  QLocalSocket conexao;
  conexao.connectToServer(caminho);
  if (!conexao.waitForConnected(1000)) return {};
  conexao.write("versao\n");
  QByteArray resposta;
  while (!resposta.contains('\n') && resposta.size() < 128) {
    if (!conexao.waitForReadyRead(3000)) return {};
    resposta += conexao.readAll();
  }
  if (!resposta.startsWith("ok ")) return {};
  return QString::fromUtf8(resposta.mid(3, resposta.indexOf('\n') - 3)).trimmed();
}

// A program older than this start holds the folder: the user is asked whether it ends (as "Sair"
// does) so that this one opens the same data; true when it was asked to and agreed.
bool antigo_trocar(const QString& caminho) {
  const QString aberta = versao_aberta(caminho);
  const QString esta = QCoreApplication::applicationVersion();
  if (aberta.isEmpty() || !versao_mais_nova(esta, aberta)) return false;
  QMessageBox caixa(QMessageBox::Question, "Zantu OS",
                    QString("O Zantu OS %1 está aberto neste computador, e a versão %2 foi "
                            "instalada.")
                        .arg(aberta, esta));
  caixa.setInformativeText(
      QString("Fechar o %1 (como em \"Sair\") e abrir o %2 com os mesmos dados?")
          .arg(aberta, esta));
  QPushButton* trocar =
      caixa.addButton(QString("Fechar e abrir o %1").arg(esta), QMessageBox::AcceptRole);
  caixa.addButton(QString("Continuar no %1").arg(aberta), QMessageBox::RejectRole);
  caixa.setDefaultButton(trocar);
  caixa.exec();
  if (caixa.clickedButton() != trocar) return false;
  return atendido(caminho, "trocar " + esta.toUtf8());
}

void ja_aberto_avisar() {
  QMessageBox caixa(QMessageBox::Warning, "Zantu OS", "O Zantu OS já está aberto neste computador.",
                    QMessageBox::Ok);
  caixa.setInformativeText(
      "O programa aberto não respondeu. Procure a janela dele na barra de tarefas ou o ícone na "
      "área de notificação; se não o encontrar, reinicie o computador e abra o Zantu OS de novo.");
  caixa.exec();
}

}  // namespace

CanalPrograma::CanalPrograma(const std::filesystem::path& pasta_dados, QObject* pai)
    : QObject(pai), caminho_(canal_caminho(pasta_dados)) {
  servidor_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&servidor_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* conexao = servidor_.nextPendingConnection()) atender(conexao);
  });
}

void CanalPrograma::abrir() {
  QLocalServer::removeServer(caminho_);
  if (!servidor_.listen(caminho_)) {
    std::cerr << "não foi possível abrir o canal do programa (" << caminho_.toStdString()
              << "): " << servidor_.errorString().toStdString() << std::endl;
  }
}

void CanalPrograma::fechar() {
  servidor_.close();
  for (QLocalSocket* conexao : servidor_.findChildren<QLocalSocket*>()) conexao->abort();
}

void CanalPrograma::atender(QLocalSocket* conexao) {
  connect(conexao, &QLocalSocket::disconnected, conexao, &QObject::deleteLater);
  // A peer that says nothing is let go.
  QTimer::singleShot(5s, conexao, [conexao] { conexao->abort(); });
  connect(conexao, &QLocalSocket::readyRead, conexao, [this, conexao] {
    if (!conexao->canReadLine()) {
      if (conexao->bytesAvailable() > 64) conexao->abort();
      return;
    }
    const QByteArray pedido = conexao->readLine(64).trimmed();
    if (pedido == "versao") {
      // Before anything else: a start of another version decides what to ask by it.
      conexao->write("ok " + QCoreApplication::applicationVersion().toUtf8() + "\n");
      conexao->disconnectFromServer();
      return;
    }
    if (pedido.startsWith("trocar ")) {
      // Answered before this program begins to end, which closes the channel.
      conexao->write("ok\n");
      conexao->flush();
      conexao->disconnectFromServer();
      const QString versao = QString::fromUtf8(pedido.mid(7));
      QMetaObject::invokeMethod(
          this, [this, versao] { emit trocarPedido(versao); }, Qt::QueuedConnection);
      return;
    }
    if (pedido == "mostrar") {
      emit mostrarPedido();
    } else if (pedido != "presente") {
      return conexao->abort();
    }
    conexao->write("ok\n");
    conexao->disconnectFromServer();
  });
}

InicioPasta pasta_tomar(const std::filesystem::path& pasta_dados, bool minimizado) {
  const QString caminho = canal_caminho(pasta_dados);
  // Started with the session, a second program only makes sure the first runs: the window it keeps
  // in the tray stays there.
  const QByteArray pedido = minimizado ? "presente" : "mostrar";
  const auto limite = std::chrono::steady_clock::now() + espera_fim;
  bool aguardando = false;
  // Asked once whether an older program that holds the folder should end for this one.
  bool perguntado = minimizado;
  bool substituindo = false;
  for (;;) {
    if (auto trava = TravaPrograma::tentar(pasta_dados)) return {std::move(trava), 0};
    if (!perguntado) {
      perguntado = true;
      substituindo = antigo_trocar(caminho);
    }
    // A program still starting may not listen yet, and one that ends no longer does: the channel
    // is asked again on every round, the lock too.
    if (!substituindo && atendido(caminho, pedido)) {
      notificacao_inicio_concluir();
      return {std::nullopt, 0};
    }
    if (std::chrono::steady_clock::now() >= limite) break;
    if (!aguardando) {
      std::cerr << "outro Zantu OS está com esta pasta de dados e ainda não respondeu: aguardando "
                   "que ele responda ou termine de fechar"
                << std::endl;
      aguardando = true;
    }
    std::this_thread::sleep_for(intervalo);
  }
  ja_aberto_avisar();
  return {std::nullopt, 1};
}

}  // namespace zantu
