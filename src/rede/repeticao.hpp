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
inline constexpr std::size_t duvidas_maximo = 64;
// The whole set a header tells (the empty text: none in doubt); none when a key is not of the
// request key's form or there are more than 64, and the header is then ignored.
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
  std::size_t livre_maximo =
      4u * 1024u * 1024u;  // free in the file past it goes back after a prune
};

inline constexpr const char* texto_resposta_nao_guardada =
    "O pedido já foi registrado, mas a resposta dele não pôde ser guardada. Confira antes de "
    "repetir.";

// One keyed write of a terminal with a session of its own: its answer, kept in respostas_guardadas
// in the write's transaction, with the terminal's doubts applied before the bounds prune. The same
// key with the same request answers the kept answer; with another request (the cart edited after a
// time-out) nothing runs and the caller is told, behind the prefix REGISTRADO_ANTES, that the
// earlier request was recorded.
class GuardaBanco final : public GuardaResposta {
 public:
  GuardaBanco(std::string terminal, std::string chave, std::string cmd, std::string pedido,
              int64_t agora_segundos, LimitesGuardadas limites = {}, DuvidasPedido duvidas = {});
  std::optional<ValorResposta> anterior(Banco& banco) override;
  void guardar(Banco& banco, const ValorResposta& valor) override;

 private:
  void podar(Banco& banco, int64_t ordem);
  int64_t podar_total(Banco& banco, int64_t ordem);

  std::string terminal_, chave_, cmd_, pedido_;
  int64_t agora_;
  LimitesGuardadas limites_;
  DuvidasPedido duvidas_;
};

// What a kept answer recorded, in the words of its command's row ("Venda nº 8", "OS 000012"), when
// the row names what the clerk looks up; none otherwise.
std::optional<std::string> gravado_descrever(Banco& banco, std::string_view cmd,
                                             std::string_view resposta);

// The fate of a terminal's keys, from the answers kept for it: each key with a kept answer maps to
// {"registrado": true, "registro": gravado_descrever or null}. With `ausentes`, a key with none
// maps to {"registrado": false} (nothing of it was recorded: a failed write keeps nothing and
// undoes its writes), unless the server had to prune it while in doubt: that one is left out, as
// it is without `ausentes`. Runs nothing.
Json respostas_situacao(Banco& banco, std::string_view terminal,
                        const std::vector<std::string>& chaves, bool ausentes = false);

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
};

}  // namespace zantu
