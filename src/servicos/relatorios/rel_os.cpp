#include "servicos/relatorios/rel_os.hpp"

#include <algorithm>
#include <chrono>
#include <string>
#include <unordered_map>
#include <vector>

#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os.hpp"
#include "servicos/os/os_tecnicos.hpp"
#include "servicos/periodo.hpp"
#include "servicos/relatorios/comum.hpp"

namespace zantu {

namespace {
// A status with the count and the sum of the period's orders in it.
constexpr Colunas colunas_os_status{"s.nome", "s.cor", "COALESCE(p.qtd, 0) AS qtd",
                                    "COALESCE(p.valor, 0) AS valor"};
}  // namespace

TextoJson rel_os_status(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim) {
  admin_exigir(sessao);
  // The period's orders are counted first, through the index on their creation, then set beside
  // every status; the status is the one they are in now.
  static const std::string sql = colunas_os_status.selecionar(
      "FROM status_os s "
      "LEFT JOIN (SELECT status_id, COUNT(*) AS qtd, SUM(total) AS valor FROM ordens_servico "
      "WHERE " ZANTU_DIA_NO_PERIODO("criado_em") " GROUP BY status_id) p ON p.status_id = s.id "
      "ORDER BY s.ordem, s.id");
  auto c = banco.preparar(sql);
  c.com(inicio, fim);
  constexpr const auto& k = colunas_os_status;
  EscritorJson e;
  e.lista();
  while (passo_somando(c)) {
    e.objeto();
    e.campo("cor", c.vista(k["s.cor"]));
    e.campo("qtd", c.inteiro(k["qtd"]));
    e.campo("status", c.vista(k["s.nome"]));
    e.campo("valor", soma_ler(c, k["valor"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

namespace {

// ?1 now (local date and time), ?2 the days.
#define PARADOS_CONDICAO "s.finaliza = 0 AND julianday(?1) - julianday(o.atualizado_em) >= ?2"
constexpr ClausulaResumo clausula_parados = "WHERE " PARADOS_CONDICAO " ORDER BY o.atualizado_em";
// Each stalled order with its whole days since its last change.
constexpr Colunas colunas_idade{
    "o.id", "CAST(julianday(?1) - julianday(o.atualizado_em) AS INTEGER) AS dias"};

}  // namespace

TextoJson rel_parados(Banco& banco, const std::optional<Sessao>& sessao, int64_t dias) {
  sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  // Two statements whatever the number of rows: every row's age, then the rows.
  std::unordered_map<int64_t, int64_t> idades;
  {
    static const std::string sql = colunas_idade.selecionar(
        "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id WHERE " PARADOS_CONDICAO);
    auto c = banco.preparar(sql);
    c.com(agora, dias);
    while (c.passo()) {
      idades.emplace(c.inteiro(colunas_idade["o.id"]), c.inteiro(colunas_idade["dias"]));
    }
  }
  const std::string hoje = agora.substr(0, 10);
  auto c = banco.preparar(os_resumo_sql(clausula_parados));
  c.com(agora, dias);
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  while (c.passo()) {
    const auto it = idades.find(c.inteiro(colunas_os_resumo["o.id"]));
    e.objeto();
    e.campo("dias", it == idades.end() ? 0 : it->second);
    os_resumo_para_json(e.chave("os"), c, hoje);
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

#undef PARADOS_CONDICAO

namespace {

// The lines of a part of the period, each written as its JSON object, back to back, with what
// putting the parts together and the sums per technician need.
struct LinhasComissao {
  struct Linha {
    std::size_t inicio, fim;  // its object in `texto`
    std::size_t tecnico;      // in `tecnicos`
    std::string data_entrega;
    int64_t numero;
    int64_t valor;
  };
  struct Tecnico {
    int64_t usuario_id;
    std::string nome;
  };
  std::string texto;
  std::vector<Linha> linhas;
  std::vector<Tecnico> tecnicos;
};

// ?1, ?2 the period; ?3 the technician or null; ?4 and ?5 the part of the period, each end null
// for none (the part's days from ?4 on, before ?5). The commission base of each order comes with
// its line (the figures os_base_comissao reads), so that the report costs one statement however
// many orders it covers. The lines come by delivery date, as the index walks the orders; they are
// put in the report's order here, where a year of them sorts in a fraction of the engine's time.
// A technician's line on a delivered order, with the figures of the order's commission base.
constexpr Colunas colunas_comissao{"o.id",
                                   "o.numero",
                                   "k.nome",
                                   "o.data_entrega",
                                   "o.total",
                                   "t.usuario_id",
                                   "u.nome",
                                   "t.comissao_tipo",
                                   "t.comissao_pct",
                                   "t.comissao_fixo",
                                   ZANTU_OS_SOMA_COMISSIONAVEL("o") " AS soma_comissionavel",
                                   "o.subtotal",
                                   "o.recusado_em IS NOT NULL AS recusado"};

LinhasComissao comissoes_ler(Banco& banco, std::string_view inicio, std::string_view fim,
                             std::optional<int64_t> usuario_id,
                             std::optional<std::string> parte_inicio,
                             std::optional<std::string> parte_fim) {
  static const std::string sql = colunas_comissao.selecionar(
      "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
      "JOIN clientes k ON k.id = o.cliente_id JOIN os_tecnicos t ON t.os_id = o.id "
      "JOIN usuarios u ON u.id = t.usuario_id "
      "WHERE o.data_entrega BETWEEN ?1 AND ?2 AND (?3 IS NULL OR t.usuario_id = ?3) "
      "AND (?4 IS NULL OR o.data_entrega >= ?4) AND (?5 IS NULL OR o.data_entrega < ?5)");
  auto c = banco.preparar(sql);
  c.com(inicio, fim, usuario_id, parte_inicio, parte_fim);
  constexpr const auto& k = colunas_comissao;
  LinhasComissao r;
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  std::unordered_map<int64_t, std::size_t> posicao;
  while (passo_somando(c)) {
    const int64_t total_os = c.inteiro(k["o.total"]);
    const int64_t tecnico_id = c.inteiro(k["t.usuario_id"]);
    const std::string_view tipo = c.vista(k["t.comissao_tipo"]);
    const double pct = c.real(k["t.comissao_pct"]);
    const int64_t base =
        base_comissao_calcular(c.inteiro(k["soma_comissionavel"]), c.inteiro(k["o.subtotal"]),
                               total_os, c.booleano(k["recusado"]));
    const int64_t valor = comissao_valor_calcular(tipo, pct, c.inteiro(k["t.comissao_fixo"]), base);
    const auto [it, novo] = posicao.try_emplace(tecnico_id, r.tecnicos.size());
    if (novo) r.tecnicos.push_back({tecnico_id, c.texto(k["u.nome"])});
    const std::string_view data = c.vista(k["o.data_entrega"]);
    const int64_t numero = c.inteiro(k["o.numero"]);
    e.objeto();
    const std::size_t inicio_linha = e.tamanho() - 1;
    e.campo("base", base);
    e.campo("cliente_nome", c.vista(k["k.nome"]));
    e.campo("comissao_pct", pct);
    e.campo("comissao_tipo", tipo);
    e.campo("data_entrega", data);
    e.campo("numero", numero);
    e.campo("os_id", c.inteiro(k["o.id"]));
    e.campo("tecnico", c.vista(k["u.nome"]));
    e.campo("total_os", total_os);
    e.campo("usuario_id", tecnico_id);
    e.campo("valor", valor);
    e.fim_objeto();
    r.linhas.push_back({inicio_linha, e.tamanho(), it->second, std::string(data), numero, valor});
  }
  r.texto = std::move(e).terminar().texto;
  return r;
}

// A line of one of the parts.
struct RefLinha {
  const LinhasComissao* parte;
  const LinhasComissao::Linha* linha;
};

// Every line of the parts in the report's order: by technician name as Portuguese orders names,
// without regard to case (technicians whose names differ only so share their place, their lines
// interleaved), then delivery date, then number.
std::vector<RefLinha> comissoes_ordenar(const std::vector<LinhasComissao>& partes) {
  std::vector<std::string_view> nomes;
  for (const auto& p : partes) {
    for (const auto& t : p.tecnicos) nomes.push_back(t.nome);
  }
  const auto antes = [](std::string_view a, std::string_view b) {
    return nomes_comparar(a, b, false) < 0;
  };
  std::sort(nomes.begin(), nomes.end(), antes);
  nomes.erase(std::unique(nomes.begin(), nomes.end(),
                          [](std::string_view a, std::string_view b) {
                            return nomes_comparar(a, b, false) == 0;
                          }),
              nomes.end());
  std::vector<std::vector<RefLinha>> grupos(nomes.size());
  for (const auto& p : partes) {
    std::vector<std::size_t> grupo_do_tecnico;
    for (const auto& t : p.tecnicos) {
      grupo_do_tecnico.push_back(static_cast<std::size_t>(
          std::lower_bound(nomes.begin(), nomes.end(), t.nome, antes) - nomes.begin()));
    }
    for (const auto& l : p.linhas) grupos[grupo_do_tecnico[l.tecnico]].push_back({&p, &l});
  }
  // The parts come in the order of their days and each part's lines by day already: within a
  // day, by number.
  const auto antes_na_data = [](const RefLinha& a, const RefLinha& b) {
    if (a.linha->data_entrega != b.linha->data_entrega) {
      return a.linha->data_entrega < b.linha->data_entrega;
    }
    return a.linha->numero < b.linha->numero;
  };
  std::vector<RefLinha> ordem;
  for (auto& g : grupos) {
    if (!std::is_sorted(g.begin(), g.end(), antes_na_data)) {
      std::stable_sort(g.begin(), g.end(), antes_na_data);
    }
    ordem.insert(ordem.end(), g.begin(), g.end());
  }
  return ordem;
}

// The day halfway through a period of real dates at least two days long, which splits it in two
// parts; none otherwise.
std::optional<std::string> periodo_meio(std::string_view inicio, std::string_view fim) {
  const auto a = data_ler(inicio), b = data_ler(fim);
  if (!a || !b) return std::nullopt;
  using namespace std::chrono;
  const sys_days da{year{a->ano} / month{a->mes} / day{a->dia}};
  const sys_days db{year{b->ano} / month{b->mes} / day{b->dia}};
  if (db - da < days{1}) return std::nullopt;
  const year_month_day m{da + (db - da + days{1}) / 2};
  return data_texto(Data{static_cast<int>(m.year()), static_cast<unsigned>(m.month()),
                         static_cast<unsigned>(m.day())});
}

}  // namespace

TextoJson rel_comissoes(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim, std::optional<int64_t> usuario_id) {
  const Sessao& s = sessao_exigir(sessao);
  if (s.perfil == Perfil::atendente) falhar("Seu perfil não tem permissão para ver comissões.");
  if (s.perfil == Perfil::tecnico) usuario_id = s.id;

  // A long period is read in two parts at once, one on another connection; their lines are put
  // in the report's order as they are copied into the answer.
  std::vector<LinhasComissao> partes;
  if (const auto meio = periodo_meio(inicio, fim)) {
    auto [antes, depois] = em_paralelo(
        banco,
        [&](Banco& b) { return comissoes_ler(b, inicio, fim, usuario_id, std::nullopt, meio); },
        [&](Banco& b) { return comissoes_ler(b, inicio, fim, usuario_id, meio, std::nullopt); });
    partes.push_back(std::move(antes));
    partes.push_back(std::move(depois));
  } else {
    partes.push_back(comissoes_ler(banco, inicio, fim, usuario_id, std::nullopt, std::nullopt));
  }

  struct PorTecnico {
    int64_t usuario_id;
    std::string tecnico;
    int64_t qtd_os = 0;
    int64_t total = 0;
  };
  std::vector<PorTecnico> tecnicos;
  std::unordered_map<int64_t, std::size_t> posicao;
  int64_t total = 0;
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.objeto();
  e.chave("linhas").lista();
  for (const RefLinha& r : comissoes_ordenar(partes)) {
    const LinhasComissao::Linha& l = *r.linha;
    e.escrito(std::string_view(r.parte->texto).substr(l.inicio, l.fim - l.inicio));
    const LinhasComissao::Tecnico& t = r.parte->tecnicos[l.tecnico];
    const auto [it, nova] = posicao.try_emplace(t.usuario_id, tecnicos.size());
    if (nova) tecnicos.push_back({t.usuario_id, t.nome});
    PorTecnico& pt = tecnicos[it->second];
    ++pt.qtd_os;
    pt.total = valor_somar(pt.total, l.valor);
    total = valor_somar(total, l.valor);
  }
  e.fim_lista();
  e.chave("por_tecnico").lista();
  for (const PorTecnico& t : tecnicos) {
    e.objeto();
    e.campo("qtd_os", t.qtd_os);
    e.campo("tecnico", t.tecnico);
    e.campo("total", t.total);
    e.campo("usuario_id", t.usuario_id);
    e.fim_objeto();
  }
  e.fim_lista();
  e.campo("total", total);
  e.fim_objeto();
  return std::move(e).terminar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"rel_comissoes",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"usuarioId", TipoCampo::inteiro, Leitura::opcional}},
     [](const Chamada& c) -> SaidaComando {
       const std::string inicio = arg_texto(c.args, "inicio");
       const std::string fim = arg_texto(c.args, "fim");
       const auto usuario_id = arg_inteiro_opcional(c.args, "usuarioId");
       return saida::Valor{rel_comissoes(*c.banco, c.sessao, inicio, fim, usuario_id)};
     }},
    {"rel_os_status",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"inicio", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
      {"fim", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto}},
     relatorio_periodo_executar<rel_os_status>},
    {"rel_parados",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"dias", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t dias = arg_inteiro(c.args, "dias");
       return saida::Valor{rel_parados(*c.banco, c.sessao, dias)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_rel_os() {
  return linhas;
}

}  // namespace zantu
