/*
 * Catalogue items: read from JSON, listed with filters, looked up by barcode, saved with an
 * optional opening stock entry, and deleted only when they have no history. Every item query
 * selects colunas_item over catalogo joined to estoque_saldos, so item_da_linha and item_para_json
 * read the same column positions. catalogo_listar picks one of four statements from the filter and
 * streams the matches to JSON. catalogo_salvar checks its input and the barcode's uniqueness, then
 * updates or inserts inside a transaction and calls buscas_atualizar before committing. The
 * command table binds five command names to these functions.
 */
#include "servicos/estoque/catalogo.hpp"

#include <fmt/format.h>

#include "despacho/argumentos.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/documentos.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/texto.hpp"
#include "servicos/buscas.hpp"
#include "servicos/estoque/estoque.hpp"
#include "servicos/limites.hpp"

namespace zantu {

namespace {

constexpr const char* texto_item_nao_encontrado = "Item do catálogo não encontrado.";

// Every ItemCatalogo comes from this column list (the balances kept in estoque_saldos); each
// statement below is the rest after it.
constexpr Colunas colunas_item{"c.id",
                               "c.tipo",
                               "c.nome",
                               "c.codigo_barras",
                               "c.categoria",
                               "c.unidade",
                               "c.preco",
                               "c.custo_medio",
                               "c.estoque_minimo",
                               "c.controla_estoque",
                               "c.comissionavel",
                               "c.ativo",
                               "s.fisico",
                               "s.reservado"};
// An inner JOIN, so an item with no row in estoque_saldos is left out of every query that uses it.
#define ZANTU_ITEM_SALDOS "JOIN estoque_saldos s ON s.catalogo_id = c.id "

// ?1 search text (its words in the folded name and category, or the whole text the barcode), ?2
// type, ?3 category, ?4 inactive items too.
#define ZANTU_FILTRO_RESTO \
  "AND (?2 = '' OR c.tipo = ?2) AND (?3 = '' OR c.categoria = ?3) AND (?4 OR c.ativo = 1)"
// An empty ?1 applies no search, an empty ?2 or ?3 applies no type or category filter, and a true
// ?4 keeps inactive items.
#define ZANTU_FILTRO_CATALOGO \
  "(?1 = '' OR c.codigo_barras = ?1 OR busca_confere(?1, c.busca)) " ZANTU_FILTRO_RESTO

// Ordering by nome_ordem, then by id, fixes the order among equal names; at most 1000 rows are
// returned.
#define ZANTU_ORDEM_PAGINA " ORDER BY c.nome_ordem, c.id LIMIT 1000"

// A lookup by id finds inactive items too.
constexpr std::string_view sql_item_por_id = "FROM catalogo c " ZANTU_ITEM_SALDOS "WHERE c.id = ?1";

// Only an active item matches, and only the first one found.
constexpr std::string_view sql_item_por_codigo =
    "FROM catalogo c " ZANTU_ITEM_SALDOS "WHERE c.codigo_barras = ?1 AND c.ativo = 1 LIMIT 1";

// The first page of the whole catalogue: walking the name index gives the rows in order and stops
// after the 1000th.
constexpr std::string_view sql_listar_pagina =
    "FROM catalogo c " ZANTU_ITEM_SALDOS "WHERE " ZANTU_FILTRO_CATALOGO ZANTU_ORDEM_PAGINA;

// A type or category, or the balances choose the rows: every item is looked at, and a plain scan
// that sorts only the matches beats a walk of the name index with a row lookup for each entry
// several times over.
constexpr std::string_view sql_listar_filtrado = "FROM catalogo c NOT INDEXED " ZANTU_ITEM_SALDOS
                                                 "WHERE " ZANTU_FILTRO_CATALOGO ZANTU_ORDEM_PAGINA;

// A search: the folded texts alone are read, from their own index (far narrower than the rows), and
// only the items they name, with the one the barcode names, are looked up.
constexpr std::string_view sql_listar_busca =
    "FROM catalogo c NOT INDEXED " ZANTU_ITEM_SALDOS
    "WHERE c.id IN (SELECT id FROM catalogo INDEXED BY ix_catalogo_busca "
    "WHERE busca_confere(?1, busca) UNION ALL SELECT id FROM catalogo WHERE codigo_barras = "
    "?1) " ZANTU_FILTRO_RESTO ZANTU_ORDEM_PAGINA;

// Only items that control stock, with fisico − reservado below estoque_minimo, are listed: fisico
// 5, reservado 2 and minimum 4 give 3 < 4, so the item appears. The search, type and category
// filters still apply.
constexpr std::string_view sql_listar_abaixo_minimo =
    "FROM catalogo c NOT INDEXED " ZANTU_ITEM_SALDOS "WHERE " ZANTU_FILTRO_CATALOGO
    " AND c.controla_estoque = 1 AND s.fisico - s.reservado < c.estoque_minimo" ZANTU_ORDEM_PAGINA;

#undef ZANTU_ORDEM_PAGINA
#undef ZANTU_ITEM_SALDOS
#undef ZANTU_FILTRO_CATALOGO
#undef ZANTU_FILTRO_RESTO

// Each value is read by column name through colunas_item; the three flags are read as booleans.
ItemCatalogo item_da_linha(const Comando& c) {
  ItemCatalogo i;
  i.id = c.inteiro(colunas_item["c.id"]);
  i.tipo = c.texto(colunas_item["c.tipo"]);
  i.nome = c.texto(colunas_item["c.nome"]);
  i.codigo_barras = c.texto(colunas_item["c.codigo_barras"]);
  i.categoria = c.texto(colunas_item["c.categoria"]);
  i.unidade = c.texto(colunas_item["c.unidade"]);
  i.preco = c.inteiro(colunas_item["c.preco"]);
  i.custo_medio = c.inteiro(colunas_item["c.custo_medio"]);
  i.estoque_minimo = c.inteiro(colunas_item["c.estoque_minimo"]);
  i.controla_estoque = c.booleano(colunas_item["c.controla_estoque"]);
  i.comissionavel = c.booleano(colunas_item["c.comissionavel"]);
  i.ativo = c.booleano(colunas_item["c.ativo"]);
  i.fisico = c.inteiro(colunas_item["s.fisico"]);
  i.reservado = c.inteiro(colunas_item["s.reservado"]);
  return i;
}

// A key that may be left out takes its default; when present it must have its type (null too is
// a wrong type: only the id may be null).
template <class T, class F>
T campo_ou(const LeitorRegistro& o, std::string_view chave, T padrao, F ler) {
  // An absent key gives the default; a present key goes through the reader, which decides whether
  // its value is acceptable.
  if (!o.contem(chave)) return padrao;
  return o.com(chave, ler);
}

}  // namespace

namespace {

// A statement's current row with item_da_linha's columns, as every catalogue command answers it.
void item_para_json(EscritorJson& e, const Comando& c) {
  // disponivel is worked out here and not read from a column; the keys are written in alphabetical
  // order.
  const int64_t fisico = c.inteiro(colunas_item["s.fisico"]);
  const int64_t reservado = c.inteiro(colunas_item["s.reservado"]);
  e.objeto();
  e.campo("ativo", c.booleano(colunas_item["c.ativo"]));
  e.campo("categoria", c.vista(colunas_item["c.categoria"]));
  e.campo("codigo_barras", c.vista(colunas_item["c.codigo_barras"]));
  e.campo("comissionavel", c.booleano(colunas_item["c.comissionavel"]));
  e.campo("controla_estoque", c.booleano(colunas_item["c.controla_estoque"]));
  e.campo("custo_medio", c.inteiro(colunas_item["c.custo_medio"]));
  e.campo("disponivel", fisico - reservado);
  e.campo("estoque_minimo", c.inteiro(colunas_item["c.estoque_minimo"]));
  e.campo("fisico", fisico);
  e.campo("id", c.inteiro(colunas_item["c.id"]));
  e.campo("nome", c.vista(colunas_item["c.nome"]));
  e.campo("preco", c.inteiro(colunas_item["c.preco"]));
  e.campo("reservado", reservado);
  e.campo("tipo", c.vista(colunas_item["c.tipo"]));
  e.campo("unidade", c.vista(colunas_item["c.unidade"]));
  e.fim_objeto();
}

}  // namespace

// This has no session check of its own; catalogo_salvar reaches it only after perfil_exigir.
ItemCatalogo item_catalogo_obter(Banco& banco, int64_t id) {
  static const std::string sql = colunas_item.selecionar(sql_item_por_id);
  auto c = banco.preparar(sql);
  if (!c.com(id).passo()) falhar(texto_item_nao_encontrado);
  return item_da_linha(c);
}

// An absent id means a new item in catalogo_salvar; a present one means an update of that row.
constexpr Campo campos_item_in[] = {
    {"id", TipoCampo::inteiro, Leitura::opcional},
    {"tipo", TipoCampo::texto, Leitura::obrigatoria, comprimento::curto},
    {"nome", TipoCampo::texto, Leitura::obrigatoria, 120},
    {"codigo_barras", TipoCampo::texto, Leitura::padrao, 40},
    {"categoria", TipoCampo::texto, Leitura::padrao, 40},
    {"unidade", TipoCampo::texto, Leitura::padrao, 4},
    {"preco", TipoCampo::inteiro},
    {"custo_medio", TipoCampo::inteiro, Leitura::padrao},
    {"estoque_minimo", TipoCampo::inteiro, Leitura::padrao},
    {"controla_estoque", TipoCampo::booleano},
    {"comissionavel", TipoCampo::booleano},
    {"ativo", TipoCampo::booleano},
    {"estoque_inicial", TipoCampo::inteiro, Leitura::padrao},
};
constexpr Registro registro_item_in{"ItemIn", campos_item_in};

// The keys that may be left out pass through campo_ou, and estoque_minimo and estoque_inicial also
// go through quantidade_de_json.
ItemIn item_in_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_item_in);
  ItemIn x;
  x.id = o.inteiro_opcional("id");
  x.tipo = o.texto("tipo");
  x.nome = o.texto("nome");
  x.codigo_barras = campo_ou(o, "codigo_barras", std::string(), ler_texto);
  x.categoria = campo_ou(o, "categoria", std::string(), ler_texto);
  x.unidade = campo_ou(o, "unidade", std::string(), ler_texto);
  x.preco = o.inteiro("preco");
  x.custo_medio = campo_ou(o, "custo_medio", int64_t{0}, ler_inteiro);
  x.estoque_minimo = campo_ou(o, "estoque_minimo", int64_t{0}, quantidade_de_json);
  x.controla_estoque = o.booleano("controla_estoque");
  x.comissionavel = o.booleano("comissionavel");
  x.ativo = o.booleano("ativo");
  x.estoque_inicial = campo_ou(o, "estoque_inicial", int64_t{0}, quantidade_de_json);
  return x;
}

constexpr Campo campos_filtro_catalogo[] = {
    {"busca", TipoCampo::texto, Leitura::padrao, comprimento::linha},
    {"tipo", TipoCampo::texto, Leitura::padrao, comprimento::curto},
    {"categoria", TipoCampo::texto, Leitura::padrao, 40},
    {"inativos", TipoCampo::booleano, Leitura::padrao},
    {"abaixo_minimo", TipoCampo::booleano, Leitura::padrao},
};
constexpr Registro registro_filtro_catalogo{"FiltroCatalogo", campos_filtro_catalogo};

// Every key may be left out, so an empty object lists the first page of active items.
FiltroCatalogo filtro_catalogo_de_json(const Json& v) {
  const LeitorRegistro o(v, registro_filtro_catalogo);
  FiltroCatalogo f;
  f.busca = campo_ou(o, "busca", std::string(), ler_texto);
  f.tipo = campo_ou(o, "tipo", std::string(), ler_texto);
  f.categoria = campo_ou(o, "categoria", std::string(), ler_texto);
  f.inativos = campo_ou(o, "inativos", false, ler_booleano);
  f.abaixo_minimo = campo_ou(o, "abaixo_minimo", false, ler_booleano);
  return f;
}

// Any signed-in session may list. The four statements are built once into statics, and
// buscas_atualizar runs before the chosen statement is prepared.
TextoJson catalogo_listar(Banco& banco, const std::optional<Sessao>& sessao,
                          const FiltroCatalogo& f) {
  sessao_exigir(sessao);
  const std::string busca = aparar(f.busca);
  const bool filtrado = !f.tipo.empty() || !f.categoria.empty();
  static const std::string abaixo_minimo = colunas_item.selecionar(sql_listar_abaixo_minimo);
  static const std::string com_busca = colunas_item.selecionar(sql_listar_busca);
  static const std::string com_filtro = colunas_item.selecionar(sql_listar_filtrado);
  static const std::string pagina = colunas_item.selecionar(sql_listar_pagina);
  buscas_atualizar(banco);
  // abaixo_minimo wins over a search, and a search wins over a type or category filter. With busca
  // "parafuso" and tipo "produto", com_busca runs and the type is still applied through
  // ZANTU_FILTRO_RESTO.
  auto c = banco.preparar(f.abaixo_minimo  ? abaixo_minimo
                          : !busca.empty() ? com_busca
                          : filtrado       ? com_filtro
                                           : pagina);
  // Every statement takes the same four parameters, with the trimmed search text as ?1.
  c.com(busca, f.tipo, f.categoria, f.inativos);
  static TamanhoAnterior anterior;
  EscritorJson e(anterior);
  e.lista();
  while (c.passo()) item_para_json(e, c);
  e.fim_lista();
  return std::move(e).terminar();
}

// The code is trimmed; an empty code, or one that no active item has, gets a JSON null in reply.
TextoJson catalogo_por_codigo(Banco& banco, const std::optional<Sessao>& sessao,
                              std::string_view codigo) {
  sessao_exigir(sessao);
  EscritorJson e;
  if (const std::string aparado = aparar(codigo); !aparado.empty()) {
    static const std::string sql = colunas_item.selecionar(sql_item_por_codigo);
    auto c = banco.preparar(sql);
    if (c.com(aparado).passo()) {
      item_para_json(e, c);
      return std::move(e).terminar();
    }
  }
  e.nulo();
  return std::move(e).terminar();
}

// Distinct non-empty categories, sorted with the pt_BR collation and then by raw text to order the
// ties; there is no session check.
TextoJson catalogo_categorias(Banco& banco) {
  auto c = banco.preparar(
      "SELECT DISTINCT categoria FROM catalogo WHERE categoria <> '' "
      "ORDER BY categoria COLLATE pt_BR, categoria");
  EscritorJson e;
  e.lista();
  while (c.passo()) e.valor(c.vista(0));
  e.fim_lista();
  return std::move(e).terminar();
}

int64_t catalogo_salvar(Banco& banco, const std::optional<Sessao>& sessao, const ItemIn& x) {
  const Sessao& s = perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  const std::string nome = aparar(x.nome);
  if (nome.empty()) falhar("Informe o nome.");
  // Only "servico" and "produto" are accepted.
  if (x.tipo != "servico" && x.tipo != "produto") falhar("Tipo inválido.");
  if (x.preco < 0 || x.custo_medio < 0 || x.estoque_minimo < 0 || x.estoque_inicial < 0) {
    falhar("Valores e quantidades não podem ser negativos.");
  }
  valor_conferir(x.preco);
  valor_conferir(x.custo_medio);
  quantidade_conferir(x.estoque_minimo);
  quantidade_conferir(x.estoque_inicial);
  // A service never controls stock, whatever the flag says.
  const bool controla = x.tipo == "produto" && x.controla_estoque;

  const std::string codigo = aparar(x.codigo_barras);
  if (!codigo.empty()) {
    // For a new item ?2 is null and `id IS NOT NULL` holds for every row, so any item already
    // holding the code is a conflict; when editing, only the item's own row is excluded.
    auto c = banco.preparar("SELECT nome FROM catalogo WHERE codigo_barras = ?1 AND id IS NOT ?2");
    if (c.com(codigo, x.id).passo()) {
      falhar(fmt::format("Este código de barras já está no item \"{}\".", c.texto(0)));
    }
  }

  Transacao tx(banco);
  const std::string categoria = aparar(x.categoria);
  std::string unidade = aparar(x.unidade);
  if (unidade.empty()) unidade = "UN";
  // The minimum is stored as 0 when the item does not control stock.
  const int64_t minimo = controla ? x.estoque_minimo : 0;

  int64_t id = 0;
  if (x.id) {
    id = *x.id;
    const ItemCatalogo atual = item_catalogo_obter(banco, id);
    // Stock control cannot be switched off while physical stock is not zero: with fisico 3 the
    // save is refused, and with 0 it goes through.
    if (atual.controla_estoque && !controla && atual.fisico != 0) {
      falhar(
          "Zere o saldo (ajuste de estoque) antes de desligar o controle de estoque deste item.");
    }
    banco
        .preparar(
            "UPDATE catalogo SET tipo = ?1, nome = ?2, codigo_barras = ?3, categoria = ?4, "
            "unidade = ?5, preco = ?6, custo_medio = ?7, estoque_minimo = ?8, "
            "controla_estoque = ?9, comissionavel = ?10, ativo = ?11 WHERE id = ?12")
        .com(x.tipo, nome, codigo, categoria, unidade, x.preco, x.custo_medio, minimo, controla,
             x.comissionavel, x.ativo, id)
        .executar();
  } else {
    banco
        .preparar(
            "INSERT INTO catalogo (tipo, nome, codigo_barras, categoria, unidade, preco, "
            "custo_medio, estoque_minimo, controla_estoque, comissionavel, ativo) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
        .com(x.tipo, nome, codigo, categoria, unidade, x.preco, x.custo_medio, minimo, controla,
             x.comissionavel, x.ativo)
        .executar();
    id = banco.ultimo_id();
    // Opening stock is recorded only for new items that control stock, as an entrada at
    // custo_medio with origem "ajuste"; on an edit, estoque_inicial is ignored.
    if (x.estoque_inicial > 0 && controla) {
      estoque_movimentar(banco, Movimento{.catalogo_id = id,
                                          .tipo = "entrada",
                                          .qtd = x.estoque_inicial,
                                          .custo_unit = x.custo_medio,
                                          .origem = "ajuste",
                                          .origem_id = std::nullopt,
                                          .motivo = "Estoque inicial",
                                          .usuario_id = s.id});
    }
  }
  // buscas_atualizar runs inside the transaction, before the commit.
  buscas_atualizar(banco);
  tx.confirmar();
  return id;
}

// Deletion is refused when the item has stock movements or purchase lines. An id that matches no
// row deletes nothing and raises no error.
void catalogo_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id) {
  perfil_exigir(sessao, Perfil::administrador, Perfil::atendente);
  auto c = banco.preparar(
      "SELECT EXISTS (SELECT 1 FROM estoque_movimentos WHERE catalogo_id = ?1) "
      "OR EXISTS (SELECT 1 FROM compra_itens WHERE catalogo_id = ?1)");
  c.com(id).uma_linha();
  if (c.booleano(0)) {
    falhar("Este item já tem movimentos de estoque ou compras. Desative-o em vez de excluir.");
  }
  banco.preparar("DELETE FROM catalogo WHERE id = ?1").com(id).executar();
}

namespace {

// The rows are in alphabetical order by name; catalogo_categorias is the only one that passes no
// session.
constexpr LinhaComando linhas[] = {
    {"catalogo_categorias",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando { return saida::Valor{catalogo_categorias(*c.banco)}; }},
    {"catalogo_excluir",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {{"id", TipoCampo::inteiro}},
     [](const Chamada& c) -> SaidaComando {
       const int64_t id = arg_inteiro(c.args, "id");
       catalogo_excluir(*c.banco, c.sessao, id);
       return saida::Valor{nullptr};
     }},
    {"catalogo_listar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {campo_registro("f", registro_filtro_catalogo)},
     [](const Chamada& c) -> SaidaComando {
       const FiltroCatalogo f = argumento(c.args, "f", filtro_catalogo_de_json);
       return saida::Valor{catalogo_listar(*c.banco, c.sessao, f)};
     }},
    {"catalogo_por_codigo",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {{"codigo", TipoCampo::texto, Leitura::obrigatoria, comprimento::linha}},
     [](const Chamada& c) -> SaidaComando {
       const std::string codigo = arg_texto(c.args, "codigo");
       return saida::Valor{catalogo_por_codigo(*c.banco, c.sessao, codigo)};
     }},
    {"catalogo_salvar",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::escrita,
     {campo_registro("x", registro_item_in)},
     [](const Chamada& c) -> SaidaComando {
       const ItemIn x = argumento(c.args, "x", item_in_de_json);
       return saida::Valor{catalogo_salvar(*c.banco, c.sessao, x)};
     }},
};

}  // namespace

std::span<const LinhaComando> linhas_catalogo() {
  return linhas;
}

}  // namespace zantu
