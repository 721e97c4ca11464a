// The stock writer on a fresh database, for the movement types no command of the stock area
// produces (reservations, releases, exits, returns come from sales and service orders).
#include <gtest/gtest.h>

#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"
#include "servicos/estoque/catalogo.hpp"
#include "servicos/estoque/estoque.hpp"

namespace zantu {
namespace {

// This hint is appended to every "insufficient stock" failure that the tests below expect.
constexpr const char* dica = " (Para permitir estoque negativo, veja Estoque > Configurações.)";

// Each test runs on a fresh in-memory database with foreign keys on and the schema migrated. Item
// 1 is a product with stock control, item 2 is a product without it, and item 3 is a service.
class EstoqueMovimentar : public testing::Test {
 protected:
  void SetUp() override {
    banco.executar_lote("PRAGMA foreign_keys = ON");
    migracoes_aplicar(banco);
    banco.executar_lote(
        "INSERT INTO catalogo (id, tipo, nome, controla_estoque) VALUES "
        "(1, 'produto', 'Tela', 1), (2, 'produto', 'Brinde', 0), (3, 'servico', 'Troca', 0)");
  }

  // "ok" or the failure's text.
  std::string movimentar(int64_t item, std::string_view tipo, int64_t qtd,
                         std::string_view origem = "os") {
    // Only Falha is turned into text; any other exception escapes and fails the test.
    try {
      // The cost 100, origin id 7, reason and null user are fixed here and are checked against the
      // stored row in EachTypeMovesItsBalance.
      estoque_movimentar(banco, Movimento{.catalogo_id = item,
                                          .tipo = tipo,
                                          .qtd = qtd,
                                          .custo_unit = 100,
                                          .origem = origem,
                                          .origem_id = 7,
                                          .motivo = "OS nº 7",
                                          .usuario_id = std::nullopt});
      return "ok";
    } catch (const Falha& f) {
      return f.what();
    }
  }

  // Replaces every movement with at most two rows for item 1: an 'ajuste' that sets the physical
  // balance and a 'reserva' that sets the reservation. A zero argument writes no row, so fixar(10,
  // 5) leaves exactly 2 rows.
  void fixar(int64_t fisico, int64_t reservado) {
    banco.executar_lote("DELETE FROM estoque_movimentos");
    if (fisico != 0) {
      banco
          .preparar(
              "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) "
              "VALUES (1, 'ajuste', ?1, 'ajuste')")
          .com(fisico)
          .executar();
    }
    if (reservado != 0) {
      banco
          .preparar(
              "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) "
              "VALUES (1, 'reserva', ?1, 'os')")
          .com(reservado)
          .executar();
    }
  }

  // Counts every movement row, so a refused move can be shown to have written nothing.
  int64_t movimentos() {
    auto c = banco.preparar("SELECT COUNT(*) FROM estoque_movimentos");
    c.uma_linha();
    return c.inteiro(0);
  }

  Banco banco = Banco::abrir(":memory:");
};

TEST_F(EstoqueMovimentar, SignOfEachType) {
  struct Caso {
    const char* tipo;
    int64_t qtd;
    bool aceito;
  };
  // Entrada, devolucao and reserva take only positive quantities, saida and liberacao only
  // negative ones, and ajuste takes either sign; zero is always refused, and type names must match
  // exactly, with the same case and no spaces.
  const Caso casos[] = {
      {"entrada", 1, true},    {"entrada", -1, false},   {"entrada", 0, false},
      {"saida", -1, true},     {"saida", 1, false},      {"saida", 0, false},
      {"ajuste", 1, true},     {"ajuste", -1, true},     {"ajuste", 0, false},
      {"devolucao", 1, true},  {"devolucao", -1, false}, {"devolucao", 0, false},
      {"reserva", 1, true},    {"reserva", -1, false},   {"reserva", 0, false},
      {"liberacao", -1, true}, {"liberacao", 1, false},  {"liberacao", 0, false},
      {"Entrada", 1, false},   {"entrada ", 1, false},   {"perda", -1, false},
      {"", 1, false},
  };
  for (const Caso& c : casos) {
    // Enough on the shelf and in reserve that only the sign decides.
    fixar(10, 5);
    // For example, {"saida", 1} expects "Movimento de estoque inválido (saida 1).".
    const std::string esperado = c.aceito
                                     ? "ok"
                                     : "Movimento de estoque inválido (" + std::string(c.tipo) +
                                           " " + std::to_string(c.qtd) + ").";
    EXPECT_EQ(movimentar(1, c.tipo, c.qtd), esperado) << c.tipo << " " << c.qtd;
    // fixar leaves 2 rows, and an accepted move adds one.
    EXPECT_EQ(movimentos(), c.aceito ? 3 : 2) << c.tipo << " " << c.qtd;
  }
}

// Physical: 10 + 4 − 2 + 1 − 3 = 10; reserved: 5 + 2 − 4 = 3.
TEST_F(EstoqueMovimentar, EachTypeMovesItsBalance) {
  fixar(10, 5);
  ASSERT_EQ(movimentar(1, "entrada", 4), "ok");
  ASSERT_EQ(movimentar(1, "saida", -2), "ok");
  ASSERT_EQ(movimentar(1, "devolucao", 1), "ok");
  ASSERT_EQ(movimentar(1, "ajuste", -3), "ok");
  ASSERT_EQ(movimentar(1, "reserva", 2), "ok");
  ASSERT_EQ(movimentar(1, "liberacao", -4), "ok");
  const Saldo s = saldo_obter(banco, 1);
  EXPECT_EQ(s.fisico, 10);
  EXPECT_EQ(s.reservado, 3);
  auto c = banco.preparar(
      "SELECT tipo, qtd, custo_unit, origem, origem_id, motivo, usuario_id FROM "
      "estoque_movimentos ORDER BY id DESC LIMIT 1");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "liberacao");
  EXPECT_EQ(c.inteiro(1), -4);
  EXPECT_EQ(c.inteiro(2), 100);
  EXPECT_EQ(c.texto(3), "os");
  EXPECT_EQ(c.inteiro(4), 7);
  EXPECT_EQ(c.texto(5), "OS nº 7");
  EXPECT_TRUE(c.nulo(6));
}

// For items that do not control stock, every call returns without writing anything, even for an
// unknown type, a zero quantity or an unknown origin. The item's existence is still checked,
// because item 99 with "perda" reports not found.
TEST_F(EstoqueMovimentar, ItemsWithoutStockControlRecordNothing) {
  for (int64_t item : {2, 3}) {
    EXPECT_EQ(movimentar(item, "saida", 5), "ok");
    EXPECT_EQ(movimentar(item, "perda", 0), "ok");
    EXPECT_EQ(movimentar(item, "reserva", 1'000'000'000'000), "ok");
    EXPECT_EQ(movimentar(item, "entrada", 1, "nenhuma"), "ok");
  }
  EXPECT_EQ(movimentos(), 0);
  EXPECT_EQ(movimentar(99, "entrada", 1), "Item do catálogo não encontrado.");
  EXPECT_EQ(movimentar(99, "perda", 0), "Item do catálogo não encontrado.");
}

TEST_F(EstoqueMovimentar, AvailabilityBoundary) {
  // Shelf 3, reserved 2: one unit is free.
  fixar(3, 2);
  // Available is physical minus reserved: 3 − 2 = 1. A reservation, an exit or a negative
  // adjustment of 2 all need 2 free units and are refused.
  EXPECT_EQ(movimentar(1, "reserva", 2),
            std::string("Estoque insuficiente de \"Tela\": disponível 1, precisa de 2.") + dica);
  EXPECT_EQ(movimentar(1, "saida", -2),
            std::string("Estoque insuficiente de \"Tela\": disponível 1, precisa de 2.") + dica);
  EXPECT_EQ(movimentar(1, "ajuste", -2),
            std::string("Estoque insuficiente de \"Tela\": disponível 1, precisa de 2.") + dica);
  EXPECT_EQ(movimentos(), 2);
  EXPECT_EQ(movimentar(1, "reserva", 1), "ok");
  // After reserving 1 more, 3 − 3 = 0 units are free.
  EXPECT_EQ(saldo_obter(banco, 1).disponivel(), 0);

  // Nothing free: exits and reservations are refused, entries and returns are not.
  EXPECT_EQ(movimentar(1, "saida", -1),
            std::string("Estoque insuficiente de \"Tela\": disponível 0, precisa de 1.") + dica);
  // Moves that add stock need no free units.
  EXPECT_EQ(movimentar(1, "devolucao", 1), "ok");
  EXPECT_EQ(movimentar(1, "entrada", 1), "ok");
  EXPECT_EQ(movimentar(1, "ajuste", 1), "ok");
}

TEST_F(EstoqueMovimentar, ReleasesAreBoundedByTheReservationOnly) {
  // Reservations above the shelf (left so by an inventory closing): availability is −3.
  fixar(1, 4);
  // Releasing 5 is more than the 4 reserved. Releasing 1 leaves a reservation of 3, so
  // availability becomes 1 − 3 = −2.
  EXPECT_EQ(movimentar(1, "liberacao", -5), "Reserva de \"Tela\" ficaria negativa.");
  // Giving back a reservation is never refused for lack of stock, even while availability stays
  // below zero with negative stock not allowed.
  EXPECT_EQ(movimentar(1, "liberacao", -1), "ok");
  EXPECT_EQ(saldo_obter(banco, 1).disponivel(), -2);
  EXPECT_EQ(movimentar(1, "liberacao", -3), "ok");
  EXPECT_EQ(saldo_obter(banco, 1).reservado, 0);
  // The reservation is now 0, so releasing 1 would take it to −1.
  EXPECT_EQ(movimentar(1, "liberacao", -1), "Reserva de \"Tela\" ficaria negativa.");
}

TEST_F(EstoqueMovimentar, OnlyTheTextOneAllowsNegativeStock) {
  struct Caso {
    std::optional<std::string> valor;
    bool permite;
  };
  // Only the exact text "1" allows negative stock; a missing key, "true", "01", " 1", "" and "0"
  // all refuse. With 3 on the shelf, an exit of 4 succeeds only when negative stock is allowed.
  const Caso casos[] = {{std::nullopt, false}, {"1", true},   {"true", false}, {"sim", false},
                        {"01", false},         {" 1", false}, {"", false},     {"0", false}};
  for (const Caso& c : casos) {
    banco.executar_lote("DELETE FROM config WHERE chave = 'estoque.permitir_negativo'");
    if (c.valor) config_gravar(banco, "estoque.permitir_negativo", *c.valor);
    EXPECT_EQ(estoque_negativo_permitido(banco), c.permite) << c.valor.value_or("(ausente)");
    fixar(3, 0);
    EXPECT_EQ(movimentar(1, "saida", -4) == "ok", c.permite) << c.valor.value_or("(ausente)");
  }
  config_gravar(banco, "estoque.permitir_negativo", "1");
  fixar(3, 0);
  ASSERT_EQ(movimentar(1, "saida", -4), "ok");
  // 3 − 4 = −1.
  EXPECT_EQ(saldo_obter(banco, 1).fisico, -1);
  // A negative balance still cannot give a negative reservation.
  EXPECT_EQ(movimentar(1, "reserva", 2), "ok");
  // After reserving 2, releasing 3 is refused because the reservation would become −1, even though
  // negative stock is allowed.
  EXPECT_EQ(movimentar(1, "liberacao", -3), "Reserva de \"Tela\" ficaria negativa.");
}

TEST_F(EstoqueMovimentar, RunsInsideTheCallersTransaction) {
  fixar(5, 0);
  // Two lines of one sale for the same item: the second sees the first and fails; the caller's
  // rollback discards both.
  {
    // The scope ends without a commit, and the balances that follow show that everything done
    // inside it was discarded.
    Transacao tx(banco);
    EXPECT_EQ(movimentar(1, "saida", -3, "venda"), "ok");
    // The second exit sees the first one's uncommitted row: 5 − 3 = 2 free units.
    EXPECT_EQ(movimentar(1, "saida", -3, "venda"),
              std::string("Estoque insuficiente de \"Tela\": disponível 2, precisa de 3.") + dica);
  }
  EXPECT_EQ(saldo_obter(banco, 1).fisico, 5);
  EXPECT_FALSE(banco.em_transacao());
}

TEST_F(EstoqueMovimentar, BoundsAndEngineErrors) {
  fixar(0, 0);
  // The largest quantity accepted is 1,000,000,000, and INT64_MIN is refused by the same check.
  EXPECT_EQ(movimentar(1, "entrada", 1'000'000'001), "Quantidade fora do limite permitido.");
  EXPECT_EQ(movimentar(1, "saida", INT64_MIN), "Quantidade fora do limite permitido.");
  EXPECT_EQ(movimentar(1, "entrada", 1'000'000'000), "ok");
  // A balance at the edge of the 64-bit range (restored from elsewhere) does not overflow.
  banco.executar_lote(
      "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem) "
      "VALUES (1, 'ajuste', 9223372036854775807 - 1000000000, 'ajuste')");
  // After the entry of 1,000,000,000 and the inserted row, the physical balance is exactly
  // INT64_MAX, so adding 1 would overflow; this is reported as the quantity-limit failure.
  EXPECT_EQ(movimentar(1, "entrada", 1), "Quantidade fora do limite permitido.");
  // An origin outside the schema's list is the engine's refusal.
  EXPECT_EQ(movimentar(1, "saida", -1, "furto").rfind("CHECK constraint failed", 0), 0u);
}

TEST_F(EstoqueMovimentar, BalancesOfOneItem) {
  // A service with no movements reads as zero on both balances, while an unknown id throws.
  EXPECT_EQ(saldo_obter(banco, 3).fisico, 0);
  EXPECT_EQ(saldo_obter(banco, 3).reservado, 0);
  try {
    saldo_obter(banco, 99);
    FAIL();
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "Item do catálogo não encontrado.");
  }
  fixar(4, 1);
  const ItemCatalogo item = item_catalogo_obter(banco, 1);
  EXPECT_EQ(item.fisico, 4);
  EXPECT_EQ(item.reservado, 1);
  // SetUp's insert sets neither the unit nor comissionavel, so these values are the defaults the
  // item gets when they are not given.
  EXPECT_EQ(item.unidade, "UN");
  EXPECT_TRUE(item.comissionavel);
  try {
    item_catalogo_obter(banco, 99);
    FAIL();
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "Item do catálogo não encontrado.");
  }
}

}  // namespace
}  // namespace zantu
