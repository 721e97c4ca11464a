#pragma once
// The one application state: the data folder and, each behind its own lock, the database
// connection, the local session, the terminal's token, the server's sessions and terminals, the
// failed logins, the server state and the data key. Lock order: data key before database, sessions
// before terminals; never two other locks at once.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/computadores.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/protegido.hpp"
#include "nucleo/sessao.hpp"
#include "nucleo/tentativas.hpp"
#include "nucleo/terminais.hpp"

namespace zantu {

// The running server's listener and threads; defined by the network area.
struct ServidorExecucao;

// The local server: its port while it runs, and what stops it.
struct ServidorEstado {
  std::optional<uint16_t> porta;
  // The server's identity as /api/info announces it (rede.identidade, as last read).
  std::string identidade;
  std::shared_ptr<ServidorExecucao> execucao;
};

struct AppState {
  AppState(std::filesystem::path pasta, Banco conexao, ChaveDados chave)
      : pasta_dados(std::move(pasta)), banco(std::move(conexao)), chave_dados(chave) {}

  const std::filesystem::path pasta_dados;
  Protegido<Banco> banco;
  // The mode as the command road last read it: used only under the database lock.
  ModoLembrado modo_lembrado;
  Protegido<std::optional<Sessao>> sessao_local;
  Protegido<std::optional<std::string>> token_terminal;
  Protegido<SessoesServidor> sessoes;
  Protegido<RegistroTerminais> terminais;
  Protegido<TentativasLogin> tentativas_login;
  // The server's known computers, as its database last held them.
  Protegido<ComputadoresConhecidos> computadores;
  ProtegidoLeituraEscrita<ChaveDados> chave_dados;
  // Last, so that it goes first: a server still running when the state ends is stopped while
  // everything its requests use is still there.
  Protegido<ServidorEstado> servidor_porta;
};

inline constexpr const char* arquivo_banco = "zevuruz.db";

// Opens zevuruz.db in the data folder with the program's settings: the two pragmas (WAL, foreign
// keys) and the migrations. Throws Falha with the engine's message (the connection is closed).
Banco banco_abrir_e_migrar(const std::filesystem::path& pasta_dados);

// The mode outside any command: takes the database lock itself. 0 local, 1 servidor, 2 terminal,
// 255 none or a failed read.
uint8_t sistema_modo_consultar(AppState& estado);
inline constexpr uint8_t modo_nenhum = 255;

// The Qt-free part of setup: creates the data folder, opens and migrates the database and loads the
// data key. Throws Falha with the failing step's text.
std::unique_ptr<AppState> estado_preparar(const std::filesystem::path& pasta_dados);

}  // namespace zantu
