/*
 * Reads purchase-order and receipt arguments from JSON and keeps orders and their lines in the
 * compras and compra_itens tables. It offers six commands through the linhas table. An order is
 * saved as a whole, with its header rewritten and its lines replaced, only while its status is
 * rascunho or enviado. compra_enviar and compra_cancelar move the status on, and compra_receber
 * takes the order to parcial or recebido. Each receipt runs in one transaction: it posts stock
 * entries through estoque_movimentar, updates each product's custo_medio from the balance read
 * before the entry, and may add payable instalments to contas_pagar.
 */
#include "servicos/compras_vendas/compras.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/parcelas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/estoque/estoque.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

// Shared by compra_status_obter and compra_obter, so a missing order reads the same through either
// path.
constexpr const char* texto_compra_nao_encontrada = "Compra não encontrada.";
constexpr const char* texto_fora_do_limite = "Valor fora do limite permitido.";

// The shape of one order line, used by item_compra_de_json and also by campo_lista in
// campos_compra_in, so the list declaration and each element's reading check the same three
// fields.
constexpr Campo campos_item_compra_in[] = {
    {"catalogo_id", TipoCampo::inteiro},
    {"qtd_pedida", TipoCampo::inteiro},
    {"custo_unit", TipoCampo::inteiro},
};
constexpr Registro registro_item_compra_in{"ItemCompraIn", campos_item_compra_in};

// qtd_pedida goes through quantidade_de_json instead of o.inteiro, so it gets the same quantity
// reading as the received quantity in par_de_json.
ItemCompraIn item_compra_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_item_compra_in);
  ItemCompraIn i;
  i.catalogo_id = o.inteiro("catalogo_id");
  i.qtd_pedida = o.com("qtd_pedida", quantidade_de_json);
  i.custo_unit = o.inteiro("custo_unit");
  return i;
}

// The lambda's own posicao counter sends index 1 through quantidade_de_json and every other index
// through ler_inteiro. The whole list is read before its length is checked, so [7, 3, 1] reads
// three values and then throws ErroLeitura reporting "lista de 3", while [7] throws reporting
// "lista de 1".
std::pair<int64_t, int64_t> par_de_json(const Json& v) {
  // The second value is the quantity received.
  const std::vector<int64_t> par = ler_lista(v, [posicao = 0](const Json& x) mutable {
    return posicao++ == 1 ? quantidade_de_json(x) : ler_inteiro(x);
  });
  if (par.size() != 2) {
    throw ErroLeitura(
        fmt::format("esperado par [item, quantidade], encontrada lista de {}", par.size()));
  }
  return {par[0], par[1]};
}

// parcelas is read by conta_in_de_json as a 32-bit unsigned integer to fit ContaIn::parcelas;
// primeiro_vencimento is required and kept short.
constexpr Campo campos_conta_in[] = {
    {"valor", TipoCampo::inteiro},
    {"parcelas", TipoCampo::inteiro},
    {"primeiro_vencimento", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
};
constexpr Registro registro_conta_in{"ContaIn", campos_conta_in};

ContaIn conta_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_conta_in);
  ContaIn c;
  c.valor = o.inteiro("valor");
  c.parcelas = o.com("parcelas", ler_inteiro_32_sem_sinal);
  c.primeiro_vencimento = o.texto("primeiro_vencimento");
  return c;
}

// The order header shared by the detail and the list: one statement, two joins.
constexpr Colunas colunas_compra{"p.id",
                                 "p.numero",
                                 "p.fornecedor_id",
                                 "f.nome",
                                 "p.status",
                                 "p.frete",
                                 "p.desconto",
                                 "p.total",
                                 "p.previsao",
                                 "p.recebido_em",
                                 "p.numero_nota_fornecedor",
                                 "p.observacoes",
                                 "u.nome",
                                 "p.criado_em"};
// Appended after each column list, so the trailing space lets callers add WHERE directly. The LEFT
// JOIN keeps orders whose usuario_id matches no user, and that is why u.nome is read with
// vista_opcional.
constexpr std::string_view sql_juncoes =
    "FROM compras p JOIN fornecedores f ON f.id = p.fornecedor_id "
    "LEFT JOIN usuarios u ON u.id = p.usuario_id ";

// The order's header from its row, with `itens` written by `itens`.
template <class F>
void cabecalho_para_json(EscritorJson& e, const Comando& c, F&& itens) {
  // Keys go out in alphabetical order, so the itens callback runs between id and numero.
  // compras_listar passes a callback that writes an empty list, while compra_obter passes one that
  // queries the lines while c stays on the header row.
  e.objeto();
  e.campo("criado_em", c.vista(colunas_compra["p.criado_em"]));
  e.campo("desconto", c.inteiro(colunas_compra["p.desconto"]));
  e.campo("fornecedor_id", c.inteiro(colunas_compra["p.fornecedor_id"]));
  e.campo("fornecedor_nome", c.vista(colunas_compra["f.nome"]));
  e.campo("frete", c.inteiro(colunas_compra["p.frete"]));
  e.campo("id", c.inteiro(colunas_compra["p.id"]));
  itens(e.chave("itens"));
  e.campo("numero", c.inteiro(colunas_compra["p.numero"]));
  e.campo("numero_nota_fornecedor", c.vista(colunas_compra["p.numero_nota_fornecedor"]));
  e.campo("observacoes", c.vista(colunas_compra["p.observacoes"]));
  // previsao is stored as NULL when blank by compra_salvar, and recebido_em is set only by
  // compra_receber, so both may be NULL and use vista_opcional.
  e.campo("previsao", c.vista_opcional(colunas_compra["p.previsao"]));
  e.campo("recebido_em", c.vista_opcional(colunas_compra["p.recebido_em"]));
  e.campo("status", c.vista(colunas_compra["p.status"]));
  e.campo("total", c.inteiro(colunas_compra["p.total"]));
  e.campo("usuario_nome", c.vista_opcional(colunas_compra["u.nome"]));
  e.fim_objeto();
}

// An order's lines, read by compra_obter.
constexpr Colunas colunas_item_compra{"i.id",         "i.catalogo_id",  "c.nome",      "c.unidade",
                                      "i.qtd_pedida", "i.qtd_recebida", "i.custo_unit"};

// A line being received, and the order a payable names.
constexpr Colunas colunas_linha_recebida{"catalogo_id", "qtd_pedida", "qtd_recebida", "custo_unit"};
constexpr Colunas colunas_compra_conta{"p.numero", "p.fornecedor_id", "f.nome"};

// Same profile pair as compra_salvar and compra_receber, which call perfil_exigir directly because
// they need the returned Sessao for the user id.
void compra_perfil_exigir(const std::optional<Sessao>& sessao) {
  perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

}  // namespace

// frete, desconto and observacoes use Leitura::padrao and are read with inteiro_ou or texto_ou, so
// a missing key becomes 0 or an empty string. The item list is capped by lista_guardada_teto while
// it is read, before compra_salvar applies compra_linhas_maximo.
constexpr Campo campos_compra_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"fornecedor_id", TipoCampo::inteiro},
    {"previsao", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"frete", TipoCampo::inteiro, Leitura::padrao},
    {"desconto", TipoCampo::inteiro, Leitura::padrao},
    {"observacoes", TipoCampo::texto, Leitura::padrao, 500},
    campo_lista("itens", registro_item_compra_in, lista_guardada_teto),
};
constexpr Registro registro_compra_in{"CompraIn", campos_compra_in};

CompraIn compra_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_compra_in);
  CompraIn p;
  p.id = o.inteiro_opcional("id");
  p.fornecedor_id = o.inteiro("fornecedor_id");
  p.previsao = o.texto_opcional("previsao");
  p.frete = o.inteiro_ou("frete", 0);
  p.desconto = o.inteiro_ou("desconto", 0);
  p.observacoes = o.texto_ou("observacoes", "");
  p.itens = o.com("itens", [](const Json& x) { return ler_lista(x, item_compra_de_json); });
  return p;
}

// itens is a list of [line id, quantity] pairs read by par_de_json, and numero_nota defaults to
// empty. conta may be absent or null.
constexpr Campo campos_recebimento[] = {
    campo_pares("itens", lista_guardada_teto),
    {"numero_nota", TipoCampo::texto, Leitura::padrao, 30},
    {"data", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    campo_registro("conta", registro_conta_in, Leitura::opcional),
};
constexpr Registro registro_recebimento{"Recebimento", campos_recebimento};

Recebimento recebimento_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_recebimento);
  Recebimento r;
  r.itens = o.com("itens", [](const Json& x) { return ler_lista(x, par_de_json); });
  r.numero_nota = o.texto_ou("numero_nota", "");
  r.data = o.texto("data");
  // A null conta gives std::nullopt, and compra_receber then creates no payable.
  r.conta = o.com("conta", [](const Json& x) -> std::optional<ContaIn> {
    if (x.is_null()) return std::nullopt;
    return conta_in_de_json(x);
  });
  return r;
}

// Throws through falhar when no row has this id, so every caller that checks the status also gets
// the existence check.
std::string compra_status_obter(Banco& banco, int64_t id) {
  auto c = banco.preparar("SELECT status FROM compras WHERE id = ?1");
  if (!c.com(id).passo()) falhar(texto_compra_nao_encontrada);
  return c.texto(0);
}

// COALESCE turns the MAX of an empty table into 0, so the first order gets 1. With numbers 3 and 8
// present the next is 9, and gaps are not reused.
int64_t compra_numero_proximo(Banco& banco) {
  auto c = banco.preparar("SELECT COALESCE(MAX(numero), 0) + 1 FROM compras");
  c.uma_linha();
  return c.inteiro(0);
}

// With c=1200 for q=10 new units over f=30 units at m=1000: value = 12000 + 30000 = 42000, divided
// by 40 units gives 1050. The products are formed in double so c*q and m*f cannot overflow int64
// before the division, and arredondar_saturar brings the quotient back to an integer. soma_checada
// guards q+f and fails with the quantity message when it overflows.
int64_t custo_medio_calcular(int64_t c, int64_t q, int64_t m, int64_t f) {
  if (f <= 0) return c;
  const auto unidades = soma_checada(q, f);
  if (!unidades) falhar("Quantidade fora do limite permitido.");
  const double valor = static_cast<double>(c) * static_cast<double>(q) +
                       static_cast<double>(m) * static_cast<double>(f);
  return arredondar_saturar(valor / static_cast<double>(*unidades));
}

// Checks that need no database come first, so a bad request fails before the transaction opens.
// Returns the id of the order that was updated or inserted.
int64_t compra_salvar(Banco& banco, const std::optional<Sessao>& sessao, const CompraIn& p) {
  const Sessao& s = perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  if (p.itens.empty()) falhar("Adicione pelo menos um item ao pedido.");
  // The sign checks run before valor_conferir, so negative freight or discount gets its own
  // message instead of the generic limit one.
  if (p.frete < 0 || p.desconto < 0) falhar("Frete e desconto não podem ser negativos.");
  valor_conferir(p.frete);
  valor_conferir(p.desconto);
  for (const ItemCompraIn& i : p.itens) {
    // A zero quantity is refused here, although a zero unit cost is accepted.
    if (i.qtd_pedida <= 0 || i.custo_unit < 0) {
      falhar("Quantidade deve ser maior que zero e custo não pode ser negativo.");
    }
    quantidade_conferir(i.qtd_pedida);
    valor_conferir(i.custo_unit);
  }
  int64_t total = p.frete;
  for (const ItemCompraIn& i : p.itens) {
    total = valor_somar(total, valor_multiplicar(i.custo_unit, i.qtd_pedida));
  }
  // A discount equal to the sum leaves a total of 0, which is accepted; only a larger discount
  // fails.
  total -= p.desconto;
  if (total < 0) falhar("O desconto é maior que o valor do pedido.");
  // A previsao that is empty or only spaces is stored as NULL rather than as an empty string.
  std::optional<std::string> previsao;
  if (p.previsao) {
    if (std::string t = aparar(*p.previsao); !t.empty()) previsao = std::move(t);
  }
  const std::string observacoes = aparar(p.observacoes);

  // A new order is checked before the transaction, with 0 where an edit passes its current line
  // count. The edit's count can only be read inside the transaction, below.
  if (!p.id) lista_conferir(p.itens.size(), 0, compra_linhas_maximo, "O pedido");
  Transacao tx(banco);
  int64_t id = 0;
  // The status check for an edit runs inside the transaction, so the order cannot be received or
  // cancelled between the check and the rewrite.
  if (p.id) {
    id = *p.id;
    const std::string status = compra_status_obter(banco, id);
    if (status != "rascunho" && status != "enviado") {
      falhar("Este pedido já foi recebido ou cancelado e não pode ser alterado.");
    }
    auto c = banco.preparar("SELECT COUNT(*) FROM compra_itens WHERE compra_id = ?1");
    c.com(id).uma_linha();
    lista_conferir(p.itens.size(), static_cast<std::size_t>(c.inteiro(0)), compra_linhas_maximo,
                   "O pedido");
    banco
        .preparar(
            "UPDATE compras SET fornecedor_id = ?1, frete = ?2, desconto = ?3, total = ?4, "
            "previsao = ?5, observacoes = ?6 WHERE id = ?7")
        .com(p.fornecedor_id, p.frete, p.desconto, total, previsao, observacoes, id)
        .executar();
    // All lines are deleted and reinserted below, so a saved order's line ids change on every
    // save. Any line id a client holds from compra_obter is stale after saving.
    banco.preparar("DELETE FROM compra_itens WHERE compra_id = ?1").com(id).executar();
  } else {
    // Taken inside the transaction, so a failure before confirmar leaves the insert unconfirmed
    // and the number unused.
    const int64_t numero = compra_numero_proximo(banco);
    banco
        .preparar(
            "INSERT INTO compras (numero, fornecedor_id, frete, desconto, total, previsao, "
            "observacoes, usuario_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .com(numero, p.fornecedor_id, p.frete, p.desconto, total, previsao, observacoes, s.id)
        .executar();
    // Read right after the header insert, before any line insert, so it is the new order's id.
    id = banco.ultimo_id();
  }
  // Each catalogue id is checked after the header is already written. A service, a missing id or a
  // product with controla_estoque = 0 throws before tx.confirmar, together with the header and any
  // lines inserted before it.
  for (const ItemCompraIn& i : p.itens) {
    auto c =
        banco.preparar("SELECT controla_estoque FROM catalogo WHERE id = ?1 AND tipo = 'produto'");
    if (!c.com(i.catalogo_id).passo() || c.inteiro(0) == 0) {
      falhar("Só produtos que controlam estoque entram em pedido de compra.");
    }
    banco
        .preparar(
            "INSERT INTO compra_itens (compra_id, catalogo_id, qtd_pedida, custo_unit) "
            "VALUES (?1, ?2, ?3, ?4)")
        .com(id, i.catalogo_id, i.qtd_pedida, i.custo_unit)
        .executar();
  }
  tx.confirmar();
  return id;
}

// Only a rascunho moves to enviado; any other status, enviado included, is refused.
void compra_enviar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  compra_perfil_exigir(sessao);
  if (compra_status_obter(banco, id) != "rascunho") {
    falhar("Só um rascunho pode ser marcado como enviado.");
  }
  banco.preparar("UPDATE compras SET status = 'enviado' WHERE id = ?1").com(id).executar();
}

// rascunho and enviado orders become cancelado. parcial, recebido and cancelado are refused, so an
// order that already put stock in is never cancelled.
void compra_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  compra_perfil_exigir(sessao);
  const std::string status = compra_status_obter(banco, id);
  if (status != "rascunho" && status != "enviado") {
    falhar("Pedido com itens já recebidos não pode ser cancelado.");
  }
  banco.preparar("UPDATE compras SET status = 'cancelado' WHERE id = ?1").com(id).executar();
}

// Both SQL strings are function-local statics, built on the first call and reused afterwards. The
// header row c stays current while the item query runs inside the callback, so the header fields
// after itens still come from the same row.
TextoJson compra_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  compra_perfil_exigir(sessao);
  static const std::string sql =
      colunas_compra.selecionar(std::string(sql_juncoes) + "WHERE p.id = ?1");
  auto c = banco.preparar(sql);
  if (!c.com(id).passo()) falhar(texto_compra_nao_encontrada);
  EscritorJson e;
  cabecalho_para_json(e, c, [&](EscritorJson& l) {
    static const std::string sql_itens = colunas_item_compra.selecionar(
        "FROM compra_itens i JOIN catalogo c ON c.id = i.catalogo_id "
        "WHERE i.compra_id = ?1 ORDER BY i.id");
    auto i = banco.preparar(sql_itens);
    i.com(id);
    l.lista();
    while (i.passo()) {
      l.objeto();
      l.campo("catalogo_id", i.inteiro(colunas_item_compra["i.catalogo_id"]));
      l.campo("custo_unit", i.inteiro(colunas_item_compra["i.custo_unit"]));
      l.campo("id", i.inteiro(colunas_item_compra["i.id"]));
      l.campo("nome", i.vista(colunas_item_compra["c.nome"]));
      l.campo("qtd_pedida", i.inteiro(colunas_item_compra["i.qtd_pedida"]));
      l.campo("qtd_recebida", i.inteiro(colunas_item_compra["i.qtd_recebida"]));
      l.campo("unidade", i.vista(colunas_item_compra["c.unidade"]));
      l.fim_objeto();
    }
    l.fim_lista();
  });
  return std::move(e).terminar();
}

TextoJson compras_listar(Banco& banco, const std::optional<Sessao>& sessao,
                         std::string_view status) {
  compra_perfil_exigir(sessao);
  // The same parameter ?1 appears twice, so binding status once both disables the filter when it
  // is empty and compares p.status otherwise.
  static const std::string sql = colunas_compra.selecionar(
      std::string(sql_juncoes) + "WHERE ?1 = '' OR p.status = ?1 ORDER BY p.numero DESC LIMIT 500");
  auto c = banco.preparar(sql);
  c.com(status);
  EscritorJson e;
  e.lista();
  while (c.passo()) cabecalho_para_json(e, c, [](EscritorJson& l) { l.lista().fim_lista(); });
  e.fim_lista();
  return std::move(e).terminar();
}

// Checks that need no database run first: the date, the upper bounds of positive quantities and
// the payable's upper bound. Everything else runs in one transaction: the status, the line count,
// each line against what is still pending, the stock entry, the average cost, the received
// quantity, the new order status and the instalments. Any falhar before tx.confirmar leaves the
// whole receipt unconfirmed.
void compra_receber(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                    const Recebimento& r) {
  const Sessao& s = perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  if (!data_ler(r.data)) falhar("Data de recebimento inválida.");
  // Negative quantities and payable values below one centavo keep their own texts, checked in the
  // transaction; only the upper bounds are needed here.
  for (const auto& [linha, qtd] : r.itens) {
    if (qtd > 0) quantidade_conferir(qtd);
  }
  if (r.conta && r.conta->valor > valor_maximo) falhar(texto_fora_do_limite);
  // The invoice number is trimmed once and used both in the order's numero_nota_fornecedor and in
  // the payable's description.
  const std::string nota = aparar(r.numero_nota);

  Transacao tx(banco);
  const std::string status = compra_status_obter(banco, id);
  // parcial is accepted here although compra_salvar refuses it, so a partly received order can
  // take more deliveries but can no longer be edited.
  if (status != "rascunho" && status != "enviado" && status != "parcial") {
    falhar("Este pedido já foi recebido ou cancelado.");
  }
  constexpr const char* texto_informe_quantidade =
      "Informe a quantidade recebida de pelo menos um item.";
  // An empty list and a list whose quantities are all zero end with the same message, the second
  // at the check after the loop.
  if (r.itens.empty()) falhar(texto_informe_quantidade);
  {
    // A receipt names each line of its order at most once.
    auto c = banco.preparar("SELECT COUNT(*) FROM compra_itens WHERE compra_id = ?1");
    c.com(id).uma_linha();
    lista_conferir(r.itens.size(), static_cast<std::size_t>(c.inteiro(0)), compra_linhas_maximo,
                   "Um recebimento");
  }

  bool recebeu = false;
  // Zero quantities are skipped, so a client may send every line and fill in only what arrived. A
  // negative quantity fails here, inside the transaction, with its own message.
  for (const auto& [linha, qtd] : r.itens) {
    if (qtd == 0) continue;
    if (qtd < 0) falhar("Quantidade recebida não pode ser negativa.");
    int64_t catalogo_id = 0, pedida = 0, recebida = 0, custo = 0;
    {
      // The query filters by both the line id and this order's id, so a line that belongs to
      // another order is reported as not found.
      static const std::string sql =
          colunas_linha_recebida.selecionar("FROM compra_itens WHERE id = ?1 AND compra_id = ?2");
      auto c = banco.preparar(sql);
      if (!c.com(linha, id).passo()) falhar("Item da compra não encontrado.");
      constexpr const auto& k = colunas_linha_recebida;
      catalogo_id = c.inteiro(k["catalogo_id"]);
      pedida = c.inteiro(k["qtd_pedida"]);
      recebida = c.inteiro(k["qtd_recebida"]);
      custo = c.inteiro(k["custo_unit"]);
    }
    // Received plus arriving must not pass what was ordered. With 10 ordered, 6 already received
    // and 5 arriving, depois is 11 and the message reports "faltam 4"; an overflow takes the same
    // path.
    const auto depois = soma_checada(recebida, qtd);
    if (!depois || *depois > pedida) {
      falhar(fmt::format("Quantidade recebida maior que a pedida (faltam {}).",
                         inteiro_texto(pedida - recebida)));
    }
    // The physical balance and the average are read before estoque_movimentar adds this entry.
    // custo_medio_calcular therefore weighs the old balance against qtd; reading after the entry
    // would count these units twice.
    const int64_t fisico = saldo_obter(banco, catalogo_id).fisico;
    int64_t medio = 0;
    {
      auto c = banco.preparar("SELECT custo_medio FROM catalogo WHERE id = ?1");
      c.com(catalogo_id).uma_linha();
      medio = c.inteiro(0);
    }
    const int64_t novo_medio = custo_medio_calcular(custo, qtd, medio, fisico);
    estoque_movimentar(banco,
                       Movimento{catalogo_id, "entrada", qtd, custo, "compra", id, "", s.id});
    banco.preparar("UPDATE catalogo SET custo_medio = ?1 WHERE id = ?2")
        .com(novo_medio, catalogo_id)
        .executar();
    // Incremented from the stored value in SQL, and the line's status is not kept; the order's
    // status is derived below from all lines.
    banco.preparar("UPDATE compra_itens SET qtd_recebida = qtd_recebida + ?1 WHERE id = ?2")
        .com(qtd, linha)
        .executar();
    recebeu = true;
  }
  // Reached with recebeu still false only when every quantity was zero.
  if (!recebeu) falhar(texto_informe_quantidade);

  // pendente sums what is still owed over all lines. When every line is complete it is 0 and the
  // status becomes recebido, otherwise parcial.
  int64_t pendente = 0;
  {
    auto c = banco.preparar(
        "SELECT COALESCE(SUM(qtd_pedida - qtd_recebida), 0) FROM compra_itens "
        "WHERE compra_id = ?1");
    c.com(id).uma_linha();
    pendente = c.inteiro(0);
  }
  // recebido_em takes each delivery's date, overwriting the previous one. Invoice numbers
  // accumulate: an empty nota keeps the stored value, the first nota fills an empty field, and
  // later ones are appended, so "123" followed by "456" gives "123, 456".
  banco
      .preparar(
          "UPDATE compras SET status = ?1, recebido_em = ?2, numero_nota_fornecedor = CASE "
          "WHEN ?3 = '' THEN numero_nota_fornecedor "
          "WHEN numero_nota_fornecedor = '' THEN ?3 "
          "ELSE numero_nota_fornecedor || ', ' || ?3 END WHERE id = ?4")
      .com(pendente == 0 ? "recebido" : "parcial", r.data, nota, id)
      .executar();

  // The lower bound of the payable is checked inside the transaction, after the stock entries
  // above. A value under 1 therefore fails before tx.confirmar together with those entries.
  if (r.conta) {
    if (r.conta->valor < 1) falhar("Valor da conta a pagar deve ser maior que zero.");
    int64_t numero = 0, fornecedor_id = 0;
    std::string fornecedor;
    {
      static const std::string sql = colunas_compra_conta.selecionar(
          "FROM compras p JOIN fornecedores f ON f.id = p.fornecedor_id WHERE p.id = ?1");
      auto c = banco.preparar(sql);
      c.com(id).uma_linha();
      numero = c.inteiro(colunas_compra_conta["p.numero"]);
      fornecedor_id = c.inteiro(colunas_compra_conta["p.fornecedor_id"]);
      fornecedor = c.texto(colunas_compra_conta["f.nome"]);
    }
    // For order 12 with nota "456" this gives "Compra nº 12 - <supplier name> - NF 456"; without a
    // nota the " - NF" part is omitted.
    std::string descricao = fmt::format("Compra nº {} - {}", numero, fornecedor);
    if (!nota.empty()) descricao += fmt::format(" - NF {}", nota);
    // Each instalment from parcelas_gerar becomes one contas_pagar row in category 'Compras', tied
    // to both the supplier and this order.
    for (const Parcela& parcela :
         parcelas_gerar(r.conta->valor, r.conta->parcelas, r.conta->primeiro_vencimento)) {
      banco
          .preparar(
              "INSERT INTO contas_pagar (descricao, categoria, fornecedor_id, compra_id, valor, "
              "parcela, vencimento) VALUES (?1, 'Compras', ?2, ?3, ?4, ?5, ?6)")
          .com(descricao, fornecedor_id, id, parcela.valor, parcela.parcela, parcela.vencimento)
          .executar();
    }
  }
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// compras_conferir is the shared onde_conferir text. The receipt also carries a fixed description,
// while the other write commands give only onde_conferir.
constexpr std::string_view compras_conferir = "Confira em Compras.";
constexpr SentidoEscrita sentido_recebimento{descricao_fixa<"O recebimento da compra">,
                                             compras_conferir};
constexpr SentidoEscrita sentido_compra{.onde_conferir = compras_conferir};

// Each row gives a command name, its kind, its remote and effect flags, its argument fields, and a
// handler that unpacks Chamada and calls one of the functions above. Write commands that answer
// nothing return a null Valor, and the two read commands carry no SentidoEscrita.
constexpr LinhaComando linhas[] = {
    {"compra_cancelar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       compra_cancelar(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     },
     &sentido_compra},
    {"compra_enviar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       compra_enviar(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     },
     &sentido_compra},
    {"compra_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{compra_obter(*c.banco, c.sessao, id)};
     }},
    {"compra_receber",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}, campo_registro("r", registro_recebimento)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       // Read with recebimento_de_json, whose registro_recebimento is the same record the row
       // declares for "r".
       const Recebimento r = argumento(c.args, "r", recebimento_de_json);
       compra_receber(*c.banco, c.sessao, id, r);
       return saida::Valor{nullptr};
     },
     &sentido_recebimento},
    {"compra_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("p", registro_compra_in)},
     [](const Chamada& c) -> SaidaComando {
       const CompraIn p = argumento(c.args, "p", compra_in_de_json);
       // Answers the id of the saved order, whether it was new or updated.
       return saida::Valor{compra_salvar(*c.banco, c.sessao, p)};
     },
     &sentido_compra},
    {"compras_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"status", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     [](const Chamada& c) -> SaidaComando {
       const auto status = arg_texto(c.args, "status");
       return saida::Valor{compras_listar(*c.banco, c.sessao, status)};
     }},
};

}  // namespace

// Exposes the constexpr array as a span over static storage.
std::span<const LinhaComando> linhas_compras() {
  return linhas;
}

}  // namespace zantu
