#pragma once
// The program's own road for a clerk's write with its request key (modes local and servidor): its
// outcome is kept until the page has shown it, so that a program stopped between the commit and the
// screen tells it at its next start. It never leaves this computer.
#include <functional>
#include <string>
#include <vector>

#include "despacho/despachante.hpp"
#include "despacho/pendentes.hpp"
#include "despacho/saida.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// Runs a keyed write with the guard under which its outcome is kept in its own transaction (none:
// nothing is kept).
using ExecutarGuardado = std::function<RespostaChamada(GuardaResposta*)>;

// A clerk's keyed write on this computer (modes local and servidor): noted in the pending list and
// in the database (respostas_locais) before it runs, in a commit that does not wait for the disk;
// its answer and what it recorded kept in its own transaction (under the terminal id
// pendente_local), which is its outcome; the note stays until the page has shown it, and goes when
// it failed. It costs the write no commit of its own that waits for the disk.
RespostaChamada escrita_local(AppState& estado, PedidosPendentes& pendentes, const std::string& cmd,
                              const Json& args, const std::string& chave,
                              const ExecutarGuardado& executar);

// The program's own writes kept in its database join the pending list, once after the start:
// before they are told or shown.
void escritas_locais_juntar(AppState& estado, PedidosPendentes& pendentes);

// The page has shown the outcome of the answered writes under these key bases: they are
// forgotten, in the list and in the database.
void escritas_mostradas(AppState& estado, PedidosPendentes& pendentes,
                        const std::vector<std::string>& bases);

}  // namespace zantu
