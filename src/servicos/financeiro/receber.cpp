#include "servicos/financeiro/receber.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/taxas.hpp"
#include "servicos/financeiro/formas.hpp"

namespace zantu {

namespace {

// ?1 today, ?2 inicio, ?3 fim. The customers and the payment methods are read apart (see
// receber_listar), and the origin's text and the customer's phone are made here: in the engine,
// a lookup of a customer per row, printf() and CASE cost more than the rest of the rows.
#define ZANTU_RECEBER_COLUNAS                                                                    \
  "SELECT r.id, r.os_id, o.numero, r.venda_id, v.numero, COALESCE(o.cliente_id, v.cliente_id), " \
  "r.valor, r.parcela, r.vencimento, r.pago_em, r.forma_pagamento_id, "                          \
  "r.pago_em IS NULL AND r.vencimento < ?1 FROM recebimentos r "
#define ZANTU_RECEBER_JUNCOES                                                             \
  "LEFT JOIN ordens_servico o ON o.id = r.os_id LEFT JOIN vendas v ON v.id = r.venda_id " \
  "WHERE (v.id IS NULL OR v.status = 'finalizada') AND "
#define ZANTU_RECEBER_ABERTOS \
  ZANTU_RECEBER_COLUNAS "INDEXED BY ix_receb_abertos " ZANTU_RECEBER_JUNCOES "r.pago_em IS NULL "

// Each statement walks its own index in the list's order, so the list needs no sort: the paid
// rows the payment-date index, the open ones the index of open receipts by due date.
constexpr ConsultasFiltro receber_sql = {
    ZANTU_RECEBER_COLUNAS ZANTU_RECEBER_JUNCOES
    "r.pago_em BETWEEN ?2 AND ?3 ORDER BY r.pago_em, r.id",
    ZANTU_RECEBER_ABERTOS "ORDER BY r.vencimento, r.id",
    ZANTU_RECEBER_ABERTOS "AND r.vencimento <= ?3 ORDER BY r.vencimento, r.id",
    ZANTU_RECEBER_ABERTOS "AND r.vencimento BETWEEN ?2 AND ?3 ORDER BY r.vencimento, r.id",
    0,
    9,
    8,
};

#undef ZANTU_RECEBER_ABERTOS
#undef ZANTU_RECEBER_JUNCOES
#undef ZANTU_RECEBER_COLUNAS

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

struct ClienteReceber {
  std::string nome;
  std::string telefone;  // the WhatsApp number when there is one, else the phone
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
  auto c = banco.preparar(
      "SELECT id, nome, whatsapp, telefone FROM clientes "
      "WHERE id IN (SELECT value FROM json_each(?1))");
  c.com(fmt::format("[{}]", fmt::join(ids, ",")));
  while (c.passo()) {
    const std::string_view whatsapp = c.vista(2);
    clientes.emplace(
        c.inteiro(0),
        ClienteReceber{c.texto(1), std::string(whatsapp.empty() ? c.vista(3) : whatsapp)});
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
  filtro_percorrer(banco, receber_sql, f, [&](const Comando& c) {
    linhas.push_back(LinhaReceber{c.inteiro(0), c.inteiro_opcional(1), c.inteiro(2),
                                  c.inteiro_opcional(3), c.inteiro_opcional(4),
                                  c.inteiro_opcional(5), c.inteiro(6), c.texto(7), c.texto(8),
                                  c.texto_opcional(9), c.inteiro_opcional(10), c.booleano(11)});
  });
  const auto clientes = clientes_ler(banco, linhas);
  std::unordered_map<int64_t, std::string> formas;
  {
    auto c = banco.preparar("SELECT id, nome FROM formas_pagamento");
    while (c.passo()) formas.emplace(c.inteiro(0), c.texto(1));
  }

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
    auto c = banco.preparar("SELECT pago_em, valor FROM recebimentos WHERE id = ?1");
    if (!c.com(id).passo()) falhar("Recebimento não encontrado.");
    if (!c.nulo(0)) falhar("Este valor já foi recebido.");
    valor = c.inteiro(1);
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

constexpr LinhaComando linhas[] = {
    {"receber_baixar",
     TipoComando::ordinario,
     false,
     {{"id", TipoCampo::inteiro}, {"formaId", TipoCampo::inteiro}, {"data", TipoCampo::texto}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const int64_t forma_id = arg_inteiro(c.args, "formaId");
       const auto data = arg_texto(c.args, "data");
       receber_baixar(*c.banco, c.sessao, id, forma_id, data);
       return saida::Valor{nullptr};
     }},
    {"receber_listar",
     TipoComando::ordinario,
     false,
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
