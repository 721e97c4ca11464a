#pragma once
// The program's own road for a clerk's write with its request key (modes local and servidor): its
// outcome is kept until the page has shown it, so that a program stopped between the commit and the
// screen tells it at its next start. It never leaves this computer.
#include <functional>
#include <string>

#include "despacho/despachante.hpp"
#include "despacho/pendentes.hpp"
#include "despacho/saida.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// Runs a keyed write with the guard under which its outcome is kept in its own transaction (none:
// nothing is kept).
using ExecutarGuardado = std::function<RespostaChamada(GuardaResposta*)>;

// A clerk's keyed write on this computer (modes local and servidor): noted in the pending list
// before it runs, its answer and what it recorded kept in its transaction (under the terminal id
// pendente_local), and marked answered until the page has shown it; forgotten when it failed.
RespostaChamada escrita_local(AppState& estado, PedidosPendentes& pendentes, const std::string& cmd,
                              const Json& args, const std::string& chave,
                              const ExecutarGuardado& executar);

}  // namespace zantu
