/*
 * Builds the cash register day from three queries (receipts paid on the date, bills paid on it and
 * the manual supplies and withdrawals recorded for it) into one list of lines. caixa_dia appends
 * the rows in that order, stable-sorts them by time, then walks the sorted lines once to fill the
 * totals per method, the day totals and the cash expected in the drawer. caixa_dia_para_json
 * writes the result for the client. caixa_movimento and caixa_movimento_excluir add and remove the
 * manual movements, and the command rows at the end expose all three operations to the dispatcher.
 */
#include "servicos/financeiro/caixa.hpp"

#include <algorithm>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

// Administrators and attendants may both read the day and record movements; deleting a movement
// goes through admin_exigir instead.
const Sessao& caixa_perfil_exigir(const std::optional<Sessao>& sessao) {
  return perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

// Receipts of cancelled sales are left out; those of service orders count whatever the order's
// status. A receipt shows its time only when it was recorded on the day it was paid.
constexpr Colunas colunas_recebimento{
    "CASE WHEN date(r.criado_em) = r.pago_em THEN substr(r.criado_em, 12, 5) ELSE '' END AS hora",
    "CASE WHEN r.os_id IS NOT NULL THEN 'OS nº ' || printf('%06d', o.numero) "
    "ELSE 'Venda nº ' || v.numero END || COALESCE(' · ' || k.nome, '') AS descricao",
    "COALESCE(fp.nome, '—') AS forma_nome",
    "r.valor",
    "r.taxa",
};
// ?1 is the day, matched against the payment date, not the creation date. The last test keeps
// every receipt that has no sale (v.id IS NULL) and sale receipts only when the sale is
// 'finalizada'. The client comes from the service order first, else from the sale, so a
// description reads like "OS nº 000042 · name".
constexpr std::string_view sql_recebimentos =
    "FROM recebimentos r LEFT JOIN ordens_servico o ON o.id = r.os_id "
    "LEFT JOIN vendas v ON v.id = r.venda_id "
    "LEFT JOIN clientes k ON k.id = COALESCE(o.cliente_id, v.cliente_id) "
    "LEFT JOIN formas_pagamento fp ON fp.id = r.forma_pagamento_id "
    "WHERE r.pago_em = ?1 AND (v.id IS NULL OR v.status = 'finalizada')";

// Payments have no time column, so their lines keep an empty hora and sort after the timed ones;
// the installment goes in parentheses after the description.
constexpr Colunas colunas_pagamento{"p.descricao || ' (' || p.parcela || ')' AS descricao",
                                    "COALESCE(fp.nome, '—') AS forma_nome", "p.valor"};
constexpr std::string_view sql_pagamentos =
    "FROM contas_pagar p LEFT JOIN formas_pagamento fp ON fp.id = p.forma_pagamento_id "
    "WHERE p.pago_em = ?1";

// substr(criado_em, 12, 5) takes characters 12 to 16 of the timestamp text, the HH:MM after the
// date and separator.
constexpr Colunas colunas_movimento{"id", "substr(criado_em, 12, 5) AS hora", "tipo", "descricao",
                                    "valor"};
constexpr std::string_view sql_movimentos = "FROM caixa_movimentos WHERE data = ?1";

// Linear search by exact name. The first line of a method appends a zeroed total, so por_forma
// follows the order in which methods first appear in the sorted lines. Callers use the reference
// before the next call, which may reallocate the vector.
TotalForma& total_da_forma(std::vector<TotalForma>& totais, const std::string& nome) {
  for (TotalForma& t : totais) {
    if (t.forma_nome == nome) return t;
  }
  return totais.emplace_back(TotalForma{nome});
}

}  // namespace

// Checks the length first, then lowers only A–Z byte by byte. "DINHEIRO" and "Dinheiro" match; a
// name with an accent, a space or a suffix does not.
bool forma_dinheiro(std::string_view nome) {
  constexpr std::string_view dinheiro = "dinheiro";
  if (nome.size() != dinheiro.size()) return false;
  for (std::size_t i = 0; i < nome.size(); ++i) {
    const char c =
        nome[i] >= 'A' && nome[i] <= 'Z' ? static_cast<char>(nome[i] - 'A' + 'a') : nome[i];
    if (c != dinheiro[i]) return false;
  }
  return true;
}

// Checks the profile and the date before any query. The three blocks append receipts, then
// payments, then movements, and the stable sort below keeps that order for lines with the same
// time.
CaixaDia caixa_dia(Banco& banco, const std::optional<Sessao>& sessao, std::string_view data) {
  caixa_perfil_exigir(sessao);
  data_validar(data);
  CaixaDia dia;
  dia.data = std::string(data);
  std::vector<LinhaCaixa>& linhas = dia.movimentos;
  {
    // The SQL text is built once per process; the statement is still prepared on every call.
    static const std::string sql = colunas_recebimento.selecionar(sql_recebimentos);
    auto c = banco.preparar(sql);
    c.com(data);
    // Columns are looked up by their alias, or by the expression as written when there is none, as
    // with "r.valor".
    constexpr const auto& k = colunas_recebimento;
    while (c.passo()) {
      linhas.push_back(LinhaCaixa{.hora = c.texto(k["hora"]),
                                  .descricao = c.texto(k["descricao"]),
                                  .forma_nome = c.texto(k["forma_nome"]),
                                  .valor = c.inteiro(k["r.valor"]),
                                  .tipo = "recebimento",
                                  .taxa = c.inteiro(k["r.taxa"])});
    }
  }
  {
    static const std::string sql = colunas_pagamento.selecionar(sql_pagamentos);
    auto c = banco.preparar(sql);
    c.com(data);
    constexpr const auto& k = colunas_pagamento;
    while (c.passo()) {
      linhas.push_back(LinhaCaixa{.descricao = c.texto(k["descricao"]),
                                  .forma_nome = c.texto(k["forma_nome"]),
                                  .valor = c.inteiro(k["p.valor"]),
                                  .tipo = "pagamento"});
    }
  }
  {
    static const std::string sql = colunas_movimento.selecionar(sql_movimentos);
    auto c = banco.preparar(sql);
    c.com(data);
    constexpr const auto& k = colunas_movimento;
    while (c.passo()) {
      std::string tipo = c.texto(k["tipo"]);
      // Any type other than "suprimento" is labelled Sangria; caixa_movimento writes only these
      // two types.
      std::string descricao = tipo == "suprimento" ? "Suprimento" : "Sangria";
      // A non-empty note is appended, giving for example "Sangria: troco".
      if (const std::string nota = c.texto(k["descricao"]); !nota.empty()) descricao += ": " + nota;
      linhas.push_back(LinhaCaixa{.hora = c.texto(k["hora"]),
                                  .descricao = std::move(descricao),
                                  .forma_nome = "Dinheiro",
                                  .valor = c.inteiro(k["valor"]),
                                  .tipo = std::move(tipo),
                                  .caixa_id = c.inteiro(k["id"])});
    }
  }
  // Timed lines first, by time; at one minute receipts, then payments, then movements, as read.
  std::stable_sort(linhas.begin(), linhas.end(), [](const LinhaCaixa& a, const LinhaCaixa& b) {
    // An empty time sorts after any time. With a = "09:15" and b = "", the times differ in
    // emptiness and b's is empty, so a comes first.
    if (a.hora.empty() != b.hora.empty()) return b.hora.empty();
    return a.hora < b.hora;
  });

  // Only lines whose method passes forma_dinheiro count toward the drawer. For example, 5000 in
  // cash receipts plus a 2000 supply, less a 1000 withdrawal and 500 in cash payments, gives 5000
  // + 2000 − (1000 + 500) = 5500.
  int64_t dinheiro_entradas = 0, dinheiro_saidas = 0;
  for (const LinhaCaixa& l : linhas) {
    // taxa is zero on payments and movements, so total_taxas gathers only receipt fees.
    dia.total_taxas = valor_somar(dia.total_taxas, l.taxa);
    if (l.tipo == "recebimento") {
      TotalForma& t = total_da_forma(dia.por_forma, l.forma_nome);
      t.entradas = valor_somar(t.entradas, l.valor);
      t.taxas = valor_somar(t.taxas, l.taxa);
      dia.total_entradas = valor_somar(dia.total_entradas, l.valor);
      if (forma_dinheiro(l.forma_nome)) dinheiro_entradas = valor_somar(dinheiro_entradas, l.valor);
    } else if (l.tipo == "pagamento") {
      TotalForma& t = total_da_forma(dia.por_forma, l.forma_nome);
      t.saidas = valor_somar(t.saidas, l.valor);
      dia.total_saidas = valor_somar(dia.total_saidas, l.valor);
      if (forma_dinheiro(l.forma_nome)) dinheiro_saidas = valor_somar(dinheiro_saidas, l.valor);
    } else if (l.tipo == "suprimento") {
      dia.suprimentos = valor_somar(dia.suprimentos, l.valor);
    } else if (l.tipo == "sangria") {
      dia.sangrias = valor_somar(dia.sangrias, l.valor);
    }
  }
  // Fees are not taken from the drawer: the card machine keeps them, not the cashier.
  dia.dinheiro_em_caixa = valor_somar(valor_somar(dinheiro_entradas, dia.suprimentos),
                                      -valor_somar(dia.sangrias, dinheiro_saidas));
  return dia;
}

// Keys inside each object are written in alphabetical order, both at the top level and in each
// line and total.
TextoJson caixa_dia_para_json(const CaixaDia& d) {
  EscritorJson e;
  e.objeto();
  e.campo("data", d.data);
  e.campo("dinheiro_em_caixa", d.dinheiro_em_caixa);
  e.chave("movimentos").lista();
  for (const LinhaCaixa& l : d.movimentos) {
    e.objeto();
    e.campo("caixa_id", l.caixa_id);
    e.campo("descricao", l.descricao);
    e.campo("forma_nome", l.forma_nome);
    e.campo("hora", l.hora);
    e.campo("taxa", l.taxa);
    e.campo("tipo", l.tipo);
    e.campo("valor", l.valor);
    e.fim_objeto();
  }
  e.fim_lista();
  e.chave("por_forma").lista();
  for (const TotalForma& t : d.por_forma) {
    e.objeto();
    e.campo("entradas", t.entradas);
    e.campo("forma_nome", t.forma_nome);
    e.campo("saidas", t.saidas);
    e.campo("taxas", t.taxas);
    e.fim_objeto();
  }
  e.fim_lista();
  e.campo("sangrias", d.sangrias);
  e.campo("suprimentos", d.suprimentos);
  e.campo("total_entradas", d.total_entradas);
  e.campo("total_saidas", d.total_saidas);
  e.campo("total_taxas", d.total_taxas);
  e.fim_objeto();
  return std::move(e).terminar();
}

void caixa_movimento(Banco& banco, const std::optional<Sessao>& sessao, std::string_view data,
                     std::string_view tipo, int64_t valor, std::string_view descricao) {
  const Sessao& s = caixa_perfil_exigir(sessao);
  data_validar(data);
  // Only these two types are accepted. The value must be at least 1 and pass valor_conferir. The
  // direction comes from tipo, so withdrawals are stored as positive amounts and subtracted in
  // caixa_dia.
  if (tipo != "suprimento" && tipo != "sangria") falhar("Tipo inválido.");
  if (valor < 1) falhar("Informe o valor.");
  valor_conferir(valor);
  // The movement belongs to the day given; its time is that of its recording.
  banco
      .preparar(
          "INSERT INTO caixa_movimentos (data, tipo, valor, descricao, usuario_id, criado_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .com(data, tipo, valor, aparar(descricao), s.id, data_hora_agora())
      .executar();
}

// Unlike recording, deleting requires an administrator.
void caixa_movimento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  banco.preparar("DELETE FROM caixa_movimentos WHERE id = ?1").com(id).executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The write's description carries the amount read from the "valor" argument.
DescricaoEscrita lancamento_descrever(const Json& args) {
  return descricao_com_valor("O lançamento de caixa", inteiro_em(args, {"valor"}));
}

constexpr std::string_view caixa_conferir = "Confira no caixa do dia, em Financeiro.";
constexpr SentidoEscrita sentido_lancamento{lancamento_descrever, caixa_conferir};
// Deletion gives only where to check, since its only argument is the id.
constexpr SentidoEscrita sentido_exclusao{.onde_conferir = caixa_conferir};

// Each row names a command, declares its argument fields and gives a handler. The handler reads
// those arguments and calls the matching function above; write rows also point to their
// SentidoEscrita.
constexpr LinhaComando linhas[] = {
    {"caixa_dia",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"data", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     [](const Chamada& c) -> SaidaComando {
       const auto data = arg_texto(c.args, "data");
       return saida::Valor{caixa_dia_para_json(caixa_dia(*c.banco, c.sessao, data))};
     }},
    {"caixa_movimento",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"data", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"tipo", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"valor", TipoCampo::inteiro},
      {"descricao", TipoCampo::texto, Leitura::obrigatoria, 120}},
     [](const Chamada& c) -> SaidaComando {
       const auto data = arg_texto(c.args, "data");
       const auto tipo = arg_texto(c.args, "tipo");
       const int64_t valor = arg_inteiro(c.args, "valor");
       const auto descricao = arg_texto(c.args, "descricao");
       caixa_movimento(*c.banco, c.sessao, data, tipo, valor, descricao);
       // Recording and deleting answer null.
       return saida::Valor{nullptr};
     },
     &sentido_lancamento},
    {"caixa_movimento_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       caixa_movimento_excluir(*c.banco, c.sessao, arg_inteiro(c.args, "id"));
       return saida::Valor{nullptr};
     },
     &sentido_exclusao},
};

}  // namespace

// The table is handed out as a span over the static array.
std::span<const LinhaComando> linhas_caixa() {
  return linhas;
}

}  // namespace zantu
