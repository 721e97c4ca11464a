/*
 * Registers and removes the payments of a service order, each inside one transaction that also
 * renumbers the order's receipts and writes a line to its history. Adding checks the amount, the
 * due date and the payment method, loads the order's state, and refuses any amount that would take
 * the total received past the order's total. Removing loads the receipt, passes the order's
 * finalized flag to os_finalizada_bloquear, deletes it and renumbers the rest. The command rows at
 * the end read the JSON arguments and call these two functions.
 */
#include "servicos/os/os_recebimentos.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/financeiro/formas.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_sentido.hpp"

namespace zantu {

// valor and a_prazo are required, the method, due date and valor_dado may be absent, and
// observacao is read with a limit of 200.
constexpr Campo campos_recebimento_in[] = {
    {"valor", TipoCampo::inteiro},
    {"forma_pagamento_id", TipoCampo::inteiro, Leitura::opcional},
    {"a_prazo", TipoCampo::booleano},
    {"vencimento", TipoCampo::texto, Leitura::opcional, comprimento::curto},
    {"observacao", TipoCampo::texto, Leitura::padrao, 200},
    {"valor_dado", TipoCampo::inteiro, Leitura::opcional},
};
constexpr Registro registro_recebimento_in{"RecebimentoIn", campos_recebimento_in};

// An empty vencimento is kept as it is here; os_recebimento_adicionar treats it as absent.
RecebimentoIn recebimento_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_recebimento_in);
  RecebimentoIn r;
  r.valor = o.inteiro("valor");
  r.forma_pagamento_id = o.inteiro_opcional("forma_pagamento_id");
  r.a_prazo = o.booleano("a_prazo");
  r.vencimento = o.texto_opcional("vencimento");
  r.observacao = o.texto_ou("observacao", "");
  r.valor_dado = o.inteiro_opcional("valor_dado");
  return r;
}

namespace {

// An order's receipts are labelled as a sale's are, "k/n" by the order they were registered in, so
// that two of them due on different days never read as two "1/1" in the receivables.
void os_parcelas_numerar(Banco& banco, int64_t os_id) {
  // Recomputes every receipt of the order: its count is the number of the order's receipts with an
  // id up to its own, and the total is all of them. Ids 7, 9 and 12 read "1/3", "2/3" and "3/3";
  // after 9 is deleted, 12 reads "2/2". It must run after every insert and delete.
  banco
      .preparar(
          "UPDATE recebimentos SET parcela = (SELECT COUNT(*) FROM recebimentos r "
          "WHERE r.os_id = recebimentos.os_id AND r.id <= recebimentos.id) || '/' || "
          "(SELECT COUNT(*) FROM recebimentos r WHERE r.os_id = recebimentos.os_id) "
          "WHERE os_id = ?1")
      .com(os_id)
      .executar();
}

}  // namespace

int64_t os_recebimento_adicionar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                                 const RecebimentoIn& r) {
  // Only administrators and attendants; the amount must be positive and pass valor_conferir, and
  // valor_dado is checked against it and the credit flag.
  const Sessao& s = perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  if (r.valor <= 0) falhar("Informe o valor.");
  valor_conferir(r.valor);
  valor_dado_conferir(r.valor_dado, r.valor, r.a_prazo);
  const std::string agora = data_hora_agora();
  // The date part of agora, its first ten characters.
  const std::string hoje = agora.substr(0, 10);
  std::string vencimento;
  // A non-empty due date is validated and used; without one, a credit entry fails and a payment
  // made now falls due today.
  if (r.vencimento && !r.vencimento->empty()) {
    data_validar(*r.vencimento);
    vencimento = *r.vencimento;
  } else if (r.a_prazo) {
    falhar("Informe o vencimento do valor a prazo.");
  } else {
    vencimento = hoje;
  }

  // The input checks come first; the order's state and totals are read inside the transaction.
  Transacao tx(banco);
  const OsEstado estado = os_estado_carregar(banco, os_id);
  if (estado.papel == "cancelada") falhar("OS cancelada não recebe pagamento.");
  // An inactive method still exists: older payments keep naming it.
  if (r.forma_pagamento_id) forma_existir(banco, *r.forma_pagamento_id);
  // A payment made now must name its method; a credit entry may leave it out.
  if (!r.forma_pagamento_id && !r.a_prazo) falhar("Escolha a forma de pagamento.");

  const OsRecebido atual = os_total_recebido(banco, os_id);
  // soma_checada gives nothing on overflow, which counts as too much. With a total of 10000, 7000
  // received and 4000 given, 11000 passes the total and the message names 3000 as missing; the max
  // keeps that at 0 if more was received than the total.
  const auto depois = soma_checada(r.valor, atual.recebido);
  if (!depois || *depois > atual.total) {
    const int64_t falta =
        std::max<int64_t>(subtracao_checada(atual.total, atual.recebido).value_or(0), 0);
    falhar(fmt::format("Valor maior que o que falta receber ({}).", dinheiro_formatar(falta)));
  }

  const std::optional<std::string> pago_em =
      r.a_prazo ? std::nullopt : std::optional<std::string>(hoje);
  // A credit entry has no paid date and no fee; a payment made now is paid today with its fee
  // worked out from the method and the amount at this moment.
  const int64_t taxa = r.a_prazo ? 0 : forma_taxa_calcular(banco, r.forma_pagamento_id, r.valor);
  banco
      .preparar(
          "INSERT INTO recebimentos (os_id, valor, forma_pagamento_id, vencimento, pago_em, "
          "observacao, usuario_id, taxa, criado_em, valor_dado) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
      .com(os_id, r.valor, r.forma_pagamento_id, vencimento, pago_em, aparar(r.observacao), s.id,
           taxa, agora, r.valor_dado)
      .executar();
  // Read right after the insert, before the renumbering runs its own statement.
  const int64_t id = banco.ultimo_id();
  os_parcelas_numerar(banco, os_id);
  const std::string acao =
      r.a_prazo
          ? fmt::format("Lançado a prazo: {} (vence {})", dinheiro_formatar(r.valor), vencimento)
          : fmt::format("Pagamento registrado: {}", dinheiro_formatar(r.valor));
  // A history line with no status pair.
  os_historico_registrar(banco, os_id, s.id, acao, std::nullopt, std::nullopt, agora);
  tx.confirmar();
  return id;
}

namespace {
// What removing a receipt needs: its order and the amount its history line names.
constexpr Colunas colunas_recebimento_excluido{"os_id", "valor"};
}  // namespace

void os_recebimento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  const Sessao& s = perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  const std::string agora = data_hora_agora();
  // The deletion and its history line stand or fall together, so that no payment disappears
  // without a trace.
  Transacao tx(banco);
  int64_t os_id = 0;
  int64_t valor = 0;
  {
    // Built once; only receipts tied to an order are found, any other id fails as not found.
    static const std::string sql = colunas_recebimento_excluido.selecionar(
        "FROM recebimentos WHERE id = ?1 AND os_id IS NOT NULL");
    auto c = banco.preparar(sql);
    if (!c.com(id).passo()) falhar("Pagamento não encontrado.");
    os_id = c.inteiro(colunas_recebimento_excluido["os_id"]);
    valor = c.inteiro(colunas_recebimento_excluido["valor"]);
  }
  // Checked after the row is found, on the state of its order.
  os_finalizada_bloquear(os_estado_carregar(banco, os_id).finaliza);
  banco.preparar("DELETE FROM recebimentos WHERE id = ?1").com(id).executar();
  os_parcelas_numerar(banco, os_id);
  os_historico_registrar(banco, os_id, s.id,
                         fmt::format("Pagamento excluído: {}", dinheiro_formatar(valor)),
                         std::nullopt, std::nullopt, agora);
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// The description uses r.valor from the call's arguments.
DescricaoEscrita pagamento_descrever(const Json& args) {
  return descricao_com_valor("O pagamento", inteiro_em(args, {"r", "valor"}), " da OS");
}

constexpr SentidoEscrita sentido_pagamento{pagamento_descrever, os_conferir};

// Adding returns the new receipt's id; removing returns null.
constexpr LinhaComando linhas[] = {
    {"os_recebimento_adicionar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"osId", TipoCampo::inteiro}, campo_registro("r", registro_recebimento_in)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t os_id = arg_inteiro(c.args, "osId");
       const RecebimentoIn r = argumento(c.args, "r", recebimento_in_de_json);
       return saida::Valor{os_recebimento_adicionar(*c.banco, c.sessao, os_id, r)};
     },
     &sentido_pagamento},
    {"os_recebimento_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       os_recebimento_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
};

}  // namespace

std::span<const LinhaComando> linhas_os_recebimentos() {
  return linhas;
}

}  // namespace zantu
