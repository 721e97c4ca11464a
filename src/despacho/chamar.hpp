#pragma once
// `chamar`: the one bridge command that carries every business command. Locally (modes local,
// servidor or none) the command runs on a blocking worker with this computer's session, and its
// outcome is applied to the application state; on a terminal it is forwarded to the server.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "despacho/chave.hpp"
#include "despacho/despachante.hpp"
#include "despacho/escrita_local.hpp"
#include "despacho/pendentes.hpp"
#include "despacho/saida.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/trabalhadores.hpp"

namespace zantu {

// What the network area provides to the command road and to the bridge's direct commands, handed
// in at start-up: the road knows the network only through these. Each direct command runs on a
// worker with its arguments already read.
struct EncaixesRede {
  // Starts the local server (or answers the port it already runs on).
  std::function<std::expected<uint16_t, std::string>(AppState&)> servidor_iniciar;
  // The terminal road: forwards a command to the configured server, a write under the key of the
  // clerk's action (empty: none given).
  std::function<RespostaChamada(AppState&, const std::string& cmd, const Json& args,
                                const std::string& chave)>
      encaminhar;

  using Comando = std::function<RespostaChamada(AppState&)>;
  Comando rede_local;
  std::function<RespostaChamada(AppState&, const std::string& endereco, bool novo)> rede_conectar;
  Comando rede_descobrir;
  Comando rede_info_servidor;
  Comando rede_firewall;
  Comando rede_terminais;
  Comando rede_desconectar;
  std::function<RespostaChamada(AppState&, uint16_t porta)> rede_definir_porta;
  std::function<RespostaChamada(AppState&, int64_t id)> rede_computador_esquecer;
  // What became of the writes left without an answer, but those under the key bases the page's
  // screens still hold; `pagina_nova`: asked by a page loaded again, whose screens hold nothing
  // of the page before.
  std::function<RespostaChamada(AppState&, const std::vector<std::string>& retidas,
                                bool pagina_nova)>
      rede_pendentes;
  // The writes whose outcome is not yet shown: the terminal's, forwarded, and this computer's own
  // (escrita_local), told by rede_pendentes and forgotten once shown (rede_mostradas).
  std::shared_ptr<PedidosPendentes> pendentes = std::make_shared<PedidosPendentes>();
};

// The hooks in use until the network area provides its own.
EncaixesRede encaixes_rede_padrao();

// The mode, read under the database lock.
std::expected<std::optional<Modo>, std::string> modo_ler(AppState& estado);

std::optional<Sessao> sessao_local_copiar(AppState& estado);
void sessao_local_trocar(AppState& estado, std::optional<Sessao> sessao);

// Applies a command's outcome to this computer: Entrou stores the session, Saiu clears it,
// Restaurado installs a changed data key and clears the session; ModoDefinido is the road's to
// follow (Chamador::executar starts the server).
void saida_aplicar(AppState& estado, const SaidaComando& saida);

// The body of the blocking worker: dispatch with this computer's session (remoto = false), then
// apply Entrou / Saiu / Restaurado.
RespostaChamada chamar_tarefa_local(AppState& estado, std::string_view cmd, const Json& args);

class Chamador {
 public:
  Chamador(AppState& estado, PoolTrabalhadores& pool,
           EncaixesRede encaixes = encaixes_rede_padrao());

  // Runs on a worker; `resposta` is called there with the value or the error text. `chave` is the
  // request key of the clerk's action: a terminal sends its writes under it, so that repeating the
  // action after a failure that may have been recorded does not record it twice; elsewhere nothing
  // can time out, and it is not needed.
  void chamar(std::string cmd, Json args, std::string chave,
              std::function<void(RespostaChamada)> resposta);
  // The same, waiting for the answer (for callers that are themselves off the UI thread).
  RespostaChamada chamar_e_esperar(std::string cmd, Json args, std::string chave = {});
  // Any other bridge work that may touch the database, the disk or the network: on a worker too.
  void tarefa(std::function<RespostaChamada()> trabalho,
              std::function<void(RespostaChamada)> resposta);

  AppState& estado() { return estado_; }
  EncaixesRede& encaixes() { return encaixes_; }

 private:
  RespostaChamada executar(const std::string& cmd, const Json& args, const std::string& chave);
  AppState& estado_;
  PoolTrabalhadores& pool_;
  EncaixesRede encaixes_;
};

}  // namespace zantu
