#include "programa/run.hpp"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QQuickWindow>
#include <QThread>
#include <QTranslator>
#include <iostream>
#include <optional>

#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "programa/aplicativo.hpp"
#include "programa/encaixes.hpp"
#include "programa/instancia.hpp"
#include "programa/opcoes.hpp"
#include "programa/sinais.hpp"
#include "programa/tela.hpp"
#include "servicos/tabela.hpp"
#include "shell/ativos.hpp"
#include "shell/contexto.hpp"
#include "shell/inicio_automatico.hpp"
#include "shell/memoria.hpp"
#include "shell/modais.hpp"
#include "shell/notificacao_inicio.hpp"

namespace zantu {

namespace {

constexpr int codigo_contexto_falhou = 101;
constexpr int codigo_administrador = 2;
constexpr int codigo_sem_tela = 2;
constexpr unsigned pilha_contexto = 8u * 1024u * 1024u;

// The fixed context is built on a thread of its own with an 8 MiB stack.
std::optional<ContextoAplicativo> contexto_construir() {
  std::optional<ContextoAplicativo> contexto;
  std::string erro;
  QThread* thread = QThread::create([&] {
    try {
      contexto = contexto_gerar();
    } catch (const std::exception& e) {
      erro = e.what();
    }
  });
  thread->setStackSize(pilha_contexto);
  thread->start();
  const bool iniciou = thread->wait();
  delete thread;
  if (!contexto) {
    if (erro.empty() || !iniciou) {
      std::cerr << "não foi possível criar a thread de 8 MiB que gera o contexto" << std::endl;
    } else {
      std::cerr << "o contexto gerado falhou durante a criação: " << erro << std::endl;
    }
  }
  return contexto;
}

// The page engine refuses the system's administrator account unless its sandbox is turned off, and
// then says so in English after the window is up; the program tells the user first, in Portuguese.
constexpr const char* texto_administrador =
    "O Zantu OS não abre na conta de administrador do sistema (root): o navegador que desenha as "
    "telas recusa essa conta. Abra o Zantu OS com a sua conta de usuário. Para testes "
    "automáticos como root, defina a variável QTWEBENGINE_DISABLE_SANDBOX=1.";

bool motor_recusa_conta() {
  if (!processo_administrador()) return false;
  if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) return false;
  return !qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

// Qt's own texts (file dialogs, message boxes, the buttons of its dialogs) in Brazilian Portuguese.
void traducao_instalar(QTranslator& traducao) {
  if (traducao.load("qtbase_pt_BR", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&traducao);
  }
}

// On standard error, and in a message box where there is a display to show it on.
int administrador_recusar(int argc, char** argv) {
  std::cerr << texto_administrador << std::endl;
  if (tela_escolher(argc, argv)) return codigo_administrador;
  QApplication app(argc, argv);
  QTranslator traducao_qt;
  traducao_instalar(traducao_qt);
  QMessageBox::critical(nullptr, "Zantu OS", QString::fromUtf8(texto_administrador));
  return codigo_administrador;
}

// A start that cannot open its data says why on standard error and in a message box (the
// application exists, so there is a display), and ends as every start without a window does.
int inicio_falhou(const std::string& motivo) {
  std::cerr << "a configuração do aplicativo falhou: " << motivo << std::endl;
  QMessageBox caixa(QMessageBox::Critical, "Zantu OS", "O Zantu OS não pôde abrir os seus dados.",
                    QMessageBox::Ok);
  caixa.setInformativeText(
      "Confira se há espaço livre no disco e se nenhum outro programa está usando a pasta de "
      "dados, e abra o Zantu OS de novo. Se o problema continuar, chame o suporte com o motivo "
      "abaixo.\n\nMotivo: " +
      QString::fromStdString(motivo));
  caixa.exec();
  return codigo_sem_tela;
}

// The session's start names the program that runs now: an entry the build folder's program wrote
// before the package was installed is written again for the installed one.
void inicio_automatico_conferir() {
  try {
    if (inicio_automatico_renovar(QCoreApplication::applicationFilePath().toStdString())) {
      std::cerr << "o início com a sessão foi atualizado para este programa ("
                << inicio_automatico_arquivo().string() << ")" << std::endl;
    }
  } catch (const Falha& f) {
    std::cerr << "não foi possível atualizar o início com a sessão: " << f.what() << std::endl;
  }
}

}  // namespace

int run(int argc, char** argv) {
  tabela_areas_instalar();
  if (const std::optional<int> codigo = opcoes_tratar(argc, argv)) return *codigo;
  const bool minimizado = opcao_minimizado(argc, argv);
  if (motor_recusa_conta()) return administrador_recusar(argc, argv);
  if (const std::optional<std::string> sem_tela = tela_escolher(argc, argv)) {
    std::cerr << *sem_tela << std::endl;
    return codigo_sem_tela;
  }
  esquema_registrar();
  const std::optional<ContextoAplicativo> contexto = contexto_construir();
  if (!contexto) return codigo_contexto_falhou;

  // The web view is composed in software (and the engine then draws without the GPU too): the
  // page needs nothing a GPU adds, and the OpenGL stack alone held about 65 MB. QT_QUICK_BACKEND
  // still chooses otherwise. The engine's start-up still makes an OpenGL context that nothing then
  // uses; on X11 without a GPU driver that loads the system's software renderer (about 35 MB), so
  // X11 gets no OpenGL at all (QT_XCB_GL_INTEGRATION still chooses otherwise).
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
      qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
  }
  // The shell hands the page's memory back when the program comes to rest (shell/memoria).
  memoria_motor_preparar();
  // Declared before the application: the folder is let go only after everything else has ended.
  std::optional<TravaPrograma> trava;
  notificacao_inicio_guardar();
  QApplication app(argc, argv);
  QApplication::setApplicationName(contexto->produto);
  QApplication::setApplicationVersion(contexto->versao);
  // The desktop entry's name (com.brisquel.os.desktop): the desktop finds the launcher and its icon
  // by it.
  QApplication::setDesktopFileName(contexto->identificador);
  QApplication::setWindowIcon(icone_programa());
  // The program speaks Brazilian Portuguese on any system: the web view's date fields, number
  // fields and the print dialog follow this locale.
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  QTranslator traducao_qt;
  traducao_instalar(traducao_qt);
  // The window's close is decided by the program (a server stays in the tray).
  QApplication::setQuitOnLastWindowClosed(false);
  modais_na_frente();

  std::filesystem::path pasta_dados;
  try {
    pasta_dados = pasta_dados_escolher();
    pasta_privada_criar(pasta_dados);
    InicioPasta inicio = pasta_tomar(pasta_dados, minimizado);
    if (!inicio.trava) return inicio.codigo;
    trava.emplace(std::move(*inicio.trava));
  } catch (const Falha& f) {
    return inicio_falhou(f.what());
  }
  inicio_automatico_conferir();

  Aplicativo programa(*contexto, encaixes_programa(), minimizado);
  if (auto configurado = programa.configurar(pasta_dados); !configurado) {
    return inicio_falhou(configurado.error());
  }
  sinais_encerrar_com(&programa, [] { QCoreApplication::exit(0); });
  const int codigo = QApplication::exec();
  programa.encerrar();
  return codigo;
}

}  // namespace zantu
