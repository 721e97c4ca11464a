/*
 * Tests the schema migrations on SQLite databases. It checks that the embedded migration texts
 * equal the .sql files on disk, that a new database reaches the current version with exactly the
 * expected objects and seed rows, and that a file stopped at any earlier version migrates to the
 * same schema. Other tests stop a database at an old version, fill it with rows, run the remaining
 * steps and check how the data was carried over. A failed step must leave nothing behind, and
 * newer versions must be left untouched. The helpers read every result as rows of text, which is
 * the shape all comparisons use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"
#include "servicos/buscas.hpp"

namespace zantu {
namespace {

using Linhas = std::vector<std::vector<std::string>>;

// Every row as text; SQL NULL reads "NULL" so that it never passes for an empty text.
template <class... A>
Linhas linhas(Banco& banco, int colunas, std::string_view sql, const A&... args) {
  // Arguments are bound only when some are given. Every row is then stepped through and exactly
  // colunas columns are read from each, so the caller must pass the query's real width.
  auto c = banco.preparar(sql);
  if constexpr (sizeof...(A) > 0) c.com(args...);
  Linhas r;
  while (c.passo()) {
    auto& linha = r.emplace_back();
    // value_or("NULL") on texto_opcional is what keeps a SQL NULL apart from a stored empty text.
    for (int i = 0; i < colunas; ++i) linha.push_back(c.texto_opcional(i).value_or("NULL"));
  }
  return r;
}

template <class... A>
std::string valor(Banco& banco, std::string_view sql, const A&... args) {
  const Linhas r = linhas(banco, 1, sql, args...);
  // Only the first column of the first row is kept. An empty result gives a marker text instead of
  // failing, so a missing row shows up in the comparison message.
  return r.empty() ? "(nenhuma linha)" : r[0][0];
}

// The rows of the searched tables whose copies wait to be filled.
int64_t marcadas(Banco& banco) {
  // Sums the rows marked busca_velha across the five searched tables. A sum of COUNTs is always an
  // integer, so std::stoll always gets digits.
  return std::stoll(valor(banco,
                          "SELECT (SELECT COUNT(*) FROM clientes WHERE busca_velha) + "
                          "(SELECT COUNT(*) FROM equipamentos WHERE busca_velha) + "
                          "(SELECT COUNT(*) FROM tipos_equipamento WHERE busca_velha) + "
                          "(SELECT COUNT(*) FROM catalogo WHERE busca_velha) + "
                          "(SELECT COUNT(*) FROM fornecedores WHERE busca_velha)"));
}

Banco banco_memoria() {
  Banco banco = Banco::abrir(":memory:");
  // Foreign keys are switched on by hand for in-memory databases. The file-based tests go through
  // banco_abrir_e_migrar, whose result the new-database test checks for foreign_keys = 1.
  banco.executar_lote("PRAGMA foreign_keys = ON;");
  return banco;
}

// The first k migration texts in order, which are the steps that take a blank database to version
// k. k must not exceed their count.
std::vector<std::string_view> primeiras(std::size_t k) {
  const auto& textos = migracoes_textos();
  return std::vector<std::string_view>(textos.begin(),
                                       textos.begin() + static_cast<std::ptrdiff_t>(k));
}

// Everything the stored format fixes: the schema objects with their SQL, the columns of every table
// and view in order, and each table's indexes (the automatic ones of UNIQUE included).
Linhas esquema(Banco& banco) {
  Linhas r =
      linhas(banco, 4, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name");
  const Linhas tabelas = linhas(
      banco, 1, "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY name");
  for (const auto& t : tabelas) {
    for (auto& c : linhas(banco, 6,
                          "SELECT ?1, name, type, \"notnull\", dflt_value, pk "
                          "FROM pragma_table_info(?1) ORDER BY cid",
                          t[0]))
      r.push_back(std::move(c));
    for (auto& i : linhas(banco, 5,
                          "SELECT ?1, name, \"unique\", origin, partial "
                          "FROM pragma_index_list(?1) ORDER BY name",
                          t[0]))
      r.push_back(std::move(i));
  }
  return r;
}

void conferir_sementes(Banco& banco) {
  // Seed rows are compared whole, ids and texts included, so a migration that renumbers, renames
  // or reorders a seed fails here.
  EXPECT_EQ(
      linhas(banco, 3, "SELECT id, nome, checklist_padrao FROM tipos_equipamento ORDER BY id"),
      (Linhas{
          {"1", "Celular",
           R"(["Liga","Tela trincada","Touch funciona","Câmeras funcionam","Carrega","Áudio e microfone","Wi-Fi e sinal","Biometria / Face ID","Molhado / oxidado"])"},
          {"2", "Tablet",
           R"(["Liga","Tela trincada","Touch funciona","Carrega","Áudio","Wi-Fi","Molhado / oxidado"])"},
          {"3", "Notebook",
           R"(["Liga","Tela","Teclado","Touchpad","Carrega / bateria","Dobradiças","Portas USB","Wi-Fi","Acompanha carregador"])"},
          {"4", "Computador",
           R"(["Liga","Imagem","Portas USB","Rede / Wi-Fi","Barulho anormal","Acompanha cabos"])"},
          {"5", "Videogame",
           R"(["Liga","Imagem","Leitor de disco","Controles","Portas USB","Superaquece"])"},
          {"6", "TV / Monitor",
           R"(["Liga","Imagem","Som","Tela trincada","Controle remoto","Entradas HDMI"])"},
          {"7", "Eletrodoméstico",
           R"(["Liga","Ruído anormal","Vazamento","Acompanha acessórios"])"},
          {"8", "Outro", R"(["Liga"])"},
      }));
  EXPECT_EQ(
      linhas(banco, 6, "SELECT id, nome, cor, ordem, papel, finaliza FROM status_os ORDER BY id"),
      (Linhas{
          {"1", "Aberta", "#64748b", "1", "aberta", "0"},
          {"2", "Em diagnóstico", "#0ea5e9", "2", "diagnostico", "0"},
          {"3", "Aguardando aprovação", "#f59e0b", "3", "aguardando_aprovacao", "0"},
          {"4", "Em execução", "#6366f1", "4", "execucao", "0"},
          {"5", "Aguardando peça", "#a855f7", "5", "aguardando_peca", "0"},
          {"6", "Pronta para retirada", "#16a34a", "6", "pronta", "0"},
          {"7", "Devolução sem reparo", "#78716c", "7", "devolucao", "0"},
          {"8", "Entregue", "#0f766e", "8", "entregue", "1"},
          {"9", "Cancelada", "#dc2626", "9", "cancelada", "1"},
      }));
  EXPECT_EQ(linhas(banco, 4, "SELECT id, nome, taxa_pct, ativo FROM formas_pagamento ORDER BY id"),
            (Linhas{
                {"1", "Dinheiro", "0.0", "1"},
                {"2", "PIX", "0.0", "1"},
                {"3", "Cartão de débito", "0.0", "1"},
                {"4", "Cartão de crédito", "0.0", "1"},
            }));
}

// The migrations are built in as text. This pins them to the .sql files in ZANTU_MIGRACOES_DIR,
// sorted by path, so the file order must match the list order. The count must equal
// versao_esquema_atual, so version n is the state after the first n texts.
TEST(Migracoes, TextosEmbutidosSaoOsArquivosDoDiretorio) {
  std::vector<std::filesystem::path> arquivos;
  for (const auto& e : std::filesystem::directory_iterator(ZANTU_MIGRACOES_DIR))
    if (e.path().extension() == ".sql") arquivos.push_back(e.path());
  std::ranges::sort(arquivos);
  const auto& textos = migracoes_textos();
  ASSERT_EQ(textos.size(), static_cast<std::size_t>(versao_esquema_atual));
  ASSERT_EQ(arquivos.size(), textos.size());
  for (std::size_t i = 0; i < textos.size(); ++i) {
    // Binary mode, so line endings are compared byte for byte.
    std::ifstream f(arquivos[i], std::ios::binary);
    const std::string conteudo{std::istreambuf_iterator<char>(f), {}};
    EXPECT_EQ(textos[i], conteudo) << arquivos[i];
  }
}

TEST(Migracoes, BancoNovoChegaAVersaoAtualComOsObjetosESementes) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  EXPECT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  // After banco_abrir_e_migrar a file database must be in WAL journal mode with foreign keys on.
  EXPECT_EQ(valor(banco, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(valor(banco, "PRAGMA foreign_keys"), "1");

  Linhas esperados;
  for (const char* t : {"caixa_movimentos",
                        "catalogo",
                        "clientes",
                        "compra_itens",
                        "compras",
                        "config",
                        "contas_pagar",
                        "equipamentos",
                        "estoque_movimentos",
                        "formas_pagamento",
                        "fornecedores",
                        "inventario_itens",
                        "inventarios",
                        "ordens_servico",
                        "os_fotos",
                        "os_historico",
                        "os_itens",
                        "os_tecnicos",
                        "recebimentos",
                        "status_os",
                        "tipos_equipamento",
                        "usuarios",
                        "venda_itens",
                        "vendas",
                        "estoque_saldos",
                        "respostas_guardadas",
                        "respostas_guardadas_total",
                        "respostas_esquecidas",
                        "respostas_registradas",
                        "respostas_horizonte",
                        "respostas_locais",
                        "computadores_conhecidos"})
    esperados.push_back({"table", t});
  for (const char* t : {"tg_saldos_catalogo_inserir",     "tg_saldos_lancar",
                        "tg_saldos_catalogo_excluir",     "tg_saldos_movimento_inserir",
                        "tg_saldos_movimento_excluir",    "tg_saldos_movimento_alterar",
                        "tg_comissionavel_lancar",        "tg_comissionavel_item_inserir",
                        "tg_comissionavel_item_excluir",  "tg_comissionavel_item_alterar",
                        "tg_respostas_guardadas_inserir", "tg_respostas_guardadas_excluir",
                        "tg_respostas_guardadas_alterar", "tg_busca_clientes_inserir",
                        "tg_busca_clientes_alterar",      "tg_busca_equipamentos_inserir",
                        "tg_busca_equipamentos_alterar",  "tg_busca_tipos_inserir",
                        "tg_busca_tipos_alterar",         "tg_busca_catalogo_inserir",
                        "tg_busca_catalogo_alterar",      "tg_busca_fornecedores_inserir",
                        "tg_busca_fornecedores_alterar"})
    esperados.push_back({"trigger", t});
  for (const char* i :
       {"ix_clientes_nome",   "ix_equip_cliente", "ix_equip_serie", "ix_catalogo_nome",
        "ix_catalogo_barras", "ix_mov_catalogo",  "ix_mov_origem",  "ix_compra_itens",
        "ix_pagar_venc",      "ix_os_status",     "ix_os_cliente",  "ix_os_equip",
        "ix_os_criado",       "ix_os_itens",      "ix_os_hist",     "ix_receb_os",
        "ix_receb_venc",      "ix_vendas_data",   "ix_venda_itens", "ix_receb_venda",
        "ix_pagar_pago",      "ix_receb_pago",    "ix_caixa_data"})
    esperados.push_back({"index", i});
  for (const char* i :
       {"ix_os_status_entrega", "ix_receb_pago_forma", "ix_receb_aberto", "ix_receb_abertos",
        "ix_respostas_guardadas_idade", "ix_respostas_guardadas_terminal",
        "ix_respostas_guardadas_duvida", "ix_respostas_registradas_idade", "ix_catalogo_busca",
        "ix_computadores_terminal", "ix_clientes_busca_velha", "ix_equipamentos_busca_velha",
        "ix_tipos_busca_velha", "ix_catalogo_busca_velha", "ix_fornecedores_busca_velha"})
    esperados.push_back({"index", i});
  esperados.push_back({"view", "v_saldos"});
  esperados.push_back({"view", "v_saldos_lancar"});
  esperados.push_back({"view", "v_comissionavel_lancar"});
  // The expected names are grouped by type but not sorted, while the query orders by type and then
  // name, so they are sorted before the comparison.
  std::ranges::sort(esperados);
  // Names beginning with sqlite_ are excluded; these are the engine's own tables and automatic
  // indexes. '!' is the LIKE escape because a bare '_' would match any character.
  EXPECT_EQ(
      linhas(banco, 2,
             "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!' "
             "ORDER BY type, name"),
      esperados);
  conferir_sementes(banco);
}

// A file left at any earlier version by an older program must end in exactly the new schema.
TEST(Migracoes, AtualizarDeCadaVersaoDaOMesmoEsquema) {
  teste::PastaTemporaria pasta_nova;
  // The reference is the schema a fresh database reaches. Each later database must equal it row
  // for row.
  const Linhas referencia = [&] {
    Banco banco = banco_abrir_e_migrar(pasta_nova.caminho());
    return esquema(banco);
  }();
  // k = 0 is a file on which no migration has run at all.
  for (std::size_t k = 0; k < migracoes_textos().size(); ++k) {
    SCOPED_TRACE(::testing::Message() << "a partir da versão " << k);
    teste::PastaTemporaria pasta;
    {
      // The inner scope closes the old connection before banco_abrir_e_migrar opens the same file
      // again.
      Banco antigo = Banco::abrir(pasta.caminho() / arquivo_banco);
      migracoes_aplicar(antigo, primeiras(k));
      ASSERT_EQ(versao_esquema_ler(antigo), static_cast<int64_t>(k));
    }
    Banco banco = banco_abrir_e_migrar(pasta.caminho());
    EXPECT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
    EXPECT_EQ(esquema(banco), referencia);
    conferir_sementes(banco);
  }
}

TEST(Migracoes, TaxaDosRecebimentosPagosVemDaFormaAtual) {
  Banco banco = banco_memoria();
  // Stopped at version 4, before taxa exists, so the receipts inserted below must be filled in by
  // a later step.
  migracoes_aplicar(banco, primeiras(4));
  banco.executar_lote(
      "UPDATE formas_pagamento SET taxa_pct = 2.5 WHERE nome = 'Cartão de crédito';"
      "INSERT INTO clientes (nome) VALUES ('Cliente');"
      "INSERT INTO equipamentos (cliente_id) VALUES (1);"
      "INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id) VALUES (1, 1, 1, "
      "1);");
  struct Caso {
    int64_t valor;
    std::optional<const char*> forma;
    bool pago;
    int64_t taxa;
  };
  // The fee is valor × taxa_pct / 100, rounded to an integer. 1000 × 2.5% = 25, 20 gives 0.5 → 1,
  // 180 gives 4.5 → 5, and 1 gives 0.025 → 0. A receipt that is unpaid, has no form or uses a
  // zero-rate form gets 0.
  const std::vector<Caso> casos = {
      {1000, "Cartão de crédito", true, 25},
      {20, "Cartão de crédito", true, 1},   // 0.5: halves go away from zero
      {180, "Cartão de crédito", true, 5},  // 4.5
      {1, "Cartão de crédito", true, 0},    // 0.025
      {1000, "Cartão de crédito", false, 0},
      {1000, std::nullopt, true, 0},
      {1000, "Dinheiro", true, 0},
  };
  for (const auto& c : casos) {
    const std::optional<std::string> pago_em =
        c.pago ? std::optional<std::string>("2024-03-01 10:00:00") : std::nullopt;
    // ?2 picks the form by name. A null name matches no row, so the subquery yields NULL and the
    // receipt has no form.
    banco
        .preparar(
            "INSERT INTO recebimentos (os_id, valor, forma_pagamento_id, vencimento, pago_em) "
            "VALUES (1, ?1, (SELECT id FROM formas_pagamento WHERE nome = ?2), '2024-03-01', ?3)")
        .com(c.valor, c.forma, pago_em)
        .executar();
  }
  migracoes_aplicar(banco);
  ASSERT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  // Receipts were inserted in case order into an empty table, so case i has id i + 1.
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(::testing::Message()
                 << "recebimento de " << casos[i].valor << " (caso " << i << ")");
    EXPECT_EQ(
        valor(banco, "SELECT taxa FROM recebimentos WHERE id = ?1", static_cast<int64_t>(i + 1)),
        std::to_string(casos[i].taxa));
  }
  // taxa must be stored with integer type, not as a real with a zero fraction.
  EXPECT_EQ(valor(banco, "SELECT count(*) FROM recebimentos WHERE typeof(taxa) <> 'integer'"), "0");
}

TEST(Migracoes, OrcamentoDevolvidoSemAprovacaoViraRecusado) {
  Banco banco = banco_memoria();
  migracoes_aplicar(banco, primeiras(4));
  // The role, not the seeded id, marks the return status: move it to a status of the shop's own.
  banco.executar_lote(
      "UPDATE status_os SET papel = NULL WHERE papel = 'devolucao';"
      "INSERT INTO status_os (nome, ordem, papel) VALUES ('Devolvida', 10, 'devolucao');"
      "INSERT INTO clientes (nome) VALUES ('Cliente');"
      "INSERT INTO equipamentos (cliente_id) VALUES (1);");
  struct Caso {
    const char* status;
    std::optional<const char*> aprovado_em;
    std::optional<const char*> recusado_em;
    const char* total;
  };
  // Only the order in the status whose papel is devolucao, never approved, becomes refused.
  // recusado_em takes its atualizado_em and total drops to 0, while subtotal and desconto stay. An
  // approved order, or one in the seeded status after that status lost its role, keeps its total
  // of 15000. recusado_em and total here are the expected results; they are not inserted.
  const std::vector<Caso> casos = {
      {"Devolvida", std::nullopt, "2024-02-10 09:30:00", "0"},
      {"Devolvida", "2024-02-05 08:00:00", std::nullopt, "15000"},
      {"Devolução sem reparo", std::nullopt, std::nullopt, "15000"},
      {"Pronta para retirada", std::nullopt, std::nullopt, "15000"},
  };
  int64_t numero = 0;
  for (const auto& c : casos) {
    // Every order is inserted with subtotal 16000, discount 1000, total 15000 and the same
    // timestamps. Only the status and aprovado_em differ.
    banco
        .preparar(
            "INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id, subtotal, "
            "desconto, total, aprovado_em, criado_em, atualizado_em) VALUES (?1, 1, 1, "
            "(SELECT id FROM status_os WHERE nome = ?2), 16000, 1000, 15000, ?3, "
            "'2024-02-01 10:00:00', '2024-02-10 09:30:00')")
        .com(++numero, c.status, c.aprovado_em)
        .executar();
  }
  migracoes_aplicar(banco);
  ASSERT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  for (std::size_t i = 0; i < casos.size(); ++i) {
    const auto& c = casos[i];
    SCOPED_TRACE(::testing::Message() << "ordem em " << c.status << " (caso " << i << ")");
    EXPECT_EQ(linhas(banco, 9,
                     "SELECT recusado_em, total, subtotal, desconto, aprovado_em, atualizado_em, "
                     "motivo_recusa, taxa_diagnostico, s.nome FROM ordens_servico o "
                     "JOIN status_os s ON s.id = o.status_id WHERE numero = ?1",
                     static_cast<int64_t>(i + 1)),
              (Linhas{{c.recusado_em.value_or("NULL"), c.total, "16000", "1000",
                       c.aprovado_em.value_or("NULL"), "2024-02-10 09:30:00", "", "0", c.status}}));
  }
}

// The balance table starts from the movements an older program wrote, one row per item.
TEST(Migracoes, SaldosNascemDosMovimentosDaVersao7) {
  Banco banco = banco_memoria();
  // Worked for item 1: fisico = 10 − 3 − 1 + 1 = 7 from the entrada, saida, ajuste and devolucao
  // rows, and reservado = 4 − 1 = 3 from reserva and liberacao. Item 3 has no movements and item 5
  // does not control stock, yet both get a row, so every catalog item gets one.
  migracoes_aplicar(banco, primeiras(7));
  banco.executar_lote(R"(
    INSERT INTO catalogo (id, tipo, nome, controla_estoque) VALUES
      (1, 'produto', 'Tela', 1), (2, 'produto', 'Bateria', 1), (3, 'servico', 'Troca', 0),
      (5, 'produto', 'Cabo', 0), (9, 'produto', 'Fonte', 1);
    INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES
      (1, 'entrada', 10, 'compra'), (1, 'saida', -3, 'venda'), (1, 'ajuste', -1, 'ajuste'),
      (1, 'devolucao', 1, 'venda'), (1, 'reserva', 4, 'os'), (1, 'liberacao', -1, 'os'),
      (2, 'ajuste', -2, 'inventario'), (2, 'reserva', 1, 'os'),
      (5, 'entrada', 3, 'compra'), (9, 'reserva', 2, 'os'), (9, 'liberacao', -2, 'os');
  )");
  migracoes_aplicar(banco);
  ASSERT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  const char* saldos = "SELECT catalogo_id, fisico, reservado FROM estoque_saldos ORDER BY 1";
  EXPECT_EQ(
      linhas(banco, 3, saldos),
      (Linhas{
          {"1", "7", "3"}, {"2", "-2", "1"}, {"3", "0", "0"}, {"5", "3", "0"}, {"9", "0", "0"}}));
  // The stored balances must agree with the v_saldos view computed over the same movements.
  EXPECT_EQ(linhas(banco, 3, saldos),
            linhas(banco, 3, "SELECT catalogo_id, fisico, reservado FROM v_saldos ORDER BY 1"));
}

// Each order's commissionable sum starts from the items an older program wrote and follows every
// later change of an item: added, changed in any of its figures or flag, moved to another order,
// deleted, or deleted with its order.
TEST(Migracoes, SomaComissionavelNasceDosItensESegueCadaMudanca) {
  Banco banco = banco_memoria();
  // Order 1's sum is 1 × 10000 − 500 + 2 × 3000 − 0 = 15500, from its two flagged items. Item 3
  // and order 2's only item are not flagged.
  migracoes_aplicar(banco, primeiras(9));
  banco.executar_lote(R"(
    INSERT INTO clientes (nome) VALUES ('Cliente');
    INSERT INTO equipamentos (cliente_id) VALUES (1);
    INSERT INTO ordens_servico (id, numero, cliente_id, equipamento_id, status_id) VALUES
      (1, 1, 1, 1, 1), (2, 2, 1, 1, 1), (3, 3, 1, 1, 1);
    INSERT INTO os_itens (id, os_id, tipo, descricao, qtd, valor_unit, desconto, comissionavel)
    VALUES (1, 1, 'servico', 'Troca', 1, 10000, 500, 1), (2, 1, 'peca', 'Tela', 2, 3000, 0, 1),
      (3, 1, 'peca', 'Cabo', 1, 900, 0, 0), (4, 2, 'peca', 'Capa', 3, 100, 50, 0);
  )");
  migracoes_aplicar(banco);
  ASSERT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  const char* somas = "SELECT id, soma_comissionavel FROM ordens_servico ORDER BY id";
  // The same sum recomputed from the items; an order with no flagged item gets 0 through COALESCE.
  // The stored sums are checked against it after every change.
  const char* recalculadas =
      "SELECT o.id, (SELECT COALESCE(SUM(qtd * valor_unit - desconto), 0) FROM os_itens "
      "WHERE os_id = o.id AND comissionavel = 1) FROM ordens_servico o ORDER BY o.id";
  EXPECT_EQ(linhas(banco, 2, somas), (Linhas{{"1", "15500"}, {"2", "0"}, {"3", "0"}}));
  // The changes include a move between orders, which must update both sums, and a change of an
  // unrelated column, which must leave the sums as they were.
  for (const char* mudanca : {
           "INSERT INTO os_itens (os_id, tipo, descricao, qtd, valor_unit) "
           "VALUES (3, 'servico', 'Limpeza', 1, 4000)",
           "UPDATE os_itens SET qtd = 5 WHERE id = 2",
           "UPDATE os_itens SET valor_unit = 200, desconto = 10 WHERE id = 4",
           "UPDATE os_itens SET comissionavel = 1 WHERE id = 4",
           "UPDATE os_itens SET comissionavel = 0 WHERE id = 1",
           "UPDATE os_itens SET os_id = 3 WHERE id = 2",
           "UPDATE os_itens SET descricao = 'Tela nova' WHERE id = 2",
           "DELETE FROM os_itens WHERE id = 3",
           "DELETE FROM os_itens WHERE id = 4",
           "DELETE FROM ordens_servico WHERE id = 3",
       }) {
    SCOPED_TRACE(mudanca);
    banco.executar_lote(mudanca);
    EXPECT_EQ(linhas(banco, 2, somas), linhas(banco, 2, recalculadas));
  }
  // Order 3 was deleted along with its items, and orders 1 and 2 end with no flagged items, so
  // both sums are 0.
  EXPECT_EQ(linhas(banco, 2, somas), (Linhas{{"1", "0"}, {"2", "0"}}));
}

// The folded copies the searches read: made for the rows a database already holds, and refilled
// after every later write of a searched field (and only of those), which marks its row.
TEST(Migracoes, BuscaDobradaNasceDasLinhasESegueCadaMudanca) {
  Banco banco = banco_memoria();
  // Stopped at version 14, so the rows written below exist before the step that adds the folded
  // copies.
  migracoes_aplicar(banco, primeiras(14));
  banco.executar_lote(R"(
    INSERT INTO clientes (id, nome, email, telefone, whatsapp, cpf_cnpj) VALUES
      (1, 'Écio Luís', 'ÉCIO@Ex.com', '(81) 3333-4444', '81 99999-1234', '12.ABC.345/01DE-35');
    INSERT INTO tipos_equipamento (id, nome) VALUES (100, 'Câmera');
    INSERT INTO equipamentos (id, cliente_id, tipo_id, marca, modelo, serie_imei)
    VALUES (1, 1, 100, 'Motorola', 'Moto G', 'ZY22');
    INSERT INTO catalogo (id, tipo, nome, categoria) VALUES (1, 'produto', 'Pasta Térmica', 'Peças');
    INSERT INTO fornecedores (id, nome, contato, cnpj_cpf) VALUES (1, 'Distribuidora Sul', 'Zé', '');
  )");
  migracoes_aplicar(banco);
  ASSERT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
  // Reads the copies of the five rows as one row of five texts. For clientes, the four copies and
  // two checks on nome_ordem are packed into one JSON array.
  const char* copias =
      "SELECT (SELECT json_array(busca_nome, busca_email, busca_telefones, busca_documento, "
      "hex(nome_ordem) = hex(nomes_chave(nome)), hex(nome_ordem) <> '') "
      "FROM clientes WHERE id = 1), (SELECT busca FROM equipamentos WHERE id = 1), "
      "(SELECT busca FROM tipos_equipamento WHERE id = 100), "
      "(SELECT busca || (nome_ordem = nomes_chave(nome)) FROM catalogo WHERE id = 1), "
      "(SELECT busca FROM fornecedores WHERE id = 1)";
  // The same values rebuilt from the source columns with the folding functions. The literal 1s are
  // what the two nome_ordem checks and the catalogo check must yield.
  const char* recalculadas =
      "SELECT (SELECT json_array(dobrar(nome), dobrar(email), "
      "digitos(telefone) || digitos(whatsapp), alfanumericos(cpf_cnpj), 1, 1) FROM clientes "
      "WHERE id = 1), (SELECT dobrar(marca || ' ' || modelo) || char(10) || dobrar(serie_imei) "
      "FROM equipamentos WHERE id = 1), (SELECT dobrar(nome) FROM tipos_equipamento "
      "WHERE id = 100), (SELECT dobrar(nome) || char(10) || dobrar(categoria) || 1 FROM catalogo "
      "WHERE id = 1), (SELECT dobrar(nome) || char(10) || dobrar(contato) || char(10) || "
      "dobrar(cnpj_cpf) FROM fornecedores WHERE id = 1)";
  // For example, the phones '(81) 3333-4444' and '81 99999-1234' keep their digits 8133334444 and
  // 81999991234, which are joined into one busca_telefones text.
  EXPECT_EQ(linhas(banco, 5, copias),
            (Linhas{{R"(["ecio luis","ecio@ex.com","813333444481999991234","12abc34501de35",1,1])",
                     "motorola moto g\nzy22", "camera", "pasta termica\npecas1",
                     "distribuidora sul\nze\n"}}));
  // Each change writes at least one searched field of a single row, or inserts one row, so exactly
  // one row must be marked. buscas_atualizar then clears the mark, and the copies must equal their
  // recomputation.
  for (const char* mudanca : {
           "UPDATE clientes SET nome = 'JOÃO' WHERE id = 1",
           "UPDATE clientes SET email = 'Ção@x.com', telefone = '', whatsapp = '+33 6 12' "
           "WHERE id = 1",
           "UPDATE clientes SET cpf_cnpj = '529.982.247-25', endereco = 'Rua' WHERE id = 1",
           "UPDATE equipamentos SET marca = 'LG', serie_imei = 'ÁB' WHERE id = 1",
           "UPDATE equipamentos SET modelo = 'K10' WHERE id = 1",
           "UPDATE tipos_equipamento SET nome = 'Órgão' WHERE id = 100",
           "UPDATE catalogo SET nome = 'Película' WHERE id = 1",
           "UPDATE catalogo SET categoria = 'Ações', preco = 5 WHERE id = 1",
           "UPDATE fornecedores SET contato = 'Inês', cnpj_cpf = 'X.Y' WHERE id = 1",
           "INSERT INTO clientes (id, nome) VALUES (2, 'Ângela')",
       }) {
    SCOPED_TRACE(mudanca);
    banco.executar_lote(mudanca);
    EXPECT_EQ(marcadas(banco), 1);
    buscas_atualizar(banco);
    EXPECT_EQ(marcadas(banco), 0);
    EXPECT_EQ(linhas(banco, 5, copias), linhas(banco, 5, recalculadas));
  }
  // A new id leaves the copies as they were, right.
  banco.executar_lote("UPDATE clientes SET id = 1 + 2 WHERE id = 2");
  EXPECT_EQ(marcadas(banco), 0);
  EXPECT_EQ(valor(banco, "SELECT busca_nome FROM clientes WHERE id = 3"), "angela");
  // endereco, observacoes, preco, acessorios, the supplier's telefone and checklist_padrao are
  // outside every copy, so writing them must mark no row.
  banco.executar_lote(
      "UPDATE clientes SET endereco = 'Av.', observacoes = 'x'; UPDATE catalogo SET preco = 7; "
      "UPDATE equipamentos SET acessorios = 'Capa'; UPDATE fornecedores SET telefone = '1'; "
      "UPDATE tipos_equipamento SET checklist_padrao = '[]'");
  EXPECT_EQ(marcadas(banco), 0);
}

// The step fails on its first statement (vendas) or after most of it has run (caixa_movimentos):
// either way nothing of it may stay behind.
TEST(Migracoes, PassoQueFalhaNaoDeixaNada) {
  // Schema of a clean full migration, used to compare against once the failed step has been
  // retried.
  const Linhas referencia = [] {
    Banco banco = banco_memoria();
    migracoes_aplicar(banco);
    return esquema(banco);
  }();
  for (const std::string culpada : {"vendas", "caixa_movimentos"}) {
    SCOPED_TRACE(culpada);
    Banco banco = banco_memoria();
    migracoes_aplicar(banco, primeiras(4));
    // A table is created at version 4 under a name the next step also creates, so that step fails
    // with the engine's own message.
    banco.executar_lote("CREATE TABLE " + culpada + " (x INTEGER)");

    try {
      migracoes_aplicar(banco);
      ADD_FAILURE() << "a migração deveria falhar";
    } catch (const Falha& f) {
      EXPECT_EQ(std::string(f.what()), "table " + culpada + " already exists");
    }
    // The version stays at 4 and no transaction is left open, so the whole step was rolled back.
    EXPECT_EQ(versao_esquema_ler(banco), 4);
    EXPECT_FALSE(banco.em_transacao());
    // None of the step's other tables and indexes survive. name <> ?1 excludes the table that was
    // created by hand.
    EXPECT_EQ(valor(banco,
                    "SELECT count(*) FROM sqlite_master WHERE name <> ?1 AND name IN ('vendas', "
                    "'venda_itens', 'caixa_movimentos', 'ix_vendas_data', 'ix_venda_itens', "
                    "'ix_receb_venda', 'ix_pagar_pago', 'ix_receb_pago', 'ix_caixa_data')",
                    culpada),
              "0");
    // The columns the step adds to contas_pagar are gone as well, so its ALTER TABLE statements
    // were undone too.
    EXPECT_EQ(valor(banco,
                    "SELECT count(*) FROM pragma_table_info('contas_pagar') "
                    "WHERE name IN ('forma_pagamento_id', 'observacao')"),
              "0");

    // Once the blocking table is dropped, the same database migrates to exactly the reference
    // schema.
    banco.executar_lote("DROP TABLE " + culpada);
    migracoes_aplicar(banco);
    EXPECT_EQ(versao_esquema_ler(banco), versao_esquema_atual);
    EXPECT_EQ(esquema(banco), referencia);
  }
}

// A newer program's file (or a nonsensical version) is left alone.
TEST(Migracoes, VersaoAtualOuMaiorNaoRodaNada) {
  for (const int64_t v :
       {int64_t{versao_esquema_atual}, int64_t{versao_esquema_atual} + 1, int64_t{-1}}) {
    SCOPED_TRACE(v);
    Banco banco = banco_memoria();
    banco.executar_lote("PRAGMA user_version = " + std::to_string(v));
    EXPECT_NO_THROW(migracoes_aplicar(banco));
    EXPECT_EQ(versao_esquema_ler(banco), v);
    // sqlite_master is empty, so no step created anything.
    EXPECT_EQ(valor(banco, "SELECT count(*) FROM sqlite_master"), "0");
  }
}

TEST(Migracoes, RestricoesDoMotorGuardamOsDados) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  // The cases rely on these rows. Catalog item 1 has movements. Order 3 points at order 1 through
  // os_origem_id and has a receipt. Order 2 has one row in each child table. Purchase 1, sale 1
  // and inventory 1 have items.
  banco.executar_lote(R"(
    INSERT INTO usuarios (nome, login, senha_hash, perfil) VALUES ('Ana', 'ana', 'x', 'administrador');
    INSERT INTO clientes (nome) VALUES ('Cliente');
    INSERT INTO equipamentos (cliente_id, tipo_id) VALUES (1, 1);
    INSERT INTO catalogo (tipo, nome) VALUES ('produto', 'Tela'), ('produto', 'Bateria');
    INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES
      (1, 'entrada', 10, 'compra'), (1, 'saida', -3, 'venda'), (1, 'ajuste', -1, 'ajuste'),
      (1, 'devolucao', 1, 'venda'), (1, 'reserva', 2, 'os'), (1, 'liberacao', -1, 'os');
    INSERT INTO fornecedores (nome) VALUES ('Fornecedor');
    INSERT INTO compras (numero, fornecedor_id) VALUES (1, 1);
    INSERT INTO compra_itens (compra_id, catalogo_id, qtd_pedida) VALUES (1, 1, 5), (1, 2, 2);
    INSERT INTO inventarios DEFAULT VALUES;
    INSERT INTO inventario_itens (inventario_id, catalogo_id, saldo_sistema) VALUES (1, 1, 7);
    INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id) VALUES
      (1, 1, 1, 1), (2, 1, 1, 1);
    INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id, os_origem_id)
      VALUES (3, 1, 1, 8, 1);
    INSERT INTO os_itens (os_id, tipo, descricao, qtd) VALUES (2, 'servico', 'Troca de tela', 1);
    INSERT INTO os_tecnicos (os_id, usuario_id) VALUES (2, 1);
    INSERT INTO os_fotos (os_id, momento, arquivo) VALUES (2, 'entrada', 'fotos/os-000002/a.jpg');
    INSERT INTO os_historico (os_id, acao) VALUES (2, 'OS aberta');
    INSERT INTO recebimentos (os_id, valor, vencimento) VALUES (3, 100, '2024-03-01');
    INSERT INTO vendas (numero) VALUES (1);
    INSERT INTO venda_itens (venda_id, descricao, qtd) VALUES (1, 'Cabo', 1);
  )");

  // With an empty erro the statement must succeed. When consulta is given, it must read antes
  // before the statement and depois after it.
  struct Caso {
    const char* sql;
    const char* erro;  // empty: accepted
    const char* consulta = nullptr;
    const char* antes = nullptr;
    const char* depois = nullptr;
  };
  const char* filhos_os =
      "SELECT (SELECT count(*) FROM os_itens WHERE os_id = 2) + (SELECT count(*) FROM os_tecnicos "
      "WHERE os_id = 2) + (SELECT count(*) FROM os_fotos WHERE os_id = 2) + (SELECT count(*) FROM "
      "os_historico WHERE os_id = 2)";
  // The refused deletes hit references in the fixture: client 1 has equipment, item 1 has
  // movements, order 3 has a receipt, and order 1 is order 3's origin. Deleting order 2, the
  // purchase, the sale or the inventory removes their children instead. Login, equipment-type and
  // payment-form names clash regardless of case. A receipt with venda_id 999 is accepted.
  const std::vector<Caso> casos = {
      {"INSERT INTO clientes (tipo, nome) VALUES ('PX', 'X')",
       "CHECK constraint failed: tipo IN ('PF', 'PJ')"},
      {"INSERT INTO usuarios (nome, login, senha_hash, perfil) VALUES ('B', 'b', 'x', 'gerente')",
       "CHECK constraint failed: perfil IN"},
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES (1, 'perda', 1, "
       "'os')",
       "CHECK constraint failed: tipo IN"},
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES (1, 'entrada', 1, "
       "'manual')",
       "CHECK constraint failed: origem IN"},
      {"INSERT INTO compra_itens (compra_id, catalogo_id, qtd_pedida) VALUES (1, 2, 0)",
       "CHECK constraint failed: qtd_pedida > 0"},
      {"INSERT INTO os_itens (os_id, tipo, descricao, qtd) VALUES (1, 'servico', 'X', 0)",
       "CHECK constraint failed: qtd > 0"},
      {"INSERT INTO venda_itens (venda_id, descricao, qtd) VALUES (1, 'X', 0)",
       "CHECK constraint failed: qtd > 0"},
      {"INSERT INTO recebimentos (valor, vencimento) VALUES (0, '2024-03-01')",
       "CHECK constraint failed: valor > 0"},
      {"INSERT INTO caixa_movimentos (data, tipo, valor) VALUES ('2024-03-01', 'troco', 100)",
       "CHECK constraint failed: tipo IN ('suprimento', 'sangria')"},
      {"INSERT INTO ordens_servico (numero, cliente_id, equipamento_id, status_id, prioridade) "
       "VALUES (9, 1, 1, 1, 'maxima')",
       "CHECK constraint failed: prioridade IN"},
      {"INSERT INTO status_os (nome, papel) VALUES ('Entregue 2', 'entregue')",
       "UNIQUE constraint failed: status_os.papel"},
      {"INSERT INTO status_os (nome) VALUES ('Na bancada'), ('No laboratório')", "",
       "SELECT count(*) FROM status_os", "9", "11"},
      {"INSERT INTO tipos_equipamento (nome) VALUES ('celular')",
       "UNIQUE constraint failed: tipos_equipamento.nome"},
      {"INSERT INTO formas_pagamento (nome) VALUES ('pix')",
       "UNIQUE constraint failed: formas_pagamento.nome"},
      {"INSERT INTO usuarios (nome, login, senha_hash, perfil) VALUES ('Ana 2', 'ANA', 'x', "
       "'tecnico')",
       "UNIQUE constraint failed: usuarios.login"},
      {"INSERT INTO inventario_itens (inventario_id, catalogo_id, saldo_sistema) VALUES (1, 1, 0)",
       "UNIQUE constraint failed: inventario_itens.inventario_id, inventario_itens.catalogo_id"},
      {"INSERT INTO recebimentos (venda_id, valor, vencimento) VALUES (999, 100, '2024-03-01')", "",
       "SELECT count(*) FROM recebimentos WHERE venda_id = 999", "0", "1"},
      {"DELETE FROM clientes WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"DELETE FROM catalogo WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"DELETE FROM ordens_servico WHERE id = 3", "FOREIGN KEY constraint failed"},
      {"DELETE FROM ordens_servico WHERE id = 1", "FOREIGN KEY constraint failed"},
      {"DELETE FROM ordens_servico WHERE id = 2", "", filhos_os, "4", "0"},
      {"DELETE FROM compras WHERE id = 1", "", "SELECT count(*) FROM compra_itens", "2", "0"},
      {"DELETE FROM vendas WHERE id = 1", "", "SELECT count(*) FROM venda_itens", "1", "0"},
      {"DELETE FROM inventarios WHERE id = 1", "", "SELECT count(*) FROM inventario_itens", "1",
       "0"},
      {"INSERT INTO catalogo (tipo, nome) VALUES ('servico', 'Limpeza')", "",
       "SELECT group_concat(catalogo_id || ':' || fisico || '/' || reservado, ' ') FROM "
       "(SELECT * FROM v_saldos ORDER BY catalogo_id)",
       "1:7/1 2:0/0", "1:7/1 2:0/0 3:0/0"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    // Each case runs inside a savepoint that is rolled back afterwards, so every case sees the
    // same fixture and its before-count is fixed.
    banco.executar_lote("SAVEPOINT caso");
    if (c.consulta) {
      EXPECT_EQ(valor(banco, c.consulta), c.antes);
    }
    std::string erro;
    try {
      banco.executar_lote(c.sql);
    } catch (const Falha& f) {
      erro = f.what();
    }
    if (*c.erro == '\0') {
      EXPECT_EQ(erro, "");
    } else {
      // Only the start of the engine's message is compared, so a case may stop partway through the
      // constraint's text.
      EXPECT_THAT(erro, ::testing::StartsWith(c.erro));
    }
    if (c.consulta) {
      EXPECT_EQ(valor(banco, c.consulta), c.depois);
    }
    // ROLLBACK TO undoes the case but leaves the savepoint open, and RELEASE then closes it.
    banco.executar_lote("ROLLBACK TO caso; RELEASE caso");
  }
}

}  // namespace
}  // namespace zantu
