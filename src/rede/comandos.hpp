#pragma once
// The bridge's network commands that are not the terminal's road (rede_local, rede_firewall,
// rede_terminais, rede_desconectar, rede_definir_porta) and the hooks through which the network
// area joins the command road and the bridge.
#include <cstdint>
#include <expected>
#include <string>

#include "despacho/chamar.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/cliente.hpp"

namespace zantu {

std::expected<Json, std::string> rede_local(AppState& estado);
std::expected<Json, std::string> rede_firewall(AppState& estado);
std::expected<Json, std::string> rede_terminais(AppState& estado);
std::expected<Json, std::string> rede_desconectar(AppState& estado);
std::expected<Json, std::string> rede_definir_porta(AppState& estado, uint16_t porta);

// Forgets a known computer of this server (administrator only): its next request is from an
// unknown computer, until a login gives it a new key.
std::expected<Json, std::string> rede_computador_esquecer(AppState& estado, int64_t id);

// One row of rede_terminais; `ativo` when the last contact lies less than 180 s before `agora`
// (a contact after it counts as active).
Json terminal_linha_montar(const std::string& id, const TerminalRegistro& registro,
                           const SessoesServidor& sessoes, int64_t agora);

// Every hook filled: server start, forwarding and the direct commands. The forwarding and
// rede_pendentes share the list of writes whose outcome is unknown (PedidosPendentes).
EncaixesRede encaixes_rede(const OpcoesTerminal& opcoes = {});

}  // namespace zantu
