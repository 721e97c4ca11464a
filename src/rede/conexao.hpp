#pragma once
// The terminal's link to its server: the address and identity it keeps, connecting to a server,
// asking one who it is, and finding the servers on the shop's network.
#include <chrono>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "despacho/pendentes.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

// The deadline of a question for a server's identity.
inline constexpr std::chrono::milliseconds info_tempo_limite{5000};

// rede.servidor; none when missing or empty.
std::optional<std::string> rede_servidor_ler(Banco& banco);
// rede.servidor_identidade: this terminal's name for its server, by which its doubts are known
// whatever the server's address (the server's public key since this version; an earlier version
// kept what the server announced); empty while unknown. Only this terminal sets it.
std::string servidor_identidade_ler(Banco& banco);
// rede.servidor_chave: the public key of this terminal's server, learnt when it first proved it;
// empty while unknown (never connected, or an earlier version that kept none).
std::string servidor_chave_ler(Banco& banco);
// rede.terminal_id, created once (16 lower-case hexadecimal characters) when missing.
std::string terminal_id_obter(Banco& banco);

// Asks the server at `endereco` (host:port) who it is. Read within resposta_info_maxima, whatever
// answers there.
std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco);
// The same, with a fresh number to sign: the answer only when its signature is by the key it
// tells (a server of an earlier version, or a device that repeats a server's answer, is told so).
std::expected<InfoServidor, std::string> servidor_provar(
    std::string_view endereco, const std::function<bool()>& talvez = [] { return false; });

// The key of the server at `endereco` when it proved to hold this terminal's server's key, the
// key learnt at the first proof when none is kept (the address the clerk chose); the error for
// the clerk otherwise, a server that proved another key being told with its company name
// (prefixo_outro_servidor). A proof is kept by this process until `servidor_prova_esquecer` (each
// login), so that it is made once per session, not once per request, and a server busy or away for
// a moment keeps the requests it will read when it is back.
// `chave` is the key this terminal keeps (servidor_chave_ler), read by the caller; `talvez`, asked
// only when the server cannot be reached, whether an earlier try of the request may have been
// recorded (the failure's text says so then).
std::expected<std::string, std::string> servidor_conferir(
    AppState& estado, PedidosPendentes& pendentes, const std::string& endereco,
    const std::string& chave, const std::function<bool()>& talvez = [] { return false; });
// What answers at `endereco` next proves who it is anew.
void servidor_prova_esquecer(std::string_view endereco);

// The address of rede_conectar: trimmed, every "http://" and the closing slashes removed, then
// host[:port] only (a name or IPv4 address, or an IPv6 address in brackets); ":7420" is added when
// no port is given. The error is the text for the user.
std::expected<std::string, std::string> endereco_normalizar(std::string_view endereco);

// Makes this computer a terminal of the server at `endereco`, once it proved who it is. The same
// server (the key kept) at a new address takes the doubts noted for the old one; another server
// is refused with its company name (prefixo_outro_servidor) unless the clerk chose it (`novo`),
// and the doubts noted for the old one are then told as sent to another server.
std::expected<Json, std::string> rede_conectar(AppState& estado, PedidosPendentes& pendentes,
                                               const std::string& endereco, bool novo = false);
std::expected<Json, std::string> rede_info_servidor(AppState& estado);
std::expected<Json, std::string> rede_descobrir(AppState& estado);

}  // namespace zantu
