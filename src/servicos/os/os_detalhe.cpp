/*
 * Assembles the full record of one service order for the order screen and turns it into JSON.
 * os_obter reads the order row by id, then its customer, equipment and status through their own
 * services, then its items, technicians and receipts, each through a statement whose text is built
 * once into a function-local static. Derived money (line totals, paid, on credit, missing) uses
 * checked integer arithmetic, and when that overflows it falls back to a rounded double result.
 * The warranty end is the delivery date plus the warranty days, and the stored check-list text is
 * parsed leniently.
 */
#include "servicos/os/os_detalhe.hpp"

#include <chrono>
#include <limits>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/financeiro/formas.hpp"
#include "servicos/os/os_tecnicos.hpp"

namespace zantu {

namespace {

// Stored amounts are bounded by every writer; a damaged row must still give a number, not
// undefined behaviour.
int64_t saturar(std::optional<int64_t> exato, double aproximado) {
  // The exact checked result is used whenever it exists; only on overflow is the double
  // approximation handed to arredondar_saturar, so a damaged row still produces a value.
  return exato ? *exato : arredondar_saturar(aproximado);
}

// Computes qtd × valor_unit − desconto, for example 3 × 1500 − 500 = 4000. If either the product
// or the subtraction overflows 64 bits, the same expression in doubles is used instead.
int64_t linha_total(int64_t qtd, int64_t valor_unit, int64_t desconto) {
  const auto produto = produto_checado(qtd, valor_unit);
  return saturar(
      produto ? subtracao_checada(*produto, desconto) : std::nullopt,
      static_cast<double>(qtd) * static_cast<double>(valor_unit) - static_cast<double>(desconto));
}

int64_t somar(int64_t a, int64_t b) {
  return saturar(soma_checada(a, b), static_cast<double>(a) + static_cast<double>(b));
}

int64_t subtrair(int64_t a, int64_t b) {
  return saturar(subtracao_checada(a, b), static_cast<double>(a) - static_cast<double>(b));
}

// The equipment is read by its own id: the order keeps it even after it changed owner.
Equipamento equipamento_da_os(Banco& banco, int64_t id) {
  // A missing equipment row aborts the whole read with this message instead of returning a partial
  // record.
  auto e = equipamento_obter(banco, id);
  if (!e) falhar("Equipamento da OS não encontrado.");
  return std::move(*e);
}

}  // namespace

std::vector<ItemChecklist> checklist_entrada_ler(std::string_view texto) {
  // Parses with exceptions off, so malformed text gives a discarded value. Malformed text and a
  // non-array such as "{}" both give an empty list.
  const Json lido = Json::parse(texto.begin(), texto.end(), nullptr, false);
  if (lido.is_discarded() || !lido.is_array()) return {};
  try {
    // Any ErroLeitura raised while reading entries drops the whole list, not only the bad entry.
    return ler_lista(lido, item_checklist_de_json);
  } catch (const ErroLeitura&) {
    return {};
  }
}

std::optional<std::string> data_somar_dias(std::string_view texto, int64_t dias) {
  const std::optional<Data> data = data_ler(texto);
  // Beyond ±4 million days the year leaves 0..9999 anyway; the bound keeps the sum exact.
  constexpr int64_t dias_limite = 4'000'000;
  // An unreadable date, or a day count beyond ±4,000,000, returns nullopt before any chrono
  // arithmetic. Negative counts within the bound move the date backwards.
  if (!data || dias > dias_limite || dias < -dias_limite) return std::nullopt;
  using namespace std::chrono;
  // Going through sys_days makes month and year rollover exact: the last day of a month plus one
  // day becomes the first day of the next.
  const sys_days inicio = year_month_day{year{data->ano}, month{data->mes}, day{data->dia}};
  const year_month_day fim{inicio + days{dias}};
  // Results in the years 0 to 9999 are the only ones formatted.
  if (static_cast<int>(fim.year()) < 0 || static_cast<int>(fim.year()) > 9999) return std::nullopt;
  return data_texto(Data{static_cast<int>(fim.year()), static_cast<unsigned>(fim.month()),
                         static_cast<unsigned>(fim.day())});
}

namespace {
// The order's own columns, in the order the detail's statement selects them.
constexpr Colunas colunas_os{
    "o.numero",
    "o.cliente_id",
    "o.equipamento_id",
    "o.status_id",
    "o.prioridade",
    "o.defeito_relatado",
    "o.checklist_entrada",
    "o.obs_entrada",
    "o.diagnostico",
    "o.laudo",
    "o.previsao_entrega",
    "o.garantia_dias",
    "o.data_entrega",
    "o.numero_nota",
    "o.subtotal",
    "o.desconto",
    "o.total",
    "o.aprovado_em",
    "o.recusado_em",
    "o.motivo_recusa",
    "o.taxa_diagnostico",
    "o.os_origem_id",
    "(SELECT x.numero FROM ordens_servico x WHERE x.id = o.os_origem_id) AS os_origem_numero",
    "u.nome",
    "o.criado_em",
    "o.atualizado_em"};

// The order's lines, technicians and receipts, in the order their statements select them.
constexpr Colunas colunas_item{"id",         "tipo",     "catalogo_id",   "descricao", "qtd",
                               "valor_unit", "desconto", "comissionavel", "estoque"};
constexpr Colunas colunas_tecnico{"t.usuario_id", "u.nome", "t.comissao_tipo", "t.comissao_pct",
                                  "t.comissao_fixo"};
constexpr Colunas colunas_recebimento{"r.id",         "r.valor",   "r.forma_pagamento_id", "f.nome",
                                      "r.vencimento", "r.pago_em", "r.observacao",         "u.nome",
                                      "r.criado_em",  "r.taxa",    "r.valor_dado"};
}  // namespace

OsDetalhe os_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  sessao_exigir(sessao);
  OsDetalhe d;
  int64_t cliente_id = 0;
  int64_t equipamento_id = 0;
  int64_t status_id = 0;
  std::string checklist;
  {
    // Built once from colunas_os, so each colunas_os[...] lookup below names the position of that
    // column in this select. The LEFT JOIN keeps the order when its creator is absent, leaving
    // criado_por_nome empty.
    static const std::string sql = colunas_os.selecionar(
        "FROM ordens_servico o LEFT JOIN usuarios u ON u.id = o.criado_por WHERE o.id = ?1");
    auto c = banco.preparar(sql);
    // No row means no order with this id, and the read stops here.
    if (!c.com(id).passo()) falhar("OS não encontrada.");
    d.id = id;
    d.numero = c.inteiro(colunas_os["o.numero"]);
    cliente_id = c.inteiro(colunas_os["o.cliente_id"]);
    equipamento_id = c.inteiro(colunas_os["o.equipamento_id"]);
    status_id = c.inteiro(colunas_os["o.status_id"]);
    d.dados.prioridade = c.texto(colunas_os["o.prioridade"]);
    d.dados.defeito_relatado = c.texto(colunas_os["o.defeito_relatado"]);
    checklist = c.texto(colunas_os["o.checklist_entrada"]);
    d.dados.obs_entrada = c.texto(colunas_os["o.obs_entrada"]);
    d.dados.diagnostico = c.texto(colunas_os["o.diagnostico"]);
    d.dados.laudo = c.texto(colunas_os["o.laudo"]);
    d.dados.previsao_entrega = c.texto_opcional(colunas_os["o.previsao_entrega"]);
    d.dados.garantia_dias = c.inteiro(colunas_os["o.garantia_dias"]);
    d.data_entrega = c.texto_opcional(colunas_os["o.data_entrega"]);
    d.dados.numero_nota = c.texto(colunas_os["o.numero_nota"]);
    d.subtotal = c.inteiro(colunas_os["o.subtotal"]);
    d.dados.desconto = c.inteiro(colunas_os["o.desconto"]);
    d.total = c.inteiro(colunas_os["o.total"]);
    d.aprovado_em = c.texto_opcional(colunas_os["o.aprovado_em"]);
    d.recusado_em = c.texto_opcional(colunas_os["o.recusado_em"]);
    d.motivo_recusa = c.texto(colunas_os["o.motivo_recusa"]);
    d.taxa_diagnostico = c.inteiro(colunas_os["o.taxa_diagnostico"]);
    d.os_origem_id = c.inteiro_opcional(colunas_os["o.os_origem_id"]);
    // Null when the order has no origin or the origin row no longer exists, because the subquery
    // then finds nothing.
    d.os_origem_numero = c.inteiro_opcional(colunas_os["os_origem_numero"]);
    d.criado_por_nome = c.texto_opcional(colunas_os["u.nome"]);
    d.criado_em = c.texto(colunas_os["o.criado_em"]);
    d.atualizado_em = c.texto(colunas_os["o.atualizado_em"]);
  }
  d.cliente = cliente_obter(banco, sessao, cliente_id);
  d.equipamento = equipamento_da_os(banco, equipamento_id);
  d.status = status_obter(banco, status_id);

  {
    static const std::string sql =
        colunas_item.selecionar("FROM os_itens WHERE os_id = ?1 ORDER BY tipo = 'peca', id");
    auto c = banco.preparar(sql);
    c.com(id);
    while (c.passo()) {
      OsItemDetalhe i;
      i.id = c.inteiro(colunas_item["id"]);
      i.tipo = c.texto(colunas_item["tipo"]);
      i.catalogo_id = c.inteiro_opcional(colunas_item["catalogo_id"]);
      i.descricao = c.texto(colunas_item["descricao"]);
      i.qtd = c.inteiro(colunas_item["qtd"]);
      i.valor_unit = c.inteiro(colunas_item["valor_unit"]);
      i.desconto = c.inteiro(colunas_item["desconto"]);
      // The line total is recomputed from its parts here, not read from a stored column.
      i.total = linha_total(i.qtd, i.valor_unit, i.desconto);
      i.comissionavel = c.booleano(colunas_item["comissionavel"]);
      i.estoque = c.texto_opcional(colunas_item["estoque"]);
      d.itens.push_back(std::move(i));
    }
  }

  // The commission base is computed once per order, and every technician's comissao_valor below is
  // derived from it.
  const int64_t base = os_base_comissao(banco, id);
  {
    static const std::string sql = colunas_tecnico.selecionar(
        "FROM os_tecnicos t JOIN usuarios u ON u.id = t.usuario_id WHERE t.os_id = ?1 "
        "ORDER BY t.id");
    auto c = banco.preparar(sql);
    c.com(id);
    while (c.passo()) {
      OsTecnicoDetalhe t;
      t.usuario_id = c.inteiro(colunas_tecnico["t.usuario_id"]);
      t.nome = c.texto(colunas_tecnico["u.nome"]);
      t.comissao_tipo = c.texto(colunas_tecnico["t.comissao_tipo"]);
      t.comissao_pct = c.real(colunas_tecnico["t.comissao_pct"]);
      t.comissao_fixo = c.inteiro(colunas_tecnico["t.comissao_fixo"]);
      t.comissao_valor =
          comissao_valor_calcular(t.comissao_tipo, t.comissao_pct, t.comissao_fixo, base);
      d.tecnicos.push_back(std::move(t));
    }
  }

  {
    static const std::string sql = colunas_recebimento.selecionar(
        "FROM recebimentos r LEFT JOIN formas_pagamento f ON f.id = r.forma_pagamento_id "
        "LEFT JOIN usuarios u ON u.id = r.usuario_id WHERE r.os_id = ?1 ORDER BY r.id");
    auto c = banco.preparar(sql);
    c.com(id);
    while (c.passo()) {
      constexpr const auto& k = colunas_recebimento;
      OsRecebimentoDetalhe r;
      r.id = c.inteiro(k["r.id"]);
      r.valor = c.inteiro(k["r.valor"]);
      r.forma_pagamento_id = c.inteiro_opcional(k["r.forma_pagamento_id"]);
      r.forma_nome = c.texto_opcional(k["f.nome"]);
      r.vencimento = c.texto(k["r.vencimento"]);
      r.pago_em = c.texto_opcional(k["r.pago_em"]);
      r.observacao = c.texto(k["r.observacao"]);
      r.usuario_nome = c.texto_opcional(k["u.nome"]);
      r.criado_em = c.texto(k["r.criado_em"]);
      r.taxa = c.inteiro(k["r.taxa"]);
      r.valor_dado = c.inteiro_opcional(k["r.valor_dado"]);
      // A receipt with pago_em counts as paid, and one without counts as on credit. For example, a
      // total of 10000 with a paid receipt of 6000 and an open one of 3000 gives pago 6000,
      // a_receber 3000 and falta 1000.
      if (r.pago_em) {
        d.pago = somar(d.pago, r.valor);
      } else {
        d.a_receber = somar(d.a_receber, r.valor);
      }
      d.recebimentos.push_back(std::move(r));
    }
  }
  // falta is the total minus both sums, so it goes negative when the receipts exceed the total.
  d.falta = subtrair(subtrair(d.total, d.pago), d.a_receber);

  // A refused or undelivered order gets no warranty end. garantia_ate also stays empty when
  // data_entrega does not read as a date.
  if (!d.recusado_em && d.data_entrega) {
    d.garantia_ate = data_somar_dias(*d.data_entrega, d.dados.garantia_dias);
  }
  // The stored check-list text was kept aside during the first query and is parsed only now.
  d.dados.checklist_entrada = checklist_entrada_ler(checklist);
  // The finished flag is taken from the current status, not stored on the order.
  d.finalizada = d.status.finaliza;
  return d;
}

Json os_detalhe_para_json(const OsDetalhe& d) {
  Json checklist = Json::array();
  for (const ItemChecklist& i : d.dados.checklist_entrada) {
    checklist.push_back({{"item", i.item}, {"resp", i.resp}});
  }
  Json itens = Json::array();
  for (const OsItemDetalhe& i : d.itens) {
    itens.push_back({{"id", i.id},
                     {"tipo", i.tipo},
                     {"catalogo_id", opcional_json(i.catalogo_id)},
                     {"descricao", i.descricao},
                     {"qtd", i.qtd},
                     {"valor_unit", i.valor_unit},
                     {"desconto", i.desconto},
                     {"total", i.total},
                     {"comissionavel", i.comissionavel},
                     {"estoque", opcional_json(i.estoque)}});
  }
  Json tecnicos = Json::array();
  for (const OsTecnicoDetalhe& t : d.tecnicos) {
    tecnicos.push_back({{"usuario_id", t.usuario_id},
                        {"nome", t.nome},
                        {"comissao_tipo", t.comissao_tipo},
                        {"comissao_pct", t.comissao_pct},
                        {"comissao_fixo", t.comissao_fixo},
                        {"comissao_valor", t.comissao_valor}});
  }
  Json recebimentos = Json::array();
  for (const OsRecebimentoDetalhe& r : d.recebimentos) {
    // Each receipt also carries troco, derived by troco_de from the cash handed over and the
    // receipt value.
    recebimentos.push_back({{"id", r.id},
                            {"valor", r.valor},
                            {"forma_pagamento_id", opcional_json(r.forma_pagamento_id)},
                            {"forma_nome", opcional_json(r.forma_nome)},
                            {"vencimento", r.vencimento},
                            {"pago_em", opcional_json(r.pago_em)},
                            {"observacao", r.observacao},
                            {"usuario_nome", opcional_json(r.usuario_nome)},
                            {"criado_em", r.criado_em},
                            {"taxa", r.taxa},
                            {"valor_dado", opcional_json(r.valor_dado)},
                            {"troco", troco_de(r.valor_dado, r.valor)}});
  }
  return Json{{"id", d.id},
              {"numero", d.numero},
              {"cliente", cliente_para_json(d.cliente)},
              {"equipamento", equipamento_para_json(d.equipamento)},
              {"status", status_para_json(d.status)},
              {"prioridade", d.dados.prioridade},
              {"defeito_relatado", d.dados.defeito_relatado},
              {"checklist_entrada", std::move(checklist)},
              {"obs_entrada", d.dados.obs_entrada},
              {"diagnostico", d.dados.diagnostico},
              {"laudo", d.dados.laudo},
              {"previsao_entrega", opcional_json(d.dados.previsao_entrega)},
              {"garantia_dias", d.dados.garantia_dias},
              {"garantia_ate", opcional_json(d.garantia_ate)},
              {"data_entrega", opcional_json(d.data_entrega)},
              {"numero_nota", d.dados.numero_nota},
              {"subtotal", d.subtotal},
              {"desconto", d.dados.desconto},
              {"total", d.total},
              {"aprovado_em", opcional_json(d.aprovado_em)},
              {"recusado_em", opcional_json(d.recusado_em)},
              {"motivo_recusa", d.motivo_recusa},
              {"taxa_diagnostico", d.taxa_diagnostico},
              {"os_origem_id", opcional_json(d.os_origem_id)},
              {"os_origem_numero", opcional_json(d.os_origem_numero)},
              {"criado_por_nome", opcional_json(d.criado_por_nome)},
              {"criado_em", d.criado_em},
              {"atualizado_em", d.atualizado_em},
              {"itens", std::move(itens)},
              {"tecnicos", std::move(tecnicos)},
              {"recebimentos", std::move(recebimentos)},
              {"pago", d.pago},
              {"a_receber", d.a_receber},
              {"falta", d.falta},
              {"finalizada", d.finalizada}};
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"os_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       // The command takes only the order id; os_obter itself checks the session.
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{os_detalhe_para_json(os_obter(*c.banco, c.sessao, id))};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_os_detalhe() {
  return linhas;
}

}  // namespace zantu
