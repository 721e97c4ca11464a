#pragma once
// The terminal side: HTTP requests to the server (libcurl, one overall deadline per request), the
// forwarding of business commands with the session token, and connecting to a server.
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

// The deadline of a forwarded command: 120 s for the photo commands and backup_fazer, 30 s for the
// others; of a question for a server's identity: 5 s.
std::chrono::milliseconds encaminhar_tempo_limite(std::string_view cmd);
inline constexpr std::chrono::milliseconds info_tempo_limite{5000};

// rede.servidor; none when missing or empty.
std::optional<std::string> rede_servidor_ler(Banco& banco);
// rede.terminal_id, created once (16 lower-case hexadecimal characters) when missing.
std::string terminal_id_obter(Banco& banco);

// Sends a business command to the configured server and applies the token of its answer.
std::expected<Json, std::string> encaminhar(AppState& estado, const std::string& cmd,
                                            const Json& args);

// Asks the server at `endereco` (host:port) who it is.
std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco);

// The address of rede_conectar: trimmed, every "http://" and the closing slashes removed, then
// host[:port] only (a name or IPv4 address, or an IPv6 address in brackets); ":7420" is added when
// no port is given. The error is the text for the user.
std::expected<std::string, std::string> endereco_normalizar(std::string_view endereco);

std::expected<Json, std::string> rede_conectar(AppState& estado, const std::string& endereco);
std::expected<Json, std::string> rede_info_servidor(AppState& estado);
std::expected<Json, std::string> rede_descobrir(AppState& estado);

}  // namespace zantu
