// The balance table against the ledger: estoque_saldos must always equal the sums of v_saldos, for
// whatever writes the movements or the catalogue, and lose every change of a statement or command
// that fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"

namespace zantu {
namespace {

// Every item's balances as "id:fisico/reservado", in id order; the odd row that is not an integer
// shows its type.
constexpr const char* sql_tabela =
    "SELECT group_concat(catalogo_id || ':' || fisico || '/' || reservado "
    "|| CASE WHEN typeof(fisico) = 'integer' AND typeof(reservado) = 'integer' THEN '' "
    "ELSE '(' || typeof(fisico) || ')' END, ' ') "
    "FROM (SELECT * FROM estoque_saldos ORDER BY catalogo_id)";
constexpr const char* sql_livro =
    "SELECT group_concat(catalogo_id || ':' || fisico || '/' || reservado, ' ') "
    "FROM (SELECT * FROM v_saldos ORDER BY catalogo_id)";

std::string ler(Banco& banco, const char* sql) {
  auto c = banco.preparar(sql);
  c.uma_linha();
  return c.texto_opcional(0).value_or("");
}

// Statements written straight to the tables, as an older program, a repair by hand or the inventory
// closing would: each row of a statement moves its item's balances, and a failing statement none.
TEST(SaldosGatilhos, CadaEscritaDoLivroMoveOSaldo) {
  Banco banco = Banco::abrir(":memory:");
  banco.executar_lote("PRAGMA foreign_keys = ON");
  migracoes_aplicar(banco);
  banco.executar_lote(R"(
    INSERT INTO catalogo (id, tipo, nome, controla_estoque) VALUES
      (1, 'produto', 'Tela', 1), (2, 'produto', 'Bateria', 1), (3, 'servico', 'Troca', 0);
    INSERT INTO estoque_movimentos (id, catalogo_id, tipo, qtd, origem) VALUES
      (1, 1, 'entrada', 10, 'compra'), (2, 1, 'reserva', 3, 'os'), (3, 2, 'saida', -2, 'venda');
  )");
  ASSERT_EQ(ler(banco, sql_tabela), "1:10/3 2:-2/0 3:0/0");

  struct Caso {
    const char* sql;
    const char* erro;  // empty: accepted
    const char* saldos;
  };
  const Caso casos[] = {
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(1, 'saida', -1, 'venda'), (1, 'ajuste', -2, 'ajuste'), (1, 'devolucao', 1, 'venda'), "
       "(1, 'liberacao', -1, 'os'), (2, 'entrada', 5, 'compra')",
       "", "1:8/2 2:3/0 3:0/0"},
      // The third row breaks a check: the first two leave nothing behind.
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(1, 'entrada', 5, 'compra'), (2, 'reserva', 1, 'os'), (1, 'perda', 1, 'os')",
       "CHECK constraint failed", "1:10/3 2:-2/0 3:0/0"},
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(99, 'entrada', 1, 'compra')",
       "FOREIGN KEY constraint failed", "1:10/3 2:-2/0 3:0/0"},
      {"UPDATE estoque_movimentos SET qtd = 4 WHERE id = 1", "", "1:4/3 2:-2/0 3:0/0"},
      // A row that changes type moves its share from one balance to the other.
      {"UPDATE estoque_movimentos SET tipo = 'ajuste' WHERE id = 2", "", "1:13/0 2:-2/0 3:0/0"},
      {"UPDATE estoque_movimentos SET catalogo_id = 2 WHERE id = 1", "", "1:0/3 2:8/0 3:0/0"},
      {"UPDATE estoque_movimentos SET catalogo_id = 2, tipo = 'liberacao', qtd = -1 WHERE id = 2",
       "", "1:10/0 2:-2/-1 3:0/0"},
      {"UPDATE estoque_movimentos SET motivo = 'corrigido', custo_unit = 5", "",
       "1:10/3 2:-2/0 3:0/0"},
      {"UPDATE estoque_movimentos SET qtd = qtd * 2", "", "1:20/6 2:-4/0 3:0/0"},
      {"DELETE FROM estoque_movimentos WHERE id = 1", "", "1:0/3 2:-2/0 3:0/0"},
      {"DELETE FROM estoque_movimentos", "", "1:0/0 2:0/0 3:0/0"},
      {"INSERT INTO catalogo (id, tipo, nome) VALUES (7, 'produto', 'Cabo')", "",
       "1:10/3 2:-2/0 3:0/0 7:0/0"},
      {"DELETE FROM catalogo WHERE id = 3", "", "1:10/3 2:-2/0"},
      {"DELETE FROM catalogo WHERE id = 1", "FOREIGN KEY constraint failed", "1:10/3 2:-2/0 3:0/0"},
      // Sums beyond the 64-bit range are refused as v_saldos refuses them, not stored as reals.
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(1, 'ajuste', 9223372036854775797, 'ajuste')",
       "", "1:9223372036854775807/3 2:-2/0 3:0/0"},
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(1, 'ajuste', 9223372036854775797, 'ajuste'), (1, 'entrada', 1, 'compra')",
       "integer overflow", "1:10/3 2:-2/0 3:0/0"},
      {"INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES "
       "(2, 'reserva', 9223372036854775807, 'os'), (2, 'reserva', 1, 'os')",
       "integer overflow", "1:10/3 2:-2/0 3:0/0"},
      {"UPDATE estoque_movimentos SET qtd = -9223372036854775807 WHERE id = 3", "",
       "1:10/3 2:-9223372036854775807/0 3:0/0"},
      {"DELETE FROM estoque_movimentos WHERE id = 1; INSERT INTO estoque_movimentos (catalogo_id, "
       "tipo, qtd, origem) VALUES (2, 'ajuste', -9223372036854775807, 'ajuste')",
       "integer overflow", "1:0/3 2:-2/0 3:0/0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.sql);
    banco.executar_lote("SAVEPOINT caso");
    std::string erro;
    try {
      banco.executar_lote(c.sql);
    } catch (const Falha& f) {
      erro = f.what();
    }
    EXPECT_EQ(erro.substr(0, std::string_view(c.erro).size()), c.erro);
    if (*c.erro == '\0') {
      EXPECT_EQ(erro, "");
    }
    EXPECT_EQ(ler(banco, sql_tabela), c.saldos);
    // Where the sums fit, the view agrees (past the range, it refuses to sum).
    if (std::string_view(c.saldos).find("922337") == std::string_view::npos) {
      EXPECT_EQ(ler(banco, sql_livro), c.saldos);
    }
    banco.executar_lote("ROLLBACK TO caso; RELEASE caso");
  }
  EXPECT_EQ(ler(banco, sql_tabela), "1:10/3 2:-2/0 3:0/0");

  // With foreign keys off (outside any transaction), movements may name an item that does not
  // exist yet: the item is born with their sums, and leaves none behind when dropped.
  banco.executar_lote(
      "PRAGMA foreign_keys = OFF; INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) "
      "VALUES (9, 'entrada', 4, 'compra'), (9, 'reserva', 1, 'os')");
  EXPECT_EQ(ler(banco, sql_tabela), "1:10/3 2:-2/0 3:0/0");
  banco.executar_lote("INSERT INTO catalogo (id, tipo, nome) VALUES (9, 'produto', 'Fonte')");
  EXPECT_EQ(ler(banco, sql_tabela), "1:10/3 2:-2/0 3:0/0 9:4/1");
  banco.executar_lote("DELETE FROM catalogo WHERE id = 1");
  EXPECT_EQ(ler(banco, sql_tabela), "2:-2/0 3:0/0 9:4/1");
  EXPECT_EQ(ler(banco, sql_livro), ler(banco, sql_tabela));
}

// A shop driven through its commands by a seeded random walk: items created and dropped, stock
// control and negative stock switched, adjustments, sales and their cancellation, purchases
// received, service-order parts reserved, taken and removed, inventories counted, closed and
// dropped, and now and then a movement changed or deleted by hand. After every step the table
// equals the ledger; after every failed command it is exactly what it was before.
class SaldosPasseio : public testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho() / "dados");
  std::mt19937_64 sorte;

  struct Item {
    Json x;  // the catalogo_salvar argument it was last saved with
  };
  std::vector<Item> itens;
  std::vector<int64_t> vendas, os_itens;
  std::optional<int64_t> inventario;
  int falhas = 0, sucessos = 0;

  int64_t entre(int64_t a, int64_t b) {
    return std::uniform_int_distribution<int64_t>(a, b)(sorte);
  }
  template <class T>
  const T& algum(const std::vector<T>& v) {
    return v[static_cast<std::size_t>(entre(0, static_cast<int64_t>(v.size()) - 1))];
  }
  int64_t item_id() { return algum(itens).x.at("id").get<int64_t>(); }

  std::string tabela() {
    auto banco = estado->banco.travar();
    return ler(*banco, sql_tabela);
  }
  std::string livro() {
    auto banco = estado->banco.travar();
    return ler(*banco, sql_livro);
  }
  int64_t valor(const std::string& sql) {
    auto banco = estado->banco.travar();
    auto c = banco->preparar(sql);
    c.uma_linha();
    return c.inteiro(0);
  }
  void sql(const std::string& texto) {
    auto banco = estado->banco.travar();
    banco->executar_lote(texto);
  }

  // Runs one command; a failure must leave the balances exactly as they were.
  teste::RespostaValor chamar(std::string_view cmd, const Json& args) {
    const std::string antes = tabela();
    teste::RespostaValor r = teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
    if (r) {
      ++sucessos;
    } else {
      ++falhas;
      EXPECT_EQ(tabela(), antes) << cmd << " falhou (" << r.error() << ") e mudou os saldos";
    }
    return r;
  }
  Json exigir(std::string_view cmd, const Json& args) {
    teste::RespostaValor r = chamar(cmd, args);
    if (!r) {
      ADD_FAILURE() << cmd << ": " << r.error();
      return nullptr;
    }
    return *r;
  }

  void item_criar() {
    const bool servico = entre(1, 6) == 1;
    Json x = {{"tipo", servico ? "servico" : "produto"},
              {"nome", "Item " + std::to_string(itens.size() + 1)},
              {"preco", entre(100, 5000)},
              {"custo_medio", entre(0, 3000)},
              {"estoque_minimo", entre(0, 6)},
              {"controla_estoque", entre(1, 5) > 1},
              {"comissionavel", true},
              {"ativo", entre(1, 8) > 1},
              {"estoque_inicial", entre(0, 8)}};
    if (auto r = chamar("catalogo_salvar", {{"x", x}})) {
      x["id"] = *r;
      x.erase("estoque_inicial");
      itens.push_back({x});
    }
  }

  void controle_trocar() {
    Item& item = itens[static_cast<std::size_t>(entre(0, static_cast<int64_t>(itens.size()) - 1))];
    Json x = item.x;
    x["controla_estoque"] = !x["controla_estoque"].get<bool>();
    if (entre(1, 4) == 1) x["ativo"] = !x["ativo"].get<bool>();
    // Switching off with a balance on the shelf is refused.
    if (chamar("catalogo_salvar", {{"x", x}})) item.x = x;
  }

  void venda() {
    Json linhas = Json::array();
    int64_t total = 0;
    for (int64_t n = entre(1, 3); n > 0; --n) {
      const int64_t qtd = entre(1, 4), unit = entre(100, 2000);
      linhas.push_back(
          {{"catalogo_id", item_id()}, {"descricao", "Peça"}, {"qtd", qtd}, {"valor_unit", unit}});
      total += qtd * unit;
    }
    const Json v = {{"itens", linhas},
                    {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", total}}}}};
    if (auto r = chamar("venda_finalizar", {{"v", v}})) vendas.push_back(r->get<int64_t>());
  }

  void compra() {
    const int64_t pedida = entre(1, 10);
    const Json p = {
        {"fornecedor_id", 1},
        {"itens",
         {{{"catalogo_id", item_id()}, {"qtd_pedida", pedida}, {"custo_unit", entre(100, 3000)}}}}};
    const auto id = chamar("compra_salvar", {{"p", p}});
    if (!id) return;
    const int64_t linha = valor("SELECT id FROM compra_itens WHERE compra_id = " +
                                std::to_string(id->get<int64_t>()));
    chamar(
        "compra_receber",
        {{"id", *id}, {"r", {{"itens", {{linha, entre(0, pedida + 1)}}}, {"data", "2025-03-01"}}}});
  }

  void os_peca(int64_t os) {
    const Json x = {{"tipo", "peca"},     {"catalogo_id", item_id()}, {"descricao", "Peça"},
                    {"qtd", entre(1, 3)}, {"valor_unit", 1000},       {"comissionavel", false}};
    if (auto r = chamar("os_item_salvar", {{"osId", os}, {"x", x}})) {
      os_itens.push_back(r->get<int64_t>());
    }
  }

  void inventario_passo() {
    if (!inventario) {
      if (auto r = chamar("inventario_abrir", {{"observacao", ""}})) inventario = r->get<int64_t>();
      return;
    }
    switch (entre(1, 4)) {
      case 1:
      case 2: {
        Json contagens = Json::array();
        for (int64_t n = entre(1, 4); n > 0; --n) {
          // Now and then a negative count, which refuses the whole call.
          contagens.push_back({{"catalogo_id", item_id()}, {"contado", entre(-1, 12)}});
        }
        chamar("inventario_contar", {{"id", *inventario}, {"contagens", contagens}});
        break;
      }
      case 3:
        exigir("inventario_fechar", {{"id", *inventario}});
        inventario.reset();
        break;
      default:
        exigir("inventario_cancelar", {{"id", *inventario}});
        inventario.reset();
    }
  }

  // Nothing in the program changes or deletes a movement, but a repair by hand may. The repairs
  // touch the shelf only, so that no reservation turns negative and blocks every later movement.
  void movimento_a_mao() {
    const int64_t n = valor(
        "SELECT COUNT(*) FROM estoque_movimentos WHERE tipo IN ('entrada', 'saida', 'ajuste', "
        "'devolucao')");
    if (n == 0) return;
    const std::string qual =
        "(SELECT id FROM estoque_movimentos WHERE tipo IN ('entrada', 'saida', 'ajuste', "
        "'devolucao') LIMIT 1 OFFSET " +
        std::to_string(entre(0, n - 1)) + ")";
    switch (entre(1, 4)) {
      case 1:
        sql("DELETE FROM estoque_movimentos WHERE id = " + qual);
        break;
      case 2:
        sql("UPDATE estoque_movimentos SET qtd = qtd * " + std::to_string(entre(2, 3)) +
            " WHERE id = " + qual);
        break;
      case 3:
        sql("UPDATE estoque_movimentos SET tipo = 'ajuste' WHERE id = " + qual);
        break;
      default:
        sql("UPDATE estoque_movimentos SET catalogo_id = " + std::to_string(item_id()) +
            " WHERE id = " + qual);
    }
  }

  void preparar() {
    exigir("auth_criar_admin",
           {{"nome", "Administrador"}, {"login", "admin"}, {"senha", "admin123"}});
    exigir("fornecedor_salvar", {{"f", {{"nome", "Distribuidora"}}}});
    exigir("cliente_salvar", {{"x", {{"nome", "Ana"}}}});
    exigir("equipamento_salvar", {{"e", {{"cliente_id", 1}, {"modelo", "X"}}}});
    // Order 1 stays an open quote (parts are reserved), order 2 is approved (parts leave at once).
    for (int i = 0; i < 2; ++i) {
      exigir("os_criar",
             {{"n", {{"cliente_id", 1}, {"equipamento_id", 1}, {"defeito_relatado", "Não liga"}}}});
    }
    exigir("os_aprovar", {{"id", 2}});
    for (int i = 0; i < 6; ++i) item_criar();
  }

  void passear(uint64_t semente, int passos) {
    sorte.seed(semente);
    preparar();
    for (int passo = 0; passo < passos; ++passo) {
      if (itens.empty()) item_criar();
      if (itens.empty()) continue;
      const int64_t acao = entre(1, 15);
      switch (acao) {
        case 1:
          item_criar();
          break;
        case 2:
        case 3:
          chamar("estoque_ajustar",
                 {{"catalogoId", item_id()}, {"qtd", entre(-6, 6)}, {"motivo", "Conferência"}});
          break;
        case 4:
          controle_trocar();
          break;
        case 5:
          chamar("estoque_permitir_negativo", {{"sim", entre(1, 3) == 1}});
          break;
        case 6:
        case 7:
          venda();
          break;
        case 8:
          if (!vendas.empty()) {
            chamar("venda_cancelar", {{"id", algum(vendas)}, {"motivo", "Desistência"}});
          }
          break;
        case 9:
          compra();
          break;
        case 10:
          os_peca(entre(1, 2));
          break;
        case 11:
          if (!os_itens.empty()) {
            const int64_t id = algum(os_itens);
            if (chamar("os_item_excluir", {{"id", id}})) std::erase(os_itens, id);
          }
          break;
        case 12:
          inventario_passo();
          break;
        case 13:
          if (auto id = item_id(); chamar("catalogo_excluir", {{"id", id}})) {
            std::erase_if(itens, [&](const Item& i) { return i.x.at("id") == id; });
          }
          break;
        default:
          movimento_a_mao();
      }
      const std::string t = tabela(), l = livro();
      ASSERT_EQ(t, l) << "semente " << semente << ", passo " << passo << " (ação " << acao << ")";
    }
  }
};

TEST_F(SaldosPasseio, TabelaIgualAoLivroDepoisDeCadaPasso) {
  for (const uint64_t semente : {1u, 2u, 3u}) {
    SCOPED_TRACE(semente);
    passear(semente, 250);
    if (HasFatalFailure()) return;
    // Reset the shop for the next walk.
    estado.reset();
    std::filesystem::remove_all(pasta.caminho() / "dados");
    estado = estado_preparar(pasta.caminho() / "dados");
    itens.clear();
    vendas.clear();
    os_itens.clear();
    inventario.reset();
  }
  // The walk reached both outcomes often enough to mean something.
  EXPECT_GT(sucessos, 300);
  EXPECT_GT(falhas, 50);
}

// A sale whose second line finds no stock: the first line's exit had already moved the table
// inside the command's transaction, and the rollback takes it back.
TEST_F(SaldosPasseio, ComandoQueFalhaDepoisDeMoverNaoDeixaNada) {
  preparar();
  sql("DELETE FROM estoque_movimentos; UPDATE catalogo SET controla_estoque = 1, tipo = 'produto'");
  sql("INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) VALUES (1, 'entrada', 5, "
      "'compra')");
  const std::string antes = tabela();
  const Json v = {{"itens",
                   {{{"catalogo_id", 1}, {"descricao", "Tela"}, {"qtd", 3}, {"valor_unit", 100}},
                    {{"catalogo_id", 1}, {"descricao", "Tela"}, {"qtd", 3}, {"valor_unit", 100}}}},
                  {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", 600}}}}};
  const auto r = chamar_tarefa_local(*estado, "venda_finalizar", {{"v", v}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().rfind("Estoque insuficiente de \"Item 1\": disponível 2, precisa de 3.", 0),
            0u);
  EXPECT_EQ(tabela(), antes);
  EXPECT_EQ(tabela().substr(0, 6), "1:5/0 ");
}

}  // namespace
}  // namespace zantu
