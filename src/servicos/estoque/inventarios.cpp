/*
 * Stock counts. Opening one copies the physical balance of every active stock-controlled item into
 * inventario_itens. Counting then fills in the counted quantity of each line. Closing writes an
 * ajuste movement for each line whose count differs from the item's current physical balance. Only
 * one count may be open at a time, and counting, closing and cancelling require the count to still
 * be open, checked by inventario_status_exigir. Every command needs an administrator, and the
 * table at the end maps command names to these functions.
 */
#include "servicos/estoque/inventarios.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"
#include "servicos/estoque/estoque.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

// Shared by the status check and the detail, so a missing count reads the same from both.
constexpr const char* texto_nao_encontrado = "Inventário não encontrado.";

// An inventory's header, as the list and the detail read it.
constexpr Colunas colunas_inventario{"i.id",        "i.status",     "i.observacao",
                                     "i.criado_em", "i.fechado_em", "u.nome AS usuario_nome"};
// The 50 newest counts, open or closed, each with the name of the user who opened it.
constexpr std::string_view sql_recentes =
    "FROM inventarios i LEFT JOIN usuarios u ON u.id = i.usuario_id ORDER BY i.id DESC LIMIT 50";

// A count's lines, as the detail reads them.
constexpr Colunas colunas_item_inventario{"ii.catalogo_id", "c.nome",           "c.codigo_barras",
                                          "c.unidade",      "ii.saldo_sistema", "s.fisico",
                                          "ii.contado"};
// Each line carries both the balance copied at opening (ii.saldo_sistema) and the current one
// (s.fisico), so the detail can show what moved since the count opened.
constexpr std::string_view sql_itens =
    "FROM inventario_itens ii "
    "JOIN catalogo c ON c.id = ii.catalogo_id "
    "JOIN estoque_saldos s ON s.catalogo_id = ii.catalogo_id "
    "WHERE ii.inventario_id = ?1 ORDER BY c.nome_ordem, c.id";

// The snapshot: one line per active stock-controlled item, with contado left unset. Its row count
// tells inventario_abrir whether anything was copied.
constexpr const char* sql_foto =
    "INSERT INTO inventario_itens (inventario_id, catalogo_id, saldo_sistema) "
    "SELECT ?1, c.id, s.fisico FROM catalogo c "
    "JOIN estoque_saldos s ON s.catalogo_id = c.id "
    "WHERE c.controla_estoque = 1 AND c.ativo = 1";

// The counted lines, as closing the count reads them.
constexpr Colunas colunas_contado{"ii.catalogo_id", "ii.contado", "s.fisico", "c.custo_medio"};
// Lines never counted, or cleared, are skipped, so closing leaves their items untouched.
constexpr std::string_view sql_contados =
    "FROM inventario_itens ii JOIN catalogo c ON c.id = ii.catalogo_id "
    "JOIN estoque_saldos s ON s.catalogo_id = ii.catalogo_id "
    "WHERE ii.inventario_id = ?1 AND ii.contado IS NOT NULL";

// The inventory's header from its row, with `itens` written by `itens`.
template <class F>
void cabecalho_para_json(EscritorJson& e, const Comando& c, F&& itens) {
  // Keys go in alphabetical order, and the caller's callback writes the value of itens in its
  // place.
  e.objeto();
  e.campo("criado_em", c.vista(colunas_inventario["i.criado_em"]));
  e.campo("fechado_em", c.vista_opcional(colunas_inventario["i.fechado_em"]));
  e.campo("id", c.inteiro(colunas_inventario["i.id"]));
  itens(e.chave("itens"));
  e.campo("observacao", c.vista(colunas_inventario["i.observacao"]));
  e.campo("status", c.vista(colunas_inventario["i.status"]));
  e.campo("usuario_nome", c.vista_opcional(colunas_inventario["usuario_nome"]));
  e.fim_objeto();
}

}  // namespace

constexpr Campo campos_contagem[] = {
    {"catalogo_id", TipoCampo::inteiro},
    {"contado", TipoCampo::inteiro, Leitura::opcional},
};
constexpr Registro registro_contagem{"Contagem", campos_contagem};

Contagem contagem_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_contagem);
  // contado is read with quantidade_opcional_de_json, so an absent value becomes an empty count.
  return Contagem{o.inteiro("catalogo_id"), o.com("contado", quantidade_opcional_de_json)};
}

void inventario_status_exigir(Banco& banco, int64_t id) {
  auto c = banco.preparar("SELECT status FROM inventarios WHERE id = ?1");
  if (!c.com(id).passo()) falhar(texto_nao_encontrado);
  // Any status other than exactly "aberto" counts as closed.
  if (c.texto(0) != "aberto") falhar("Este inventário já foi fechado.");
}

TextoJson inventarios_listar(Banco& banco, const std::optional<Sessao>& sessao) {
  admin_exigir(sessao);
  static const std::string sql = colunas_inventario.selecionar(sql_recentes);
  auto c = banco.preparar(sql);
  EscritorJson e;
  // The list writes an empty itens array for each count; only the detail fills it.
  e.lista();
  while (c.passo()) cabecalho_para_json(e, c, [](EscritorJson& l) { l.lista().fim_lista(); });
  e.fim_lista();
  return std::move(e).terminar();
}

TextoJson inventario_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  // Only a count that the list shows can be opened.
  static const std::string sql =
      "SELECT * FROM (" + colunas_inventario.selecionar(sql_recentes) + ") WHERE id = ?1";
  buscas_atualizar(banco);
  auto c = banco.preparar(sql);
  if (!c.com(id).passo()) falhar(texto_nao_encontrado);
  EscritorJson e;
  // The lines are read inside the callback, once the header fields before itens are written.
  cabecalho_para_json(e, c, [&](EscritorJson& l) {
    static const std::string sql_linhas = colunas_item_inventario.selecionar(sql_itens);
    auto i = banco.preparar(sql_linhas);
    i.com(id);
    l.lista();
    constexpr const auto& k = colunas_item_inventario;
    while (i.passo()) {
      l.objeto();
      l.campo("catalogo_id", i.inteiro(k["ii.catalogo_id"]));
      l.campo("codigo_barras", i.vista(k["c.codigo_barras"]));
      l.campo("contado", i.inteiro_opcional(k["ii.contado"]));
      l.campo("nome", i.vista(k["c.nome"]));
      l.campo("saldo_atual", i.inteiro(k["s.fisico"]));
      l.campo("saldo_sistema", i.inteiro(k["ii.saldo_sistema"]));
      l.campo("unidade", i.vista(k["c.unidade"]));
      l.fim_objeto();
    }
    l.fim_lista();
  });
  return std::move(e).terminar();
}

int64_t inventario_abrir(Banco& banco, const std::optional<Sessao>& sessao,
                         std::string_view observacao) {
  const Sessao& s = admin_exigir(sessao);
  // The check for an open count, the insert and the snapshot run in one transaction and are
  // confirmed together.
  Transacao tx(banco);
  if (banco.preparar("SELECT 1 FROM inventarios WHERE status = 'aberto'").passo()) {
    falhar("Já existe um inventário aberto. Feche ou cancele antes de abrir outro.");
  }
  banco.preparar("INSERT INTO inventarios (observacao, usuario_id, criado_em) VALUES (?1, ?2, ?3)")
      .com(aparar(observacao), s.id, data_hora_agora())
      .executar();
  // The new count's id, read right after its insert and bound as ?1 of the snapshot.
  const int64_t id = banco.ultimo_id();
  // A catalogue with no active stock-controlled item gives zero rows, and the call fails before
  // confirming.
  if (banco.preparar(sql_foto).com(id).executar() == 0) {
    falhar("Nenhum produto controla estoque. Marque \"Controla estoque\" no catálogo.");
  }
  tx.confirmar();
  return id;
}

void inventario_contar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                       const std::vector<Contagem>& contagens) {
  admin_exigir(sessao);
  // A negative count keeps its own text, checked in list order below.
  for (const Contagem& k : contagens) {
    // Range checks on non-negative counts run before the transaction; negative counts are refused
    // later, inside it, in list order.
    if (k.contado && *k.contado >= 0) quantidade_conferir(*k.contado);
  }
  Transacao tx(banco);
  inventario_status_exigir(banco, id);
  for (const Contagem& k : contagens) {
    if (k.contado && *k.contado < 0) falhar("A contagem não pode ser negativa.");
    // An empty count is stored as NULL, clearing any earlier count of that line. A catalogo_id
    // with no line in this count updates no row and is not reported.
    banco
        .preparar(
            "UPDATE inventario_itens SET contado = ?1 WHERE inventario_id = ?2 AND catalogo_id = "
            "?3")
        .com(k.contado, id, k.catalogo_id)
        .executar();
  }
  tx.confirmar();
}

int64_t inventario_fechar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  const Sessao& s = admin_exigir(sessao);
  Transacao tx(banco);
  // Checked inside the transaction, so a second close finds the count fechado and fails.
  inventario_status_exigir(banco, id);

  struct Diferenca {
    int64_t catalogo_id, qtd, custo;
  };
  std::vector<Diferenca> diferencas;
  {
    static const std::string sql = colunas_contado.selecionar(sql_contados);
    auto c = banco.preparar(sql);
    c.com(id);
    constexpr const auto& k = colunas_contado;
    while (c.passo()) {
      // The difference is taken against the current physical balance, not the snapshot: a count of
      // 7 with fisico 10 gives an ajuste of -3, and a count of 10 gives none.
      const auto d = subtracao_checada(c.inteiro(k["ii.contado"]), c.inteiro(k["s.fisico"]));
      if (!d) falhar("Quantidade fora do limite permitido.");
      if (*d != 0) {
        // Only nonzero differences are kept, so the return value counts the items actually
        // adjusted.
        diferencas.push_back({c.inteiro(k["ii.catalogo_id"]), *d, c.inteiro(k["c.custo_medio"])});
      }
    }
  }
  // The adjustments bypass the stock writer's rules on purpose: the count is the truth, whatever
  // the item's stock control or reservations.
  const std::string agora = data_hora_agora();
  // For example "Inventário nº 12", linking each adjustment to its count as well as origem_id.
  const std::string motivo = fmt::format("Inventário nº {}", id);
  for (const Diferenca& d : diferencas) {
    // Every adjustment and the closing itself share the one timestamp in agora.
    banco
        .preparar(
            "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, custo_unit, origem, "
            "origem_id, motivo, usuario_id, criado_em) "
            "VALUES (?1, 'ajuste', ?2, ?3, 'inventario', ?4, ?5, ?6, ?7)")
        .com(d.catalogo_id, d.qtd, d.custo, id, motivo, s.id, agora)
        .executar();
  }
  banco.preparar("UPDATE inventarios SET status = 'fechado', fechado_em = ?1 WHERE id = ?2")
      .com(agora, id)
      .executar();
  tx.confirmar();
  // Zero when every count matched the balance.
  return static_cast<int64_t>(diferencas.size());
}

void inventario_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  admin_exigir(sessao);
  // A closed count cannot be cancelled; an open one is deleted outright.
  inventario_status_exigir(banco, id);
  // The count's lines go with it (ON DELETE CASCADE).
  banco.preparar("DELETE FROM inventarios WHERE id = ?1").com(id).executar();
}

namespace {

// The counts one call stores. A count holds every active product that controls stock (some 14,000
// in a large shop's catalogue of 20,000 items); the page sends a larger one in calls of this many,
// each below a terminal's 2 MiB body (this many elements of the longest integers are 1.4 MB).
constexpr std::size_t contagens_maximo = 20'000;

// Each row names a command, its declared effect and accepted arguments, and a handler that reads
// those arguments and calls the matching function above.
constexpr LinhaComando linhas[] = {
    {"inventario_abrir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"observacao", TipoCampo::texto, Leitura::obrigatoria, comprimento::nota}},
     [](const Chamada& c) -> SaidaComando {
       const std::string observacao = arg_texto(c.args, "observacao");
       return saida::Valor{inventario_abrir(*c.banco, c.sessao, observacao)};
     }},
    {"inventario_cancelar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       inventario_cancelar(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"inventario_contar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}, campo_lista("contagens", registro_contagem, contagens_maximo)},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       // contagens is a list of at most contagens_maximo records, each read by contagem_de_json.
       const auto contagens = argumento(
           c.args, "contagens", [](const Json& v) { return ler_lista(v, contagem_de_json); });
       inventario_contar(*c.banco, c.sessao, id, contagens);
       return saida::Valor{nullptr};
     }},
    {"inventario_fechar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       // Answers with the number of items adjusted.
       return saida::Valor{inventario_fechar(*c.banco, c.sessao, id)};
     }},
    {"inventario_obter",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       return saida::Valor{inventario_obter(*c.banco, c.sessao, id)};
     }},
    {"inventarios_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{inventarios_listar(*c.banco, c.sessao)};
     }},
};

}  // namespace

// The table is static, so the span stays valid for the whole run.
std::span<const LinhaComando> linhas_inventarios() {
  return linhas;
}

}  // namespace zantu
