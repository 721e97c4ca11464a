#include "servicos/relatorios/rel_os.hpp"

#include <string>
#include <unordered_map>
#include <vector>

#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os.hpp"
#include "servicos/os/os_tecnicos.hpp"
#include "servicos/periodo.hpp"
#include "servicos/relatorios/comum.hpp"

namespace zantu {

Json rel_os_status(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                   std::string_view fim) {
  admin_exigir(sessao);
  // The period's orders are counted first, through the index on their creation, then set beside
  // every status; the status is the one they are in now.
  auto c = banco.preparar(
      "SELECT s.nome, s.cor, COALESCE(p.qtd, 0), COALESCE(p.valor, 0) FROM status_os s "
      "LEFT JOIN (SELECT status_id, COUNT(*) AS qtd, SUM(total) AS valor FROM ordens_servico "
      "WHERE " ZANTU_DIA_NO_PERIODO("criado_em") " GROUP BY status_id) p ON p.status_id = s.id "
      "ORDER BY s.ordem, s.id");
  c.com(inicio, fim);
  Json lista = Json::array();
  while (passo_somando(c)) {
    lista.push_back({{"status", c.texto(0)},
                     {"cor", c.texto(1)},
                     {"qtd", c.inteiro(2)},
                     {"valor", soma_ler(c, 3)}});
  }
  return lista;
}

namespace {

// ?1 now (local date and time), ?2 the days.
#define PARADOS_CONDICAO "s.finaliza = 0 AND julianday(?1) - julianday(o.atualizado_em) >= ?2"
constexpr ClausulaResumo clausula_parados = "WHERE " PARADOS_CONDICAO " ORDER BY o.atualizado_em";

}  // namespace

Json rel_parados(Banco& banco, const std::optional<Sessao>& sessao, int64_t dias) {
  sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  // Two statements whatever the number of rows: the rows, then every row's age.
  const std::vector<OsResumo> lista =
      os_resumos_consultar(banco, agora.substr(0, 10), clausula_parados, agora, dias);
  std::unordered_map<int64_t, int64_t> idades;
  {
    auto c = banco.preparar(
        "SELECT o.id, CAST(julianday(?1) - julianday(o.atualizado_em) AS INTEGER) "
        "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id WHERE " PARADOS_CONDICAO);
    c.com(agora, dias);
    while (c.passo()) idades.emplace(c.inteiro(0), c.inteiro(1));
  }
  Json saida = Json::array();
  auto& linhas = saida.get_ref<Json::array_t&>();
  linhas.reserve(lista.size());
  for (const OsResumo& r : lista) {
    const auto it = idades.find(r.id);
    auto& linha = linhas.emplace_back(Json::value_t::object).get_ref<Json::object_t&>();
    linha.emplace("os", os_resumo_para_json(r));
    linha.emplace("dias", it == idades.end() ? 0 : it->second);
  }
  return saida;
}

#undef PARADOS_CONDICAO

Json rel_comissoes(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                   std::string_view fim, std::optional<int64_t> usuario_id) {
  const Sessao& s = sessao_exigir(sessao);
  if (s.perfil == Perfil::atendente) falhar("Seu perfil não tem permissão para ver comissões.");
  if (s.perfil == Perfil::tecnico) usuario_id = s.id;

  // The commission base of each order comes with its line (the figures os_base_comissao reads),
  // so that the report costs one statement however many orders it covers.
  auto c = banco.preparar(
      "SELECT o.id, o.numero, k.nome, o.data_entrega, o.total, t.usuario_id, u.nome, "
      "t.comissao_tipo, t.comissao_pct, t.comissao_fixo, " ZANTU_OS_SOMA_COMISSIONAVEL("o.id")
      ", o.subtotal, o.recusado_em IS NOT NULL "
      "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id AND s.papel = 'entregue' "
      "JOIN clientes k ON k.id = o.cliente_id JOIN os_tecnicos t ON t.os_id = o.id "
      "JOIN usuarios u ON u.id = t.usuario_id "
      "WHERE o.data_entrega BETWEEN ?1 AND ?2 AND (?3 IS NULL OR t.usuario_id = ?3) "
      "ORDER BY u.nome COLLATE NOCASE, o.data_entrega, o.numero");
  c.com(inicio, fim, usuario_id);

  struct PorTecnico {
    int64_t usuario_id;
    std::string tecnico;
    int64_t qtd_os = 0;
    int64_t total = 0;
  };
  std::vector<PorTecnico> tecnicos;
  std::unordered_map<int64_t, std::size_t> posicao;
  Json linhas = Json::array();
  auto& linhas_json = linhas.get_ref<Json::array_t&>();
  int64_t total = 0;
  while (passo_somando(c)) {
    const int64_t total_os = c.inteiro(4);
    const int64_t tecnico_id = c.inteiro(5);
    const std::string tipo = c.texto(7);
    const double pct = c.real(8);
    const int64_t base =
        base_comissao_calcular(c.inteiro(10), c.inteiro(11), total_os, c.booleano(12));
    const int64_t valor = comissao_valor_calcular(tipo, pct, c.inteiro(9), base);
    // A year holds tens of thousands of lines: each is built in place, without the temporary
    // pairs of an initializer list.
    auto& linha = linhas_json.emplace_back(Json::value_t::object).get_ref<Json::object_t&>();
    linha.emplace("os_id", c.inteiro(0));
    linha.emplace("numero", c.inteiro(1));
    linha.emplace("cliente_nome", c.texto(2));
    linha.emplace("data_entrega", c.texto(3));
    linha.emplace("total_os", total_os);
    linha.emplace("base", base);
    linha.emplace("usuario_id", tecnico_id);
    linha.emplace("tecnico", c.texto(6));
    linha.emplace("comissao_tipo", tipo);
    linha.emplace("comissao_pct", pct);
    linha.emplace("valor", valor);
    const auto [it, nova] = posicao.try_emplace(tecnico_id, tecnicos.size());
    if (nova) tecnicos.push_back({tecnico_id, c.texto(6)});
    PorTecnico& t = tecnicos[it->second];
    ++t.qtd_os;
    t.total = valor_somar(t.total, valor);
    total = valor_somar(total, valor);
  }
  Json por_tecnico = Json::array();
  for (const PorTecnico& t : tecnicos) {
    por_tecnico.push_back({{"usuario_id", t.usuario_id},
                           {"tecnico", t.tecnico},
                           {"qtd_os", t.qtd_os},
                           {"total", t.total}});
  }
  return Json{
      {"linhas", std::move(linhas)}, {"por_tecnico", std::move(por_tecnico)}, {"total", total}};
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"rel_comissoes", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const std::string inicio = arg_texto(c.args, "inicio");
       const std::string fim = arg_texto(c.args, "fim");
       const auto usuario_id = arg_inteiro_opcional(c.args, "usuarioId");
       return saida::Valor{rel_comissoes(*c.banco, c.sessao, inicio, fim, usuario_id)};
     }},
    {"rel_os_status", TipoComando::ordinario, false, relatorio_periodo_executar<rel_os_status>},
    {"rel_parados", TipoComando::ordinario, false,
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
