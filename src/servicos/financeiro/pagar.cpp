/*
 * Keeps accounts payable in the contas_pagar table. A bill read from JSON becomes one row per
 * instalment; a row is settled with a payment method and a date, reversed, or deleted while
 * unpaid; and rows are listed through filtered statements into JSON. Every service function first
 * requires an administrator session. Settling and deleting put their condition on pago_em in the
 * statement itself and judge the outcome by the count of rows changed. The command table at the
 * end maps each command name and its argument fields to a handler that parses the arguments and
 * calls the matching service.
 */
#include "servicos/financeiro/pagar.hpp"

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/parcelas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/financeiro/formas.hpp"
#include "servicos/limites.hpp"

namespace zantu {

// Field table named by registro_conta_pagar_in, which the pagar_criar command row declares as the
// shape of its x argument; descricao is required, while categoria and observacao are read with an
// empty default in conta_pagar_in_de_json.
constexpr Campo campos_conta_pagar_in[] = {
    {"descricao", TipoCampo::texto, Leitura::obrigatoria, 120},
    {"categoria", TipoCampo::texto, Leitura::padrao, 40},
    {"fornecedor_id", TipoCampo::inteiro, Leitura::opcional},
    {"valor", TipoCampo::inteiro},
    {"parcelas", TipoCampo::inteiro},
    {"primeiro_vencimento", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"observacao", TipoCampo::texto, Leitura::padrao, comprimento::nota},
};
constexpr Registro registro_conta_pagar_in{"ContaPagarIn", campos_conta_pagar_in};

ContaPagarIn conta_pagar_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_conta_pagar_in);
  ContaPagarIn x;
  x.descricao = o.texto("descricao");
  x.categoria = o.texto_ou("categoria", "");
  x.fornecedor_id = o.inteiro_opcional("fornecedor_id");
  x.valor = o.inteiro("valor");
  // The instalment count goes through ler_inteiro_32_sem_sinal, matching the uint32_t field of
  // ContaPagarIn.
  x.parcelas = o.com("parcelas", ler_inteiro_32_sem_sinal);
  x.primeiro_vencimento = o.texto("primeiro_vencimento");
  x.observacao = o.texto_ou("observacao", "");
  return x;
}

void pagar_criar(Banco& banco, const std::optional<Sessao>& sessao, const ContaPagarIn& x) {
  admin_exigir(sessao);
  const std::string descricao = aparar(x.descricao);
  if (descricao.empty()) falhar("Informe a descrição da conta.");
  // valor_conferir alone lets 0 through, so a zero or negative bill is refused here first with its
  // own text; the next line then caps it at valor_maximo.
  if (x.valor <= 0) falhar("Informe o valor.");
  valor_conferir(x.valor);
  const std::string categoria = aparar(x.categoria);
  const std::string observacao = aparar(x.observacao);
  // Taken once, so every instalment of the same bill carries the same criado_em.
  const std::string agora = data_hora_agora();

  // The inserts are confirmed together at tx.confirmar; a failure in parcelas_gerar or in any
  // insert throws before that point.
  Transacao tx(banco);
  // Each Parcela brings its own value, label and due date, while descricao, categoria,
  // fornecedor_id and observacao repeat on every row.
  for (const Parcela& p : parcelas_gerar(x.valor, x.parcelas, x.primeiro_vencimento)) {
    banco
        .preparar(
            "INSERT INTO contas_pagar (descricao, categoria, fornecedor_id, valor, parcela, "
            "vencimento, observacao, criado_em) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .com(descricao, categoria, x.fornecedor_id, p.valor, p.parcela, p.vencimento, observacao,
             agora)
        .executar();
  }
  tx.confirmar();
}

// Settles one open row: the date and the method are checked before the update, and forma_existir
// accepts an inactive method too.
void pagar_baixar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, int64_t forma_id,
                  std::string_view data) {
  admin_exigir(sessao);
  data_validar(data);
  forma_existir(banco, forma_id);
  // The guard on pago_em makes a second payment impossible even outside the dispatcher's lock.
  const int64_t alteradas = banco
                                .preparar(
                                    "UPDATE contas_pagar SET pago_em = ?1, forma_pagamento_id = ?2 "
                                    "WHERE id = ?3 AND pago_em IS NULL")
                                .com(data, forma_id, id)
                                .executar();
  // Zero rows changed covers both an id without a row and a row already paid, so one message names
  // both cases.
  if (alteradas == 0) falhar("Conta não encontrada ou já paga.");
}

void pagar_estornar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  // No count is checked: the update clears the date and the method whatever state the row is in.
  banco.preparar("UPDATE contas_pagar SET pago_em = NULL, forma_pagamento_id = NULL WHERE id = ?1")
      .com(id)
      .executar();
}

void pagar_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  // Only unpaid rows match, so a paid one must be reversed with pagar_estornar before it can be
  // deleted.
  const int64_t apagadas =
      banco.preparar("DELETE FROM contas_pagar WHERE id = ?1 AND pago_em IS NULL")
          .com(id)
          .executar();
  if (apagadas == 0) {
    falhar("Só contas ainda não pagas podem ser excluídas (estorne o pagamento antes).");
  }
}

namespace {

// A row of the list, the same in each of its statements; ?1 today.
constexpr Colunas colunas_pagar{
    "p.id",      "p.descricao",  "p.categoria",
    "fo.nome",   "p.compra_id",  "p.valor",
    "p.parcela", "p.vencimento", "p.pago_em",
    "fp.nome",   "p.observacao", "p.pago_em IS NULL AND p.vencimento < ?1 AS vencida",
};

// ?2 inicio, ?3 fim.
#define ZANTU_PAGAR_JUNCOES                                                   \
  "FROM contas_pagar p LEFT JOIN fornecedores fo ON fo.id = p.fornecedor_id " \
  "LEFT JOIN formas_pagamento fp ON fp.id = p.forma_pagamento_id WHERE "

// The period's two halves each walk their own index in order, so the list needs no sort; open
// rows are kept off the payment-date index, whose one NULL key holds every open row.
const ConsultasFiltro& pagar_sql() {
  // Built once, on first use. The four statements cover rows paid in the period and open rows with
  // no bound, due up to fim, or due within the period; the three column positions after them name
  // id, pago_em and vencimento. In the last statement the unary plus on p.pago_em keeps SQLite
  // from using an index on that column for this term.
  static const ConsultasFiltro sql = {
      colunas_pagar.selecionar(ZANTU_PAGAR_JUNCOES
                               "p.pago_em BETWEEN ?2 AND ?3 ORDER BY p.pago_em, p.id"),
      colunas_pagar.selecionar(ZANTU_PAGAR_JUNCOES "p.pago_em IS NULL ORDER BY p.vencimento, p.id"),
      colunas_pagar.selecionar(ZANTU_PAGAR_JUNCOES "p.pago_em IS NULL AND p.vencimento <= ?3 "
                                                   "ORDER BY p.vencimento, p.id"),
      colunas_pagar.selecionar(ZANTU_PAGAR_JUNCOES
                               "+p.pago_em IS NULL AND p.vencimento BETWEEN ?2 AND ?3 "
                               "ORDER BY p.vencimento, p.id"),
      colunas_pagar["p.id"],
      colunas_pagar["p.pago_em"],
      colunas_pagar["p.vencimento"],
  };
  return sql;
}

#undef ZANTU_PAGAR_JUNCOES

}  // namespace

TextoJson pagar_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f) {
  admin_exigir(sessao);
  // Static, so the same TamanhoAnterior is handed to the writer of every call.
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  constexpr const auto& k = colunas_pagar;
  // Each row is written as filtro_percorrer steps the statement, with keys in alphabetical order;
  // the supplier's and the method's names are read as optional because their LEFT JOINs may find
  // no row.
  filtro_percorrer(banco, pagar_sql(), f, [&](const Comando& c) {
    e.objeto();
    e.campo("categoria", c.vista(k["p.categoria"]));
    e.campo("compra_id", c.inteiro_opcional(k["p.compra_id"]));
    e.campo("descricao", c.vista(k["p.descricao"]));
    e.campo("forma_nome", c.vista_opcional(k["fp.nome"]));
    e.campo("fornecedor_nome", c.vista_opcional(k["fo.nome"]));
    e.campo("id", c.inteiro(k["p.id"]));
    e.campo("observacao", c.vista(k["p.observacao"]));
    e.campo("pago_em", c.vista_opcional(k["p.pago_em"]));
    e.campo("parcela", c.vista(k["p.parcela"]));
    e.campo("valor", c.inteiro(k["p.valor"]));
    // vencida comes from the SQL: the row is unpaid and its due date is before ?1, today.
    e.campo("vencida", c.booleano(k["vencida"]));
    e.campo("vencimento", c.vista(k["p.vencimento"]));
    e.fim_objeto();
  });
  e.fim_lista();
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Attached only to the pagar_baixar row below.
constexpr SentidoEscrita sentido_baixa{descricao_fixa<"A baixa da conta a pagar", true>,
                                       "Confira nas contas a pagar, em Financeiro."};

// Each row gives the command's name, kind, remote mode, whether it writes or reads, its argument
// fields and its handler; the writing handlers answer with a null value.
constexpr LinhaComando linhas[] = {
    {"pagar_baixar",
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
       pagar_baixar(*c.banco, c.sessao, id, forma_id, data);
       return saida::Valor{nullptr};
     },
     &sentido_baixa},
    {"pagar_criar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("x", registro_conta_pagar_in)},
     [](const Chamada& c) -> SaidaComando {
       // Parsed by conta_pagar_in_de_json, the same record this row declares for its x field.
       const ContaPagarIn x = argumento(c.args, "x", conta_pagar_in_de_json);
       pagar_criar(*c.banco, c.sessao, x);
       return saida::Valor{nullptr};
     }},
    {"pagar_estornar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       pagar_estornar(*c.banco, c.sessao, arg_inteiro(c.args, "id"));
       return saida::Valor{nullptr};
     }},
    {"pagar_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       pagar_excluir(*c.banco, c.sessao, arg_inteiro(c.args, "id"));
       return saida::Valor{nullptr};
     }},
    {"pagar_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {campo_registro("f", registro_filtro)},
     [](const Chamada& c) -> SaidaComando {
       const Filtro f = argumento(c.args, "f", filtro_de_json);
       // The only handler here that answers with data: the JSON text built by pagar_listar.
       return saida::Valor{pagar_listar(*c.banco, c.sessao, f)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_pagar() {
  return linhas;
}

}  // namespace zantu
