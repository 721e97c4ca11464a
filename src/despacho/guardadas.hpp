#pragma once
// What a keyed write keeps of itself, in the database with the write: its answer, so that the same
// action sent again under the same request key is answered what the first run answered instead of
// running twice (GuardaBanco), and what it recorded, read back by its key (registro_da_chave). A
// server keeps so its terminals' writes, under each terminal's id; this computer its own clerk's.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "despacho/chave.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"

namespace zantu {

// What identifies a request under its key: the command and a digest of its arguments.
std::string pedido_impressao(std::string_view cmd, const Json& args);

// What a row of respostas_guardadas takes beside its texts: its indexes and the record's own bytes
// (the same figure as in the migration that counted the rows already kept).
inline constexpr std::size_t custo_linha_guardada = 128;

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

// Prunes the kept answers after the row `ordem` was added for `terminal`: its own beyond its bound,
// the old ones by age, and the oldest past the bound in all. Under the database lock, in the
// transaction that added the row.
void guardadas_podar(Banco& banco, const std::string& terminal, int64_t ordem, int64_t agora,
                     const LimitesGuardadas& limites);

}  // namespace zantu
