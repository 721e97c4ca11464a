#pragma once
// The one command table: a sorted array of rows {name, kind, refused to remote callers, read or
// write, arguments, run}. The dispatcher does all locking from the row's kind; rows never lock. A
// row reads its arguments only through its declaration (descricao.hpp), which is also what the
// page's types are written from. Each business area contributes its rows through a function
// declared here and defined in the area's module.
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "despacho/argumentos.hpp"
#include "despacho/descricao.hpp"
#include "despacho/saida.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/protegido.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// What the caller of the dispatcher lends it for one call. The session slots are lent only by the
// local road: a restore ends every session, local and the server's, once the data are replaced.
struct ContextoComando {
  Protegido<Banco>& banco;
  const std::filesystem::path& pasta_dados;
  ProtegidoLeituraEscrita<ChaveDados>& chave_dados;
  Protegido<std::optional<Sessao>>* sessao_local = nullptr;
  Protegido<SessoesServidor>* sessoes = nullptr;
};

enum class TipoComando {
  ordinario,       // database lock, then arguments, then the service
  com_chave,       // data-key read lock, then as ordinario (the key is lent to the row)
  sessao_previa,   // a session is required before any lock or argument, then as ordinario
  sem_trava,       // no lock in the dispatcher (the row may lock through the context itself)
  backup_escrita,  // the guard under the database lock, which is released before the row runs
};

// What a row receives. `args` holds only the keys the row declares; `banco` is the locked
// connection (null for kinds without the lock); `chave` is set only for com_chave.
struct Chamada {
  const ContextoComando& ctx;
  const std::optional<Sessao>& sessao;
  const ArgumentosChamada& args;
  Banco* banco;
  const ChaveDados* chave;
};

using ExecutorComando = SaidaComando (*)(const Chamada&);

// A read changes nothing, whatever its arguments: a terminal sends it without a request key, a
// server keeps no answer of it, and a failed one may simply be sent again. A row marked read that
// writes could run twice; a write marked as one costs only a kept answer.
enum class Efeito { leitura, escrita };

struct LinhaComando {
  std::string_view nome;
  TipoComando tipo;
  bool recusado_remoto;
  Efeito efeito;
  Argumentos argumentos;
  ExecutorComando executar;
};

// Every row, sorted by name (byte order). Built once.
std::span<const LinhaComando> tabela_comandos();
const LinhaComando* comando_encontrar(std::string_view nome);
// Whether the row of the name is a read; an unknown name counts as a write.
bool comando_so_leitura(std::string_view nome);

// The areas' rows.
std::span<const LinhaComando> linhas_sistema();
std::span<const LinhaComando> linhas_usuarios();
std::span<const LinhaComando> linhas_catalogo();
std::span<const LinhaComando> linhas_estoque();
std::span<const LinhaComando> linhas_inventarios();
std::span<const LinhaComando> linhas_fornecedores();
std::span<const LinhaComando> linhas_compras();
std::span<const LinhaComando> linhas_vendas();
std::span<const LinhaComando> linhas_status_os();
std::span<const LinhaComando> linhas_os_config();
std::span<const LinhaComando> linhas_textos();
std::span<const LinhaComando> linhas_clientes();
std::span<const LinhaComando> linhas_equipamentos();
std::span<const LinhaComando> linhas_os();
std::span<const LinhaComando> linhas_os_lista();
std::span<const LinhaComando> linhas_os_itens();
std::span<const LinhaComando> linhas_os_recebimentos();
std::span<const LinhaComando> linhas_os_status();
std::span<const LinhaComando> linhas_os_detalhe();
std::span<const LinhaComando> linhas_os_tecnicos();
std::span<const LinhaComando> linhas_os_fotos();
std::span<const LinhaComando> linhas_formas();
std::span<const LinhaComando> linhas_caixa();
std::span<const LinhaComando> linhas_pagar();
std::span<const LinhaComando> linhas_receber();
std::span<const LinhaComando> linhas_empresa();
std::span<const LinhaComando> linhas_painel();
std::span<const LinhaComando> linhas_rel_vendas();
std::span<const LinhaComando> linhas_rel_os();
std::span<const LinhaComando> linhas_backup();

}  // namespace zantu
