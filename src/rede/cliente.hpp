#pragma once
// The terminal side: HTTP requests to the server (libcurl, one overall deadline per request), the
// forwarding of business commands with the session token, and connecting to a server.
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/pendentes.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

// The deadline of a forwarded command: 120 s for a row whose answer takes long (Espera::longa: the
// photos, a backup), 30 s for the others; of a question for a server's identity: 5 s.
std::chrono::milliseconds encaminhar_tempo_limite(std::string_view cmd);
inline constexpr std::chrono::milliseconds info_tempo_limite{5000};

// rede.servidor; none when missing or empty.
std::optional<std::string> rede_servidor_ler(Banco& banco);
// rede.servidor_identidade: the identity of the server at rede.servidor, as it last told it;
// empty while unknown.
std::string servidor_identidade_ler(Banco& banco);
// rede.terminal_id, created once (16 lower-case hexadecimal characters) when missing.
std::string terminal_id_obter(Banco& banco);

// A failure of the HTTP client: its code (a CURLcode), the system's error number of a connection
// that failed, whether the request had gone out, and the deadline it had. An answer longer than
// its bound is CURLE_FILESIZE_EXCEEDED: received by the server, and never tried again.
struct FalhaRede {
  int codigo = 0;
  int erro_sistema = 0;
  bool enviado = false;
  std::chrono::milliseconds prazo{0};
  std::size_t limite = 0;  // the bound of the answer, of one that went past it
};
// The request had gone out and its answer never came whole (a time-out, a connection cut, an answer
// past its bound): the server may have received it and run the command.
bool falha_talvez_recebida(const FalhaRede& falha);
// The SERVIDOR_INDISPONIVEL text of a failure, in the shop's words, naming no address. When the
// server may have recorded the command, it says so and that repeating the same action on the same
// screen is safe.
std::string falha_rede_texto(const FalhaRede& falha, bool talvez_registrado);

struct OpcoesTerminal {
  // The deadline of every forwarded command, in place of encaminhar_tempo_limite: a knob of the
  // test harness only.
  std::optional<std::chrono::milliseconds> prazo;
  // The longest one try of a write waits before it is sent again on a new connection (the server
  // answers the repeat of its key without running it twice), within the command's deadline.
  std::chrono::milliseconds tentativa_escrita{10000};
};

// Sends a business command to the configured server and applies the token of its answer. A write
// goes with its request key (x-chave): `chave`, the key of the clerk's action, or one of its own
// when the caller gives none; a read with none. A try that fails on the way is sent again within
// the deadline. A write is noted in `pendentes` before it leaves, and stays there until an answer
// settles its key; every request lists the keys noted (x-duvidas).
std::expected<Json, std::string> encaminhar(AppState& estado, PedidosPendentes& pendentes,
                                            const std::string& cmd, const Json& args,
                                            const std::string& chave,
                                            const OpcoesTerminal& opcoes = {});

// The clerk's sentences for this terminal's writes whose outcome was unknown, once its server
// answers what became of them; those are then forgotten. Left out: the writes on their way, and
// those under a key that starts with one of `retidas` and a "-" (the bases of the keys the page's
// screens still hold and will send again). Empty when there is nothing to tell, when this computer
// is no terminal, or while the server cannot be asked (they are kept for later); the server's
// SESSAO_EXPIRADA when it ended the session (kept too). An answered write the page never showed
// (the program stopped first) is told from its answer, without a question; the program's own
// writes (modes local and servidor) from its own database.
std::expected<Json, std::string> rede_pendentes(AppState& estado, PedidosPendentes& pendentes,
                                                const std::vector<std::string>& retidas = {},
                                                const OpcoesTerminal& opcoes = {});

// Asks the server at `endereco` (host:port) who it is.
std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco);

// The address of rede_conectar: trimmed, every "http://" and the closing slashes removed, then
// host[:port] only (a name or IPv4 address, or an IPv6 address in brackets); ":7420" is added when
// no port is given. The error is the text for the user.
std::expected<std::string, std::string> endereco_normalizar(std::string_view endereco);

// Makes this computer a terminal of the server at `endereco`. When the server tells its identity,
// it is kept; the same server found at a new address takes the doubts noted for the old one.
std::expected<Json, std::string> rede_conectar(AppState& estado, PedidosPendentes& pendentes,
                                               const std::string& endereco);
std::expected<Json, std::string> rede_info_servidor(AppState& estado);
std::expected<Json, std::string> rede_descobrir(AppState& estado);

}  // namespace zantu
