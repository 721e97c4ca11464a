#include "servicos/financeiro/receber.hpp"

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/taxas.hpp"
#include "servicos/financeiro/formas.hpp"

namespace zantu {

namespace {

// ?1 today, ?2 inicio, ?3 fim.
#define ZANTU_RECEBER_LISTA                                                                      \
  "SELECT r.id, CASE WHEN r.os_id IS NOT NULL THEN 'OS nº ' || printf('%06d', o.numero) "       \
  "ELSE 'Venda nº ' || v.numero END, r.os_id, r.venda_id, k.nome, "                             \
  "CASE WHEN k.id IS NULL THEN NULL WHEN k.whatsapp <> '' THEN k.whatsapp ELSE k.telefone END, " \
  "r.valor, r.parcela, r.vencimento, r.pago_em, fp.nome, "                                       \
  "r.pago_em IS NULL AND r.vencimento < ?1, COALESCE(r.pago_em, r.vencimento) "                  \
  "FROM recebimentos r LEFT JOIN ordens_servico o ON o.id = r.os_id "                            \
  "LEFT JOIN vendas v ON v.id = r.venda_id "                                                     \
  "LEFT JOIN clientes k ON k.id = COALESCE(o.cliente_id, v.cliente_id) "                         \
  "LEFT JOIN formas_pagamento fp ON fp.id = r.forma_pagamento_id "                               \
  "WHERE (v.id IS NULL OR v.status = 'finalizada') AND "

// The period's two halves each walk their own index in order, so the list needs no sort; open
// rows are kept off the payment-date index, whose one NULL key holds every open row.
constexpr ConsultasFiltro receber_sql = {
    ZANTU_RECEBER_LISTA "r.pago_em BETWEEN ?2 AND ?3 ORDER BY r.pago_em, r.id",
    ZANTU_RECEBER_LISTA "r.pago_em IS NULL ORDER BY r.vencimento, r.id",
    ZANTU_RECEBER_LISTA "r.pago_em IS NULL AND r.vencimento <= ?3 ORDER BY r.vencimento, r.id",
    ZANTU_RECEBER_LISTA
    "+r.pago_em IS NULL AND r.vencimento BETWEEN ?2 AND ?3 "
    "ORDER BY r.vencimento, r.id",
    0,
    12,
};

#undef ZANTU_RECEBER_LISTA

const Sessao& receber_perfil_exigir(const std::optional<Sessao>& sessao) {
  return perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

}  // namespace

Json receber_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f) {
  receber_perfil_exigir(sessao);
  Json lista = Json::array();
  auto& linhas = lista.get_ref<Json::array_t&>();
  filtro_percorrer(banco, receber_sql, f, [&](const Comando& c) {
    auto& l = linhas.emplace_back(Json::value_t::object).get_ref<Json::object_t&>();
    campo_no_fim(l, "cliente_nome", opcional_json(c.texto_opcional(4)));
    campo_no_fim(l, "cliente_telefone", opcional_json(c.texto_opcional(5)));
    campo_no_fim(l, "forma_nome", opcional_json(c.texto_opcional(10)));
    campo_no_fim(l, "id", c.inteiro(0));
    campo_no_fim(l, "origem", c.texto(1));
    campo_no_fim(l, "os_id", opcional_json(c.inteiro_opcional(2)));
    campo_no_fim(l, "pago_em", opcional_json(c.texto_opcional(9)));
    campo_no_fim(l, "parcela", c.texto(7));
    campo_no_fim(l, "valor", c.inteiro(6));
    campo_no_fim(l, "vencida", c.booleano(11));
    campo_no_fim(l, "vencimento", c.texto(8));
    campo_no_fim(l, "venda_id", opcional_json(c.inteiro_opcional(3)));
  });
  return lista;
}

void receber_baixar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, int64_t forma_id,
                    std::string_view data) {
  receber_perfil_exigir(sessao);
  data_validar(data);
  forma_existir(banco, forma_id);
  int64_t valor = 0;
  {
    auto c = banco.preparar("SELECT pago_em, valor FROM recebimentos WHERE id = ?1");
    if (!c.com(id).passo()) falhar("Recebimento não encontrado.");
    if (!c.nulo(0)) falhar("Este valor já foi recebido.");
    valor = c.inteiro(1);
  }
  // The rate of this moment: a later change of the method leaves this receipt as it is.
  const int64_t taxa = forma_taxa_calcular(banco, forma_id, valor);
  banco
      .preparar(
          "UPDATE recebimentos SET pago_em = ?1, forma_pagamento_id = ?2, taxa = ?3 "
          "WHERE id = ?4 AND pago_em IS NULL")
      .com(data, forma_id, taxa, id)
      .executar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr LinhaComando linhas[] = {
    {"receber_baixar", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const int64_t forma_id = arg_inteiro(c.args, "formaId");
       const auto data = arg_texto(c.args, "data");
       receber_baixar(*c.banco, c.sessao, id, forma_id, data);
       return saida::Valor{nullptr};
     }},
    {"receber_listar", TipoComando::ordinario, false,
     [](const Chamada& c) -> SaidaComando {
       const Filtro f = argumento(c.args, "f", filtro_de_json);
       return saida::Valor{receber_listar(*c.banco, c.sessao, f)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_receber() {
  return linhas;
}

}  // namespace zantu
