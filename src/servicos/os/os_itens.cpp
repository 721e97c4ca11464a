/*
 * Adds, edits and removes a service order's item lines, and keeps the stock state of each tracked
 * part in step with the order. Saving undoes an edited line's earlier movement, writes the row and
 * a history line, syncs stock, recomputes the totals and applies the automatic move to diagnosis.
 * Deleting undoes the line's movement, removes the row, logs it and recomputes the totals. Both
 * run inside one Transacao. A line's `estoque` column records where the part stands: `reservado`,
 * `baixado`, `liberado` or NULL.
 */
#include "servicos/os/os_itens.hpp"

#include <fmt/format.h>

#include <vector>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/estoque/catalogo.hpp"
#include "servicos/estoque/estoque.hpp"
#include "servicos/limites.hpp"
#include "servicos/os/os_estado.hpp"
#include "servicos/os/os_sentido.hpp"

namespace zantu {

namespace {

constexpr const char* texto_item_nao_encontrado = "Item não encontrado.";

// One part line as read for stock work; estoque is empty while the line has no recorded state.
struct Peca {
  int64_t id = 0;
  int64_t catalogo_id = 0;
  int64_t qtd = 0;
  std::optional<std::string> estoque;
};

// The state every part of the order should be in.
std::string_view estoque_alvo(const OsEstado& estado) {
  // Cancellation or refusal outranks approval, so an order that is approved and then refused
  // targets `liberado`. Approval alone means the part leaves stock; before approval it stays
  // reserved.
  if (estado.papel == "cancelada" || estado.recusado) return "liberado";
  if (estado.aprovado) return "baixado";
  return "reservado";
}

void peca_estado_gravar(Banco& banco, int64_t item_id, std::optional<std::string_view> estoque) {
  banco.preparar("UPDATE os_itens SET estoque = ?1 WHERE id = ?2").com(estoque, item_id).executar();
}

// The order's parts whose stock state is kept, as os_estoque_sincronizar reads them.
constexpr Colunas colunas_peca{"i.id", "i.catalogo_id", "i.qtd", "i.estoque"};
// One line's order and stock state, as os_item_estoque_desfazer reads them.
constexpr Colunas colunas_item_estoque{"os_id", "catalogo_id", "qtd", "estoque"};
// One line's order and description, as os_item_excluir reads them.
constexpr Colunas colunas_item_excluido{"os_id", "descricao"};

}  // namespace

// id and catalogo_id may be absent, and a missing desconto reads as 0 in os_item_in_de_json.
constexpr Campo campos_os_item_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"tipo", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"catalogo_id", TipoCampo::inteiro, Leitura::opcional},
    {"descricao", TipoCampo::texto, Leitura::obrigatoria, 200},
    {"qtd", TipoCampo::inteiro},
    {"valor_unit", TipoCampo::inteiro},
    {"desconto", TipoCampo::inteiro, Leitura::padrao},
    {"comissionavel", TipoCampo::booleano},
};
constexpr Registro registro_os_item_in{"OsItemIn", campos_os_item_in};

OsItemIn os_item_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_os_item_in);
  OsItemIn x;
  x.id = o.inteiro_opcional("id");
  x.tipo = o.texto("tipo");
  x.catalogo_id = o.inteiro_opcional("catalogo_id");
  x.descricao = o.texto("descricao");
  x.qtd = o.com("qtd", quantidade_de_json);
  x.valor_unit = o.inteiro("valor_unit");
  x.desconto = o.inteiro_ou("desconto", 0);
  x.comissionavel = o.booleano("comissionavel");
  return x;
}

// An unknown item answers nullopt, so comparing the result with an order id fails for it just as
// for an item of another order.
std::optional<int64_t> os_item_os_obter(Banco& banco, int64_t item_id) {
  auto c = banco.preparar("SELECT os_id FROM os_itens WHERE id = ?1");
  if (!c.com(item_id).passo()) return std::nullopt;
  return c.inteiro(0);
}

void os_estoque_movimentar(Banco& banco, int64_t catalogo_id, std::string_view tipo, int64_t qtd,
                           int64_t numero, int64_t os_id, int64_t usuario_id) {
  // The cost is only left at 0 when the catalogue row is missing.
  int64_t custo = 0;
  {
    // A missing catalogue row is reported by the stock writer itself.
    auto c = banco.preparar("SELECT custo_medio FROM catalogo WHERE id = ?1");
    if (c.com(catalogo_id).passo()) custo = c.inteiro(0);
  }
  // For example, "OS nº 42".
  const std::string motivo = fmt::format("OS nº {}", numero);
  estoque_movimentar(banco,
                     Movimento{catalogo_id, tipo, qtd, custo, "os", os_id, motivo, usuario_id});
}

void os_estoque_sincronizar(Banco& banco, int64_t os_id, int64_t usuario_id) {
  const OsEstado estado = os_estado_carregar(banco, os_id);
  const std::string_view alvo = estoque_alvo(estado);

  // Read first, then write: the movements and state updates must not run under an open cursor.
  std::vector<Peca> pecas;
  {
    // The JOIN drops lines without a catalogue item. A line with a recorded state stays tracked
    // even when its item does not control stock.
    static const std::string sql = colunas_peca.selecionar(
        "FROM os_itens i JOIN catalogo c ON c.id = i.catalogo_id "
        "WHERE i.os_id = ?1 AND i.tipo = 'peca' "
        "AND (c.controla_estoque = 1 OR i.estoque IS NOT NULL)");
    auto c = banco.preparar(sql);
    c.com(os_id);
    constexpr const auto& k = colunas_peca;
    while (c.passo()) {
      pecas.push_back(Peca{.id = c.inteiro(k["i.id"]),
                           .catalogo_id = c.inteiro(k["i.catalogo_id"]),
                           .qtd = c.inteiro(k["i.qtd"]),
                           .estoque = c.texto_opcional(k["i.estoque"])});
    }
  }

  for (const Peca& p : pecas) {
    // A part that left the stock only returns through os_item_estoque_desfazer.
    if (p.estoque == alvo || p.estoque == "baixado") continue;
    const auto mover = [&](std::string_view tipo, int64_t qtd) {
      os_estoque_movimentar(banco, p.catalogo_id, tipo, qtd, estado.numero, os_id, usuario_id);
    };
    // Toward `reservado`, one reservation of qtd is made. Toward `baixado`, a reserved part is
    // first released and then taken out: qtd 2 gives liberacao -2, then saida -2. Toward
    // `liberado`, only a reserved part moves.
    if (alvo == "reservado") {
      mover("reserva", p.qtd);  // from none or from a released reservation
    } else if (alvo == "baixado") {
      if (p.estoque == "reservado") mover("liberacao", -p.qtd);
      mover("saida", -p.qtd);
    } else if (p.estoque == "reservado") {
      mover("liberacao", -p.qtd);
    }
    // Written for every part that reaches here, including a part with no state that goes to
    // `liberado` without any movement.
    peca_estado_gravar(banco, p.id, alvo);
  }
}

// A reservation is released and a taken-out part comes back as devolucao. A line in `liberado`, or
// with no catalogue item, moves nothing. Either way the line's state is then cleared.
void os_item_estoque_desfazer(Banco& banco, int64_t item_id, int64_t usuario_id) {
  int64_t os_id = 0;
  Peca p;
  std::optional<int64_t> catalogo_id;
  {
    static const std::string sql = colunas_item_estoque.selecionar("FROM os_itens WHERE id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(item_id).passo()) falhar(texto_item_nao_encontrado);
    constexpr const auto& k = colunas_item_estoque;
    os_id = c.inteiro(k["os_id"]);
    catalogo_id = c.inteiro_opcional(k["catalogo_id"]);
    p.qtd = c.inteiro(k["qtd"]);
    p.estoque = c.texto_opcional(k["estoque"]);
  }
  // Needed for the order number in the movement's reason; it also fails when the order is missing.
  const OsEstado estado = os_estado_carregar(banco, os_id);
  if (catalogo_id && p.estoque) {
    if (p.estoque == "reservado") {
      os_estoque_movimentar(banco, *catalogo_id, "liberacao", -p.qtd, estado.numero, os_id,
                            usuario_id);
    } else if (p.estoque == "baixado") {
      os_estoque_movimentar(banco, *catalogo_id, "devolucao", p.qtd, estado.numero, os_id,
                            usuario_id);
    }
  }
  peca_estado_gravar(banco, item_id, std::nullopt);
}

int64_t os_item_salvar(Banco& banco, const std::optional<Sessao>& sessao, int64_t os_id,
                       const OsItemIn& x) {
  const Sessao& s = sessao_exigir(sessao);
  // Trimmed before the empty check, so a description of only spaces counts as empty.
  const std::string descricao = aparar(x.descricao);
  if (descricao.empty()) falhar("Informe a descrição do item.");
  if (x.tipo != "servico" && x.tipo != "peca") falhar("Tipo de item inválido.");
  if (x.qtd <= 0 || x.valor_unit < 0 || x.desconto < 0) {
    falhar("Quantidade deve ser maior que zero e valores não podem ser negativos.");
  }
  valor_conferir(x.valor_unit);
  valor_conferir(x.desconto);
  const int64_t linha = linha_total_conferir(x.qtd, x.valor_unit);
  if (x.desconto > linha) falhar("Desconto do item maior que o valor do item.");

  const std::string agora = data_hora_agora();
  Transacao tx(banco);
  const OsEstado estado = os_estado_carregar(banco, os_id);
  os_finalizada_bloquear(estado.finaliza);
  // Edits are blocked here while the quote is refused, though os_item_excluir still allows
  // removal.
  if (estado.recusado) {
    falhar(
        "O orçamento foi recusado. Para mudar os itens, volte a OS para Em diagnóstico (reabre o "
        "orçamento).");
  }
  if (x.catalogo_id) {
    const ItemCatalogo item = item_catalogo_obter(banco, *x.catalogo_id);
    // A catalogue service can only be a service line, and any other catalogue item only a part
    // line.
    if ((x.tipo == "servico") != (item.tipo == "servico")) {
      falhar("O tipo do item não bate com o cadastro do catálogo.");
    }
  }

  // The history text shows the description, the quantity and the unit price as dinheiro_formatar
  // writes it.
  const std::string valores =
      fmt::format("{} ({} × {})", descricao, x.qtd, dinheiro_formatar(x.valor_unit));
  int64_t id = 0;
  if (!x.id) {
    banco
        .preparar(
            "INSERT INTO os_itens (os_id, tipo, catalogo_id, descricao, qtd, valor_unit, desconto, "
            "comissionavel) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
        .com(os_id, x.tipo, x.catalogo_id, descricao, x.qtd, x.valor_unit, x.desconto,
             x.comissionavel)
        .executar();
    id = banco.ultimo_id();
    const char* acao = x.tipo == "peca" ? "Peça adicionada: " : "Serviço adicionado: ";
    os_historico_registrar(banco, os_id, s.id, acao + valores, std::nullopt, std::nullopt, agora);
  } else {
    id = *x.id;
    // The item must belong to this order; an unknown id fails with the same message.
    if (os_item_os_obter(banco, id) != os_id) falhar(texto_item_nao_encontrado);
    // The old line's movement is undone before its row changes, so the sync below starts the line
    // from no state, with its new quantity and catalogue item.
    os_item_estoque_desfazer(banco, id, s.id);
    banco
        .preparar(
            "UPDATE os_itens SET tipo = ?1, catalogo_id = ?2, descricao = ?3, qtd = ?4, "
            "valor_unit = ?5, desconto = ?6, comissionavel = ?7 WHERE id = ?8")
        .com(x.tipo, x.catalogo_id, descricao, x.qtd, x.valor_unit, x.desconto, x.comissionavel, id)
        .executar();
    os_historico_registrar(banco, os_id, s.id, "Item alterado: " + valores, std::nullopt,
                           std::nullopt, agora);
  }
  // Runs after the row is written, so the sync and the totals both see the new line; all three
  // come before confirmar.
  os_estoque_sincronizar(banco, os_id, s.id);
  os_totais_recalcular(banco, os_id);
  os_status_automatico(banco, os_id, s.id, agora);
  tx.confirmar();
  return id;
}

void os_item_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  const Sessao& s = sessao_exigir(sessao);
  const std::string agora = data_hora_agora();
  Transacao tx(banco);
  int64_t os_id = 0;
  std::string descricao;
  {
    static const std::string sql = colunas_item_excluido.selecionar("FROM os_itens WHERE id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(id).passo()) falhar(texto_item_nao_encontrado);
    os_id = c.inteiro(colunas_item_excluido["os_id"]);
    descricao = c.texto(colunas_item_excluido["descricao"]);
  }
  // A refused quote does not block removal: only a finished order does.
  os_finalizada_bloquear(os_estado_carregar(banco, os_id).finaliza);
  // Undone while the row, and so its recorded state, still exists.
  os_item_estoque_desfazer(banco, id, s.id);
  banco.preparar("DELETE FROM os_itens WHERE id = ?1").com(id).executar();
  os_historico_registrar(banco, os_id, s.id, "Item removido: " + descricao, std::nullopt,
                         std::nullopt, agora);
  // There is no stock sync or status move here; only the totals follow the removal.
  os_totais_recalcular(banco, os_id);
  tx.confirmar();
}

// ---- command rows ---------------------------------------------------------------------------

namespace {

// os_item_salvar's record field uses registro_os_item_in, the same field list os_item_in_de_json
// reads.
constexpr LinhaComando linhas[] = {
    {"os_item_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       os_item_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     },
     &sentido_na_os},
    {"os_item_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"osId", TipoCampo::inteiro}, campo_registro("x", registro_os_item_in)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t os_id = arg_inteiro(c.args, "osId");
       const OsItemIn x = argumento(c.args, "x", os_item_in_de_json);
       return saida::Valor{os_item_salvar(*c.banco, c.sessao, os_id, x)};
     },
     &sentido_na_os},
};

}  // namespace

std::span<const LinhaComando> linhas_os_itens() {
  return linhas;
}

}  // namespace zantu
