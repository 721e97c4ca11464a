/*
 * Validates, saves, fetches, lists, searches and deletes customers, and registers the commands
 * that call them. cliente_salvar trims the fields and checks the name, document, e-mail and
 * duplicate document. It then updates or inserts the row and refills the search copies through
 * buscas_atualizar. clientes_listar refills those copies before reading them. Rows are read back
 * through colunas_cliente, so the select list and cliente_da_linha stay in step, and JSON input
 * follows registro_cliente's field rules.
 */
#include "servicos/cadastros/clientes.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/documentos.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"

namespace zantu {

namespace {

constexpr const char* texto_nao_encontrado = "Cliente não encontrado.";
// Bound as ?2 for busca_confere_numeros: digit matching applies only from this many digits on.
constexpr std::size_t busca_digitos_minimo = 3;

// The customer columns shared by the lookup and the list; read back by cliente_da_linha.
constexpr Colunas colunas_cliente{
    "c.id",
    "c.tipo",
    "c.nome",
    "c.cpf_cnpj",
    "c.telefone",
    "c.whatsapp",
    "c.email",
    "c.endereco",
    "c.observacoes",
    "c.criado_em",
    "(SELECT COUNT(*) FROM equipamentos e WHERE e.cliente_id = c.id) AS equipamentos"};

// Each word of the search in the folded name or e-mail, or, from three digits on, in the phones'
// digits or the document's letters and digits (busca_confere_numeros: a phone typed in pieces,
// an alphanumeric CNPJ as typed without its punctuation).
#define ZANTU_CLIENTES_BUSCA                                                     \
  "WHERE busca_confere_numeros(?1, ?2, c.busca_telefones || c.busca_documento, " \
  "c.busca_nome, c.busca_email) ORDER BY c.nome_ordem, c.id LIMIT 200"
// Without a search the index of names gives the first 200 at once. A search walks the same index,
// which holds the searched copies beside each name, and stops at the 200th match: no row is read
// from the table before it matches, and a common word ends the walk early however many customers
// the shop holds. The 200 chosen are then read whole.
constexpr std::string_view sql_listar_todos = "FROM clientes c " ZANTU_CLIENTES_BUSCA;
// The inner query is forced onto ix_clientes_nome and picks at most 200 ids. The outer query reads
// those rows whole, in the same order.
constexpr std::string_view sql_listar_busca =
    "FROM clientes c WHERE c.id IN (SELECT c.id FROM clientes c INDEXED BY "
    "ix_clientes_nome " ZANTU_CLIENTES_BUSCA ") ORDER BY c.nome_ordem, c.id";
#undef ZANTU_CLIENTES_BUSCA

// Each column is looked up by its expression in colunas_cliente, so reordering that list does not
// shift these reads.
Cliente cliente_da_linha(const Comando& c) {
  Cliente x;
  x.id = c.inteiro(colunas_cliente["c.id"]);
  x.tipo = c.texto(colunas_cliente["c.tipo"]);
  x.nome = c.texto(colunas_cliente["c.nome"]);
  x.cpf_cnpj = c.texto(colunas_cliente["c.cpf_cnpj"]);
  x.telefone = c.texto(colunas_cliente["c.telefone"]);
  x.whatsapp = c.texto(colunas_cliente["c.whatsapp"]);
  x.email = c.texto(colunas_cliente["c.email"]);
  x.endereco = c.texto(colunas_cliente["c.endereco"]);
  x.observacoes = c.texto(colunas_cliente["c.observacoes"]);
  x.criado_em = c.texto(colunas_cliente["c.criado_em"]);
  x.equipamentos = c.inteiro(colunas_cliente["equipamentos"]);
  return x;
}

}  // namespace

// The input rules and length limits for a customer. Fields marked ignorada are output only, so
// values sent for them are not read.
constexpr Campo campos_cliente[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"tipo", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"nome", TipoCampo::texto, Leitura::padrao, 120},
    {"cpf_cnpj", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"telefone", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"whatsapp", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"email", TipoCampo::texto, Leitura::padrao, 100},
    {"endereco", TipoCampo::texto, Leitura::padrao, 250},
    {"observacoes", TipoCampo::texto, Leitura::padrao, 1000},
    {"criado_em", TipoCampo::texto, Leitura::ignorada},
    {"equipamentos", TipoCampo::inteiro, Leitura::ignorada},
};
constexpr Registro registro_cliente{"Cliente", campos_cliente};

// Missing texts become empty. A missing id means a new customer.
Cliente cliente_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_cliente);
  Cliente x;
  x.id = o.inteiro_opcional("id");
  x.tipo = o.texto_ou("tipo", "");
  x.nome = o.texto_ou("nome", "");
  x.cpf_cnpj = o.texto_ou("cpf_cnpj", "");
  x.telefone = o.texto_ou("telefone", "");
  x.whatsapp = o.texto_ou("whatsapp", "");
  x.email = o.texto_ou("email", "");
  x.endereco = o.texto_ou("endereco", "");
  x.observacoes = o.texto_ou("observacoes", "");
  return x;
}

// Keys are written in alphabetical order.
void cliente_para_json(EscritorJson& e, const Cliente& c) {
  e.objeto();
  e.campo("cpf_cnpj", c.cpf_cnpj);
  e.campo("criado_em", c.criado_em);
  e.campo("email", c.email);
  e.campo("endereco", c.endereco);
  e.campo("equipamentos", c.equipamentos);
  e.campo("id", c.id);
  e.campo("nome", c.nome);
  e.campo("observacoes", c.observacoes);
  e.campo("telefone", c.telefone);
  e.campo("tipo", c.tipo);
  e.campo("whatsapp", c.whatsapp);
  e.fim_objeto();
}

Json cliente_para_json(const Cliente& c) {
  return json_escrito([&](EscritorJson& e) { cliente_para_json(e, c); });
}

// Requires a session, trims every text, lowercases the e-mail and stores any type other than "PJ"
// as "PF".
int64_t cliente_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Cliente& dado) {
  sessao_exigir(sessao);
  const std::string nome = aparar(dado.nome);
  const std::string cpf_cnpj = aparar(dado.cpf_cnpj);
  const std::string telefone = aparar(dado.telefone);
  const std::string whatsapp = aparar(dado.whatsapp);
  const std::string email = minusculas(aparar(dado.email));
  const std::string endereco = aparar(dado.endereco);
  const std::string observacoes = aparar(dado.observacoes);
  // Only the exact text "PJ" marks a company; the type is never trimmed or case-folded.
  const std::string_view tipo = dado.tipo == "PJ" ? "PJ" : "PF";

  if (nome.empty()) falhar("Informe o nome do cliente.");
  if (!cpf_cnpj.empty() && !cpf_cnpj_validar(cpf_cnpj)) {
    falhar("CPF ou CNPJ inválido. Confira os números.");
  }
  // The e-mail check only requires an '@' and a '.' somewhere in the text.
  if (!email.empty() &&
      (email.find('@') == std::string::npos || email.find('.') == std::string::npos)) {
    falhar("E-mail inválido.");
  }
  if (!cpf_cnpj.empty()) {
    // `id IS NOT ?2` excludes the customer itself. For a new customer the id is null, which every
    // stored id differs from, so every row is checked.
    auto c = banco.preparar(
        "SELECT nome FROM clientes WHERE cpf_cnpj = ?1 AND id IS NOT ?2 ORDER BY id LIMIT 1");
    c.com(cpf_cnpj, dado.id);
    if (c.passo()) falhar(fmt::format("Este CPF/CNPJ já está cadastrado para {}.", c.texto(0)));
  }

  if (dado.id) {
    const int64_t alteradas =
        banco
            .preparar(
                "UPDATE clientes SET tipo = ?1, nome = ?2, cpf_cnpj = ?3, telefone = ?4, "
                "whatsapp = ?5, email = ?6, endereco = ?7, observacoes = ?8 WHERE id = ?9")
            .com(tipo, nome, cpf_cnpj, telefone, whatsapp, email, endereco, observacoes, *dado.id)
            .executar();
    // No row changed means the id does not exist.
    if (alteradas == 0) falhar(texto_nao_encontrado);
    // Refills the search copies of the row this write just marked.
    buscas_atualizar(banco);
    return *dado.id;
  }
  banco
      .preparar(
          "INSERT INTO clientes (tipo, nome, cpf_cnpj, telefone, whatsapp, email, endereco, "
          "observacoes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .com(tipo, nome, cpf_cnpj, telefone, whatsapp, email, endereco, observacoes)
      .executar();
  // Read right after the insert, before buscas_atualizar runs other statements.
  const int64_t id = banco.ultimo_id();
  buscas_atualizar(banco);
  return id;
}

Cliente cliente_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  sessao_exigir(sessao);
  static const std::string sql = colunas_cliente.selecionar("FROM clientes c WHERE c.id = ?1");
  auto c = banco.preparar(sql);
  // An id with no row fails with the not-found text.
  if (!c.com(id).passo()) falhar(texto_nao_encontrado);
  return cliente_da_linha(c);
}

std::vector<Cliente> clientes_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                     std::string_view busca) {
  sessao_exigir(sessao);
  static const std::string todos = colunas_cliente.selecionar(sql_listar_todos);
  static const std::string com_busca = colunas_cliente.selecionar(sql_listar_busca);
  // Refilled first, so rows written by other means are found too.
  buscas_atualizar(banco);
  // A search of only blanks uses the plain list. The raw text is still bound as ?1, since both
  // statements take it.
  auto c = banco.preparar(aparar(busca).empty() ? todos : com_busca);
  c.com(busca, static_cast<int64_t>(busca_digitos_minimo));
  std::vector<Cliente> lista;
  while (c.passo()) lista.push_back(cliente_da_linha(c));
  return lista;
}

// Only an administrator may delete. The equipment check comes first to give a readable reason.
void cliente_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  auto c = banco.preparar("SELECT 1 FROM equipamentos WHERE cliente_id = ?1 LIMIT 1");
  if (c.com(id).passo()) {
    falhar("Este cliente tem equipamentos cadastrados e não pode ser excluído.");
  }
  // Other references (sales, service orders) are refused by the engine's foreign keys.
  banco.preparar("DELETE FROM clientes WHERE id = ?1").com(id).executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

TextoJson clientes_para_json(const std::vector<Cliente>& lista) {
  // Kept across calls and handed to every writer this function creates.
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  for (const Cliente& x : lista) cliente_para_json(e, x);
  e.fim_lista();
  return std::move(e).terminar();
}

// The customer commands: each row gives the name, kind, remote access, effect, arguments and the
// handler that reads them and calls the functions above.
constexpr LinhaComando linhas[] = {
    {"cliente_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       cliente_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"cliente_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{cliente_para_json(cliente_obter(*c.banco, c.sessao, id))};
     }},
    {"cliente_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("x", registro_cliente)},
     [](const Chamada& c) -> SaidaComando {
       // The argument `x` is read by cliente_de_json under registro_cliente's rules.
       const Cliente x = argumento(c.args, "x", cliente_de_json);
       return saida::Valor{cliente_salvar(*c.banco, c.sessao, x)};
     }},
    {"clientes_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"busca", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha}},
     [](const Chamada& c) -> SaidaComando {
       const std::string busca = arg_texto(c.args, "busca");
       return saida::Valor{clientes_para_json(clientes_listar(*c.banco, c.sessao, busca))};
     }},
};

}  // namespace

// The command rows, for the dispatcher.
std::span<const LinhaComando> linhas_clientes() {
  return linhas;
}

}  // namespace zantu
