/*
 * Assigns technicians to service orders with their commission terms, removes them, and computes
 * the base and the amount of a commission. Saving and removing each require a session and refuse
 * an order whose status finishes it before touching os_tecnicos, and each writes a history line
 * only after a row has changed. The commission base is read from the order's row through the
 * shared SQL expression and handed to base_comissao_calcular, which readers that load many orders
 * can also call directly. The two command rows decode their arguments, hand off to the save and
 * remove functions and answer null.
 */
#include "servicos/os/os_tecnicos.hpp"

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_sentido.hpp"

namespace zantu {

// usuario_id and comissao_tipo must be present; the two amounts are read with Leitura::padrao, so
// tecnico_in_de_json gives them 0 when they are absent.
constexpr Campo campos_tecnico_in[] = {
    {"usuario_id", TipoCampo::inteiro},
    {"comissao_tipo", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"comissao_pct", TipoCampo::numero, Leitura::padrao},
    {"comissao_fixo", TipoCampo::inteiro, Leitura::padrao},
};
constexpr Registro registro_tecnico_in{"TecnicoIn", campos_tecnico_in};

TecnicoIn tecnico_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_tecnico_in);
  TecnicoIn t;
  t.usuario_id = o.inteiro("usuario_id");
  t.comissao_tipo = o.texto("comissao_tipo");
  t.comissao_pct = o.numero_ou("comissao_pct", 0);
  t.comissao_fixo = o.inteiro_ou("comissao_fixo", 0);
  return t;
}

void os_tecnico_salvar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                       const TecnicoIn& t) {
  const Sessao& s = sessao_exigir(sessao);
  // Taken once, before the checks, and stamped on the history line.
  const std::string agora = data_hora_agora();
  // The order's state is checked before the terms are validated, so a finished order fails with
  // its own message even when the terms are also invalid.
  os_finalizada_bloquear(os_estado_carregar(banco, os_id).finaliza);
  // Only these two exact texts pass; comissao_valor_calcular treats anything other than "fixo" as
  // a percentage.
  if (t.comissao_tipo != "pct" && t.comissao_tipo != "fixo") falhar("Tipo de comissão inválido.");
  // Both amounts are checked whatever the type: the stored one that does not count today will
  // count after a change of type. The upper bound on the fixed amount keeps sums of commissions
  // far from overflow.
  if (!(t.comissao_pct >= 0 && t.comissao_pct <= 100) || t.comissao_fixo < 0 ||
      t.comissao_fixo > valor_maximo) {
    falhar("Comissão inválida.");
  }
  std::string nome;
  {
    // Only an active user can be assigned. The name read here goes into the history line.
    auto c = banco.preparar("SELECT nome FROM usuarios WHERE id = ?1 AND ativo = 1");
    if (!c.com(t.usuario_id).passo()) falhar("Usuário não encontrado ou desativado.");
    nome = c.texto(0);
  }
  // The upsert on (os_id, usuario_id) keeps one row per technician per order. Saving the same pair
  // again replaces the three commission columns instead of failing on the key.
  const int64_t alteradas =
      banco
          .preparar(
              "INSERT INTO os_tecnicos (os_id, usuario_id, comissao_tipo, comissao_pct, "
              "comissao_fixo) VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (os_id, usuario_id) DO "
              "UPDATE SET comissao_tipo = excluded.comissao_tipo, "
              "comissao_pct = excluded.comissao_pct, comissao_fixo = excluded.comissao_fixo")
          .com(os_id, t.usuario_id, t.comissao_tipo, t.comissao_pct, t.comissao_fixo)
          .executar();
  // The history line depends on the count of changed rows that the statement reports.
  if (alteradas > 0) {
    os_historico_registrar(banco, os_id, s.id, "Técnico definido: " + nome, std::nullopt,
                           std::nullopt, agora);
  }
}

void os_tecnico_remover(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                        int64_t usuario_id) {
  const Sessao& s = sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  // The same finished-order check as the save, run before the delete.
  os_finalizada_bloquear(os_estado_carregar(banco, os_id).finaliza);
  const int64_t removidas =
      banco.preparar("DELETE FROM os_tecnicos WHERE os_id = ?1 AND usuario_id = ?2")
          .com(os_id, usuario_id)
          .executar();
  // Nothing was removed, so there is no history line and no error.
  if (removidas == 0) return;
  std::string nome;
  {
    // There is no ativo filter here, so a deactivated user's name still reaches the history. If
    // the user row is gone, the line carries an empty name.
    auto c = banco.preparar("SELECT nome FROM usuarios WHERE id = ?1");
    if (c.com(usuario_id).passo()) nome = c.texto(0);
  }
  os_historico_registrar(banco, os_id, s.id, "Técnico removido: " + nome, std::nullopt,
                         std::nullopt, agora);
}

namespace {
// The order's figures that base_comissao_calcular takes.
constexpr Colunas colunas_base_comissao{ZANTU_OS_SOMA_COMISSIONAVEL("o") " AS soma_comissionavel",
                                        "o.subtotal", "o.total",
                                        "o.recusado_em IS NOT NULL AS recusado"};
}  // namespace

int64_t os_base_comissao(Banco& banco, int64_t os_id) {
  // Built once from the column list. k[...] below turns each column's text into its index in that
  // list.
  static const std::string sql =
      colunas_base_comissao.selecionar("FROM ordens_servico o WHERE o.id = ?1");
  auto c = banco.preparar(sql);
  c.com(os_id).uma_linha();
  constexpr const auto& k = colunas_base_comissao;
  return base_comissao_calcular(c.inteiro(k["soma_comissionavel"]), c.inteiro(k["o.subtotal"]),
                                c.inteiro(k["o.total"]), c.booleano(k["recusado"]));
}

int64_t base_comissao_calcular(int64_t comissionavel, int64_t subtotal, int64_t total,
                               bool recusado) {
  // A refused quote pays on the whole total, which is the diagnosis fee, without any proportion.
  if (recusado) return total;
  // Prevents a division by zero or by a negative subtotal.
  if (subtotal <= 0) return 0;
  // For example, total 9000, commissionable 6000 and subtotal 10000 give 9000 × 6000 / 10000 =
  // 5400, so a discount of 1000 shrinks the base in proportion.
  return arredondar_saturar(static_cast<double>(total) * static_cast<double>(comissionavel) /
                            static_cast<double>(subtotal));
}

int64_t comissao_valor_calcular(std::string_view comissao_tipo, double comissao_pct,
                                int64_t comissao_fixo, int64_t base) {
  // Only the exact text "fixo" pays the fixed amount. For a percentage, base 5400 at 10.5 gives
  // 5400 × 10.5 / 100 = 567.
  if (comissao_tipo == "fixo") return comissao_fixo;
  return arredondar_saturar(static_cast<double>(base) * comissao_pct / 100);
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// Each row names the command, its argument fields and a handler that decodes those arguments and
// answers null.
constexpr LinhaComando linhas[] = {
    {"os_tecnico_remover",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"osId", TipoCampo::inteiro}, {"usuarioId", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t os_id = arg_inteiro(c.args, "osId");
       const int64_t usuario_id = arg_inteiro(c.args, "usuarioId");
       os_tecnico_remover(*c.banco, c.sessao, os_id, usuario_id);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
    {"os_tecnico_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"osId", TipoCampo::inteiro}, campo_registro("t", registro_tecnico_in)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t os_id = arg_inteiro(c.args, "osId");
       // The nested record `t` is decoded by tecnico_in_de_json, which applies
       // registro_tecnico_in's defaults.
       const TecnicoIn t = argumento(c.args, "t", tecnico_in_de_json);
       os_tecnico_salvar(*c.banco, c.sessao, os_id, t);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
};

}  // namespace

std::span<const LinhaComando> linhas_os_tecnicos() {
  return linhas;
}

}  // namespace zantu
