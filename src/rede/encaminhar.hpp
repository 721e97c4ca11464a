#pragma once
// The forwarding of a business command from a terminal to its server, with the session token and,
// for a write, its request key and the doubt noted until an answer settles it.
#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "despacho/pendentes.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// The deadline of a forwarded command: 120 s for a row whose answer takes long (Espera::longa: the
// photos, a backup), 30 s for the others.
std::chrono::milliseconds encaminhar_tempo_limite(std::string_view cmd);

// The forwarded commands waiting on the server at once, whatever the number of workers: their
// waits are off the worker pool, and each holds one connection.
inline constexpr std::ptrdiff_t encaminhados_simultaneos = 16;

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
// The same, its value as the page receives it: the bytes of the answer's `ok` as the server sent
// them, checked as resposta_ler checks them but never built, in the answer's own room.
std::expected<ValorResposta, std::string> encaminhar_para_pagina(
    AppState& estado, PedidosPendentes& pendentes, const std::string& cmd, const Json& args,
    const std::string& chave, const OpcoesTerminal& opcoes = {});

}  // namespace zantu
