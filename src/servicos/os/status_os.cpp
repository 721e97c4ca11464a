/*
 * Lists, reads, saves and deletes the statuses of service orders, and registers their three
 * commands. Every read goes through colunas_status and status_da_linha, so the list and the single
 * lookup carry the same fields, including the count of orders in each status. Saving and deleting
 * require an administrator. A save writes only name, colour and order, so it never changes the
 * role or the finaliza flag. Deleting refuses any status that has a role, holds orders or is named
 * in an order's history.
 */
#include "servicos/os/status_os.hpp"

#include <string_view>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

// Shared by status_obter and by an update that matched no row.
constexpr const char* texto_nao_encontrado = "Status não encontrado.";

// The list and the single lookup carry the same columns, `qtd_os` included, read by one function.
constexpr Colunas colunas_status{
    "s.id",
    "s.nome",
    "s.cor",
    "s.ordem",
    "s.papel",
    "s.finaliza",
    "(SELECT COUNT(*) FROM ordens_servico o WHERE o.status_id = s.id) AS qtd_os"};

// Reads a row prepared from colunas_status. Each index is looked up by the column's text, so the
// texts used here must match that list exactly.
Status status_da_linha(const Comando& c) {
  Status s;
  s.id = c.inteiro(colunas_status["s.id"]);
  s.nome = c.texto(colunas_status["s.nome"]);
  s.cor = c.texto(colunas_status["s.cor"]);
  s.ordem = c.inteiro(colunas_status["s.ordem"]);
  s.papel = c.texto_opcional(colunas_status["s.papel"]);
  s.finaliza = c.booleano(colunas_status["s.finaliza"]);
  s.qtd_os = c.inteiro(colunas_status["qtd_os"]);
  return s;
}

// ASCII digits and the letters a to f, in either case.
bool hexadecimal(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

// "#" and six hexadecimal digits, nothing around them.
bool cor_valida(std::string_view cor) {
  // Exactly seven bytes: "#1A2b3C" passes, while "#abc" and "1A2B3C4" fail.
  if (cor.size() != 7 || cor[0] != '#') return false;
  for (char ch : cor.substr(1)) {
    if (!hexadecimal(ch)) return false;
  }
  return true;
}

}  // namespace

// id is optional because a save without one creates a status; nome is limited to 40.
constexpr Campo campos_status[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto, Leitura::obrigatoria, 40},
    {"cor", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"ordem", TipoCampo::inteiro},
    {"papel", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"finaliza", TipoCampo::booleano, Leitura::padrao},
    {"qtd_os", TipoCampo::inteiro, Leitura::padrao},
};
constexpr Registro registro_status{"Status", campos_status};

Status status_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_status);
  Status s;
  s.id = o.inteiro_opcional("id");
  s.nome = o.texto("nome");
  s.cor = o.texto("cor");
  s.ordem = o.inteiro("ordem");
  s.papel = o.texto_opcional("papel");
  s.finaliza = o.booleano_ou("finaliza", false);
  s.qtd_os = o.inteiro_ou("qtd_os", 0);
  return s;
}

// Keys are written in byte order, the order the header lists them in.
void status_para_json(EscritorJson& e, const Status& s) {
  e.objeto();
  e.campo("cor", s.cor);
  e.campo("finaliza", s.finaliza);
  e.campo("id", s.id);
  e.campo("nome", s.nome);
  e.campo("ordem", s.ordem);
  e.campo("papel", s.papel);
  e.campo("qtd_os", s.qtd_os);
  e.fim_objeto();
}

Json status_para_json(const Status& s) {
  return json_escrito([&](EscritorJson& e) { status_para_json(e, s); });
}

TextoJson status_os_listar(Banco& banco) {
  static const std::string sql =
      colunas_status.selecionar("FROM status_os s ORDER BY s.ordem, s.id");
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  while (c.passo()) status_para_json(e, status_da_linha(c));
  e.fim_lista();
  return std::move(e).terminar();
}

Status status_obter(Banco& banco, int64_t id) {
  static const std::string sql = colunas_status.selecionar("FROM status_os s WHERE s.id = ?1");
  auto c = banco.preparar(sql);
  c.com(id);
  if (!c.passo()) falhar(texto_nao_encontrado);
  return status_da_linha(c);
}

int64_t status_os_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Status& x) {
  admin_exigir(sessao);
  // The name is trimmed before the empty check, so a blank name is refused and a saved name has no
  // surrounding spaces. The colour is checked exactly as given.
  const std::string nome = aparar(x.nome);
  if (nome.empty()) falhar("Informe o nome do status.");
  if (!cor_valida(x.cor)) falhar("Cor inválida.");

  // An id means an update. An id that matches no row fails rather than inserting.
  if (x.id) {
    const int64_t alteradas =
        banco.preparar("UPDATE status_os SET nome = ?1, cor = ?2, ordem = ?3 WHERE id = ?4")
            .com(nome, x.cor, x.ordem, *x.id)
            .executar();
    if (alteradas == 0) falhar(texto_nao_encontrado);
    return *x.id;
  }
  // The insert names only nome, cor and ordem; every other column takes the table's default.
  banco.preparar("INSERT INTO status_os (nome, cor, ordem) VALUES (?1, ?2, ?3)")
      .com(nome, x.cor, x.ordem)
      .executar();
  // The new row's id, which the save command answers.
  return banco.ultimo_id();
}

void status_os_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  // An unknown id fails here with "Status não encontrado." before any of the refusals below.
  const Status s = status_obter(banco, id);
  // Any role at all protects the status, whatever its text.
  if (s.papel) falhar("Os status padrão não podem ser excluídos (só renomeados).");
  // qtd_os counts only the orders currently in this status. Orders that only passed through it are
  // caught by the history check below.
  if (s.qtd_os > 0) falhar("Há OS neste status. Mude-as de status antes de excluir.");
  // A status the history of some order names is kept (the history's foreign key holds it too).
  auto c = banco.preparar(
      "SELECT EXISTS (SELECT 1 FROM os_historico WHERE status_de = ?1 OR status_para = ?1)");
  c.com(id).uma_linha();
  if (c.booleano(0)) {
    falhar("Há OS que já passaram por este status. Ele não pode ser excluído, só renomeado.");
  }
  // Reached only after all three refusals have passed.
  banco.preparar("DELETE FROM status_os WHERE id = ?1").com(id).executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The delete and the save pass the call's session on to their guards; the list takes none.
constexpr LinhaComando linhas[] = {
    {"status_os_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       status_os_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"status_os_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando { return saida::Valor{status_os_listar(*c.banco)}; }},
    {"status_os_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("x", registro_status)},
     [](const Chamada& c) -> SaidaComando {
       const Status x = argumento(c.args, "x", status_de_json);
       return saida::Valor{status_os_salvar(*c.banco, c.sessao, x)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_status_os() {
  return linhas;
}

}  // namespace zantu
