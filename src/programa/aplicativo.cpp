#include "programa/aplicativo.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QProcess>
#include <QTimer>
#include <QWebChannel>
#include <QWindow>
#include <algorithm>
#include <iostream>

#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "programa/atualizacao.hpp"
#include "programa/preparo_dados.hpp"
#include "rede/servidor.hpp"
#include "shell/abridor.hpp"
#include "shell/memoria.hpp"
#include "shell/pagina.hpp"
#include "shell/ponte_pagina.hpp"
#include "shell/recarga.hpp"

namespace zantu {

namespace {
constexpr uint8_t modo_servidor = 1;
constexpr uint8_t modo_terminal = 2;

// A named profile keeps the page's storage under the data folder between runs. The engine writes
// its first preferences where Qt's standard data location says (~/.local/share/Zantu OS) before
// the profile is given its own folder; while it is made, that location is inside the data folder
// too, so the program writes nothing beside it.
std::unique_ptr<QWebEngineProfile> perfil_criar(const std::filesystem::path& pasta_dados) {
  const QString pasta = QString::fromStdString((pasta_dados / "navegador").string());
  const bool havia = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  const QByteArray anterior = qgetenv("XDG_DATA_HOME");
  qputenv("XDG_DATA_HOME", QFile::encodeName(pasta + "/padrao"));
  auto perfil = std::make_unique<QWebEngineProfile>("zantu-os");
  if (havia) {
    qputenv("XDG_DATA_HOME", anterior);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  perfil->setPersistentStoragePath(pasta);
  perfil->setCachePath(pasta + "/cache");
  return perfil;
}
}  // namespace

Aplicativo::Aplicativo(const ContextoAplicativo& contexto, EncaixesPrograma encaixes,
                       bool minimizado)
    : contexto_(contexto),
      encaixes_(std::move(encaixes)),
      minimizado_(minimizado),
      janela_(std::make_unique<JanelaPrincipal>(contexto)) {
  connect(janela_.get(), &JanelaPrincipal::fecharPedido, this, &Aplicativo::fechar_pedido);
  connect(janela_.get(), &JanelaPrincipal::trocarVersao, this, &Aplicativo::versao_trocar);
}

Aplicativo::~Aplicativo() {
  encerrar();
}

std::expected<void, std::string> Aplicativo::configurar(const std::filesystem::path& pasta_dados) {
  // Open before the slow steps: a second start's question waits here until the event loop runs.
  canal_ = std::make_unique<CanalPrograma>(pasta_dados);
  connect(canal_.get(), &CanalPrograma::mostrarPedido, janela_.get(), &JanelaPrincipal::mostrar);
  canal_->abrir();
  try {
    estado_ = estado_preparar_avisando(pasta_dados);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  pool_ = std::make_unique<PoolTrabalhadores>(std::max(4u, std::thread::hardware_concurrency()));
  chamador_ = std::make_unique<Chamador>(*estado_, *pool_, encaixes_.rede);

  if (sistema_modo_consultar(*estado_) == modo_servidor) {
    if (auto porta = encaixes_.rede.servidor_iniciar(*estado_); !porta) {
      std::cerr << "servidor: " << porta.error() << std::endl;
    }
  }

  bandeja_ = std::make_unique<Bandeja>(contexto_);
  connect(bandeja_.get(), &Bandeja::abrir, janela_.get(), &JanelaPrincipal::mostrar);
  connect(bandeja_.get(), &Bandeja::sair, this, [] { QCoreApplication::exit(0); });

  connect(bandeja_.get(), &Bandeja::trocarVersao, this, &Aplicativo::versao_trocar);
  // A start of a newer version asks this one to end: that one opens the folder once it is free.
  connect(canal_.get(), &CanalPrograma::trocarPedido, this, [this](const QString& versao) {
    versao_nova_ = versao;
    sucessor_.clear();
    versao_trocar();
  });

  vigia_ = std::make_unique<VigiaAtualizacao>(contexto_.versao);
  connect(vigia_.get(), &VigiaAtualizacao::instalada, this, &Aplicativo::versao_instalada);
  vigia_->iniciar();

  web_preparar();
  if (!minimizado_) {
    janela_->show();
  } else if (!bandeja_->disponivel()) {
    // Without a notification area a hidden window could not be brought back.
    janela_->showMinimized();
  }

  if (encaixes_.backup.diario) {
    backup_diario_ = std::jthread(
        [this](std::stop_token parar) { encaixes_.backup.diario(*estado_, std::move(parar)); });
  }
  return {};
}

void Aplicativo::web_preparar() {
  perfil_ = perfil_criar(estado_->pasta_dados);
  perfil_->setHttpAcceptLanguage("pt-BR,pt");
  esquema_ = std::make_unique<EsquemaAtivos>();
  perfil_->installUrlSchemeHandler(esquema_app, esquema_.get());

  auto* pagina = new PaginaWeb(perfil_.get(), &janela_->visao());
  connect(pagina, &PaginaWeb::linkExterno, this,
          [](const QUrl& url) { (void)link_abrir(url.toString(QUrl::FullyEncoded)); });
  auto* canal = new QWebChannel(pagina);
  canal->registerObject("ponte", new PontePagina(*chamador_, janela_.get(), canal));
  pagina->setWebChannel(canal);
  // Until the page paints, the view shows this: the entry screen's own dark colour.
  pagina->setBackgroundColor(cor_entrada);
  janela_->visao().setPage(pagina);
  janela_->visao().pagina_preparada();
  janela_->visao().impressao().preparar(estado_->pasta_dados, esquema_.get());
  memoria_pagina(pagina);
  recarga_ = new RecargaPagina(pagina, &janela_->visao(), QUrl(pagina_inicial));
  pagina->load(QUrl(pagina_inicial));
}

void Aplicativo::em_trabalhador(std::function<Json()> trabalho,
                                std::function<void(const Json&)> depois) {
  chamador_->tarefa([trabalho = std::move(trabalho)]() -> RespostaChamada { return trabalho(); },
                    [this, depois = std::move(depois)](RespostaChamada r) {
                      QMetaObject::invokeMethod(
                          this, [depois, valor = r ? r->valor() : Json()] { depois(valor); },
                          Qt::QueuedConnection);
                    });
}

// The mode is read on a worker (the main thread never waits for the database); a server keeps
// running in the tray, any other computer ends.
void Aplicativo::fechar_pedido() {
  if (!estado_) return QCoreApplication::exit(0);
  em_trabalhador([this] { return Json(sistema_modo_consultar(*estado_)); },
                 [this](const Json& modo) {
                   if (modo != modo_servidor) {
                     QCoreApplication::exit(0);
                   } else if (bandeja_ && bandeja_->disponivel()) {
                     janela_->hide();
                   } else {
                     janela_->showMinimized();
                   }
                 });
}

void Aplicativo::versao_instalada(const QString& versao, const QString& caminho) {
  versao_nova_ = versao;
  sucessor_ = caminho;
  const QString texto = QString(
                            "Uma versão nova do Zantu OS foi instalada (%1). Feche e abra o "
                            "programa para usá-la.")
                            .arg(versao);
  janela_->atualizacao_mostrar(texto);
  if (bandeja_) bandeja_->atualizacao_mostrar(texto, versao);
  // Nobody quits a server kept in the tray (or minimised): it opens the new version by itself.
  // One whose window is open waits for its clerk's button, who may be in the middle of a sale.
  if (!estado_ || !janela_fora_de_uso()) return;
  em_trabalhador([this] { return Json(sistema_modo_consultar(*estado_)); },
                 [this](const Json& modo) {
                   if (modo == modo_servidor && janela_fora_de_uso()) versao_trocar();
                 });
}

// A window the window manager iconified is not always told to Qt as minimised; it is no longer on
// the screen (not exposed) either way.
bool Aplicativo::janela_fora_de_uso() const {
  const QWindow* w = janela_->windowHandle();
  return !janela_->isVisible() || janela_->isMinimized() || (w && !w->isExposed());
}

void Aplicativo::versao_trocar() {
  if (trocando_) return;
  trocando_ = true;
  sucessor_minimizado_ = janela_fora_de_uso();
  const bool servidor = estado_ && estado_->servidor_porta.travar()->porta.has_value();
  if (!servidor) return QCoreApplication::exit(0);
  servidor_atualizacao_anunciar(versao_nova_.toStdString());
  // The calls already running end (a forwarded one within its 30 s, a backup's within 120 s);
  // those whose body is still on its way get a moment to come in first.
  const auto desde = std::chrono::steady_clock::now();
  auto* espera = new QTimer(this);
  connect(espera, &QTimer::timeout, this, [espera, desde] {
    using namespace std::chrono_literals;
    const auto passou = std::chrono::steady_clock::now() - desde;
    if ((passou >= 1s && servidor_chamadas_em_curso() == 0) || passou >= 150s) {
      espera->stop();
      QCoreApplication::exit(0);
    }
  });
  espera->start(100);
}

void Aplicativo::encerrar() {
  if (encerrado_) return;
  encerrado_ = true;
  if (recarga_) recarga_->parar();
  if (canal_) canal_->fechar();
  if (janela_) janela_->hide();
  if (estado_ && encaixes_.servidor_parar) encaixes_.servidor_parar(*estado_);
  if (backup_diario_.joinable()) {
    backup_diario_.request_stop();
    backup_diario_.join();
  }
  // Queued commands finish; no worker runs after this.
  pool_.reset();
  if (estado_ && encaixes_.backup.ao_fechar && sistema_modo_consultar(*estado_) != modo_terminal) {
    encaixes_.backup.ao_fechar(*estado_);
  }
  chamador_.reset();
  // The page before its profile, the profile before the state whose folder it uses.
  janela_.reset();
  perfil_.reset();
  esquema_.reset();
  bandeja_.reset();
  estado_.reset();
  canal_.reset();
  // It waits for this program's lock on the data folder, which goes as start-up returns.
  if (!sucessor_.isEmpty() && trocando_) {
    const QStringList argumentos =
        sucessor_minimizado_ ? QStringList{"--minimizado"} : QStringList{};
    if (!QProcess::startDetached(sucessor_, argumentos)) {
      std::cerr << "não foi possível abrir a versão nova (" << sucessor_.toStdString() << ")"
                << std::endl;
    }
  }
}

}  // namespace zantu
