/*
 * Reads supplier records from JSON, lists suppliers with each one's count of purchase orders,
 * saves by update or insert, and deletes only suppliers with no orders. It offers three commands
 * through linhas. On save, texts are trimmed, the e-mail is also lower-cased, and a non-empty
 * CNPJ/CPF must pass cpf_cnpj_validar. Listing and saving both call buscas_atualizar; listing
 * calls it before preparing its busca_confere query.
 */
#include "servicos/compras_vendas/fornecedores.hpp"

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

// A key that is present must hold its type; only a missing key takes the default.
std::string texto_presente_ou_vazio(const LeitorRegistro& o, std::string_view chave) {
  // o.com hands over a null both for a missing key and for an explicit null, and o.contem tells
  // them apart. Only a missing key yields an empty string; a present null goes to ler_texto and
  // fails there.
  return o.com(chave, [&](const Json& v) {
    return v.is_null() && !o.contem(chave) ? std::string() : ler_texto(v);
  });
}

}  // namespace

// compras is part of the record so a listed row has the same shape, but fornecedor_salvar never
// reads it.
constexpr Campo campos_fornecedor[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"nome", TipoCampo::texto, Leitura::padrao, 120},
    {"cnpj_cpf", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"telefone", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"whatsapp", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"email", TipoCampo::texto, Leitura::padrao, 100},
    {"contato", TipoCampo::texto, Leitura::padrao, 80},
    {"observacoes", TipoCampo::texto, Leitura::padrao, 1000},
    {"compras", TipoCampo::inteiro, Leitura::padrao},
};
constexpr Registro registro_fornecedor{"Fornecedor", campos_fornecedor};

Fornecedor fornecedor_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_fornecedor);
  Fornecedor f;
  f.id = o.inteiro_opcional("id");
  f.nome = texto_presente_ou_vazio(o, "nome");
  f.cnpj_cpf = texto_presente_ou_vazio(o, "cnpj_cpf");
  f.telefone = texto_presente_ou_vazio(o, "telefone");
  f.whatsapp = texto_presente_ou_vazio(o, "whatsapp");
  f.email = texto_presente_ou_vazio(o, "email");
  f.contato = texto_presente_ou_vazio(o, "contato");
  f.observacoes = texto_presente_ou_vazio(o, "observacoes");
  // Same rule as the texts: a missing compras becomes 0, while a present null or non-integer goes
  // to ler_inteiro and fails.
  f.compras = o.com("compras", [&](const Json& x) {
    return x.is_null() && !o.contem("compras") ? int64_t{0} : ler_inteiro(x);
  });
  return f;
}

namespace {
// The compras column is a correlated subquery counting orders of every status for each supplier,
// and its alias is the key looked up below.
constexpr Colunas colunas_fornecedor{
    "f.id",
    "f.nome",
    "f.cnpj_cpf",
    "f.telefone",
    "f.whatsapp",
    "f.email",
    "f.contato",
    "f.observacoes",
    "(SELECT COUNT(*) FROM compras p WHERE p.fornecedor_id = f.id) AS compras"};
}  // namespace

TextoJson fornecedores_listar(Banco& banco, const std::optional<Sessao>& sessao,
                              std::string_view busca) {
  // Any session may list, while saving and deleting require administrador or atendente.
  sessao_exigir(sessao);
  static const std::string sql = colunas_fornecedor.selecionar(
      "FROM fornecedores f WHERE busca_confere(?1, f.busca) "
      "ORDER BY f.nome COLLATE pt_BR, f.id");
  buscas_atualizar(banco);
  auto c = banco.preparar(sql);
  // The search text is trimmed, so a search of only spaces is bound as an empty string.
  c.com(aparar(busca));
  EscritorJson e;
  e.lista();
  while (c.passo()) {
    e.objeto();
    e.campo("cnpj_cpf", c.vista(colunas_fornecedor["f.cnpj_cpf"]));
    e.campo("compras", c.inteiro(colunas_fornecedor["compras"]));
    e.campo("contato", c.vista(colunas_fornecedor["f.contato"]));
    e.campo("email", c.vista(colunas_fornecedor["f.email"]));
    e.campo("id", c.inteiro(colunas_fornecedor["f.id"]));
    e.campo("nome", c.vista(colunas_fornecedor["f.nome"]));
    e.campo("observacoes", c.vista(colunas_fornecedor["f.observacoes"]));
    e.campo("telefone", c.vista(colunas_fornecedor["f.telefone"]));
    e.campo("whatsapp", c.vista(colunas_fornecedor["f.whatsapp"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

int64_t fornecedor_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Fornecedor& f) {
  perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  // A name of only spaces trims to empty and is refused. The CNPJ/CPF is validated only when
  // something remains after trimming.
  const std::string nome = aparar(f.nome);
  const std::string cnpj_cpf = aparar(f.cnpj_cpf);
  const std::string email = minusculas(aparar(f.email));
  if (nome.empty()) falhar("Informe o nome do fornecedor.");
  if (!cnpj_cpf.empty() && !cpf_cnpj_validar(cnpj_cpf)) {
    falhar("CNPJ ou CPF inválido. Confira os números.");
  }
  const std::string telefone = aparar(f.telefone);
  const std::string whatsapp = aparar(f.whatsapp);
  const std::string contato = aparar(f.contato);
  const std::string observacoes = aparar(f.observacoes);

  // The update rewrites every field with the trimmed values, so a field sent empty clears what was
  // stored.
  if (f.id) {
    const int64_t alteradas =
        banco
            .preparar(
                "UPDATE fornecedores SET nome = ?1, cnpj_cpf = ?2, telefone = ?3, whatsapp = ?4, "
                "email = ?5, contato = ?6, observacoes = ?7 WHERE id = ?8")
            .com(nome, cnpj_cpf, telefone, whatsapp, email, contato, observacoes, *f.id)
            .executar();
    // Answering the id of a row that does not exist would let the caller believe it was saved.
    if (alteradas == 0) falhar("Fornecedor não encontrado.");
    buscas_atualizar(banco);
    return *f.id;
  }
  banco
      .preparar(
          "INSERT INTO fornecedores (nome, cnpj_cpf, telefone, whatsapp, email, contato, "
          "observacoes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .com(nome, cnpj_cpf, telefone, whatsapp, email, contato, observacoes)
      .executar();
  // Taken before buscas_atualizar runs, so no statement it issues can change the id returned.
  const int64_t id = banco.ultimo_id();
  buscas_atualizar(banco);
  return id;
}

// Refused when any order of any status names the supplier; the count and the delete run without a
// transaction of their own.
void fornecedor_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  auto c = banco.preparar("SELECT COUNT(*) FROM compras WHERE fornecedor_id = ?1");
  c.com(id).uma_linha();
  if (c.inteiro(0) > 0) {
    falhar("Este fornecedor tem compras registradas e não pode ser excluído.");
  }
  // A payable that still names the supplier makes the engine refuse the delete.
  banco.preparar("DELETE FROM fornecedores WHERE id = ?1").com(id).executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Same row layout as in compras.cpp, but no row here carries a SentidoEscrita.
constexpr LinhaComando linhas[] = {
    {"fornecedor_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       fornecedor_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"fornecedor_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("f", registro_fornecedor)},
     [](const Chamada& c) -> SaidaComando {
       // Read with fornecedor_de_json, so only id may be null in "f".
       const Fornecedor f = argumento(c.args, "f", fornecedor_de_json);
       return saida::Valor{fornecedor_salvar(*c.banco, c.sessao, f)};
     }},
    {"fornecedores_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"busca", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha}},
     [](const Chamada& c) -> SaidaComando {
       const auto busca = arg_texto(c.args, "busca");
       return saida::Valor{fornecedores_listar(*c.banco, c.sessao, busca)};
     }},
};

}  // namespace

// Exposes the constexpr array as a span over static storage.
std::span<const LinhaComando> linhas_fornecedores() {
  return linhas;
}

}  // namespace zantu
