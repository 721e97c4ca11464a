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
  // What a keyed write recorded, in the words of its row ("Venda nº 8"), told with the answer.
  std::optional<std::string> gravado = {};
};
using ResultadoRemoto = std::expected<SucessoRemoto, std::string>;

inline constexpr std::string_view cabecalho_chave = "x-chave";
inline constexpr const char* texto_chave_invalida =
    "Pedido recusado: a chave de repetição (x-chave) deve ter de 16 a 64 letras sem acento, "
    "algarismos, \"-\" ou \"_\".";
inline constexpr const char* texto_chave_reusada =
    "Pedido recusado: esta chave de repetição (x-chave) já foi usada por outro pedido deste "
    "terminal.";

// What identifies a request under its key: the command and a digest of its arguments.
std::string pedido_impressao(std::string_view cmd, const Json& args);

// A terminal's request keys whose outcome it does not know yet, as it tells them to its server
// (header x-duvidas: the keys joined by ","): the answers kept under them are not pruned while it
// may still ask about them. Sorted, each key once.
using ListaDuvidas = std::vector<std::string>;
inline constexpr std::string_view cabecalho_duvidas = "x-duvidas";
// The value that tells that nothing is in doubt: an empty header is the same as none on the wire,
// and a server of the earlier version ignores this one as malformed.
inline constexpr std::string_view duvidas_nenhuma = "-";
// The whole set a header tells ("-" or the empty text: none in doubt); none when a key is not of
// the request key's form or there are more than 64, and the header is then ignored.
std::optional<ListaDuvidas> duvidas_ler(std::string_view valor);

// Marks the terminal's kept answers as in doubt exactly when their key is in the list. Under the
// database lock.
void duvidas_aplicar(Banco& banco, std::string_view terminal, const ListaDuvidas& lista);

// The list last applied for each terminal in this process, so that a request whose list did not
// change costs no statement: while a terminal's entry is here, its rows in the database agree with
// it. Entries are remembered and forgotten only under the database lock; the own lock is held for
// nothing else.
class DuvidasAplicadas {
 public:
  static constexpr std::size_t maximo = 1024;  // terminals; past it the memory starts over
  // Applies the list unless it is the one last applied for the terminal. Under the database lock,
  // outside a transaction that could be rolled back.
  void aplicar(Banco& banco, const std::string& terminal, const ListaDuvidas& lista);
  bool aplicada(const std::string& terminal, const ListaDuvidas& lista);
  // Before the terminal's rows change in a transaction that might not commit.
  void esquecer(const std::string& terminal);

 private:
  std::mutex mutex_;
  std::map<std::string, ListaDuvidas> listas_;
};

// The doubts a request told: its list (none when it told none) and this process's memory of the
// lists applied (none: every list is applied).
struct DuvidasPedido {
  std::optional<ListaDuvidas> lista;
  DuvidasAplicadas* aplicadas = nullptr;

  // Whether there is nothing to apply: no list, or the one last applied.
  bool aplicada(const std::string& terminal) const;
  // Applies the list, if any, unless it is the one last applied. Under the database lock, outside
  // a transaction that could be rolled back.
  void aplicar(Banco& banco, const std::string& terminal) const;
};

// The bounds of the answers kept in the database. Per terminal, so that a terminal's flood pushes
// out only its own answers; in all, the oldest first, so that many terminal ids cannot fill the
// disk. The answers a terminal holds in doubt are left out of the bounds by count and age (the
// list bounds them), and go last under the bound in all.
struct LimitesGuardadas {
  std::size_t por_terminal = 256;
  std::chrono::seconds idade{24 * 3600};
  std::size_t resposta_maxima = 1024u * 1024u;  // a larger answer is not kept, the request is
  std::size_t bytes_total = 256u * 1024u * 1024u;
  std::size_t esquecidas = 4096;  // the pruned doubtful keys remembered as unknown
  // What was recorded under each key, far longer than its answer: a year, or more writes than a
  // shop makes in one.
  std::chrono::seconds registradas_idade{366 * 24 * 3600};
  int64_t registradas_maximo = 1'000'000;
  std::size_t livre_maximo =
      4u * 1024u * 1024u;  // free in the file past it goes back after a prune
};

inline constexpr const char* texto_resposta_nao_guardada =
    "O pedido já foi registrado, mas a resposta dele não pôde ser guardada. Confira antes de "
    "repetir.";
// A request under a key the server told its terminal it had nothing of: it came later (it waited
// in a socket, it was tried again), and recording it would make what the clerk was told untrue.
inline constexpr const char* texto_pedido_dado_ausente =
    "Pedido recusado: ele chegou ao servidor depois de ter sido dado como não registrado, e nada "
    "foi gravado. Se ainda for preciso, faça de novo.";

// One keyed write of a terminal with a session of its own: its answer, kept in respostas_guardadas
// in the write's transaction, with the terminal's doubts applied before the bounds prune, and what
// it recorded in respostas_registradas, kept far longer. The same key with the same request
// answers the kept answer; with another request (the cart edited after a time-out) nothing runs and
// the caller is told, behind the prefix REGISTRADO_ANTES, that the earlier request was recorded.
// A key whose answer is gone but which is remembered as recorded runs nothing either, and one the
// server told its terminal it had nothing of is refused (texto_pedido_dado_ausente).
class GuardaBanco final : public GuardaResposta {
 public:
  GuardaBanco(std::string terminal, std::string chave, std::string cmd, std::string pedido,
              int64_t agora_segundos, LimitesGuardadas limites = {}, DuvidasPedido duvidas = {});
  std::optional<ValorResposta> anterior(Banco& banco) override;
  void guardar(Banco& banco, const ValorResposta& valor) override;

 private:
  std::string terminal_, chave_, cmd_, pedido_;
  int64_t agora_;
  LimitesGuardadas limites_;
  DuvidasPedido duvidas_;
};

// What the terminal's keyed write under `chave` recorded, as respostas_registradas remembers it;
// none when it recorded nothing the clerk looks up, or is not remembered. Under the database lock.
std::optional<std::string> registro_da_chave(Banco& banco, std::string_view terminal,
                                             std::string_view chave);

// What a kept answer recorded, in the words of its command's row ("Venda nº 8", "OS 000012"), when
// the row names what the clerk looks up; none otherwise.
std::optional<std::string> gravado_descrever(Banco& banco, std::string_view cmd,
                                             std::string_view resposta);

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
