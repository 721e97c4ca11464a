#include "servicos/financeiro/receber.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/financeiro/formas.hpp"

namespace zantu {

namespace {

// A row of the list, the same in each of its statements; ?1 today. The customers and the payment
// methods are read apart (see receber_listar), and the origin's text and the customer's phone are
// made here: in the engine, a lookup of a customer per row, printf() and CASE cost more than the
// rest of the rows.
constexpr Colunas colunas_receber{
    "r.id",
    "r.os_id",
    "o.numero",
    "r.venda_id",
    "v.numero",
    "COALESCE(o.cliente_id, v.cliente_id) AS cliente_id",
    "r.valor",
    "r.parcela",
    "r.vencimento",
    "r.pago_em",
    "r.forma_pagamento_id",
    "r.pago_em IS NULL AND r.vencimento < ?1 AS vencida",
};

// ?2 inicio, ?3 fim.
#define ZANTU_RECEBER_JUNCOES                                                             \
  "LEFT JOIN ordens_servico o ON o.id = r.os_id LEFT JOIN vendas v ON v.id = r.venda_id " \
  "WHERE (v.id IS NULL OR v.status = 'finalizada') AND "
#define ZANTU_RECEBER_ABERTOS \
  "FROM recebimentos r INDEXED BY ix_receb_abertos " ZANTU_RECEBER_JUNCOES "r.pago_em IS NULL "

// Each statement walks its own index in the list's order, so the list needs no sort: the paid
// rows the payment-date index, the open ones the index of open receipts by due date.
const ConsultasFiltro& receber_sql() {
  static const ConsultasFiltro sql = {
      colunas_receber.selecionar("FROM recebimentos r " ZANTU_RECEBER_JUNCOES
                                 "r.pago_em BETWEEN ?2 AND ?3 ORDER BY r.pago_em, r.id"),
      colunas_receber.selecionar(ZANTU_RECEBER_ABERTOS "ORDER BY r.vencimento, r.id"),
      colunas_receber.selecionar(ZANTU_RECEBER_ABERTOS
                                 "AND r.vencimento <= ?3 ORDER BY r.vencimento, r.id"),
      colunas_receber.selecionar(ZANTU_RECEBER_ABERTOS
                                 "AND r.vencimento BETWEEN ?2 AND ?3 ORDER BY r.vencimento, r.id"),
      colunas_receber["r.id"],
      colunas_receber["r.pago_em"],
      colunas_receber["r.vencimento"],
  };
  return sql;
}

#undef ZANTU_RECEBER_ABERTOS
#undef ZANTU_RECEBER_JUNCOES

// A row of the list as read, until the customers it names are read.
struct LinhaReceber {
  int64_t id;
  std::optional<int64_t> os_id;
  int64_t os_numero;  // 0 for an order that is gone
  std::optional<int64_t> venda_id, venda_numero, cliente_id;
  int64_t valor;
  std::string parcela, vencimento;
  std::optional<std::string> pago_em;
  std::optional<int64_t> forma_id;
  bool vencida;
};

LinhaReceber linha_receber_ler(const Comando& c) {
  constexpr const auto& k = colunas_receber;
  return LinhaReceber{.id = c.inteiro(k["r.id"]),
                      .os_id = c.inteiro_opcional(k["r.os_id"]),
                      .os_numero = c.inteiro(k["o.numero"]),
                      .venda_id = c.inteiro_opcional(k["r.venda_id"]),
                      .venda_numero = c.inteiro_opcional(k["v.numero"]),
                      .cliente_id = c.inteiro_opcional(k["cliente_id"]),
                      .valor = c.inteiro(k["r.valor"]),
                      .parcela = c.texto(k["r.parcela"]),
                      .vencimento = c.texto(k["r.vencimento"]),
                      .pago_em = c.texto_opcional(k["r.pago_em"]),
                      .forma_id = c.inteiro_opcional(k["r.forma_pagamento_id"]),
                      .vencida = c.booleano(k["vencida"])};
}

struct ClienteReceber {
  std::string nome;
  std::string telefone;  // the WhatsApp number when there is one, else the phone
  std::string tipo;      // "PF" or "PJ": a reminder greets a company by its whole name
};

// The customers of the rows, each read once, in the order of their ids.
std::unordered_map<int64_t, ClienteReceber> clientes_ler(Banco& banco,
                                                         const std::vector<LinhaReceber>& linhas) {
  std::vector<int64_t> ids;
  ids.reserve(linhas.size());
  for (const LinhaReceber& l : linhas) {
    if (l.cliente_id) ids.push_back(*l.cliente_id);
  }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  std::unordered_map<int64_t, ClienteReceber> clientes;
  if (ids.empty()) return clientes;
  clientes.reserve(ids.size());
  constexpr Colunas colunas{"id", "nome", "whatsapp", "telefone", "tipo"};
  static const std::string sql =
      colunas.selecionar("FROM clientes WHERE id IN (SELECT value FROM json_each(?1))");
  auto c = banco.preparar(sql);
  c.com(fmt::format("[{}]", fmt::join(ids, ",")));
  while (c.passo()) {
    const std::string_view whatsapp = c.vista(colunas["whatsapp"]);
    const std::string_view telefone = whatsapp.empty() ? c.vista(colunas["telefone"]) : whatsapp;
    clientes.emplace(
        c.inteiro(colunas["id"]),
        ClienteReceber{c.texto(colunas["nome"]), std::string(telefone), c.texto(colunas["tipo"])});
  }
  return clientes;
}

// "OS nº 000042" (the number as printf('%06d') writes it) or "Venda nº 17" (nothing for a sale
// that is gone).
std::string origem(const LinhaReceber& l) {
  if (l.os_id) return fmt::format("OS nº {:06}", l.os_numero);
  if (!l.venda_numero) return {};
  return fmt::format("Venda nº {}", *l.venda_numero);
}

const Sessao& receber_perfil_exigir(const std::optional<Sessao>& sessao) {
  return perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

}  // namespace

TextoJson receber_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f) {
  receber_perfil_exigir(sessao);
  std::vector<LinhaReceber> linhas;
  filtro_percorrer(banco, receber_sql(), f,
                   [&](const Comando& c) { linhas.push_back(linha_receber_ler(c)); });
  const auto clientes = clientes_ler(banco, linhas);
  const auto formas = formas_nomes(banco);

  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  for (const LinhaReceber& l : linhas) {
    const auto k = l.cliente_id ? clientes.find(*l.cliente_id) : clientes.end();
    const auto fp = l.forma_id ? formas.find(*l.forma_id) : formas.end();
    const bool com_cliente = k != clientes.end();
    e.objeto();
    e.chave("cliente_nome");
    com_cliente ? e.valor(k->second.nome) : e.nulo();
    e.chave("cliente_telefone");
    com_cliente ? e.valor(k->second.telefone) : e.nulo();
    e.chave("cliente_tipo");
    com_cliente ? e.valor(k->second.tipo) : e.nulo();
    e.chave("forma_nome");
    fp != formas.end() ? e.valor(fp->second) : e.nulo();
    e.campo("id", l.id);
    e.campo("origem", origem(l));
    e.campo("os_id", l.os_id);
    e.campo("pago_em", l.pago_em);
    e.campo("parcela", l.parcela);
    e.campo("valor", l.valor);
    e.campo("vencida", l.vencida);
    e.campo("vencimento", l.vencimento);
    e.campo("venda_id", l.venda_id);
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

void receber_baixar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, int64_t forma_id,
                    std::string_view data) {
  receber_perfil_exigir(sessao);
  data_validar(data);
  forma_existir(banco, forma_id);
  int64_t valor = 0;
  {
    constexpr Colunas colunas{"pago_em", "valor"};
    static const std::string sql = colunas.selecionar("FROM recebimentos WHERE id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(id).passo()) falhar("Recebimento não encontrado.");
    if (!c.nulo(colunas["pago_em"])) falhar("Este valor já foi recebido.");
    valor = c.inteiro(colunas["valor"]);
  }
  // The rate of this moment: a later change of the method leaves this receipt as it is.
  const int64_t taxa = forma_taxa_calcular(banco, forma_id, valor);
  banco
      .preparar(
          "UPDATE recebimentos SET pago_em = ?1, forma_pagamento_id = ?2, taxa = ?3 "
          "WHERE id = ?4 AND pago_em IS NULL")
      .com(data, forma_id, taxa, id)
      .executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr SentidoEscrita sentido_baixa{descricao_fixa<"A baixa da conta a receber", true>,
                                       "Confira nas contas a receber, em Financeiro."};

constexpr LinhaComando linhas[] = {
    {"receber_baixar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro},
      {"formaId", TipoCampo::inteiro},
      {"data", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const int64_t forma_id = arg_inteiro(c.args, "formaId");
       const auto data = arg_texto(c.args, "data");
       receber_baixar(*c.banco, c.sessao, id, forma_id, data);
       return saida::Valor{nullptr};
     },
     &sentido_baixa},
    {"receber_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {campo_registro("f", registro_filtro)},
     [](const Chamada& c) -> SaidaComando {
       const Filtro f = argumento(c.args, "f", filtro_de_json);
       return saida::Valor{receber_listar(*c.banco, c.sessao, f)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_receber() {
  return linhas;
}

}  // namespace zantu
