#pragma once
// The terminal's link to its server: the address and identity it keeps, connecting to a server,
// asking one who it is, and finding the servers on the shop's network.
#include <chrono>
#include <expected>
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
// rede.servidor_identidade: the identity of the server at rede.servidor, as it last told it;
// empty while unknown.
std::string servidor_identidade_ler(Banco& banco);
// rede.terminal_id, created once (16 lower-case hexadecimal characters) when missing.
std::string terminal_id_obter(Banco& banco);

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
