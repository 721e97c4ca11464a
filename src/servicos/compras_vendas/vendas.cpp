/*
 * Reads a counter sale from JSON, checks its lines and payments, and records it in one
 * transaction: the sale row under the next number, its lines, a stock exit for each catalogue
 * line, and one receipt for each payment. venda_obter reads a sale back in three queries: the
 * header, the lines with their totals worked out again, and the payments with their change.
 * vendas_listar streams one period's sales to JSON. venda_cancelar gives back only the stock exits
 * that were recorded, deletes the receipts and keeps the sale marked cancelada, also in one
 * transaction. The command table at the end binds four command names to these functions, and only
 * venda_finalizar gets a description and a lookup of the number it recorded.
 */
#include "servicos/compras_vendas/vendas.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/estoque/estoque.hpp"
#include "servicos/financeiro/formas.hpp"
#include "servicos/limites.hpp"
#include "servicos/periodo.hpp"

namespace zantu {

namespace {

constexpr const char* texto_venda_nao_encontrada = "Venda não encontrada.";
constexpr const char* texto_fora_do_limite = "Valor fora do limite permitido.";

// The schema for one sale line, handed to LeitorRegistro with the JSON; item_venda_de_json reads
// each key with the accessor that matches the TipoCampo declared here.
constexpr Campo campos_item_venda_in[] = {
    {"catalogo_id", TipoCampo::inteiro, Leitura::opcional},
    {"descricao", TipoCampo::texto, Leitura::obrigatoria, 200},
    {"qtd", TipoCampo::inteiro},
    {"valor_unit", TipoCampo::inteiro},
    {"desconto", TipoCampo::inteiro, Leitura::padrao},
};
constexpr Registro registro_item_venda_in{"ItemVendaIn", campos_item_venda_in};

// A missing desconto becomes 0 and a missing catalogo_id leaves the line as free text; qtd goes
// through quantidade_de_json rather than the plain integer reader.
ItemVendaIn item_venda_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_item_venda_in);
  ItemVendaIn i;
  i.catalogo_id = o.inteiro_opcional("catalogo_id");
  i.descricao = o.texto("descricao");
  i.qtd = o.com("qtd", quantidade_de_json);
  i.valor_unit = o.inteiro("valor_unit");
  i.desconto = o.inteiro_ou("desconto", 0);
  return i;
}

constexpr Campo campos_pagamento_in[] = {
    {"forma_pagamento_id", TipoCampo::inteiro, Leitura::opcional},
    {"valor", TipoCampo::inteiro},
    {"a_prazo", TipoCampo::booleano, Leitura::padrao},
    {"vencimento", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"valor_dado", TipoCampo::inteiro, Leitura::opcional},
};
constexpr Registro registro_pagamento_in{"PagamentoIn", campos_pagamento_in};

// A missing a_prazo reads as false, so the payment counts as paid now and venda_finalizar will
// then demand a forma_pagamento_id; vencimento and valor_dado stay empty when absent.
PagamentoIn pagamento_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_pagamento_in);
  PagamentoIn p;
  p.forma_pagamento_id = o.inteiro_opcional("forma_pagamento_id");
  p.valor = o.inteiro("valor");
  p.a_prazo = o.booleano_ou("a_prazo", false);
  p.vencimento = o.texto_opcional("vencimento");
  p.valor_dado = o.inteiro_opcional("valor_dado");
  return p;
}

// Every command in this file needs one of two profiles, administrador or atendente; the Sessao
// returned supplies the usuario_id written on sale, stock and receipt rows.
const Sessao& venda_perfil_exigir(const std::optional<Sessao>& sessao) {
  return perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

}  // namespace

// The top-level record of venda_finalizar's argument "v"; the two lists are given 500 and 100 as
// their campo_lista bounds.
constexpr Campo campos_venda_in[] = {
    {"cliente_id", TipoCampo::inteiro, Leitura::opcional},
    // A counter sale's lines: a cart filled at the counter, where a product read twice is one line.
    campo_lista("itens", registro_item_venda_in, 500),
    {"desconto", TipoCampo::inteiro, Leitura::padrao},
    // Its payments: a few methods, or one line per instalment on credit (60 a month apart is five
    // years).
    campo_lista("pagamentos", registro_pagamento_in, 100),
};
constexpr Registro registro_venda_in{"VendaIn", campos_venda_in};

// Each list is read element by element through ler_lista with its per-element reader, and desconto
// defaults to 0; an empty itens list is accepted here and refused only by venda_finalizar.
VendaIn venda_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_venda_in);
  VendaIn venda;
  venda.cliente_id = o.inteiro_opcional("cliente_id");
  venda.itens = o.com("itens", [](const Json& x) { return ler_lista(x, item_venda_de_json); });
  venda.desconto = o.inteiro_ou("desconto", 0);
  venda.pagamentos =
      o.com("pagamentos", [](const Json& x) { return ler_lista(x, pagamento_de_json); });
  return venda;
}

// COALESCE turns an empty table into 0 + 1 = 1; with a highest numero of 41 the result is 42.
// venda_finalizar calls it after opening its Transacao, so the read and the insert that uses the
// number share one transaction.
int64_t venda_numero_proximo(Banco& banco) {
  auto c = banco.preparar("SELECT COALESCE(MAX(numero), 0) + 1 FROM vendas");
  c.uma_linha();
  return c.inteiro(0);
}

// The cost that a sale's stock exit records is the item's custo_medio at the moment of the sale; a
// missing catalogue row fails with the same text the stock code uses.
int64_t custo_medio_obter(Banco& banco, int64_t catalogo_id) {
  auto c = banco.preparar("SELECT custo_medio FROM catalogo WHERE id = ?1");
  if (!c.com(catalogo_id).passo()) falhar("Item do catálogo não encontrado.");
  return c.inteiro(0);
}

namespace {

// The sale's lines less their discounts, once each line and the sale's discount are checked;
// Falha with the clerk's text otherwise. The total is this less the sale's discount.
int64_t venda_subtotal(const VendaIn& v) {
  std::vector<int64_t> valores;  // each line's qtd × valor_unit − desconto
  valores.reserve(v.itens.size());
  for (const ItemVendaIn& i : v.itens) {
    // The description is trimmed before the emptiness check, so one made only of spaces counts as
    // empty, and the error shows the trimmed text.
    const std::string descricao = aparar(i.descricao);
    const auto invalido = [&] { falhar("Item inválido: " + descricao); };
    // qtd must be at least 1, while the unit price and the line discount may be 0 but not
    // negative.
    if (descricao.empty() || i.qtd < 1 || i.valor_unit < 0 || i.desconto < 0) invalido();
    quantidade_conferir(i.qtd);
    valor_conferir(i.valor_unit);
    valor_conferir(i.desconto);
    const int64_t bruto = valor_multiplicar(i.qtd, i.valor_unit);
    // A line's discount may equal its gross value but may not exceed it: 3 × 250 = 750 with
    // desconto 750 gives a line worth 0, and with desconto 800 the line is refused.
    if (bruto < i.desconto) invalido();
    valores.push_back(bruto - i.desconto);
  }
  int64_t subtotal = 0;
  // The sum starts only after every line has passed, so a bad line is reported before any total is
  // built; valor_somar adds them one at a time.
  for (int64_t valor : valores) subtotal = valor_somar(subtotal, valor);
  // The sale discount must lie between 0 and the subtotal, which keeps the total at zero or above:
  // subtotal 1000 with desconto 1000 gives a total of 0.
  if (v.desconto < 0 || v.desconto > subtotal) falhar("Desconto maior que o valor da venda.");
  return subtotal;
}

}  // namespace

// Every check runs before the Transacao opens, so a refused sale writes nothing. The function
// returns the new sale's row id, not its numero.
int64_t venda_finalizar(Banco& banco, const std::optional<Sessao>& sessao, const VendaIn& v) {
  const Sessao& s = venda_perfil_exigir(sessao);
  // Without this check an empty cart would pass, because venda_subtotal gives 0 and a total of 0
  // is met by an empty payment list.
  if (v.itens.empty()) falhar("Adicione pelo menos um item.");
  const int64_t subtotal = venda_subtotal(v);
  // This cannot go below zero, because venda_subtotal has already refused a discount above the
  // subtotal.
  const int64_t total = subtotal - v.desconto;

  // Each payment must be positive and within the range valor_conferir accepts, and all of them are
  // checked before any sum is taken.
  for (const PagamentoIn& p : v.pagamentos) {
    if (p.valor < 1) falhar("Valor de pagamento inválido.");
    valor_conferir(p.valor);
  }
  int64_t soma = 0;
  for (const PagamentoIn& p : v.pagamentos) {
    // soma_checada yields an empty optional when the running sum leaves the allowed range, and the
    // sale is then refused with texto_fora_do_limite.
    const auto r = soma_checada(soma, p.valor);
    if (!r) falhar(texto_fora_do_limite);
    soma = *r;
  }
  // The payments must match the total to the centavo. With a total of 1500, payments of 1000 and
  // 400 sum to 1400 and are refused, and the message shows both amounts formatted as money.
  if (soma != total) {
    falhar(fmt::format("Os pagamentos ({}) precisam somar o total da venda ({}).",
                       dinheiro_formatar(soma), dinheiro_formatar(total)));
  }
  // A credit payment needs a customer on the sale and a vencimento that data_ler accepts; a
  // payment made now needs a payment method. A credit payment may still name a method, and it is
  // stored, but its fee stays 0.
  for (const PagamentoIn& p : v.pagamentos) {
    if (p.a_prazo) {
      if (!v.cliente_id) falhar("Venda a prazo precisa de cliente.");
      if (!p.vencimento || !data_ler(*p.vencimento)) {
        falhar("Informe o vencimento do valor a prazo.");
      }
    } else if (!p.forma_pagamento_id) {
      falhar("Escolha a forma de pagamento.");
    }
    valor_dado_conferir(p.valor_dado, p.valor, p.a_prazo);
  }
  // The sale and its receipts carry one instant; paid-now receipts are dated by it.
  const std::string agora = data_hora_agora();
  // The first ten characters of the instant serve as the day, used as both vencimento and pago_em
  // for payments made now.
  const std::string hoje = agora.substr(0, 10);

  // Everything from here to tx.confirmar() belongs to one transaction. A failure in between, such
  // as a stock refusal from estoque_movimentar, leaves confirmar uncalled.
  Transacao tx(banco);
  const int64_t numero = venda_numero_proximo(banco);
  banco
      .preparar(
          "INSERT INTO vendas (numero, cliente_id, usuario_id, subtotal, desconto, total, "
          "criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .com(numero, v.cliente_id, s.id, subtotal, v.desconto, total, agora)
      .executar();
  // This is read right after the sale insert, before the line inserts would change the last id.
  const int64_t venda_id = banco.ultimo_id();
  // This one text is the reason on every stock exit of this sale.
  const std::string motivo = fmt::format("Venda nº {}", numero);
  for (std::size_t k = 0; k < v.itens.size(); ++k) {
    const ItemVendaIn& i = v.itens[k];
    // The description is stored trimmed, the same text that venda_subtotal checked.
    banco
        .preparar(
            "INSERT INTO venda_itens (venda_id, catalogo_id, descricao, qtd, valor_unit, "
            "desconto) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
        .com(venda_id, i.catalogo_id, aparar(i.descricao), i.qtd, i.valor_unit, i.desconto)
        .executar();
    // Free-text lines have no catalogue item, so no stock moves for them.
    if (!i.catalogo_id) continue;
    const int64_t custo = custo_medio_obter(banco, *i.catalogo_id);
    // The quantity is negated because a saida must be negative for sinal_valido (qtd 3 becomes
    // -3). For items that do not control stock, estoque_movimentar records nothing, which is why
    // venda_cancelar later looks for the exit before giving stock back.
    estoque_movimentar(
        banco, Movimento{*i.catalogo_id, "saida", -i.qtd, custo, "venda", venda_id, motivo, s.id});
  }
  const std::size_t n = v.pagamentos.size();
  for (std::size_t k = 0; k < n; ++k) {
    const PagamentoIn& p = v.pagamentos[k];
    // Instalments are numbered across every payment of the sale, paid-now ones included: the third
    // of four payments is "3/4".
    const std::string parcela = fmt::format("{}/{}", k + 1, n);
    // Dereferencing is sound here, because the validation loop refused any credit payment without
    // a readable vencimento.
    const std::string vencimento = p.a_prazo ? *p.vencimento : hoje;
    const std::optional<std::string> pago_em =
        p.a_prazo ? std::nullopt : std::optional<std::string>(hoje);
    // Only payments made now carry a method fee, which forma_taxa_calcular fixes at the moment of
    // sale; credit receipts store 0.
    const int64_t taxa = p.a_prazo ? 0 : forma_taxa_calcular(banco, p.forma_pagamento_id, p.valor);
    banco
        .preparar(
            "INSERT INTO recebimentos (venda_id, valor, forma_pagamento_id, parcela, vencimento, "
            "pago_em, usuario_id, taxa, criado_em, valor_dado) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .com(venda_id, p.valor, p.forma_pagamento_id, parcela, vencimento, pago_em, s.id, taxa,
             agora, p.valor_dado)
        .executar();
  }
  tx.confirmar();
  return venda_id;
}

namespace {

// A row of the sales list.
constexpr Colunas colunas_venda_linha{
    "v.id",
    "v.numero",
    "k.nome",
    "u.nome",
    "v.total",
    "v.status",
    "COALESCE((SELECT GROUP_CONCAT(COALESCE(f.nome, 'A prazo'), ', ') FROM recebimentos r "
    "LEFT JOIN formas_pagamento f ON f.id = r.forma_pagamento_id WHERE r.venda_id = v.id), '') "
    "AS formas",
    "v.criado_em"};

// A sale's header, its lines and its payments, as venda_obter reads them.
constexpr Colunas colunas_venda{"v.id",       "v.numero", "v.cliente_id",    "k.nome",
                                "k.cpf_cnpj", "u.nome",   "v.subtotal",      "v.desconto",
                                "v.total",    "v.status", "v.motivo_cancel", "v.cancelado_em",
                                "v.criado_em"};
constexpr Colunas colunas_item_venda{"id",  "catalogo_id", "descricao",
                                     "qtd", "valor_unit",  "desconto"};
// The payment method comes through a LEFT JOIN, so a receipt with no forma_pagamento_id yields a
// null f.nome, and venda_obter reports that as a null forma_nome.
constexpr Colunas colunas_pagamento_venda{"f.nome", "r.valor", "r.vencimento", "r.pago_em",
                                          "r.valor_dado"};

// What a cancellation reads of the sale, and the catalogue lines whose stock comes back.
constexpr Colunas colunas_venda_cancelada{"numero", "status"};
// These are the only two columns needed to give a line's stock back, since venda_cancelar reads
// the cost from the catalogue at the time of cancellation.
constexpr Colunas colunas_item_devolvido{"catalogo_id", "qtd"};

}  // namespace

// The statement is built once into a static; ZANTU_DIA_NO_PERIODO filters on v.criado_em, with
// inicio and fim bound as ?1 and ?2. The formas column joins each receipt's method name, with 'A
// prazo' standing in where there is no method, and gives '' for a sale that has no receipts.
TextoJson vendas_listar(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim) {
  venda_perfil_exigir(sessao);
  static const std::string sql = colunas_venda_linha.selecionar(
      "FROM vendas v LEFT JOIN clientes k ON k.id = v.cliente_id "
      "LEFT JOIN usuarios u ON u.id = v.usuario_id "
      "WHERE " ZANTU_DIA_NO_PERIODO("v.criado_em") " ORDER BY v.numero DESC");
  auto c = banco.preparar(sql);
  c.com(inicio, fim);
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  while (c.passo()) {
    e.objeto();
    // The customer and the user come through LEFT JOINs and may be null, hence vista_opcional; the
    // keys are written in alphabetical order.
    e.campo("cliente_nome", c.vista_opcional(colunas_venda_linha["k.nome"]));
    e.campo("criado_em", c.vista(colunas_venda_linha["v.criado_em"]));
    e.campo("formas", c.vista(colunas_venda_linha["formas"]));
    e.campo("id", c.inteiro(colunas_venda_linha["v.id"]));
    e.campo("numero", c.inteiro(colunas_venda_linha["v.numero"]));
    e.campo("status", c.vista(colunas_venda_linha["v.status"]));
    e.campo("total", c.inteiro(colunas_venda_linha["v.total"]));
    e.campo("usuario_nome", c.vista_opcional(colunas_venda_linha["u.nome"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

// Three queries run in turn: the header, which fails when the id is unknown, then the lines in id
// order, then the payments in id order. itens and pagamentos start as empty arrays and are filled
// through references into venda.
Json venda_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  venda_perfil_exigir(sessao);
  Json venda;
  {
    static const std::string sql = colunas_venda.selecionar(
        "FROM vendas v LEFT JOIN clientes k ON k.id = v.cliente_id "
        "LEFT JOIN usuarios u ON u.id = v.usuario_id WHERE v.id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(id).passo()) falhar(texto_venda_nao_encontrada);
    constexpr const auto& k = colunas_venda;
    venda = Json{{"id", c.inteiro(k["v.id"])},
                 {"numero", c.inteiro(k["v.numero"])},
                 {"cliente_id", opcional_json(c.inteiro_opcional(k["v.cliente_id"]))},
                 {"cliente_nome", opcional_json(c.texto_opcional(k["k.nome"]))},
                 {"cliente_cpf_cnpj", opcional_json(c.texto_opcional(k["k.cpf_cnpj"]))},
                 {"usuario_nome", opcional_json(c.texto_opcional(k["u.nome"]))},
                 {"subtotal", c.inteiro(k["v.subtotal"])},
                 {"desconto", c.inteiro(k["v.desconto"])},
                 {"total", c.inteiro(k["v.total"])},
                 {"status", c.texto(k["v.status"])},
                 {"motivo_cancel", c.texto(k["v.motivo_cancel"])},
                 {"cancelado_em", opcional_json(c.texto_opcional(k["v.cancelado_em"]))},
                 {"criado_em", c.texto(k["v.criado_em"])},
                 {"itens", Json::array()},
                 {"pagamentos", Json::array()}};
  }
  {
    static const std::string sql =
        colunas_item_venda.selecionar("FROM venda_itens WHERE venda_id = ?1 ORDER BY id");
    auto c = banco.preparar(sql);
    c.com(id);
    // A reference into venda, so each push_back lands directly in the answer.
    Json& itens = venda["itens"];
    constexpr const auto& k = colunas_item_venda;
    while (c.passo()) {
      const int64_t qtd = c.inteiro(k["qtd"]);
      const int64_t valor_unit = c.inteiro(k["valor_unit"]);
      const int64_t desconto = c.inteiro(k["desconto"]);
      // A line's total is not stored; it is worked out again with checked arithmetic, 3 × 250 − 50
      // = 700. An overflow refuses the whole read rather than returning a wrong number.
      const auto bruto = produto_checado(qtd, valor_unit);
      const auto total = bruto ? subtracao_checada(*bruto, desconto) : std::nullopt;
      if (!total) falhar(texto_fora_do_limite);
      itens.push_back({{"id", c.inteiro(k["id"])},
                       {"catalogo_id", opcional_json(c.inteiro_opcional(k["catalogo_id"]))},
                       {"descricao", c.texto(k["descricao"])},
                       {"qtd", qtd},
                       {"valor_unit", valor_unit},
                       {"desconto", desconto},
                       {"total", *total}});
    }
  }
  static const std::string sql = colunas_pagamento_venda.selecionar(
      "FROM recebimentos r LEFT JOIN formas_pagamento f ON f.id = r.forma_pagamento_id "
      "WHERE r.venda_id = ?1 ORDER BY r.id");
  auto c = banco.preparar(sql);
  c.com(id);
  Json& pagamentos = venda["pagamentos"];
  constexpr const auto& k = colunas_pagamento_venda;
  while (c.passo()) {
    const int64_t valor = c.inteiro(k["r.valor"]);
    // The amount handed over may be absent; troco_de works out the change from it and the
    // payment's value.
    const std::optional<int64_t> dado = c.inteiro_opcional(k["r.valor_dado"]);
    pagamentos.push_back({{"forma_nome", opcional_json(c.texto_opcional(k["f.nome"]))},
                          {"valor", valor},
                          {"vencimento", c.texto(k["r.vencimento"])},
                          {"pago_em", opcional_json(c.texto_opcional(k["r.pago_em"]))},
                          {"valor_dado", opcional_json(dado)},
                          {"troco", troco_de(dado, valor)}});
  }
  return venda;
}

// The reason is trimmed and required. Inside one transaction the function reads the sale's number
// and status, gives back the stock that left, deletes the receipts, and marks the sale cancelada
// with the instant, the user and the reason.
void venda_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                    std::string_view motivo_dado) {
  const Sessao& s = venda_perfil_exigir(sessao);
  const std::string motivo = aparar(motivo_dado);
  if (motivo.empty()) falhar("Informe o motivo do cancelamento.");
  const std::string agora = data_hora_agora();

  Transacao tx(banco);
  int64_t numero = 0;
  {
    static const std::string sql = colunas_venda_cancelada.selecionar("FROM vendas WHERE id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(id).passo()) falhar(texto_venda_nao_encontrada);
    // A second cancellation is refused here, so stock is never given back twice for the same sale.
    if (c.texto(colunas_venda_cancelada["status"]) == "cancelada") {
      falhar("Esta venda já foi cancelada.");
    }
    numero = c.inteiro(colunas_venda_cancelada["numero"]);
  }
  // The catalogue lines are gathered into memory, and the statement that read them ends with its
  // block before any stock movement is written.
  std::vector<std::pair<int64_t, int64_t>> linhas;
  {
    static const std::string sql = colunas_item_devolvido.selecionar(
        "FROM venda_itens WHERE venda_id = ?1 AND catalogo_id IS NOT NULL ORDER BY id");
    auto c = banco.preparar(sql);
    c.com(id);
    while (c.passo()) {
      linhas.emplace_back(c.inteiro(colunas_item_devolvido["catalogo_id"]),
                          c.inteiro(colunas_item_devolvido["qtd"]));
    }
  }
  const std::string texto = fmt::format("Cancelamento da venda nº {}: {}", numero, motivo);
  for (const auto& [catalogo_id, qtd] : linhas) {
    // Only what left stock comes back: an item that did not control stock at the sale has no exit.
    {
      auto c = banco.preparar(
          "SELECT 1 FROM estoque_movimentos WHERE origem = 'venda' AND origem_id = ?1 "
          "AND catalogo_id = ?2 AND tipo = 'saida' LIMIT 1");
      if (!c.com(id, catalogo_id).passo()) continue;
    }
    // The stock returns at the item's current average cost, not at the cost the sale's exit
    // recorded.
    int64_t custo = 0;
    {
      auto c = banco.preparar("SELECT custo_medio FROM catalogo WHERE id = ?1");
      c.com(catalogo_id).uma_linha();
      custo = c.inteiro(0);
    }
    // A devolucao carries a positive quantity and the same origem 'venda' and sale id as the exit
    // it reverses.
    estoque_movimentar(banco,
                       Movimento{catalogo_id, "devolucao", qtd, custo, "venda", id, texto, s.id});
  }
  // Every receipt of the sale is deleted, paid or not, while the sale row itself stays, marked
  // cancelada by the update below.
  banco.preparar("DELETE FROM recebimentos WHERE venda_id = ?1").com(id).executar();
  banco
      .preparar(
          "UPDATE vendas SET status = 'cancelada', cancelado_em = ?1, cancelado_por = ?2, "
          "motivo_cancel = ?3 WHERE id = ?4")
      .com(agora, s.id, motivo, id)
      .executar();
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The sale as the clerk made it, with the total the server would record.
DescricaoEscrita venda_descrever(const Json& args) {
  try {
    const VendaIn v = argumento(args, "v", venda_in_de_json);
    // The same total that venda_finalizar would record: lines worth 1000 with desconto 100 give
    // 900.
    return descricao_com_valor("A venda", venda_subtotal(v) - v.desconto, {}, true);
  } catch (const std::exception&) {
    // Arguments the server would refuse (Falha), or that its readers could not even take: the
    // sale is named without a total, and the write goes on to be refused there.
    return {"A venda", true};
  }
}

// The response is the new sale's id, which is mapped to "Venda nº N"; the result is empty when no
// sale has that id.
std::optional<std::string> venda_gravada(Banco& banco, const Json& resposta) {
  const auto numero = inteiro_do_id(banco, "SELECT numero FROM vendas WHERE id = ?1", resposta);
  if (!numero) return std::nullopt;
  return fmt::format("Venda nº {}", *numero);
}

constexpr SentidoEscrita sentido_venda{venda_descrever, "Confira em Vendas.", venda_gravada,
                                       "A venda anterior já foi registrada"};

// Each row gives a command name, its kind, remote and effect flags, its argument schema and a
// handler; only venda_finalizar also carries sentido_venda.
constexpr LinhaComando linhas[] = {
    {"venda_cancelar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}, {"motivo", TipoCampo::texto, Leitura::obrigatoria, 200}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const auto motivo = arg_texto(c.args, "motivo");
       venda_cancelar(*c.banco, c.sessao, id, motivo);
       // A cancellation answers with a JSON null; errors surface as the Falha raised by
       // venda_cancelar.
       return saida::Valor{nullptr};
     }},
    {"venda_finalizar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("v", registro_venda_in)},
     [](const Chamada& c) -> SaidaComando {
       const VendaIn v = argumento(c.args, "v", venda_in_de_json);
       // The answer is the new sale's row id.
       return saida::Valor{venda_finalizar(*c.banco, c.sessao, v)};
     },
     &sentido_venda},
    {"venda_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{venda_obter(*c.banco, c.sessao, id)};
     }},
    {"vendas_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     [](const Chamada& c) -> SaidaComando {
       const auto inicio = arg_texto(c.args, "inicio");
       const auto fim = arg_texto(c.args, "fim");
       return saida::Valor{vendas_listar(*c.banco, c.sessao, inicio, fim)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_vendas() {
  return linhas;
}

}  // namespace zantu
