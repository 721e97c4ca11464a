// The two halves of a report: the second on a read-only connection of its own thread, or after
// the first on the same connection where none can be lent; a failure of either is the report's.
#include <gtest/gtest.h>

#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "servicos/relatorios/comum.hpp"

namespace zantu {
namespace {

int64_t contar(Banco& b) {
  auto c = b.preparar("SELECT COUNT(*) FROM t");
  c.uma_linha();
  return c.inteiro(0);
}

TEST(EmParalelo, TheSecondHalfReadsTheSameDataOnItsOwnThread) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  banco.executar_lote("CREATE TABLE t (v INTEGER); INSERT INTO t VALUES (1), (2), (3)");
  const auto aqui = std::this_thread::get_id();

  const auto [a, b] = em_paralelo(
      banco, [&](Banco& c) { return std::pair(contar(c), &c == &banco); },
      [&](Banco& c) { return std::pair(contar(c), std::this_thread::get_id() != aqui); });
  EXPECT_EQ(a, std::pair(int64_t{3}, true));
  EXPECT_EQ(b, std::pair(int64_t{3}, true));

  // Inside a transaction the other connections would not see its rows: both halves run here.
  Transacao tx(banco);
  banco.executar_lote("INSERT INTO t VALUES (4)");
  const auto [x, y] = em_paralelo(
      banco, [&](Banco& c) { return contar(c); },
      [&](Banco& c) { return std::pair(contar(c), &c == &banco); });
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, std::pair(int64_t{4}, true));
}

TEST(EmParalelo, AFailureOfEitherHalfIsTheReports) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  banco.executar_lote("CREATE TABLE t (v INTEGER)");
  const auto falhar_aqui = [](Banco&) -> int { falhar("primeira"); };
  const auto falhar_la = [](Banco&) -> int { falhar("segunda"); };
  const auto contar_la = [](Banco& c) { return contar(c); };
  try {
    em_paralelo(banco, contar_la, falhar_la);
    ADD_FAILURE() << "sem falha";
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "segunda");
  }
  try {
    em_paralelo(banco, falhar_aqui, contar_la);
    ADD_FAILURE() << "sem falha";
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "primeira");
  }
  // The connections lent for them came back.
  EXPECT_TRUE(banco.leitor_emprestar());
}

}  // namespace
}  // namespace zantu
