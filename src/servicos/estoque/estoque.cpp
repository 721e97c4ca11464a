/*
 * Stock movements and the commands that read and correct them. estoque_movimentar is the one
 * writer. It looks up the item and skips items that do not control stock. It then checks the sign
 * of the quantity against the movement type and works out, from saldo_obter, the balances the new
 * row would leave. It refuses the row when reservations would go negative, or when availability
 * would and estoque.permitir_negativo is not "1". estoque_ajustar wraps it in a transaction for
 * manual corrections; the summary, history and purchase suggestion read estoque_saldos; the table
 * at the end maps command names to handlers.
 */
#include "servicos/estoque/estoque.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/config.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

// Shared by saldo_obter and estoque_movimentar, so a missing item reads the same from both.
constexpr const char* texto_item_nao_encontrado = "Item do catálogo não encontrado.";

// The sign a quantity must carry for its type: entrada, reserva and devolucao add, saida and
// liberacao take away, and ajuste may go either way but not be zero. Any other tipo is refused.
// For example saida with -3 passes and saida with 3 does not.
bool sinal_valido(std::string_view tipo, int64_t qtd) {
  if (tipo == "entrada" || tipo == "reserva" || tipo == "devolucao") return qtd > 0;
  if (tipo == "saida" || tipo == "liberacao") return qtd < 0;
  if (tipo == "ajuste") return qtd != 0;
  return false;
}

// Each Colunas lists the columns its SELECT reads, and the same object gives a column's index by
// name, so the SELECT text and the reads stay in step.
constexpr Colunas colunas_saldo{"fisico", "reservado"};
// What the stock writer needs of the item before it moves.
constexpr Colunas colunas_item_movido{"nome", "controla_estoque"};
// What an adjustment needs of the item.
constexpr Colunas colunas_item_ajustado{"controla_estoque", "custo_medio"};

}  // namespace

Saldo saldo_obter(Banco& banco, int64_t catalogo_id) {
  static const std::string sql =
      colunas_saldo.selecionar("FROM estoque_saldos WHERE catalogo_id = ?1");
  auto c = banco.preparar(sql);
  // An id with no balance row fails with the catalogue's not-found text rather than reading as
  // zero.
  if (!c.com(catalogo_id).passo()) falhar(texto_item_nao_encontrado);
  return Saldo{c.inteiro(colunas_saldo["fisico"]), c.inteiro(colunas_saldo["reservado"])};
}

bool estoque_negativo_permitido(Banco& banco) {
  // Only the exact text "1" allows negative stock; an unset key, "0" or any other value keeps the
  // check on.
  return config_obter(banco, "estoque.permitir_negativo") == std::optional<std::string>("1");
}

void estoque_movimentar(Banco& banco, const Movimento& m) {
  std::string nome;
  {
    static const std::string sql = colunas_item_movido.selecionar("FROM catalogo WHERE id = ?1");
    auto c = banco.preparar(sql);
    if (!c.com(m.catalogo_id).passo()) falhar(texto_item_nao_encontrado);
    // An item that does not control stock returns here, before the range and sign checks, so
    // nothing about its movement is checked or recorded.
    if (c.inteiro(colunas_item_movido["controla_estoque"]) == 0) return;
    nome = c.texto(colunas_item_movido["nome"]);
  }
  quantidade_conferir(m.qtd);
  if (!sinal_valido(m.tipo, m.qtd)) {
    falhar(fmt::format("Movimento de estoque inválido ({} {}).", m.tipo, m.qtd));
  }
  // The balances are read before the insert, so depois is a forecast of what the triggers will
  // store once the row is written.
  const Saldo antes = saldo_obter(banco, m.catalogo_id);
  // reserva and liberacao move only the reserved balance; every other type moves only the physical
  // one.
  const bool reserva = m.tipo == "reserva" || m.tipo == "liberacao";
  // Balances restored from elsewhere may sit anywhere in the 64-bit range.
  const auto somar = [](int64_t saldo, int64_t qtd) {
    const auto r = soma_checada(saldo, qtd);
    if (!r) falhar("Quantidade fora do limite permitido.");
    return *r;
  };
  // Example: fisico 10, reservado 8. A saida of -3 gives fisico 7, reservado 8, availability -1; a
  // reserva of 5 gives fisico 10, reservado 13, availability -3.
  const Saldo depois{reserva ? antes.fisico : somar(antes.fisico, m.qtd),
                     reserva ? somar(antes.reservado, m.qtd) : antes.reservado};
  // Checked for every type, whatever the negative-stock setting: a liberacao of -9 against 8
  // reserved is refused here.
  if (depois.reservado < 0) falhar(fmt::format("Reserva de \"{}\" ficaria negativa.", nome));
  // Only these types lower availability; entrada, devolucao and a positive ajuste pass even when
  // availability is already below zero, and liberacao raises it.
  const bool baixa_disponivel =
      m.tipo == "reserva" || m.tipo == "saida" || (m.tipo == "ajuste" && m.qtd < 0);
  if (baixa_disponivel && depois.disponivel() < 0 && !estoque_negativo_permitido(banco)) {
    // The message shows availability before the move and the quantity without its sign; in the
    // saida example above it reads "disponível 2, precisa de 3".
    falhar(fmt::format(
        "Estoque insuficiente de \"{}\": disponível {}, precisa de {}. (Para permitir estoque "
        "negativo, veja Estoque > Configurações.)",
        nome, antes.disponivel(), m.qtd < 0 ? -m.qtd : m.qtd));
  }
  // custo_unit, origem, origem_id and motivo are stored as given; nothing above checks them.
  banco
      .preparar(
          "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, origem_id, "
          "motivo, usuario_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .com(m.catalogo_id, m.tipo, m.qtd, m.custo_unit, m.origem, m.origem_id, m.motivo,
           m.usuario_id)
      .executar();
}

namespace {

// Active items that control stock, each with its balance row; the summary reads every such row.
constexpr Colunas colunas_resumo{"c.custo_medio", "c.estoque_minimo", "s.fisico", "s.reservado"};
constexpr std::string_view sql_resumo =
    "FROM catalogo c JOIN estoque_saldos s ON s.catalogo_id = c.id "
    "WHERE c.controla_estoque = 1 AND c.ativo = 1";

// A movement as both history statements read it.
constexpr Colunas colunas_movimento{"m.id",     "m.catalogo_id", "c.nome",     "m.tipo",
                                    "m.qtd",    "m.custo_unit",  "m.origem",   "m.origem_id",
                                    "m.motivo", "u.nome",        "m.criado_em"};
// The joins both history queries share. The LEFT JOIN keeps movements with no matching user, which
// then carry a null usuario_nome.
#define ZANTU_MOVIMENTO_JUNCOES                                        \
  "FROM estoque_movimentos m JOIN catalogo c ON c.id = m.catalogo_id " \
  "LEFT JOIN usuarios u ON u.id = m.usuario_id "

// Two texts rather than "?1 IS NULL OR m.catalogo_id = ?1": one item's history must come from the
// index on catalogo_id, not from a walk back through every movement.
constexpr std::string_view sql_movimentos_todos =
    ZANTU_MOVIMENTO_JUNCOES "ORDER BY m.id DESC LIMIT 500";
constexpr std::string_view sql_movimentos_item =
    ZANTU_MOVIMENTO_JUNCOES "WHERE m.catalogo_id = ?1 ORDER BY m.id DESC LIMIT 500";

#undef ZANTU_MOVIMENTO_JUNCOES

// What open purchase orders still bring is summed once for all items, not once per listed item
// (compra_itens has no index on catalogo_id). The balances choose the rows, so the catalogue is
// scanned rather than walked through the name index with a row lookup per entry.
constexpr Colunas colunas_sugestao{"c.id",
                                   "c.nome",
                                   "c.unidade",
                                   "s.fisico - s.reservado AS disponivel",
                                   "c.estoque_minimo",
                                   "c.custo_medio",
                                   "COALESCE(e.qtd, 0) AS em_pedido"};
// em_pedido sums what is still owed on orders in rascunho, enviado or parcial status, and COALESCE
// gives 0 to an item with no such order. Only items whose availability is under their minimum come
// back, ordered by nome_ordem with id breaking ties.
constexpr std::string_view sql_sugestao =
    "FROM catalogo c NOT INDEXED JOIN estoque_saldos s ON s.catalogo_id = c.id "
    "LEFT JOIN (SELECT ci.catalogo_id, SUM(ci.qtd_pedida - ci.qtd_recebida) AS qtd "
    "FROM compra_itens ci JOIN compras p ON p.id = ci.compra_id "
    "WHERE p.status IN ('rascunho', 'enviado', 'parcial') GROUP BY ci.catalogo_id) e "
    "ON e.catalogo_id = c.id "
    "WHERE c.controla_estoque = 1 AND c.ativo = 1 "
    "AND s.fisico - s.reservado < c.estoque_minimo "
    "ORDER BY c.nome_ordem, c.id";

// Turns an empty checked-arithmetic result into a failure with the given text.
int64_t checado(std::optional<int64_t> v, const char* texto) {
  if (!v) falhar(texto);
  return *v;
}

constexpr const char* texto_valor_estoque = "Valor do estoque fora do limite permitido.";
constexpr const char* texto_quantidade = "Quantidade fora do limite permitido.";

}  // namespace

// Only needs a signed-in session, not an administrator.
Json estoque_resumo(Banco& banco, const std::optional<Sessao>& sessao) {
  sessao_exigir(sessao);
  int64_t valor = 0, controlados = 0, abaixo = 0;
  {
    static const std::string sql = colunas_resumo.selecionar(sql_resumo);
    auto c = banco.preparar(sql);
    constexpr const auto& k = colunas_resumo;
    while (c.passo()) {
      const int64_t custo = c.inteiro(k["c.custo_medio"]);
      const int64_t minimo = c.inteiro(k["c.estoque_minimo"]);
      const Saldo s{c.inteiro(k["s.fisico"]), c.inteiro(k["s.reservado"])};
      ++controlados;
      // Counts against availability, so reserved units do not help an item reach its minimum:
      // fisico 10, reservado 6 and minimo 5 counts as below.
      if (s.disponivel() < minimo) ++abaixo;
      // Only positive physical stock adds value, so an item at -4 still counts as controlled but
      // adds nothing. Example: fisico 3 at custo_medio 1500 adds 4500 centavos.
      if (s.fisico > 0) {
        const int64_t parcela = checado(produto_checado(s.fisico, custo), texto_valor_estoque);
        valor = checado(soma_checada(valor, parcela), texto_valor_estoque);
      }
    }
  }
  return {{"valor_estoque", valor},
          {"itens_controlados", controlados},
          {"abaixo_minimo", abaixo},
          {"permite_negativo", estoque_negativo_permitido(banco)}};
}

TextoJson estoque_movimentos(Banco& banco, const std::optional<Sessao>& sessao,
                             std::optional<int64_t> catalogo_id) {
  sessao_exigir(sessao);
  // Two prepared texts, chosen by whether an item was asked for; only the item text has a ?1 to
  // bind.
  static const std::string item = colunas_movimento.selecionar(sql_movimentos_item);
  static const std::string todos = colunas_movimento.selecionar(sql_movimentos_todos);
  auto c = banco.preparar(catalogo_id ? item : todos);
  if (catalogo_id) c.com(*catalogo_id);
  // Static, so one TamanhoAnterior is shared by every call of this function.
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  constexpr const auto& k = colunas_movimento;
  while (c.passo()) {
    e.objeto();
    // Keys go in alphabetical order, as in the other writers of these files.
    e.campo("catalogo_id", c.inteiro(k["m.catalogo_id"]));
    e.campo("criado_em", c.vista(k["m.criado_em"]));
    e.campo("custo_unit", c.inteiro(k["m.custo_unit"]));
    e.campo("id", c.inteiro(k["m.id"]));
    e.campo("item_nome", c.vista(k["c.nome"]));
    e.campo("motivo", c.vista(k["m.motivo"]));
    e.campo("origem", c.vista(k["m.origem"]));
    // origem_id may be null, as for manual adjustments, and the user's name may be null through
    // the LEFT JOIN.
    e.campo("origem_id", c.inteiro_opcional(k["m.origem_id"]));
    e.campo("qtd", c.inteiro(k["m.qtd"]));
    e.campo("tipo", c.vista(k["m.tipo"]));
    e.campo("usuario_nome", c.vista_opcional(k["u.nome"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

void estoque_ajustar(Banco& banco, const std::optional<Sessao>& sessao, int64_t catalogo_id,
                     int64_t qtd, std::string_view motivo) {
  // Only an administrator may adjust, and the session's user id is recorded on the movement.
  const Sessao& s = admin_exigir(sessao);
  const std::string motivo_aparado = aparar(motivo);
  // The reason is trimmed first, so one made only of spaces is refused.
  if (motivo_aparado.empty()) falhar("Informe o motivo do ajuste.");
  // Zero is refused here with its own text before the range check.
  if (qtd == 0) falhar("Informe a quantidade a somar ou tirar.");
  quantidade_conferir(qtd);

  // The item read and the movement share this transaction, which is confirmed only after
  // estoque_movimentar returns.
  Transacao tx(banco);
  int64_t custo = 0;
  {
    static const std::string sql = colunas_item_ajustado.selecionar("FROM catalogo WHERE id = ?1");
    auto c = banco.preparar(sql);
    c.com(catalogo_id).uma_linha();
    // estoque_movimentar silently records nothing for such an item, but adjusting one is an error
    // here.
    if (!c.booleano(colunas_item_ajustado["controla_estoque"])) {
      falhar("Este item não controla estoque.");
    }
    custo = c.inteiro(colunas_item_ajustado["custo_medio"]);
  }
  // The movement is priced at the item's current average cost. The negative-stock rule still
  // applies: a negative qtd that would leave availability below zero is refused unless negative
  // stock is allowed.
  estoque_movimentar(banco, Movimento{.catalogo_id = catalogo_id,
                                      .tipo = "ajuste",
                                      .qtd = qtd,
                                      .custo_unit = custo,
                                      .origem = "ajuste",
                                      .origem_id = std::nullopt,
                                      .motivo = motivo_aparado,
                                      .usuario_id = s.id});
  tx.confirmar();
}

void estoque_permitir_negativo(Banco& banco, const std::optional<Sessao>& sessao, bool sim) {
  admin_exigir(sessao);
  // Stored as "1" or "0" to match the exact comparison in estoque_negativo_permitido.
  config_gravar(banco, "estoque.permitir_negativo", sim ? "1" : "0");
}

TextoJson estoque_sugestao_compra(Banco& banco, const std::optional<Sessao>& sessao) {
  sessao_exigir(sessao);
  static const std::string sql = colunas_sugestao.selecionar(sql_sugestao);
  buscas_atualizar(banco);
  auto c = banco.preparar(sql);
  EscritorJson e;
  e.lista();
  constexpr const auto& k = colunas_sugestao;
  while (c.passo()) {
    const int64_t disponivel = c.inteiro(k["disponivel"]);
    const int64_t minimo = c.inteiro(k["c.estoque_minimo"]);
    const int64_t em_pedido = c.inteiro(k["em_pedido"]);
    // Example: minimo 10, disponivel 4 and em_pedido 4 give falta 6 and sugerido 2. With em_pedido
    // 8 sugerido is -2 and is sent as 0, but the item is still listed because it is below its
    // minimum.
    const int64_t falta = checado(subtracao_checada(minimo, disponivel), texto_quantidade);
    const int64_t sugerido = checado(subtracao_checada(falta, em_pedido), texto_quantidade);
    e.objeto();
    e.campo("catalogo_id", c.inteiro(k["c.id"]));
    e.campo("custo_medio", c.inteiro(k["c.custo_medio"]));
    e.campo("disponivel", disponivel);
    e.campo("em_pedido", em_pedido);
    e.campo("estoque_minimo", minimo);
    e.campo("nome", c.vista(k["c.nome"]));
    e.campo("sugerido", sugerido >= 1 ? sugerido : 0);
    e.campo("unidade", c.vista(k["c.unidade"]));
    e.fim_objeto();
  }
  e.fim_lista();
  return std::move(e).terminar();
}

namespace {

// Each row names a command, its declared effect and accepted arguments, and a handler that reads
// those arguments and calls the matching function above.
constexpr LinhaComando linhas[] = {
    {"estoque_ajustar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"catalogoId", TipoCampo::inteiro},
      {"qtd", TipoCampo::inteiro},
      {"motivo", TipoCampo::texto, Leitura::obrigatoria, 200}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t catalogo_id = arg_inteiro(c.args, "catalogoId");
       // motivo is required and carries a limit of 200; qtd is read through quantidade_de_json
       // rather than the plain integer reader.
       const int64_t qtd = argumento(c.args, "qtd", quantidade_de_json);
       const std::string motivo = arg_texto(c.args, "motivo");
       estoque_ajustar(*c.banco, c.sessao, catalogo_id, qtd, motivo);
       // Commands that only write answer with null.
       return saida::Valor{nullptr};
     }},
    {"estoque_movimentos",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"catalogoId", TipoCampo::inteiro, Leitura::opcional}},
     [](const Chamada& c) -> SaidaComando {
       // Without catalogoId the history covers every item.
       const auto catalogo_id = arg_inteiro_opcional(c.args, "catalogoId");
       return saida::Valor{estoque_movimentos(*c.banco, c.sessao, catalogo_id)};
     }},
    {"estoque_permitir_negativo",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"sim", TipoCampo::booleano}},
     [](const Chamada& c) -> SaidaComando {
       const bool sim = arg_booleano(c.args, "sim");
       estoque_permitir_negativo(*c.banco, c.sessao, sim);
       return saida::Valor{nullptr};
     }},
    {"estoque_resumo",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{estoque_resumo(*c.banco, c.sessao)};
     }},
    {"estoque_sugestao_compra",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{estoque_sugestao_compra(*c.banco, c.sessao)};
     }},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const LinhaComando> linhas_estoque() {
  return linhas;
}

}  // namespace zantu
