#pragma once
// The one command table: a sorted array of rows {name, kind, remote callers, effect (read, write
// or session), arguments, run, and what a write means to the clerk}. The dispatcher does all
// locking from the row's kind; rows never lock (a row that takes the database in steps asks each
// step of the dispatcher's EtapasBanco). A row reads its arguments only through its declaration
// (descricao.hpp), which is also what the page's types are written from. Each business area
// contributes its rows through a function declared here and defined in the area's module; the
// network asks the rows what it needs to know of a command, and names none.
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "despacho/argumentos.hpp"
#include "despacho/descricao.hpp"
#include "despacho/saida.hpp"
#include "despacho/sentido.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/protegido.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// What the caller of the dispatcher lends it for one call. The session slots are lent only by the
// local road: a restore ends every session, local and the server's, once the data are replaced.
// `tentativas` counts failed logins by `origem`: the terminal's address on a server, empty for
// this computer itself.
struct ContextoComando {
  Protegido<Banco>& banco;
  const std::filesystem::path& pasta_dados;
  ProtegidoLeituraEscrita<ChaveDados>& chave_dados;
  Protegido<std::optional<Sessao>>* sessao_local = nullptr;
  Protegido<SessoesServidor>* sessoes = nullptr;
  Protegido<TentativasLogin>* tentativas = nullptr;
  std::string_view origem = {};
  // The server's known computers, which a restore forgets.
  Protegido<ComputadoresConhecidos>* computadores = nullptr;
};

enum class TipoComando {
  ordinario,        // database lock, then arguments, then the service
  com_chave_dados,  // data-key read lock, then as ordinario (the key is lent to the row)
  sem_trava,        // no lock in the dispatcher (the row may lock through the context itself)
  backup_escrita,   // the guard under the database lock, which is released before the row runs
  em_etapas,        // the lock taken for each step the row asks of EtapasBanco, none in between
};

class GuardaResposta;

// The connection as a row of kind em_etapas gets it: a password hash or check takes tens of
// milliseconds, and nothing may wait for it, so the row reads what it needs in one step, hashes
// with no lock, and takes the lock again to check what may have changed meanwhile and to write.
class EtapasBanco {
 public:
  EtapasBanco(Protegido<Banco>& banco, GuardaResposta* guarda) : banco_(banco), guarda_(guarda) {}

  // A step under the lock.
  template <class F>
  decltype(auto) passo(F&& f) {
    auto banco = banco_.travar();
    return std::forward<F>(f)(*banco);
  }
  // The step that writes, under the lock and in one transaction, whose value is the command's
  // answer: a terminal's keyed write keeps that answer in the same transaction. When a run of the
  // same request kept its answer meanwhile, that answer is the outcome and `escrever` does not run.
  ValorResposta gravar(const std::function<ValorResposta(Banco&)>& escrever);

 private:
  Protegido<Banco>& banco_;
  GuardaResposta* guarda_;
};

// What a row receives. `args` holds only the keys the row declares; `banco` is the locked
// connection (null for kinds without the lock); `chave_dados` is set only for com_chave_dados,
// `etapas` only for em_etapas.
struct Chamada {
  const ContextoComando& ctx;
  const std::optional<Sessao>& sessao;
  const ArgumentosChamada& args;
  Banco* banco;
  const ChaveDados* chave_dados;
  EtapasBanco* etapas = nullptr;
};

using ExecutorComando = SaidaComando (*)(const Chamada&);

// A read changes nothing, whatever its arguments: a terminal sends it without a request key, a
// server keeps no answer of it, and a failed one may simply be sent again. A row marked read that
// writes could run twice; a write marked as one costs only a kept answer. A login (abre_sessao)
// and a logout (fecha_sessao) change the session rather than the shop's data: a server keeps
// their answers only in memory, since a session does not outlive its process, and a terminal
// that lost one leaves nothing in doubt (repeating it is harmless); a logout ends the terminal's
// session whatever became of it.
enum class Efeito { leitura, escrita, abre_sessao, fecha_sessao };

// What the server does with the command when a terminal sends it.
enum class Remoto {
  atendido,
  recusado,  // only on the server's own computer
  // Refused while no active administrator exists: the first-run steps belong to the server's own
  // computer.
  recusado_no_primeiro_uso,
};

// How long a terminal waits for the answer: a photo or a backup takes longer than the rest.
enum class Espera { normal, longa };

struct LinhaComando {
  std::string_view nome;
  TipoComando tipo;
  Remoto remoto;
  Efeito efeito;
  Argumentos argumentos;
  ExecutorComando executar;
  // A write's words for the clerk (sentido.hpp); none: the network's general words.
  const SentidoEscrita* sentido = nullptr;
  Espera espera = Espera::normal;
};

// The rows the road runs, handed in once at the program's start, before any command, by the floor
// that knows the areas (servicos/tabela: tabela_areas_instalar): sorted here by name (byte order),
// a name twice ends the program. The road itself knows no area.
void tabela_instalar(std::vector<LinhaComando> linhas);
// Every row, sorted by name; none before tabela_instalar.
std::span<const LinhaComando> tabela_comandos();
const LinhaComando* comando_encontrar(std::string_view nome);
// The effect of the row of the name; an unknown name counts as a write.
Efeito comando_efeito(std::string_view nome);
bool comando_so_leitura(std::string_view nome);
// Whether the row of the name reads a secret the clerk types (a password, a device's unlock code,
// a recovery key): as an argument, or as a field of a record it reads. A terminal seals such a
// command's arguments to its server's key.
bool comando_le_segredo(std::string_view nome);
// The words of the row of the name for the clerk; none for an unknown name or a row without them.
const SentidoEscrita* comando_sentido(std::string_view nome);

}  // namespace zantu
