#include "servicos/relatorios/painel.hpp"

#include <optional>
#include <string>
#include <vector>

#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os.hpp"
#include "servicos/relatorios/comum.hpp"

namespace zantu {

namespace {

// The fifty orders are picked by their ids first, so that the summary columns are computed for
// them alone. ?1 today.
constexpr ClausulaResumo clausula_atrasadas =
    "WHERE o.id IN (SELECT a.id FROM ordens_servico a JOIN status_os b ON b.id = a.status_id "
    "WHERE b.finaliza = 0 AND a.previsao_entrega IS NOT NULL AND a.previsao_entrega < ?1 "
    "ORDER BY a.previsao_entrega, a.numero LIMIT 50) ORDER BY o.previsao_entrega, o.numero";
// Orders without a promised date come first: the engine orders nulls before every date.
constexpr ClausulaResumo clausula_prontas =
    "WHERE o.id IN (SELECT a.id FROM ordens_servico a JOIN status_os b ON b.id = a.status_id "
    "WHERE b.papel = 'pronta' ORDER BY a.previsao_entrega, a.numero LIMIT 50) "
    "ORDER BY o.previsao_entrega, o.numero";

// The month's receipts that count, and today's among them (?1 the month's first day, ?2 today).
constexpr Colunas colunas_recebido{
    "COALESCE(SUM(r.valor), 0) AS recebido_mes", "COALESCE(SUM(r.taxa), 0) AS taxas_mes",
    "COALESCE(SUM(CASE WHEN r.pago_em = ?2 THEN r.valor END), 0) AS recebido_hoje"};
// A status that does not finish an order, with the orders in it.
constexpr Colunas colunas_por_status{"s.id", "s.nome", "s.cor", "s.papel", "COUNT(o.id) AS qtd"};

template <class... A>
int64_t soma(Banco& banco, std::string_view sql, const A&... valores) {
  auto c = banco.preparar(sql);
  c.com(valores...);
  linha_somando(c);
  return soma_ler(c, 0);
}

void financeiro_para_json(EscritorJson& e, Banco& banco, const std::string& mes,
                          const std::string& hoje) {
  // The receipts that count: those of service orders and of finished sales. Today is in this
  // month, so today's receipts are summed in the same pass.
  int64_t recebido_mes = 0, taxas_mes = 0, recebido_hoje = 0;
  {
    static const std::string sql = colunas_recebido.selecionar(
        "FROM recebimentos r LEFT JOIN vendas v ON v.id = r.venda_id "
        "WHERE (v.id IS NULL OR v.status = 'finalizada') AND r.pago_em >= ?1");
    auto c = banco.preparar(sql);
    c.com(mes, hoje);
    linha_somando(c);
    recebido_mes = soma_ler(c, colunas_recebido["recebido_mes"]);
    taxas_mes = soma_ler(c, colunas_recebido["taxas_mes"]);
    recebido_hoje = soma_ler(c, colunas_recebido["recebido_hoje"]);
  }
  // A delivered order counts by its delivery date while it is still delivered; a sale by the
  // instant it was made. Neither month condition has an upper bound.
  const int64_t vendido_os = soma(banco,
                                  "SELECT COALESCE(SUM(o.total), 0) FROM ordens_servico o "
                                  "JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
                                  "WHERE o.data_entrega >= ?1",
                                  mes);
  const int64_t vendido_vendas = soma(
      banco,
      "SELECT COALESCE(SUM(total), 0) FROM vendas WHERE status = 'finalizada' AND criado_em >= ?1",
      mes);
  // The index of the unpaid receipts is named: the planner, knowing only the average count of a
  // payment date, would take the index on the payment date for the unpaid ones.
  const int64_t a_receber_vencido =
      soma(banco,
           "SELECT COALESCE(SUM(r.valor), 0) FROM recebimentos r INDEXED BY ix_receb_aberto "
           "LEFT JOIN vendas v ON v.id = r.venda_id WHERE (v.id IS NULL OR v.status = "
           "'finalizada') AND r.pago_em IS NULL AND r.vencimento < ?1",
           hoje);
  const int64_t a_pagar_ate_hoje = soma(banco,
                                        "SELECT COALESCE(SUM(valor), 0) FROM contas_pagar "
                                        "WHERE pago_em IS NULL AND vencimento <= ?1",
                                        hoje);
  e.objeto();
  e.campo("a_pagar_ate_hoje", a_pagar_ate_hoje);
  e.campo("a_receber_vencido", a_receber_vencido);
  e.campo("recebido_hoje", recebido_hoje);
  e.campo("recebido_mes", recebido_mes);
  e.campo("taxas_mes", taxas_mes);
  e.campo("vendido_mes", valor_somar(vendido_os, vendido_vendas));
  e.fim_objeto();
}

int64_t contar(Banco& banco, std::string_view sql, const std::string& valor) {
  auto c = banco.preparar(sql);
  c.com(valor).uma_linha();
  return c.inteiro(0);
}

}  // namespace

TextoJson painel(Banco& banco, const std::optional<Sessao>& sessao) {
  const Sessao& s = sessao_exigir(sessao);
  const std::string hoje = data_hoje();
  const std::string mes = hoje.substr(0, 8) + "01";

  struct PorStatus {
    int64_t id;
    std::string nome, cor;
    std::optional<std::string> papel;
    int64_t qtd;
  };
  std::vector<PorStatus> por_status;
  int64_t em_andamento = 0;
  {
    static const std::string sql = colunas_por_status.selecionar(
        "FROM status_os s LEFT JOIN ordens_servico o ON o.status_id = s.id WHERE s.finaliza = 0 "
        "GROUP BY s.id ORDER BY s.ordem, s.id");
    auto c = banco.preparar(sql);
    constexpr const auto& k = colunas_por_status;
    while (c.passo()) {
      const int64_t qtd = c.inteiro(k["qtd"]);
      em_andamento += qtd;
      por_status.push_back({.id = c.inteiro(k["s.id"]),
                            .nome = c.texto(k["s.nome"]),
                            .cor = c.texto(k["s.cor"]),
                            .papel = c.texto_opcional(k["s.papel"]),
                            .qtd = qtd});
    }
  }
  const int64_t abertas_mes =
      contar(banco, "SELECT COUNT(*) FROM ordens_servico WHERE criado_em >= ?1", mes);
  const int64_t estoque_baixo = [&] {
    auto c = banco.preparar(
        "SELECT COUNT(*) FROM catalogo k JOIN estoque_saldos v ON v.catalogo_id = k.id "
        "WHERE k.controla_estoque = 1 AND k.ativo = 1 AND v.fisico - v.reservado < "
        "k.estoque_minimo");
    c.uma_linha();
    return c.inteiro(0);
  }();
  const bool com_dinheiro = s.perfil == Perfil::administrador || s.perfil == Perfil::atendente;

  EscritorJson e;
  e.objeto();
  e.campo("abertas_mes", abertas_mes);
  os_resumos_para_json(e.chave("atrasadas"), banco, hoje, clausula_atrasadas, hoje);
  e.campo("em_andamento", em_andamento);
  e.campo("estoque_baixo", estoque_baixo);
  e.chave("financeiro");
  if (com_dinheiro) {
    financeiro_para_json(e, banco, mes, hoje);
  } else {
    e.nulo();
  }
  e.chave("por_status").lista();
  for (const PorStatus& p : por_status) {
    e.objeto();
    e.campo("cor", p.cor);
    e.campo("nome", p.nome);
    e.campo("papel", p.papel);
    e.campo("qtd", p.qtd);
    e.campo("status_id", p.id);
    e.fim_objeto();
  }
  e.fim_lista();
  os_resumos_para_json(e.chave("prontas"), banco, hoje, clausula_prontas);
  e.fim_objeto();
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"painel",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando { return saida::Valor{painel(*c.banco, c.sessao)}; }},
};

}  // namespace

std::span<const LinhaComando> linhas_painel() {
  return linhas;
}

}  // namespace zantu
