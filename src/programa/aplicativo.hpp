#pragma once
// The running program: its window, setup, tray and the threads it owns, stopped in order at the
// end.
#include <QObject>
#include <QPointer>
#include <QWebEngineProfile>
#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "despacho/chamar.hpp"
#include "nucleo/trabalhadores.hpp"
#include "programa/bandeja.hpp"
#include "programa/encaixes.hpp"
#include "programa/instancia.hpp"
#include "programa/janela.hpp"
#include "shell/ativos.hpp"
#include "shell/contexto.hpp"

namespace zantu {

class RecargaPagina;
class VigiaAtualizacao;

class Aplicativo : public QObject {
  Q_OBJECT
 public:
  Aplicativo(const ContextoAplicativo& contexto, EncaixesPrograma encaixes, bool minimizado);
  ~Aplicativo() override;

  // The one-time setup on the data folder whose lock start-up holds: the channel that a second
  // start asks, database, migrations and data key, the application state, the server when the mode
  // says so (its failure is only reported), the tray, the page, the hidden start and the daily
  // backup. Any other failure is the answer.
  std::expected<void, std::string> configurar(const std::filesystem::path& pasta_dados);

  // After the event loop: the channel closes first (a new start then waits for this one to end),
  // the server, the daily backup and the workers are stopped and joined, the exit backup runs (not
  // on a terminal), and only then the state goes away. Runs once.
  void encerrar();

 private:
  void web_preparar();
  void fechar_pedido();
  void em_trabalhador(std::function<Json()> trabalho, std::function<void(const Json&)> depois);
  // A newer version was installed at `caminho`: the window and the tray say so; a server whose
  // window is in the tray opens it by itself.
  void versao_instalada(const QString& versao, const QString& caminho);
  // Ends as "Sair" does and, once this one has let go of the data folder, the installed program
  // opens it. A server first refuses new calls of its terminals, saying it is being updated, and
  // waits for those it is answering.
  void versao_trocar();
  // In the tray or minimised: nobody is working in it.
  bool janela_fora_de_uso() const;

  const ContextoAplicativo& contexto_;
  EncaixesPrograma encaixes_;
  const bool minimizado_;
  std::unique_ptr<JanelaPrincipal> janela_;
  std::unique_ptr<CanalPrograma> canal_;
  std::unique_ptr<AppState> estado_;
  std::unique_ptr<PoolTrabalhadores> pool_;
  std::unique_ptr<Chamador> chamador_;
  std::unique_ptr<Bandeja> bandeja_;
  std::unique_ptr<EsquemaAtivos> esquema_;
  std::unique_ptr<QWebEngineProfile> perfil_;
  QPointer<RecargaPagina> recarga_;
  std::unique_ptr<VigiaAtualizacao> vigia_;
  QString versao_nova_;
  QString sucessor_;  // the installed program to start once this one has ended
  bool sucessor_minimizado_ = false;
  bool trocando_ = false;
  std::jthread backup_diario_;
  bool encerrado_ = false;
};

}  // namespace zantu
