/*
 * Reads a service order's state in one joined query: its status role and finishing flag, quote
 * approval and refusal, number and status id. Around that read it offers the shared writes that
 * order commands chain: totals rebuilt from item lines, the automatic move from the `aberta` role
 * to `diagnostico`, and history lines. Reads go by column name through Colunas lists rather than
 * by position. Finding a status by role throws when no status has that role.
 */
#include "servicos/os/os_estado.hpp"

#include <fmt/format.h>

#include "nucleo/colunas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {
// The two IS NOT NULL expressions turn the approval and refusal timestamps into booleans, read
// back by their aliases.
constexpr Colunas colunas_estado{
    "s.papel",  "s.finaliza",  "o.aprovado_em IS NOT NULL AS aprovado",
    "o.numero", "o.status_id", "o.recusado_em IS NOT NULL AS recusado"};
constexpr Colunas colunas_recebido{
    "o.total", "(SELECT COALESCE(SUM(valor), 0) FROM recebimentos WHERE os_id = o.id) AS recebido"};
}  // namespace

OsEstado os_estado_carregar(Banco& banco, int64_t os_id) {
  static const std::string sql = colunas_estado.selecionar(
      "FROM ordens_servico o JOIN status_os s ON s.id = o.status_id WHERE o.id = ?1");
  auto c = banco.preparar(sql);
  // A missing order fails here instead of answering a default OsEstado.
  if (!c.com(os_id).passo()) falhar("OS não encontrada.");
  constexpr const auto& k = colunas_estado;
  OsEstado estado;
  // The role can be NULL, so it stays optional; a comparison such as `papel != "aberta"` then
  // counts it as not open.
  estado.papel = c.texto_opcional(k["s.papel"]);
  estado.finaliza = c.booleano(k["s.finaliza"]);
  estado.aprovado = c.booleano(k["aprovado"]);
  estado.numero = c.inteiro(k["o.numero"]);
  estado.status_id = c.inteiro(k["o.status_id"]);
  estado.recusado = c.booleano(k["recusado"]);
  return estado;
}

void os_finalizada_bloquear(bool finaliza) {
  if (finaliza) {
    falhar(
        "OS finalizada (entregue ou cancelada). Para corrigir, um administrador precisa voltar o "
        "status.");
  }
}

// Each line counts as qtd * valor_unit - desconto, and an order with no items sums to 0. The
// stored discount is clamped to MAX(subtotal, 0). For example, subtotal 5000 with discount 7000
// keeps a discount of 5000 and a total of 0. The clamp is written twice because each SET
// expression sees the row's old desconto. A refused quote charges only taxa_diagnostico.
void os_totais_recalcular(Banco& banco, int64_t os_id) {
  int64_t subtotal = 0;
  {
    auto c = banco.preparar(
        "SELECT COALESCE(SUM(qtd * valor_unit - desconto), 0) FROM os_itens WHERE os_id = ?1");
    c.com(os_id).uma_linha();
    subtotal = c.inteiro(0);
  }
  banco
      .preparar(
          "UPDATE ordens_servico SET subtotal = ?1, desconto = MIN(desconto, MAX(?1, 0)), "
          "total = CASE WHEN recusado_em IS NOT NULL THEN taxa_diagnostico "
          "ELSE ?1 - MIN(desconto, MAX(?1, 0)) END WHERE id = ?2")
      .com(subtotal, os_id)
      .executar();
}

void os_status_automatico(Banco& banco, int64_t os_id, int64_t usuario_id,
                          std::string_view momento) {
  const OsEstado estado = os_estado_carregar(banco, os_id);
  // Only an order whose current status has the role `aberta` moves; any other role, or none,
  // leaves the status as it is.
  if (estado.papel != "aberta") return;
  const int64_t diagnostico = status_por_papel(banco, "diagnostico");
  banco.preparar("UPDATE ordens_servico SET status_id = ?1 WHERE id = ?2")
      .com(diagnostico, os_id)
      .executar();
  // The old status id comes from the state loaded before the update.
  os_historico_registrar(banco, os_id, usuario_id, "Status alterado automaticamente",
                         estado.status_id, diagnostico, momento);
}

// Receipts are summed in the same statement, so an order with none reads recebido 0.
OsRecebido os_total_recebido(Banco& banco, int64_t os_id) {
  static const std::string sql =
      colunas_recebido.selecionar("FROM ordens_servico o WHERE o.id = ?1");
  auto c = banco.preparar(sql);
  c.com(os_id).uma_linha();
  return OsRecebido{.total = c.inteiro(colunas_recebido["o.total"]),
                    .recebido = c.inteiro(colunas_recebido["recebido"])};
}

int64_t os_subtotal_obter(Banco& banco, int64_t os_id) {
  auto c = banco.preparar("SELECT subtotal FROM ordens_servico WHERE id = ?1");
  c.com(os_id).uma_linha();
  return c.inteiro(0);
}

int64_t os_numero_obter(Banco& banco, int64_t os_id) {
  auto c = banco.preparar("SELECT numero FROM ordens_servico WHERE id = ?1");
  c.com(os_id).uma_linha();
  return c.inteiro(0);
}

int64_t status_por_papel(Banco& banco, std::string_view papel) {
  auto c = banco.preparar("SELECT id FROM status_os WHERE papel = ?1");
  // Only the first matching status is taken.
  if (!c.com(papel).passo()) falhar(fmt::format("Status padrão \"{}\" não encontrado.", papel));
  return c.inteiro(0);
}

void os_historico_registrar(Banco& banco, int64_t os_id, int64_t usuario_id, std::string_view acao,
                            std::optional<int64_t> status_de, std::optional<int64_t> status_para,
                            std::string_view momento) {
  banco
      .preparar(
          "INSERT INTO os_historico (os_id, usuario_id, acao, status_de, status_para, criado_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .com(os_id, usuario_id, acao, status_de, status_para, momento)
      .executar();
  banco.preparar("UPDATE ordens_servico SET atualizado_em = ?1 WHERE id = ?2")
      .com(momento, os_id)
      .executar();
}

}  // namespace zantu
