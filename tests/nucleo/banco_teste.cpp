#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/config.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"

namespace zantu {
namespace {

Banco banco_memoria() {
  Banco b = Banco::abrir(":memory:");
  b.executar_lote("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  return b;
}

TEST(Banco, StatementsComeBackResetAndUnbound) {
  Banco b = banco_memoria();
  b.preparar("INSERT INTO t (v) VALUES (?1)").com("a").executar();
  {
    // Borrowed and dropped in the middle of its rows: the next borrower starts afresh.
    auto c = b.preparar("SELECT v FROM t WHERE v = ?1 OR ?1 IS NULL");
    c.com("a");
    ASSERT_TRUE(c.passo());
  }
  auto c = b.preparar("SELECT v FROM t WHERE v = ?1 OR ?1 IS NULL");
  // Unbound parameter is NULL again, so every row matches.
  ASSERT_TRUE(c.passo());
  EXPECT_EQ(c.texto(0), "a");
  EXPECT_FALSE(c.passo());
}

TEST(Banco, CacheKeepsSixteenIdleStatements) {
  Banco b = banco_memoria();
  for (int i = 0; i < 40; ++i) {
    b.preparar("SELECT " + std::to_string(i)).uma_linha();
  }
  EXPECT_EQ(b.cache_ocioso(), Banco::capacidade_cache);
  // The same text borrowed twice at once gets two statements (a nested query), both cached after.
  {
    auto a = b.preparar("SELECT v FROM t");
    auto c = b.preparar("SELECT v FROM t");
    EXPECT_FALSE(a.passo());
    EXPECT_FALSE(c.passo());
  }
  EXPECT_EQ(b.cache_ocioso(), Banco::capacidade_cache);
}

TEST(Banco, EngineMessagesAndMissingRows) {
  Banco b = banco_memoria();
  try {
    b.preparar("SELECT nada FROM t");
    FAIL();
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "no such column: nada");
  }
  try {
    b.preparar("SELECT v FROM t WHERE id = 1").uma_linha();
    FAIL();
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "Query returned no rows");
  }
}

TEST(Banco, TransactionRollsBackUnlessConfirmed) {
  Banco b = banco_memoria();
  try {
    Transacao tx(b);
    b.preparar("INSERT INTO t (v) VALUES ('x')").executar();
    falhar("desiste");
  } catch (const Falha&) {
  }
  EXPECT_FALSE(b.em_transacao());
  {
    Transacao tx(b);
    b.preparar("INSERT INTO t (v) VALUES ('y')").executar();
    tx.confirmar();
  }
  auto c = b.preparar("SELECT group_concat(v) FROM t");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "y");
}

// Inside another transaction a transaction is its savepoint: a failure undoes its own writes
// only, and what it confirmed is committed or rolled back with the outer one.
TEST(Banco, NestedTransactionIsASavepointOfTheOuterOne) {
  Banco b = banco_memoria();
  const auto valores = [&] {
    auto c = b.preparar("SELECT coalesce(group_concat(v), '') FROM t");
    c.uma_linha();
    return c.texto(0);
  };
  {
    Transacao fora(b);
    b.preparar("INSERT INTO t (v) VALUES ('a')").executar();
    try {
      Transacao dentro(b);
      b.preparar("INSERT INTO t (v) VALUES ('x')").executar();
      falhar("desiste");
    } catch (const Falha&) {
    }
    {
      Transacao dentro(b);
      b.preparar("INSERT INTO t (v) VALUES ('b')").executar();
      dentro.confirmar();
    }
    EXPECT_TRUE(b.em_transacao());
    fora.confirmar();
  }
  EXPECT_EQ(valores(), "a,b");
  {
    Transacao fora(b);
    Transacao dentro(b);
    b.preparar("INSERT INTO t (v) VALUES ('c')").executar();
    dentro.confirmar();
  }
  EXPECT_FALSE(b.em_transacao());
  EXPECT_EQ(valores(), "a,b");
}

// A lent read-only connection sees what the lending connection committed, writes nothing, and is
// kept for the next loan; a database without a file lends none, and neither does a connection
// inside a transaction through em_paralelo, whose second half then runs on the same thread.
TEST(Banco, ReadOnlyConnectionsSeeTheCommittedDataAndAreKept) {
  teste::PastaTemporaria pasta;
  Banco b = banco_abrir_e_migrar(pasta.caminho());
  b.executar_lote(
      "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t (v) VALUES ('a')");
  sqlite3* primeiro = nullptr;
  {
    auto leitor = b.leitor_emprestar();
    ASSERT_TRUE(leitor);
    primeiro = (*leitor)->bruto();
    b.preparar("INSERT INTO t (v) VALUES ('b')").executar();
    auto c = (*leitor)->preparar("SELECT group_concat(v, '') FROM t");
    c.uma_linha();
    EXPECT_EQ(c.texto(0), "ab");
    EXPECT_THROW((*leitor)->executar_lote("INSERT INTO t (v) VALUES ('c')"), Falha);
  }
  auto de_novo = b.leitor_emprestar();
  ASSERT_TRUE(de_novo);
  EXPECT_EQ((*de_novo)->bruto(), primeiro);
  // A second loan while the first is out opens another connection.
  auto outro = b.leitor_emprestar();
  ASSERT_TRUE(outro);
  EXPECT_NE((*outro)->bruto(), primeiro);

  Banco memoria = banco_memoria();
  EXPECT_FALSE(memoria.leitor_emprestar());
}

TEST(Config, AbsentEmptyAndUpsert) {
  Banco b = Banco::abrir(":memory:");
  migracoes_aplicar(b);
  EXPECT_FALSE(config_obter(b, "x.y").has_value());
  config_gravar(b, "x.y", "");
  EXPECT_EQ(config_obter(b, "x.y"), std::optional<std::string>(""));
  config_gravar(b, "x.y", " 2 ");
  EXPECT_EQ(config_obter(b, "x.y"), std::optional<std::string>(" 2 "));
  auto c = b.preparar("SELECT COUNT(*) FROM config");
  c.uma_linha();
  EXPECT_EQ(c.inteiro(0), 1);
}

}  // namespace
}  // namespace zantu
