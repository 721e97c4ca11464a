#pragma once
// The settling of a terminal's doubts: what became of its writes whose outcome was unknown, asked
// of its server and told to the clerk.
#include <expected>
#include <string>
#include <vector>

#include "despacho/pendentes.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"
#include "rede/encaminhar.hpp"

namespace zantu {

// The clerk's sentences for this terminal's writes whose outcome was unknown, once its server
// answers what became of them, each with the key of its write (`{"chave", "texto"}`); those are
// then kept with their outcome, told to no other question of the same page, until the page says
// they are on screen (PedidosPendentes::mostrar). Left out: the writes on their way, and
// those under a key that starts with one of `retidas` and a "-" (the bases of the keys the page's
// screens still hold and will send again). Empty when there is nothing to tell, when this computer
// is no terminal, or while the server cannot be asked (they are kept for later); the server's
// SESSAO_EXPIRADA when it ended the session (kept too). An answered write the page never showed
// (the program stopped first) is told from its answer, without a question; the program's own
// writes (modes local and servidor) from its own database.
std::expected<Json, std::string> rede_pendentes(AppState& estado, PedidosPendentes& pendentes,
                                                const std::vector<std::string>& retidas = {},
                                                const OpcoesTerminal& opcoes = {});

}  // namespace zantu
