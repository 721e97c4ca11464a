#pragma once
// A terminal's writes whose outcome is unknown. Each is noted in the data folder before its request
// leaves and forgotten once an answer settles it, so that a terminal closed, restarted or cut off
// at any moment of a write still asks its server, once it reaches it again, what became of it, and
// tells the clerk.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "despacho/sentido.hpp"
#include "nucleo/json.hpp"

namespace zantu {

inline constexpr std::string_view arquivo_pedidos_pendentes = "pedidos_pendentes.json";

// What the server says became of a pending write; or that it went to another server than the one
// this terminal reaches now.
enum class Desfecho { registrado, nao_registrado, desconhecido, outro_servidor };

struct PedidoPendente {
  std::string chave;
  std::string cmd;
  std::string servidor;
  std::string descricao;   // "A venda de R$ 79,90" (pedido_descrever)
  bool feminino = false;   // the agreement of the description's noun
  std::string enviado_em;  // local, "YYYY-MM-DD HH:MM:SS"
  // Noted before its first request left, so every request of it told the server that it was in
  // doubt (x-duvidas): a server that keeps no answer of it can say that it was not recorded.
  bool declarada = false;
  // The identity of the server it went to, when the terminal knew it (the address may change);
  // empty otherwise.
  std::string servidor_id = {};
  // When it was sent, in seconds on this computer's clock; 0 when not known (an earlier version).
  int64_t enviado_s = 0;
  // Answered, and kept until the page has shown its outcome: a program that stops before that
  // tells it at its next start, in the words of the answer, without asking anyone.
  bool respondida = false;
  std::optional<std::string> gravado = {};  // what it recorded, as its answer named it
  // A doubt the server (or, for the program's own writes, its database) settled and the page was
  // told of: kept, with that outcome, until the page has shown it (it is `respondida` too, and
  // never asked of the server again).
  std::optional<Desfecho> conferida = {};
  // The program's own write (servidor pendente_local), kept in its database (respostas_locais, by
  // escrita_local) instead of the file.
  bool no_banco = false;
};

// Whether a pending write went to the server at `endereco` whose identity is `identidade` (empty
// while unknown): by identity when both are known, by address otherwise.
bool pendente_do_servidor(const PedidoPendente& pedido, std::string_view endereco,
                          std::string_view identidade);

// More doubts than a shop has in a day: past it a write is refused rather than a doubt dropped.
// A doubt settled and not yet shown keeps its place among them, so that many settled at once are
// never dropped before the clerk has seen them.
inline constexpr std::size_t pendentes_maximo = 1000;
// The answered writes whose outcome the page has not shown yet: past it the oldest goes (a page
// that never says it has shown them). They never hold a new write back.
inline constexpr std::size_t respondidas_maximo = 64;

// The server named for the program's own writes (modes local and servidor): they are settled in
// its own database.
inline constexpr std::string_view pendente_local = "local";
inline constexpr const char* texto_pendentes_cheio =
    "Este terminal já tem 1.000 pedidos sem resposta do servidor, o máximo que ele guarda, e não "
    "envia outro antes de conferi-los. Eles são conferidos em \"Pedidos sem resposta\" assim que o "
    "servidor voltar a responder; depois, faça de novo.";

enum class Anotacao { nova, ja_anotada, cheia };

// The list, in the data folder's pedidos_pendentes.json, written whole and atomically each time it
// changes (it mostly holds a handful; many told at once leave it in one writing); the program's own
// writes are in the list too, but their database keeps them (escrita_local), not the file. One
// object serves a process: it reads the file once and keeps the list, so that an answered write
// costs no reading of the disk. A file that cannot be read counts as an empty list; one that cannot
// be written loses nothing else.
class PedidosPendentes {
 public:
  // The request is about to leave: it is noted (unless its key already is, from an earlier try of
  // the same action, which stays as it was) and counted as on its way until `concluir`. Answers
  // whether the key was already noted, or that the list is full (pendentes_maximo): then nothing
  // is noted nor counted, and the request must not leave.
  Anotacao anotar(const std::filesystem::path& pasta, const PedidoPendente& pedido);
  void concluir(const std::string& chave);
  void esquecer(const std::filesystem::path& pasta, const std::string& chave);
  // The same for many keys, in one writing of the file.
  void esquecer(const std::filesystem::path& pasta, const std::vector<std::string>& chaves);
  // The write was answered with success: it stays, marked so, until the page has shown its outcome
  // (`mostrar`). Answered in this process to the page that sent it, it is not told here (its
  // screen tells it); answered after that page was gone (`pagina_nova`), it is, as after a restart.
  void responder(const std::filesystem::path& pasta, const std::string& chave,
                 std::optional<std::string> gravado);
  // The page was loaded again: the screens of the one before are gone, and what was answered to
  // them, or will be, is told like the answers of a program that stopped.
  void pagina_nova();
  // Which load of the page this is, counted from 0 at the program's start.
  uint64_t pagina();
  // Held while the pending writes are told, one telling at a time: two never tell one write.
  std::unique_lock<std::mutex> relatar() { return std::unique_lock(mutex_relato_); }
  // The page has shown the outcome of the answered writes under these key bases (a key that is one
  // of them or starts with one and a "-"): they are forgotten. Answers the keys of those the
  // database keeps (no_banco), for their rows to go too.
  std::vector<std::string> mostrar(const std::filesystem::path& pasta,
                                   const std::vector<std::string>& bases);
  // The program's own writes its database kept, read once after the start: each whose key is not
  // noted yet joins the list. Whether they have joined.
  void juntar(const std::filesystem::path& pasta, std::vector<PedidoPendente> locais);
  bool juntados();
  // The outcome of these writes was told to the load `pagina` of the page: those still in doubt
  // keep theirs (`conferida`), all in one writing of the file, and none is told again to that
  // load while it waits to be shown.
  struct Contada {
    std::string chave;
    Desfecho desfecho;
    std::optional<std::string> gravado;
  };
  void contar(const std::filesystem::path& pasta, const std::vector<Contada>& contadas,
              uint64_t pagina);
  // Whether the write was told to the load of the page that is there now.
  bool contada_nesta_pagina(const std::string& chave);
  // Whether the key was answered in this process.
  bool respondida_agora(const std::string& chave);
  std::vector<PedidoPendente> listar(const std::filesystem::path& pasta);
  // The newest keys still in doubt with the server (pendente_do_servidor), at most the 64 a header
  // carries, for the server to keep their answers (x-duvidas).
  std::vector<std::string> chaves(const std::filesystem::path& pasta, std::string_view servidor,
                                  std::string_view identidade);
  // The server at `servidor` told its identity: the writes noted for that address while it was
  // unknown went to it.
  void identificar(const std::filesystem::path& pasta, std::string_view servidor,
                   const std::string& identidade);
  // Whether a request of the key is on its way now.
  bool a_caminho(const std::string& chave);

 private:
  std::vector<PedidoPendente>& lidos(const std::filesystem::path& pasta);
  // Writes the file again when what it holds (every entry but those of the database) changed.
  void gravar(const std::filesystem::path& pasta);

  std::mutex mutex_;
  std::mutex mutex_relato_;
  std::filesystem::path pasta_;
  std::optional<std::vector<PedidoPendente>> pedidos_;
  std::multiset<std::string> a_caminho_;
  std::set<std::string> respondidas_agora_;
  // Which load of the page each write noted in this process was sent from; the current one.
  std::map<std::string, uint64_t> pagina_da_escrita_;
  // Which load of the page each write told was told to.
  std::map<std::string, uint64_t> pagina_da_contada_;
  uint64_t pagina_ = 0;
  std::optional<std::string> escrito_;  // the file's text as last read or written
  bool juntados_ = false;
};

// Whether `chave` is `base` or `base` followed by a "-" and more (the keys of one action).
bool chave_da_base(std::string_view chave, std::string_view base);

// What a write is, for the clerk who sent it: in the words of its row ("A venda de R$ 79,90"), or
// "O pedido".
DescricaoEscrita pedido_descrever(std::string_view cmd, const Json& args);

// Where the clerk looks for what a write of `cmd` recorded, on a terminal and on its server alike:
// in the words of its row ("Confira em Vendas."), or "Confira antes de repetir.".
std::string_view pedido_onde_conferir(std::string_view cmd);

// The clerk's sentence for a pending request; `gravado` names what it recorded ("Venda nº 8")
// when known. `hoje` is "YYYY-MM-DD": a request of another day says its date.
std::string pendente_texto(const PedidoPendente& pedido, Desfecho desfecho,
                           const std::optional<std::string>& gravado, std::string_view hoje);

}  // namespace zantu
