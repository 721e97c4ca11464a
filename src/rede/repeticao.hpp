#pragma once
// What a server remembers of its terminals' writes. A terminal whose request failed after it may
// have reached the server cannot know whether the command ran; it sends the same action again under
// the same request key (header x-chave), and the server answers what the first run answered instead
// of running it twice. A write's answer is kept in the database with the write itself
// (GuardaBanco), so it outlives a restart; the commands whose answers cannot be kept so (a login's
// holds a session, a backup runs outside the database lock) are kept in memory (MemoriaRepeticoes).
#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "despacho/despachante.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// A forwarded command that succeeded: its value and, after a login, the new session's token.
struct SucessoRemoto {
  ValorResposta valor;
  std::optional<std::string> token;
};
using ResultadoRemoto = std::expected<SucessoRemoto, std::string>;

inline constexpr std::string_view cabecalho_chave = "x-chave";
// The keys a terminal still holds in doubt, joined by ",": the server keeps their answers.
inline constexpr std::string_view cabecalho_duvidas = "x-duvidas";
inline constexpr const char* texto_chave_invalida =
    "Pedido recusado: a chave de repetição (x-chave) deve ter de 16 a 64 letras sem acento, "
    "algarismos, \"-\" ou \"_\".";
inline constexpr const char* texto_chave_reusada =
    "Pedido recusado: esta chave de repetição (x-chave) já foi usada por outro pedido deste "
    "terminal.";

// What identifies a request under its key: the command and a digest of its arguments.
std::string pedido_impressao(std::string_view cmd, const Json& args);

// The bounds of the answers kept in the database, per terminal: a terminal's flood pushes out only
// its own answers.
struct LimitesGuardadas {
  std::size_t por_terminal = 256;
  std::chrono::seconds idade{24 * 3600};
  std::size_t resposta_maxima = 1024u * 1024u;  // a larger answer is not kept
};

// One keyed write of a terminal with a session of its own: its answer, kept in respostas_guardadas
// in the write's transaction. The same key with the same request answers the kept answer; with
// another request (the cart edited after a time-out) nothing runs and the caller is told that the
// earlier request was recorded.
class GuardaBanco final : public GuardaResposta {
 public:
  GuardaBanco(std::string terminal, std::string chave, std::string cmd, std::string pedido,
              int64_t agora_segundos, LimitesGuardadas limites = {});
  std::optional<ValorResposta> anterior(Banco& banco) override;
  void guardar(Banco& banco, const ValorResposta& valor) override;

 private:
  std::string terminal_, chave_, cmd_, pedido_;
  int64_t agora_;
  LimitesGuardadas limites_;
};

// What a kept answer recorded, in the shop's words ("Venda nº 8", "OS 000012"), when its command
// names a record the clerk looks up; none otherwise.
std::optional<std::string> registro_descrever(Banco& banco, std::string_view cmd,
                                              std::string_view resposta);

// The fate of a terminal's keys, from the answers kept for it: each key with a kept answer maps to
// {"registrado": true, "registro": registro_descrever or null}; a key with none is absent (nothing
// of it was recorded: a failed write keeps nothing and undoes its writes). Runs nothing.
Json respostas_situacao(Banco& banco, std::string_view terminal,
                        const std::vector<std::string>& chaves);

struct LimitesRepeticao {
  std::size_t por_terminal = 256;
  std::chrono::seconds idade{600};
  std::size_t bytes = 64u * 1024u * 1024u;  // of every terminal together
};

class MemoriaRepeticoes {
 public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;
  explicit MemoriaRepeticoes(LimitesRepeticao limites = {},
                             Relogio relogio = std::chrono::steady_clock::now);

  // Runs `executar` once for the terminal's key and keeps its answer, an error text included: a
  // repeat answers the kept answer, and a repeat that arrives while the first still runs waits
  // for it. `impressao` (pedido_impressao) tells the request: the key coming back with another
  // one is refused. An empty key runs `executar` and keeps nothing. No lock of the memory is held
  // while `executar` runs.
  ResultadoRemoto uma_vez(const std::string& terminal, const std::string& chave,
                          const std::string& impressao,
                          const std::function<ResultadoRemoto()>& executar);

  // The answers kept (finished runs), and their estimated bytes.
  std::size_t guardadas();
  std::size_t bytes();

 private:
  using Id = std::pair<std::string, std::string>;  // terminal, key
  using Instante = std::chrono::steady_clock::time_point;
  struct Entrada {
    std::string impressao;
    std::shared_future<ResultadoRemoto> resposta;
    bool pronta = false;
    Instante guardada_em{};
    std::size_t bytes = 0;
    std::list<Id>::iterator na_fila{};      // set once pronta
    std::list<Id>::iterator no_terminal{};  // set once pronta
  };

  void podar_antigas(Instante agora);
  void guardar(const Id& id, std::size_t bytes, Instante agora);
  void remover(Id id);  // a copy: it may name the node it erases

  const LimitesRepeticao limites_;
  const Relogio relogio_;
  std::mutex mutex_;
  std::map<Id, Entrada> entradas_;
  std::list<Id> fila_;                              // finished runs, oldest first
  std::map<std::string, std::list<Id>> terminais_;  // the same, per terminal
  std::size_t bytes_ = 0;
};

}  // namespace zantu
