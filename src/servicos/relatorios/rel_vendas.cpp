#include "servicos/relatorios/rel_vendas.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "nucleo/colunas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/financeiro/formas.hpp"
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

// The receipts that count: paid in the period, and not of a sale that exists but is not finished.
// The sales left out are looked up once; the sums walk the index on the payment date, which
// holds every column they read, in the order of the groups.
constexpr Colunas colunas_recebido{
    "r.pago_em",
    "r.forma_pagamento_id",
    "SUM(r.valor) AS recebido",
    "SUM(r.taxa) AS taxas",
    "COALESCE(SUM(CASE WHEN r.os_id IS NOT NULL THEN r.valor END), 0) AS recebido_os",
    "COALESCE(SUM(CASE WHEN r.venda_id IS NOT NULL THEN r.valor END), 0) AS recebido_vendas",
};
constexpr std::string_view sql_recebimentos_periodo =
    "FROM recebimentos r WHERE r.pago_em BETWEEN ?1 AND ?2 AND (r.venda_id IS NULL OR "
    "r.venda_id NOT IN (SELECT id FROM vendas WHERE status <> 'finalizada')) "
    "GROUP BY r.pago_em, r.forma_pagamento_id ORDER BY r.pago_em";

// What was sold in the period: the delivered orders' total and count, and the finished sales'.
constexpr Colunas colunas_os_entregues{"COALESCE(SUM(o.total), 0) AS vendido", "COUNT(*) AS qtd"};
constexpr Colunas colunas_vendas_finalizadas{"COALESCE(SUM(total), 0) AS vendido",
                                             "COUNT(*) AS qtd"};

}  // namespace

TextoJson rel_faturamento(Banco& banco, const std::optional<Sessao>& sessao,
                          std::string_view inicio, std::string_view fim) {
  admin_exigir(sessao);
  const auto nomes = formas_nomes(banco);
  // The period's receipts are read once, summed per day and method; the method, day and origin
  // totals are then added up here.
  std::vector<PorForma> formas;
  std::vector<std::pair<std::string, int64_t>> dias;
  int64_t recebido_os = 0, recebido_vendas = 0;
  {
    static const std::string sql = colunas_recebido.selecionar(sql_recebimentos_periodo);
    auto c = banco.preparar(sql);
    c.com(inicio, fim);
    constexpr const auto& k = colunas_recebido;
    while (passo_somando(c)) {
      std::string dia = c.texto(k["r.pago_em"]);
      std::optional<int64_t> forma = c.inteiro_opcional(k["r.forma_pagamento_id"]);
      const auto nome = forma ? nomes.find(*forma) : nomes.end();
      if (nome == nomes.end()) forma.reset();
      const int64_t valor = soma_ler(c, k["recebido"]);
      const int64_t taxa = soma_ler(c, k["taxas"]);
      auto it = std::find_if(formas.begin(), formas.end(),
                             [&](const PorForma& f) { return f.id == forma; });
      if (it == formas.end()) {
        it = formas.insert(formas.end(), PorForma{forma, nome == nomes.end() ? "—" : nome->second});
      }
      it->valor = valor_somar(it->valor, valor);
      it->taxa = valor_somar(it->taxa, taxa);
      if (dias.empty() || dias.back().first != dia) dias.emplace_back(std::move(dia), 0);
      dias.back().second = valor_somar(dias.back().second, valor);
      recebido_os = valor_somar(recebido_os, soma_ler(c, k["recebido_os"]));
      recebido_vendas = valor_somar(recebido_vendas, soma_ler(c, k["recebido_vendas"]));
    }
  }
  // The largest amount first.
  std::stable_sort(formas.begin(), formas.end(),
                   [](const PorForma& a, const PorForma& b) { return a.valor > b.valor; });
  int64_t recebido_taxas = 0;
  for (const PorForma& f : formas) recebido_taxas = valor_somar(recebido_taxas, f.taxa);

  // Only orders whose status is still the delivered one count.
  static const std::string sql_os = colunas_os_entregues.selecionar(
      "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
      "WHERE o.data_entrega BETWEEN ?1 AND ?2");
  auto os = banco.preparar(sql_os);
  os.com(inicio, fim);
  linha_somando(os);
  static const std::string sql_vendas = colunas_vendas_finalizadas.selecionar(
      "FROM vendas WHERE status = 'finalizada' AND " ZANTU_DIA_NO_PERIODO("criado_em"));
  auto vendas = banco.preparar(sql_vendas);
  vendas.com(inicio, fim);
  linha_somando(vendas);

  EscritorJson e;
  e.objeto();
  e.chave("por_dia").lista();
  for (const auto& [dia, valor] : dias)
    e.objeto().campo("nome", dia).campo("valor", valor).fim_objeto();
  e.fim_lista();
  e.campo("qtd_os", os.inteiro(colunas_os_entregues["qtd"]));
  e.campo("qtd_vendas", vendas.inteiro(colunas_vendas_finalizadas["qtd"]));
  e.campo("recebido_os", recebido_os);
  e.chave("recebido_por_forma").lista();
  for (const PorForma& f : formas) {
    e.objeto().campo("nome", f.nome).campo("taxa", f.taxa).campo("valor", f.valor).fim_objeto();
  }
  e.fim_lista();
  e.campo("recebido_taxas", recebido_taxas);
  e.campo("recebido_total", valor_somar(recebido_os, recebido_vendas));
  e.campo("recebido_vendas", recebido_vendas);
  e.campo("vendido_os", soma_ler(os, colunas_os_entregues["vendido"]));
  e.campo("vendido_vendas", soma_ler(vendas, colunas_vendas_finalizadas["vendido"]));
  e.fim_objeto();
  return std::move(e).terminar();
}

namespace {

// A best seller being added up: a catalogue item (by id) or a free text (by its ASCII-folded
// text, as the engine's lower() folds it). The type stays empty for a catalogue item until the
// catalogue names it; one missing from the catalogue is a product.
struct Vendido {
  std::string nome;
  std::string tipo;
  int64_t qtd = 0;
  int64_t valor = 0;
};

// `s` with its ASCII letters in lower case, into `destino` (whose room is kept between lines).
void ascii_minusculas(std::string_view s, std::string& destino) {
  destino.assign(s);
  for (char& ch : destino) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
}

// The lines of one half, added up by key. `ordem` keeps the keys in the order their first line
// came, so that the other half's groups are added to these as one pass over every line would add
// them.
struct Somados {
  std::unordered_map<int64_t, Vendido> por_item;
  std::unordered_map<std::string, Vendido> por_texto;
  std::vector<std::pair<std::optional<int64_t>, std::string>> ordem;
};

// The lines sold, of the sales and of the orders: the same columns under the same names, each
// list with its own type.
constexpr Colunas colunas_vendido_venda{"i.catalogo_id", "i.descricao",  "'produto' AS tipo",
                                        "i.qtd",         "i.valor_unit", "i.desconto"};
constexpr Colunas colunas_vendido_os{
    "i.catalogo_id",
    "i.descricao",
    "CASE i.tipo WHEN 'servico' THEN 'servico' ELSE 'produto' END AS tipo",
    "i.qtd",
    "i.valor_unit",
    "i.desconto",
};

// Adds up the lines of a statement that selects `k`. A free group keeps the text and type of its
// first line.
template <const auto& k>
void vendidos_somar(Comando& c, Somados& s, bool com_ordem) {
  std::string chave;
  while (c.passo()) {
    Vendido* v = nullptr;
    const std::optional<int64_t> catalogo_id = c.inteiro_opcional(k["i.catalogo_id"]);
    if (catalogo_id) {
      auto [it, novo] = s.por_item.try_emplace(*catalogo_id);
      v = &it->second;
      // The text of its first line names an item no longer in the catalogue.
      if (novo) {
        v->nome = c.texto(k["i.descricao"]);
        if (com_ordem) s.ordem.emplace_back(catalogo_id, std::string());
      }
    } else {
      const std::string_view descricao = c.vista(k["i.descricao"]);
      ascii_minusculas(descricao, chave);
      auto it = s.por_texto.find(chave);
      if (it == s.por_texto.end()) {
        it = s.por_texto.emplace(chave, Vendido{std::string(descricao), c.texto(k["tipo"])}).first;
        if (com_ordem) s.ordem.emplace_back(std::nullopt, chave);
      }
      v = &it->second;
    }
    const int64_t qtd = c.inteiro(k["i.qtd"]);
    const auto bruto = produto_checado(qtd, c.inteiro(k["i.valor_unit"]));
    const auto valor = bruto ? subtracao_checada(*bruto, c.inteiro(k["i.desconto"])) : std::nullopt;
    if (!valor) falhar(texto_valor_fora_do_limite);
    v->qtd = valor_somar(v->qtd, qtd);
    v->valor = valor_somar(v->valor, *valor);
  }
}

void vendido_juntar(Vendido& destino, const Vendido& v) {
  destino.qtd = valor_somar(destino.qtd, v.qtd);
  destino.valor = valor_somar(destino.valor, v.valor);
}

}  // namespace

TextoJson rel_mais_vendidos(Banco& banco, const std::optional<Sessao>& sessao,
                            std::string_view inicio, std::string_view fim) {
  admin_exigir(sessao);
  // The lines of finished sales made in the period and, at the same time on another connection,
  // those of orders delivered in it (and still delivered), added up here by key: grouping a year
  // of lines by text in the engine would sort every one of them. A refused quote delivered back
  // sold none of its items (its fee is billed, not sold).
  auto [somados, das_os] = em_paralelo(
      banco,
      [&](Banco& b) {
        static const std::string sql = colunas_vendido_venda.selecionar(
            "FROM vendas v JOIN venda_itens i ON i.venda_id = v.id "
            "WHERE " ZANTU_DIA_NO_PERIODO("v.criado_em") " AND v.id NOT IN "
            "(SELECT id FROM vendas WHERE status <> 'finalizada')");
        auto c = b.preparar(sql);
        c.com(inicio, fim);
        Somados s;
        vendidos_somar<colunas_vendido_venda>(c, s, false);
        return s;
      },
      [&](Banco& b) {
        static const std::string sql = colunas_vendido_os.selecionar(
            "FROM ordens_servico o "
            "JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
            "JOIN os_itens i ON i.os_id = o.id "
            "WHERE o.data_entrega BETWEEN ?1 AND ?2 AND o.recusado_em IS NULL");
        auto c = b.preparar(sql);
        c.com(inicio, fim);
        Somados s;
        vendidos_somar<colunas_vendido_os>(c, s, true);
        return s;
      });
  // The orders' groups join the sales' ones in the order their first lines came.
  for (const auto& [catalogo_id, texto] : das_os.ordem) {
    if (catalogo_id) {
      const Vendido& v = das_os.por_item.at(*catalogo_id);
      auto [it, novo] = somados.por_item.try_emplace(*catalogo_id);
      if (novo) it->second.nome = v.nome;
      vendido_juntar(it->second, v);
    } else {
      const Vendido& v = das_os.por_texto.at(texto);
      auto [it, novo] = somados.por_texto.try_emplace(texto);
      if (novo) {
        it->second.nome = v.nome;
        it->second.tipo = v.tipo;
      }
      vendido_juntar(it->second, v);
    }
  }
  auto& por_item = somados.por_item;
  auto& por_texto = somados.por_texto;

  struct Grupo {
    std::optional<int64_t> catalogo_id;
    Vendido* v;
  };
  std::vector<Grupo> grupos;
  grupos.reserve(por_item.size() + por_texto.size());
  for (auto& [id, v] : por_item) grupos.push_back({id, &v});
  for (auto& [texto, v] : por_texto) grupos.push_back({std::nullopt, &v});
  const std::size_t n = std::min<std::size_t>(grupos.size(), 100);
  std::partial_sort(grupos.begin(), grupos.begin() + static_cast<std::ptrdiff_t>(n), grupos.end(),
                    [](const Grupo& a, const Grupo& b) {
                      return a.v->qtd != b.v->qtd ? a.v->qtd > b.v->qtd : a.v->valor > b.v->valor;
                    });
  grupos.resize(n);

  // Catalogue items are named and typed by the catalogue, read for the ones answered.
  std::vector<int64_t> ids;
  for (const Grupo& g : grupos) {
    if (g.catalogo_id) ids.push_back(*g.catalogo_id);
  }
  if (!ids.empty()) {
    constexpr Colunas colunas{"id", "nome", "tipo"};
    static const std::string sql =
        colunas.selecionar("FROM catalogo WHERE id IN (SELECT value FROM json_each(?1))");
    auto k = banco.preparar(sql);
    k.com(Json(ids).dump());
    while (k.passo()) {
      Vendido& v = por_item.at(k.inteiro(colunas["id"]));
      v.nome = k.texto(colunas["nome"]);
      v.tipo = k.texto(colunas["tipo"]);
    }
  }
  EscritorJson e;
  e.lista();
  for (const Grupo& g : grupos) {
    const Vendido& v = *g.v;
    e.objeto();
    e.campo("nome", v.nome);
    e.campo("qtd", v.qtd);
    e.campo("tipo", v.tipo.empty() ? "produto" : v.tipo);
    e.campo("valor", v.valor);
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

TextoJson rel_compras_fornecedor(Banco& banco, const std::optional<Sessao>& sessao,
                                 std::string_view inicio, std::string_view fim) {
  admin_exigir(sessao);
  // Drafts count (with nothing received yet); suppliers without orders in the period do not appear.
  constexpr Colunas colunas{
      "f.nome",
      "COUNT(p.id) AS pedidos",
      "COALESCE(SUM(p.total), 0) AS total_pedido",
      "COALESCE(SUM((SELECT SUM(i.qtd_recebida * i.custo_unit) FROM compra_itens i "
      "WHERE i.compra_id = p.id)), 0) AS recebido",
  };
  static const std::string sql = colunas.selecionar(
      "FROM compras p JOIN fornecedores f ON f.id = p.fornecedor_id "
      "WHERE p.status <> 'cancelado' AND " ZANTU_DIA_NO_PERIODO(
          "p.criado_em") " GROUP BY f.id ORDER BY total_pedido DESC");
  auto c = banco.preparar(sql);
  c.com(inicio, fim);
  EscritorJson e;
  e.lista();
  while (passo_somando(c)) {
    e.objeto();
    e.campo("fornecedor", c.vista(colunas["f.nome"]));
    e.campo("pedidos", c.inteiro(colunas["pedidos"]));
    e.campo("recebido", soma_ler(c, colunas["recebido"]));
    e.campo("total_pedido", soma_ler(c, colunas["total_pedido"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"rel_compras_fornecedor",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     relatorio_periodo_executar<rel_compras_fornecedor>},
    {"rel_faturamento",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     relatorio_periodo_executar<rel_faturamento>},
    {"rel_mais_vendidos",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     relatorio_periodo_executar<rel_mais_vendidos>},
};

}  // namespace

std::span<const LinhaComando> linhas_rel_vendas() {
  return linhas;
}

}  // namespace zantu
