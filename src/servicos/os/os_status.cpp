/*
 * Moves a service order between statuses and records how its quote ended. os_mudar_status does the
 * work in one transaction: from the current state and the target status's role it decides whether
 * the quote is reopened, refused without a fee or approved, holds delivery while money is owed,
 * sets or clears the delivery date, writes history and then brings the stock in line through
 * os_estoque_sincronizar. os_aprovar hands the change to os_mudar_status with the execucao status;
 * os_recusar writes the refusal, its fee and reason and the devolucao status in one update, then
 * syncs stock and recalculates totals.
 */
#include "servicos/os/os_status.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <limits>
#include <string>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_itens.hpp"
#include "servicos/os/os_sentido.hpp"
#include "servicos/os/status_os.hpp"

namespace zantu {

namespace {

// Roles past the quote: moving into any of them approves a quote not yet approved.
bool papel_aprova(const std::optional<std::string>& papel) {
  return papel == "execucao" || papel == "aguardando_peca" || papel == "pronta";
}

// Roles that leave a refused quote refused: the order goes back, is delivered for its fee or ends.
bool papel_mantem_recusa(const std::optional<std::string>& papel) {
  return papel == "entregue" || papel == "devolucao" || papel == "cancelada";
}

// What the history says when an order starts its repair: an estimate approved, or, with nothing to
// charge (a warranty return, a free job), a repair that needed no approval.
std::string_view texto_aprovacao(Banco& banco, int64_t os_id) {
  // A positive total means an estimate was approved; with none, an order pointing to an origin
  // order is a warranty repair.
  auto c =
      banco.preparar("SELECT total, os_origem_id IS NOT NULL FROM ordens_servico WHERE id = ?1");
  c.com(os_id).uma_linha();
  if (c.inteiro(0) > 0) return "Orçamento aprovado";
  return c.inteiro(1) != 0 ? "Reparo em garantia, sem cobrança: nada a aprovar"
                           : "Reparo sem cobrança: nada a aprovar";
}

// A history line with no status pair.
void sem_status(Banco& banco, int64_t os_id, int64_t usuario_id, std::string_view acao,
                std::string_view agora) {
  os_historico_registrar(banco, os_id, usuario_id, acao, std::nullopt, std::nullopt, agora);
}

}  // namespace

void os_mudar_status(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                     int64_t status_id) {
  const Sessao& s = sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  Transacao tx(banco);
  const OsEstado estado = os_estado_carregar(banco, os_id);
  // Moving to the current status returns before anything is written.
  if (estado.status_id == status_id) return;
  const Status alvo = status_obter(banco, status_id);
  // Once finalized, only an administrator changes the status; cancelling takes an administrator or
  // attendant.
  if (s.perfil != Perfil::administrador && estado.finaliza) {
    falhar("OS finalizada. Só um administrador pode mudar o status.");
  }
  if (alvo.papel == "cancelada" && s.perfil != Perfil::administrador &&
      s.perfil != Perfil::atendente) {
    falhar("Só administrador ou atendente podem cancelar uma OS.");
  }

  // A refused order moved to execucao gets both reabrir and aprovar: the refusal is cleared, then
  // the quote approved. An undecided order moved to devolucao gets recusar.
  const bool reabrir = estado.recusado && !papel_mantem_recusa(alvo.papel);
  const bool recusar = !estado.aprovado && !estado.recusado && alvo.papel == "devolucao";
  bool aprovar = !estado.aprovado && papel_aprova(alvo.papel);

  if (alvo.papel == "entregue") {
    const OsRecebido r = os_total_recebido(banco, os_id);
    // Delivery is held while the total exceeds what was received; an overflowing difference is
    // shown as the int64 maximum.
    if (r.total > r.recebido) {
      const int64_t falta =
          subtracao_checada(r.total, r.recebido).value_or(std::numeric_limits<int64_t>::max());
      falhar(fmt::format(
          "Para entregar, registre o pagamento (ou lance como a prazo) na aba Pagamento. Falta {}.",
          dinheiro_formatar(falta)));
    }
    // Delivering a quote nobody decided approves it; a refused one is delivered for its fee.
    if (!estado.aprovado && !estado.recusado) aprovar = true;
  }

  if (reabrir || recusar) {
    // An implicit refusal charges no fee; reopening clears the old fee and reason.
    banco
        .preparar(
            "UPDATE ordens_servico SET recusado_em = ?1, taxa_diagnostico = 0, motivo_recusa = '' "
            "WHERE id = ?2")
        .com(recusar ? std::optional<std::string>(agora) : std::nullopt, os_id)
        .executar();
    sem_status(banco, os_id, s.id, recusar ? "Orçamento não aprovado" : "Orçamento reaberto",
               agora);
    os_totais_recalcular(banco, os_id);
  }
  banco.preparar("UPDATE ordens_servico SET status_id = ?1 WHERE id = ?2")
      .com(status_id, os_id)
      .executar();
  if (aprovar) {
    banco.preparar("UPDATE ordens_servico SET aprovado_em = ?1 WHERE id = ?2")
        .com(agora, os_id)
        .executar();
    // The text reads the order's total after any recalculation above.
    sem_status(banco, os_id, s.id, texto_aprovacao(banco, os_id), agora);
  }
  // Delivery stores today's date; leaving a delivered status clears it.
  if (alvo.papel == "entregue") {
    banco.preparar("UPDATE ordens_servico SET data_entrega = ?1 WHERE id = ?2")
        .com(agora.substr(0, 10), os_id)
        .executar();
  } else if (estado.papel == "entregue") {
    banco.preparar("UPDATE ordens_servico SET data_entrega = NULL WHERE id = ?1")
        .com(os_id)
        .executar();
  }
  os_historico_registrar(banco, os_id, s.id, "Status alterado", estado.status_id, status_id, agora);
  // Last, after status, refusal and approval are written, because the stock follows the order's
  // state.
  os_estoque_sincronizar(banco, os_id, s.id);
  tx.confirmar();
}

// The state is read here outside a transaction; os_mudar_status reloads it inside its own.
void os_aprovar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id) {
  const OsEstado estado = os_estado_carregar(banco, os_id);
  os_finalizada_bloquear(estado.finaliza);
  if (estado.aprovado) falhar("Este orçamento já foi aprovado.");
  os_mudar_status(banco, sessao, os_id, status_por_papel(banco, "execucao"));
}

void os_recusar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id, int64_t taxa,
                std::string_view motivo_dado) {
  const Sessao& s = sessao_exigir(sessao);
  // Zero means no fee; a negative one or one failing valor_conferir is refused.
  if (taxa < 0) falhar("Taxa inválida.");
  valor_conferir(taxa);
  const std::string agora = data_hora_agora();
  Transacao tx(banco);
  const OsEstado estado = os_estado_carregar(banco, os_id);
  os_finalizada_bloquear(estado.finaliza);
  if (estado.aprovado) {
    falhar(
        "O orçamento desta OS já foi aprovado. Para desistir agora, cancele a OS ou volte o "
        "status.");
  }
  const int64_t devolucao = status_por_papel(banco, "devolucao");
  const std::string motivo = aparar(motivo_dado);
  // Refusal and the move to devolucao are written in one update, without os_mudar_status and its
  // role checks.
  banco
      .preparar(
          "UPDATE ordens_servico SET recusado_em = ?1, taxa_diagnostico = ?2, motivo_recusa = ?3, "
          "status_id = ?4 WHERE id = ?5")
      .com(agora, taxa, motivo, devolucao, os_id)
      .executar();
  // Reason "caro" and fee 5000 give "Orçamento não aprovado: caro · taxa de diagnóstico " followed
  // by the formatted 5000.
  std::string acao = "Orçamento não aprovado";
  if (!motivo.empty()) acao += ": " + motivo;
  if (taxa > 0) acao += " · taxa de diagnóstico " + dinheiro_formatar(taxa);
  sem_status(banco, os_id, s.id, acao, agora);
  os_historico_registrar(banco, os_id, s.id, "Status alterado", estado.status_id, devolucao, agora);
  // The stock is synced for the refused state, then totals are recalculated with the new fee.
  os_estoque_sincronizar(banco, os_id, s.id);
  os_totais_recalcular(banco, os_id);
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

constexpr SentidoEscrita sentido_mudanca_status{descricao_fixa<"A mudança de status da OS", true>,
                                                os_conferir};

// Each command reads its integer arguments, os_recusar also a reason of up to 200, and returns
// null.
constexpr LinhaComando linhas[] = {
    {"os_aprovar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       os_aprovar(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
    {"os_mudar_status",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}, {"statusId", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const int64_t status_id = arg_inteiro(c.args, "statusId");
       os_mudar_status(*c.banco, c.sessao, id, status_id);
       return saida::Valor{nullptr};
     },
     &sentido_mudanca_status},
    {"os_recusar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro},
      {"taxa", TipoCampo::inteiro},
      {"motivo", TipoCampo::texto, Leitura::obrigatoria, 200}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       const int64_t taxa = arg_inteiro(c.args, "taxa");
       const std::string motivo = arg_texto(c.args, "motivo");
       os_recusar(*c.banco, c.sessao, id, taxa, motivo);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
};

}  // namespace

std::span<const LinhaComando> linhas_os_status() {
  return linhas;
}

}  // namespace zantu
