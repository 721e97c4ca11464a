#pragma once
// The server of `servidor` mode: GET /api/info and POST /api/chamar on TCP 0.0.0.0, the discovery
// responder, the terminal registry and the terminals' sessions, and the execution of their
// commands under those sessions.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/escritor_json.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/repeticao.hpp"

namespace zantu {

struct OpcoesServidor {
  uint16_t porta_descoberta = 7421;  // 0: any free port (tests)
};

// Starts the server once per state: answers the port it already runs on, or opens rede.porta and
// starts serving and answering discovery. Starts are serialised by one lock; the port is recorded
// only after the bind succeeded. Error: "Não foi possível abrir a porta N (outro programa
// usando?): <system's description>".
std::expected<uint16_t, std::string> servidor_iniciar(AppState& estado,
                                                      const OpcoesServidor& opcoes = {});
// Stops the listener, its connections and the responder, and waits for them. Called before the
// state goes away; a server that was never started is nothing to stop.
void servidor_parar(AppState& estado);
// The program is ending to open its new version `nova` (none: it stays): from now on every call
// is answered 503 with servidor_atualizando_texto, never run, so its terminal keeps any doubt.
void servidor_atualizacao_anunciar(std::optional<std::string> nova);
// The calls of /api/chamar being answered now, which the ending waits for.
int servidor_chamadas_em_curso();
// The discovery port actually bound, while the responder runs.
std::optional<uint16_t> servidor_porta_descoberta(AppState& estado);

// Reads the known computers again from the database, after it changed under them.
void servidor_computadores_carregar(AppState& estado);

// Ends the sessions whose user is no longer active, changed profile or changed password.
void servidor_sessoes_conferir(AppState& estado);

// 48 lower-case hexadecimal characters from 24 random bytes.
std::string sessao_token_gerar();

// One forwarded command, in the order: admission of the caller, the terminal id, the request key,
// the registry, then (once per key, when `memoria` is given and the command writes) the session
// token, the first-run rule, the dispatcher (remoto = true) and the login or logout.
struct CabecalhosPedido {
  std::string token;
  std::string terminal;
  std::string nome;
  std::string versao;
  std::string chave;  // x-chave as received; empty: none
  // x-duvidas read: the terminal's keys in doubt; none when it was absent (an older terminal) or
  // malformed, and then nothing is changed by it.
  std::optional<ListaDuvidas> duvidas = std::nullopt;
  // The known computer whose key (x-computador) the request carried; none without a valid one.
  std::optional<int64_t> computador = std::nullopt;
};
// Why the write `cmd` of a terminal of another version is not run, naming the computer to update;
// none for a read, a login, the same version, or a key the server already holds something of.
std::optional<std::string> versao_conferir(AppState& estado, const CabecalhosPedido& cab,
                                           std::string_view cmd);
ResultadoRemoto pedido_remoto_executar(AppState& estado, std::string_view ip,
                                       const CabecalhosPedido& cabecalhos, std::string_view cmd,
                                       const Json& args, MemoriaRepeticoes* memoria = nullptr);

}  // namespace zantu
