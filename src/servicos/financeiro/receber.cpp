#include "servicos/financeiro/receber.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/taxas.hpp"
#include "servicos/financeiro/formas.hpp"

namespace zantu {

namespace {

// ?1 today, ?2 inicio, ?3 fim. The origin's text and the customer's phone are made from their
// columns here: the engine's printf() and CASE cost more than the rest of each row.
#define ZANTU_RECEBER_LISTA                                                                        \
  "SELECT r.id, r.os_id, o.numero, r.venda_id, v.numero, k.id, k.nome, k.whatsapp, k.telefone, "   \
  "r.valor, r.parcela, r.vencimento, r.pago_em, fp.nome, r.pago_em IS NULL AND r.vencimento < ?1 " \
  "FROM recebimentos r LEFT JOIN ordens_servico o ON o.id = r.os_id "                              \
  "LEFT JOIN vendas v ON v.id = r.venda_id "                                                       \
  "LEFT JOIN clientes k ON k.id = COALESCE(o.cliente_id, v.cliente_id) "                           \
  "LEFT JOIN formas_pagamento fp ON fp.id = r.forma_pagamento_id "                                 \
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
    11,
};

#undef ZANTU_RECEBER_LISTA

// "OS nº 000042" (the number as printf('%06d') writes it, 0 for an order that is gone) or
// "Venda nº 17" (nothing for a sale that is gone).
void origem_escrever(EscritorJson& e, const Comando& c) {
  if (!c.nulo(1)) {
    e.valor(fmt::format("OS nº {:06}", c.inteiro(2)));
  } else if (c.nulo(4)) {
    e.valor("");
  } else {
    e.valor(fmt::format("Venda nº {}", c.vista(4)));
  }
}

// The customer's WhatsApp number when there is one, else the phone; null without a customer.
std::optional<std::string_view> telefone(const Comando& c) {
  if (c.nulo(5)) return std::nullopt;
  if (!c.nulo(7) && !c.vista(7).empty()) return c.vista(7);
  return c.vista_opcional(8);
}

const Sessao& receber_perfil_exigir(const std::optional<Sessao>& sessao) {
  return perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
}

}  // namespace

TextoJson receber_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f) {
  receber_perfil_exigir(sessao);
  EscritorJson e;
  e.lista();
  filtro_percorrer(banco, receber_sql, f, [&](const Comando& c) {
    e.objeto();
    e.campo("cliente_nome", c.vista_opcional(6));
    e.campo("cliente_telefone", telefone(c));
    e.campo("forma_nome", c.vista_opcional(13));
    e.campo("id", c.inteiro(0));
    origem_escrever(e.chave("origem"), c);
    e.campo("os_id", c.inteiro_opcional(1));
    e.campo("pago_em", c.vista_opcional(12));
    e.campo("parcela", c.vista(10));
    e.campo("valor", c.inteiro(9));
    e.campo("vencida", c.booleano(14));
    e.campo("vencimento", c.vista(11));
    e.campo("venda_id", c.inteiro_opcional(3));
    e.fim_objeto();
  });
  e.fim_lista();
  return std::move(e).terminar();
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
