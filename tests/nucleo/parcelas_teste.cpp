/*
 * Tests parcelas_gerar, which splits an amount into a given count of installments labelled "k/n",
 * each due one month after the previous one. A table of plans is compared installment by
 * installment. A 60-installment plan starting on a 29 February checks the sum and the dates. The
 * extreme int64 values are summed with overflow checks. Rejected counts and dates are checked
 * against the Falha message they produce.
 */
#include <gtest/gtest.h>

#include <limits>

#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/parcelas.hpp"

namespace zantu {
namespace {

// One expected installment: its "k/n" label, its amount and its due date as YYYY-MM-DD text.
struct Esperada {
  const char* parcela;
  int64_t valor;
  const char* vencimento;
};

TEST(Parcelas, Planos) {
  const struct {
    int64_t valor;
    uint32_t quantidade;
    const char* primeira;
    std::vector<Esperada> parcelas;
  } casos[] = {
      {10000,
       3,
       "2025-01-31",
       {{"1/3", 3334, "2025-01-31"}, {"2/3", 3333, "2025-02-28"}, {"3/3", 3333, "2025-03-31"}}},
      {10000, 1, "2025-06-15", {{"1/1", 10000, "2025-06-15"}}},
      {100,
       3,
       "2024-01-30",
       {{"1/3", 34, "2024-01-30"}, {"2/3", 33, "2024-02-29"}, {"3/3", 33, "2024-03-30"}}},
      {5,
       7,
       "2025-10-31",
       {{"1/7", 5, "2025-10-31"},
        {"2/7", 0, "2025-11-30"},
        {"3/7", 0, "2025-12-31"},
        {"4/7", 0, "2026-01-31"},
        {"5/7", 0, "2026-02-28"},
        {"6/7", 0, "2026-03-31"},
        {"7/7", 0, "2026-04-30"}}},
      // The remainder keeps the amount's sign, so a negative plan still adds up.
      {-10000,
       3,
       "2025-01-10",
       {{"1/3", -3334, "2025-01-10"}, {"2/3", -3333, "2025-02-10"}, {"3/3", -3333, "2025-03-10"}}},
      {-5, 2, "2025-01-10", {{"1/2", -3, "2025-01-10"}, {"2/2", -2, "2025-02-10"}}},
      // The last day the calendar allows.
      {200, 2, "9999-11-30", {{"1/2", 100, "9999-11-30"}, {"2/2", 100, "9999-12-30"}}},
  };
  for (const auto& c : casos) {
    // Tags any failure inside the loop with the case's amount, count and first date, so a failing
    // row of the table can be found.
    SCOPED_TRACE(testing::Message() << c.valor << " em " << c.quantidade << " de " << c.primeira);
    const std::vector<Parcela> p = parcelas_gerar(c.valor, c.quantidade, c.primeira);
    // ASSERT rather than EXPECT, so the loop below never indexes past the shorter vector.
    ASSERT_EQ(p.size(), c.parcelas.size());
    for (std::size_t i = 0; i < p.size(); ++i) {
      EXPECT_EQ(p[i].parcela, c.parcelas[i].parcela);
      EXPECT_EQ(p[i].valor, c.parcelas[i].valor) << p[i].parcela;
      EXPECT_EQ(p[i].vencimento, c.parcelas[i].vencimento) << p[i].parcela;
    }
  }
}

TEST(Parcelas, SessentaParcelasDe29DeFevereiro) {
  const std::vector<Parcela> p = parcelas_gerar(1000001, 60, "2024-02-29");
  ASSERT_EQ(p.size(), 60u);
  int64_t soma = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    EXPECT_EQ(p[i].parcela, std::to_string(i + 1) + "/60");
    soma += p[i].valor;
  }
  EXPECT_EQ(soma, 1000001);
  // 1000001 / 60 gives 16666 with remainder 41 (16666 × 60 = 999960). The whole remainder goes to
  // the first installment: 16707.
  EXPECT_EQ(p[0].valor, 16666 + 41);
  EXPECT_EQ(p[1].valor, 16666);
  // Months count from the first date, so a short month does not drag later dates back.
  EXPECT_EQ(p[1].vencimento, "2024-03-29");
  // Twelve months after 2024-02-29 lands in 2025, which has no 29 February, so the day falls to
  // the 28th. The next month returns to the 29th.
  EXPECT_EQ(p[12].vencimento, "2025-02-28");
  EXPECT_EQ(p[13].vencimento, "2025-03-29");
  // Forty-eight months on, 2028 is a leap year, so the 29th is kept.
  EXPECT_EQ(p[48].vencimento, "2028-02-29");
  EXPECT_EQ(p[59].vencimento, "2029-01-29");
}

TEST(Parcelas, ExtremosDoValorSomamExato) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (const int64_t valor : {kMin, kMax, int64_t{-1}, int64_t{59}}) {
    for (const uint32_t n : {1u, 7u, 60u}) {
      const std::vector<Parcela> p = parcelas_gerar(valor, n, "2025-01-01");
      ASSERT_EQ(p.size(), n);
      // Optional so that soma_checada's result can be held; an empty value marks a partial sum
      // that overflowed.
      std::optional<int64_t> soma = 0;
      for (const Parcela& x : p) {
        soma = soma_checada(*soma, x.valor);
        ASSERT_TRUE(soma.has_value()) << valor << " em " << n << ": a soma parcial estourou";
      }
      EXPECT_EQ(soma, valor) << valor << " em " << n;
    }
  }
}

TEST(Parcelas, Recusas) {
  const char* const quantidade = "Número de parcelas deve ficar entre 1 e 60.";
  const char* const vencimento = "Data de vencimento inválida.";
  const struct {
    uint32_t quantidade;
    const char* primeira;
    const char* mensagem;
  } casos[] = {
      {0, "2025-01-01", quantidade},
      {61, "2025-01-01", quantidade},
      {std::numeric_limits<uint32_t>::max(), "2025-01-01", quantidade},
      // The count is checked before the date.
      {0, "2025-02-30", quantidade},
      {61, "", quantidade},
      {1, "2025-02-30", vencimento},
      {1, "", vencimento},
      {1, "2025-1-01", vencimento},
      {1, "01/02/2025", vencimento},
      {1, "2025-01-01 10:00:00", vencimento},
      // A later due date past year 9999.
      {2, "9999-12-01", vencimento},
      {60, "9995-02-01", vencimento},
  };
  for (const auto& c : casos) {
    try {
      parcelas_gerar(1000, c.quantidade, c.primeira);
      // Reached only when parcelas_gerar returned instead of throwing.
      ADD_FAILURE() << c.quantidade << " de \"" << c.primeira << "\" foi aceito";
    } catch (const Falha& f) {
      EXPECT_STREQ(f.what(), c.mensagem) << c.quantidade << " de \"" << c.primeira << '"';
    }
  }
  // 9995-01 plus 59 months is 9999-12, the last month accepted. The same count from 9995-02
  // reaches 10000-01 and is refused above.
  EXPECT_EQ(parcelas_gerar(1000, 60, "9995-01-31").back().vencimento, "9999-12-31");
}

}  // namespace
}  // namespace zantu
