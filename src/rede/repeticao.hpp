#pragma once
// What a server remembers of its terminals' writes. A terminal whose request failed after it may
// have reached the server cannot know whether the command ran; it sends the same action again under
// the same request key (header x-chave), and the server answers what the first run answered instead
// of running it twice. A write's answer is kept in the database with the write itself
// (GuardaBanco, despacho/guardadas), so it outlives a restart; the commands whose answers cannot be
// kept so (a login's holds a session, a backup runs outside the database lock) are kept in memory
// (MemoriaRepeticoes).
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
#include "despacho/guardadas.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// A forwarded command that succeeded: its value and, after a login, the new session's token.
struct SucessoRemoto {
  ValorResposta valor;
  std::optional<std::string> token;
  // What a keyed write recorded, in the words of its row ("Venda nº 8"), told with the answer.
  std::optional<std::string> gravado = {};
};
using ResultadoRemoto = std::expected<SucessoRemoto, std::string>;

inline constexpr const char* texto_chave_invalida =
    "Pedido recusado: a chave de repetição (x-chave) deve ter de 16 a 64 letras sem acento, "
    "algarismos, \"-\" ou \"_\".";
inline constexpr const char* texto_chave_reusada =
    "Pedido recusado: esta chave de repetição (x-chave) já foi usada por outro pedido deste "
    "terminal.";

// The whole set a header tells ("-" or the empty text: none in doubt); none when a key is not of
// the request key's form or there are more than 64, and the header is then ignored.
std::optional<ListaDuvidas> duvidas_ler(std::string_view valor);

// The keyed requests this server is reading or running: from their headers until their answer
// (or, for one whose body never came whole, for a minute). A terminal asking about such a key is
// told that it is still on its way.
class PedidosEmCurso {
 public:
  using Relogio = std::function<std::chrono::steady_clock::time_point()>;
  static constexpr std::chrono::seconds validade{60};
  explicit PedidosEmCurso(Relogio relogio = std::chrono::steady_clock::now);
  void entrar(const std::string& terminal, const std::string& chave);
  void sair(const std::string& terminal, const std::string& chave);
  bool contem(const std::string& terminal, const std::string& chave);

 private:
  struct Entrada {
    int vezes = 0;
    std::chrono::steady_clock::time_point ate{};
  };
  const Relogio relogio_;
  std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Entrada> entradas_;
};

// How a terminal asked about its keys, and what the server knows beside its database.
struct PerguntaSituacao {
  // A key of which nothing is kept is answered too: {"registrado": false}.
  bool ausentes = false;
  // How long ago the terminal sent each key, in seconds; none from a terminal of the earlier
  // version, which tells no ages.
  const std::map<std::string, int64_t>* idades = nullptr;
  int64_t agora = 0;  // the server's clock, in seconds
  PedidosEmCurso* em_curso = nullptr;
  // The terminal's keys in doubt, for the marks of the keys answered as absent.
  const ListaDuvidas* duvidas = nullptr;
  LimitesGuardadas limites{};
};

// The fate of a terminal's keys: each key with a kept answer, or remembered as recorded, maps to
// {"registrado": true, "gravado": what it recorded or null}; one being read or run to
// {"a_caminho": true}. With `ausentes`, a key of which nothing is kept maps to {"registrado":
// false} (a failed write keeps nothing and undoes its writes) when the server can vouch for it:
// it remembers every write recorded since before the terminal sent it (a terminal that tells no
// ages: since ever), and it had not to prune the key while in doubt. The answer is a promise: the
// key is marked, and a request under it that arrives later records nothing. Other keys are left
// out. Under the database lock, in a transaction (the marks).
Json respostas_situacao(Banco& banco, std::string_view terminal,
                        const std::vector<std::string>& chaves,
                        const PerguntaSituacao& pergunta = {});

// Switches the database file to giving freed pages back (incremental vacuum, run after a prune of
// the kept answers that left much free) when that costs little or gains much: a file that is
// small, or has much free. Under the database lock, outside a transaction.
void guardadas_espaco_preparar(Banco& banco);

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

  // The doubt lists applied to the database while this server runs.
  DuvidasAplicadas& duvidas_aplicadas() { return duvidas_; }
  // The keyed requests being read or run.
  PedidosEmCurso& em_curso() { return em_curso_; }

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
  DuvidasAplicadas duvidas_;
  PedidosEmCurso em_curso_;
};

}  // namespace zantu
