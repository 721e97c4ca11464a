#include "servicos/cadastros/clientes.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/documentos.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

constexpr const char* texto_nao_encontrado = "Cliente não encontrado.";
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

// Names and e-mails are compared folded (busca_confere: accents and case count for nothing);
// punctuation people type in phones and tax numbers is removed before the digits are compared.
constexpr std::string_view sql_listar_resto =
    "FROM clientes c WHERE busca_confere(c.nome, ?1) OR busca_confere(c.email, ?1) OR "
    "(?2 IS NOT NULL AND "
    "replace(replace(replace(replace(replace(replace("
    "c.telefone || ' ' || c.whatsapp || ' ' || c.cpf_cnpj, "
    "'(', ''), ')', ''), '-', ''), ' ', ''), '.', ''), '/', '') LIKE ?2) OR (?3 IS NOT NULL AND "
    "replace(replace(replace(replace(replace(replace(c.cpf_cnpj, "
    "'(', ''), ')', ''), '-', ''), ' ', ''), '.', ''), '/', '') LIKE ?3) "
    "ORDER BY c.nome COLLATE NOCASE, c.id LIMIT 200";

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

std::string texto_digitos(std::string_view texto) {
  std::string digitos;
  for (char ch : texto) {
    if (ch >= '0' && ch <= '9') digitos.push_back(ch);
  }
  return digitos;
}

namespace {
// The ASCII letters and digits of the text, in their order.
std::string texto_alfanumerico(std::string_view texto) {
  std::string saida;
  for (char ch : texto) {
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) {
      saida.push_back(ch);
    }
  }
  return saida;
}
}  // namespace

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
  if (!email.empty() &&
      (email.find('@') == std::string::npos || email.find('.') == std::string::npos)) {
    falhar("E-mail inválido.");
  }
  if (!cpf_cnpj.empty()) {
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
    if (alteradas == 0) falhar(texto_nao_encontrado);
    return *dado.id;
  }
  banco
      .preparar(
          "INSERT INTO clientes (tipo, nome, cpf_cnpj, telefone, whatsapp, email, endereco, "
          "observacoes) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .com(tipo, nome, cpf_cnpj, telefone, whatsapp, email, endereco, observacoes)
      .executar();
  return banco.ultimo_id();
}

Cliente cliente_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  sessao_exigir(sessao);
  static const std::string sql = colunas_cliente.selecionar("FROM clientes c WHERE c.id = ?1");
  auto c = banco.preparar(sql);
  if (!c.com(id).passo()) falhar(texto_nao_encontrado);
  return cliente_da_linha(c);
}

std::vector<Cliente> clientes_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                     std::string_view busca) {
  sessao_exigir(sessao);
  const std::string padrao = "%" + aparar(busca) + "%";
  const std::string digitos = texto_digitos(busca);
  std::optional<std::string> padrao_digitos;
  if (digitos.size() >= busca_digitos_minimo) padrao_digitos = "%" + digitos + "%";
  // Letters and digits together may be part of an alphanumeric CNPJ: its characters are searched
  // in the documents as the digits are.
  const std::string caracteres = texto_alfanumerico(busca);
  std::optional<std::string> padrao_caracteres;
  if (caracteres.size() >= busca_digitos_minimo && !digitos.empty() &&
      digitos.size() < caracteres.size()) {
    padrao_caracteres = "%" + caracteres + "%";
  }

  static const std::string sql = colunas_cliente.selecionar(sql_listar_resto);
  auto c = banco.preparar(sql);
  c.com(padrao, padrao_digitos, padrao_caracteres);
  std::vector<Cliente> lista;
  while (c.passo()) lista.push_back(cliente_da_linha(c));
  return lista;
}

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
  EscritorJson e;
  e.lista();
  for (const Cliente& x : lista) cliente_para_json(e, x);
  e.fim_lista();
  return std::move(e).terminar();
}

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

std::span<const LinhaComando> linhas_clientes() {
  return linhas;
}

}  // namespace zantu
