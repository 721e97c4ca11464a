#pragma once
// The terminal's HTTP requests to the server (libcurl, one overall deadline per request, an answer
// bounded in size), tried again while they fail on the way, and their failures in the shop's words.
#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zantu {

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

// An answer as it came from the server: its HTTP status and its body.
struct RespostaRecebida {
  long status = 0;
  std::string corpo;
  std::string computador = {};  // x-computador: a computer key a login's answer gives
};

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

// One request on a connection of its own, bounded as a whole by `prazo`, its answer by `maximo`
// bytes (one announced longer is not read at all). A POST when it has a body, else a GET.
std::expected<RespostaRecebida, FalhaRede> http_pedir(const std::string& url,
                                                      const Cabecalhos& cabecalhos,
                                                      const std::optional<std::string>& corpo,
                                                      std::chrono::milliseconds prazo,
                                                      std::size_t maximo);

// One command request to the server, tried again on a new connection while it fails on the way
// and the deadline allows: each try of a write waits at most `tentativa_escrita` (its repeat is
// answered without a second run), a read's try the whole time left. `recebido` tells whether some
// try may have reached the server.
std::expected<RespostaRecebida, FalhaRede> pedir_com_tentativas(
    const std::string& url, const Cabecalhos& cabecalhos, const std::string& corpo,
    std::chrono::milliseconds prazo, std::optional<std::chrono::milliseconds> tentativa_escrita,
    bool& recebido);

// A refusal of the request itself (too large, malformed, the server busy), told as such and not as
// an unreachable server; none for another status.
std::optional<std::string> recusa_http_texto(long status);

}  // namespace zantu
