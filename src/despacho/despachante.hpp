#pragma once
// The single entry point of the business commands, for the local road (remoto = false) and for the
// server's forwarded calls (remoto = true).
#include <optional>
#include <string_view>

#include "despacho/saida.hpp"
#include "despacho/tabela.hpp"

namespace zantu {

inline constexpr const char* texto_so_servidor = "Isto só pode ser feito no computador servidor.";

// What a server keeps of one keyed write of a terminal, so that the write and its kept answer are
// recorded together or not at all: both calls run under the dispatcher's database lock, `guardar`
// inside the transaction that commits the command's own writes.
class GuardaResposta {
 public:
  virtual ~GuardaResposta() = default;
  // An earlier run's kept answer, looked up before anything runs: when there is one, it is the
  // answer (or it throws Falha with the text for the caller) and the command does not run.
  virtual std::optional<ValorResposta> anterior(Banco& banco) = 0;
  // Keeps the value of a run that succeeded.
  virtual void guardar(Banco& banco, const ValorResposta& valor) = 0;
};

// Whether the row's answers can be kept with its writes: a write that the dispatcher runs under
// its own database lock (or whose write step it locks, em_etapas) and that neither opens nor
// closes a session.
bool comando_guardavel(const LinhaComando& linha);

// Errors are values: nothing is thrown out of it. `guarda` is used only for a row that
// comando_guardavel accepts; a failed run keeps nothing (none of its writes stays either).
ResultadoComando comando_despachar(const ContextoComando& ctx, const std::optional<Sessao>& sessao,
                                   std::string_view cmd, const Json& args, bool remoto,
                                   GuardaResposta* guarda = nullptr);

}  // namespace zantu
