#include "servicos/relatorios/rel_vendas.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/guardas.hpp"
#include "servicos/limites.hpp"
#include "servicos/periodo.hpp"
#include "servicos/relatorios/comum.hpp"

namespace zantu {

namespace {

// A payment method's line of the billing report; receipts without a method (or naming none that
// exists) share the one without id.
struct PorForma {
  std::optional<int64_t> id;
  std::string nome;
  int64_t valor = 0;
  int64_t taxa = 0;
};

}  // namespace

Json rel_faturamento(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                     std::string_view fim) {
  admin_exigir(sessao);
  // The period's receipts are read once, summed per day and method; the method, day and origin
  // totals are then added up here.
  std::vector<PorForma> formas;
  std::vector<std::pair<std::string, int64_t>> dias;
  int64_t recebido_os = 0, recebido_vendas = 0;
  {
    auto c = banco.preparar(
        "SELECT r.pago_em, f.id, COALESCE(f.nome, '—'), SUM(r.valor), SUM(r.taxa), "
        "COALESCE(SUM(CASE WHEN r.os_id IS NOT NULL THEN r.valor END), 0), "
        "COALESCE(SUM(CASE WHEN r.venda_id IS NOT NULL THEN r.valor END), 0) "
        "FROM recebimentos r LEFT JOIN vendas v ON v.id = r.venda_id "
        "LEFT JOIN formas_pagamento f ON f.id = r.forma_pagamento_id "
        "WHERE r.pago_em BETWEEN ?1 AND ?2 AND (v.id IS NULL OR v.status = 'finalizada') "
        "GROUP BY r.pago_em, f.id ORDER BY r.pago_em");
    c.com(inicio, fim);
    while (passo_somando(c)) {
      const std::string dia = c.texto(0);
      const std::optional<int64_t> forma = c.inteiro_opcional(1);
      const int64_t valor = soma_ler(c, 3), taxa = soma_ler(c, 4);
      auto it = std::find_if(formas.begin(), formas.end(),
                             [&](const PorForma& f) { return f.id == forma; });
      if (it == formas.end()) it = formas.insert(formas.end(), PorForma{forma, c.texto(2)});
      it->valor = valor_somar(it->valor, valor);
      it->taxa = valor_somar(it->taxa, taxa);
      if (dias.empty() || dias.back().first != dia) dias.emplace_back(dia, 0);
      dias.back().second = valor_somar(dias.back().second, valor);
      recebido_os = valor_somar(recebido_os, soma_ler(c, 5));
      recebido_vendas = valor_somar(recebido_vendas, soma_ler(c, 6));
    }
  }
  std::stable_sort(formas.begin(), formas.end(),
                   [](const PorForma& a, const PorForma& b) { return a.valor > b.valor; });
  Json recebido_por_forma = Json::array();
  int64_t recebido_taxas = 0;
  for (const PorForma& f : formas) {
    recebido_taxas = valor_somar(recebido_taxas, f.taxa);
    recebido_por_forma.push_back({{"nome", f.nome}, {"valor", f.valor}, {"taxa", f.taxa}});
  }
  Json por_dia = Json::array();
  for (const auto& [dia, valor] : dias) por_dia.push_back({{"nome", dia}, {"valor", valor}});

  // Only orders whose status is still the delivered one count.
  auto os = banco.preparar(
      "SELECT COALESCE(SUM(o.total), 0), COUNT(*) FROM ordens_servico o "
      "JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
      "WHERE o.data_entrega BETWEEN ?1 AND ?2");
  os.com(inicio, fim);
  linha_somando(os);
  auto vendas = banco.preparar(
      "SELECT COALESCE(SUM(total), 0), COUNT(*) FROM vendas "
      "WHERE status = 'finalizada' AND " ZANTU_DIA_NO_PERIODO("criado_em"));
  vendas.com(inicio, fim);
  linha_somando(vendas);

  return Json{{"recebido_por_forma", std::move(recebido_por_forma)},
              {"recebido_taxas", recebido_taxas},
              {"recebido_os", recebido_os},
              {"recebido_vendas", recebido_vendas},
              {"recebido_total", valor_somar(recebido_os, recebido_vendas)},
              {"vendido_os", soma_ler(os, 0)},
              {"vendido_vendas", soma_ler(vendas, 0)},
              {"qtd_os", os.inteiro(1)},
              {"qtd_vendas", vendas.inteiro(1)},
              {"por_dia", std::move(por_dia)}};
}

Json rel_mais_vendidos(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                       std::string_view fim) {
  admin_exigir(sessao);
  // A group's name and type are those of one of its lines. lower() folds ASCII letters only, so
  // free lines that differ in the case of an accented letter stay apart.
  auto c = banco.preparar(
      "SELECT nome, tipo, SUM(qtd), SUM(valor) FROM ("
      "SELECT COALESCE(k.nome, i.descricao) AS nome, COALESCE(k.tipo, 'produto') AS tipo, i.qtd, "
      "i.qtd * i.valor_unit - i.desconto AS valor, "
      "COALESCE('c' || i.catalogo_id, 'd' || lower(i.descricao)) AS chave "
      "FROM vendas v JOIN venda_itens i ON i.venda_id = v.id "
      "LEFT JOIN catalogo k ON k.id = i.catalogo_id "
      "WHERE v.status = 'finalizada' AND " ZANTU_DIA_NO_PERIODO("v.criado_em")
      " UNION ALL "
      "SELECT COALESCE(k.nome, i.descricao), "
      "CASE i.tipo WHEN 'servico' THEN 'servico' ELSE 'produto' END, i.qtd, "
      "i.qtd * i.valor_unit - i.desconto, "
      "COALESCE('c' || i.catalogo_id, 'd' || lower(i.descricao)) "
      "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
      "JOIN os_itens i ON i.os_id = o.id LEFT JOIN catalogo k ON k.id = i.catalogo_id "
      "WHERE o.data_entrega BETWEEN ?1 AND ?2) "
      "GROUP BY chave ORDER BY SUM(qtd) DESC, SUM(valor) DESC LIMIT 100");
  c.com(inicio, fim);
  Json lista = Json::array();
  while (passo_somando(c)) {
    lista.push_back({{"nome", c.texto(0)},
                     {"tipo", c.texto(1)},
                     {"qtd", c.inteiro(2)},
                     {"valor", soma_ler(c, 3)}});
  }
  return lista;
}

Json rel_compras_fornecedor(Banco& banco, const std::optional<Sessao>& sessao,
                            std::string_view inicio, std::string_view fim) {
  admin_exigir(sessao);
  // Drafts count (with nothing received yet); suppliers without orders in the period do not appear.
  auto c = banco.preparar(
      "SELECT f.nome, COUNT(p.id), COALESCE(SUM(p.total), 0), "
      "COALESCE(SUM((SELECT SUM(i.qtd_recebida * i.custo_unit) FROM compra_itens i "
      "WHERE i.compra_id = p.id)), 0) "
      "FROM compras p JOIN fornecedores f ON f.id = p.fornecedor_id "
      "WHERE p.status <> 'cancelado' AND " ZANTU_DIA_NO_PERIODO(
          "p.criado_em") " GROUP BY f.id ORDER BY 3 DESC");
  c.com(inicio, fim);
  Json lista = Json::array();
  while (passo_somando(c)) {
    lista.push_back({{"fornecedor", c.texto(0)},
                     {"pedidos", c.inteiro(1)},
                     {"total_pedido", soma_ler(c, 2)},
                     {"recebido", soma_ler(c, 3)}});
  }
  return lista;
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"rel_compras_fornecedor", TipoComando::ordinario, false,
     relatorio_periodo_executar<rel_compras_fornecedor>},
    {"rel_faturamento", TipoComando::ordinario, false, relatorio_periodo_executar<rel_faturamento>},
    {"rel_mais_vendidos", TipoComando::ordinario, false,
     relatorio_periodo_executar<rel_mais_vendidos>},
};

}  // namespace

std::span<const LinhaComando> linhas_rel_vendas() {
  return linhas;
}

}  // namespace zantu
