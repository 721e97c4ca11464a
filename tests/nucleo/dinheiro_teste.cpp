/*
 * Tests money and integer formatting, checked 64-bit arithmetic and rounding of doubles. Money
 * prints as reais with dots between thousands and a comma before two cent digits, negatives
 * prefixed with '-'. The checked operations return nullopt instead of overflowing, and
 * arredondar_saturar rounds halves away from zero, sends NaN to 0 and clamps everything else to
 * the int64 range.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "nucleo/dinheiro.hpp"

namespace zantu {
namespace {

// kMin has no positive counterpart, so it catches any negation that would overflow.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

TEST(Dinheiro, TextoEmReais) {
  const struct {
    int64_t centavos;
    const char* texto;
  } casos[] = {
      {0, "R$ 0,00"},
      {5, "R$ 0,05"},
      {99, "R$ 0,99"},
      {100, "R$ 1,00"},
      {1000, "R$ 10,00"},
      {99999, "R$ 999,99"},
      {100000, "R$ 1.000,00"},
      {123456, "R$ 1.234,56"},
      {123456789, "R$ 1.234.567,89"},
      {100000000, "R$ 1.000.000,00"},
      {-1, "-R$ 0,01"},
      {-100000, "-R$ 1.000,00"},
      {-123456, "-R$ 1.234,56"},
      {kMax, "R$ 92.233.720.368.547.758,07"},
      {kMin, "-R$ 92.233.720.368.547.758,08"},
  };
  // kMin is one larger in magnitude than kMax, so its text ends in ,08 where kMax ends in ,07;
  // both must come out whole.
  for (const auto& c : casos) {
    EXPECT_EQ(dinheiro_formatar(c.centavos), c.texto) << c.centavos;
  }
}

TEST(Dinheiro, InteiroParaTexto) {
  const struct {
    int64_t v;
    const char* texto;
  } casos[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {1000000, "1000000"},
      {kMax, "9223372036854775807"},
      {kMin, "-9223372036854775808"},
  };
  for (const auto& c : casos) EXPECT_EQ(inteiro_texto(c.v), c.texto) << c.v;
}

TEST(Dinheiro, AritmeticaChecadaNosLimites) {
  enum Op { kSoma, kSubtracao, kProduto };
  const struct {
    Op op;
    int64_t a, b;
    std::optional<int64_t> esperado;
  } casos[] = {
      {kSoma, 2, 3, 5},
      {kSoma, kMax, 0, kMax},
      {kSoma, kMax, 1, std::nullopt},
      {kSoma, kMin, -1, std::nullopt},
      {kSoma, kMin, kMax, -1},
      {kSubtracao, 0, kMax, -kMax},
      {kSubtracao, -1, kMax, kMin},
      {kSubtracao, 0, kMin, std::nullopt},
      {kSubtracao, kMax, -1, std::nullopt},
      {kProduto, -3, 4, -12},
      {kProduto, kMin, 1, kMin},
      {kProduto, kMin, -1, std::nullopt},
      {kProduto, kMax, 2, std::nullopt},
      {kProduto, int64_t{3037000500}, int64_t{3037000500}, std::nullopt},
      {kProduto, int64_t{3037000499}, int64_t{3037000499}, int64_t{9223372030926249001}},
  };
  // -1 - kMax is exactly kMin, while 0 - kMin overflows. 3037000500 squared is
  // 9223372037000250000, above kMax, while 3037000499 squared still fits.
  for (const auto& c : casos) {
    const std::optional<int64_t> r = c.op == kSoma        ? soma_checada(c.a, c.b)
                                     : c.op == kSubtracao ? subtracao_checada(c.a, c.b)
                                                          : produto_checado(c.a, c.b);
    EXPECT_EQ(r, c.esperado) << "op " << c.op << ": " << c.a << ", " << c.b;
  }
}

// 2.5 gives 3 and -2.5 gives -3, not the even neighbour.
TEST(Dinheiro, ArredondaMetadesParaLongeDoZeroESatura) {
  const double infinito = std::numeric_limits<double>::infinity();
  const struct {
    double v;
    int64_t esperado;
  } casos[] = {
      {2.5, 3},
      {-2.5, -3},
      {2.4, 2},
      {-2.6, -3},
      {0.5, 1},
      {-0.5, -1},
      // The double just below 0.5: adding 0.5 and truncating would give 1.
      {0.49999999999999994, 0},
      // 2^52 + 1: adding 0.5 would round to an even neighbour.
      {4503599627370497.0, 4503599627370497},
      {std::nan(""), 0},
      {1e300, kMax},
      {-1e300, kMin},
      {infinito, kMax},
      {-infinito, kMin},
      {9.2233720368547758e18, kMax},                 // 2^63, one past the range
      {-9.2233720368547758e18, kMin},                // -2^63, exactly the lower bound
      {9223372036854774784.0, 9223372036854774784},  // the largest double below 2^63
  };
  // 2^63 is one past kMax and saturates, while -2^63 is exactly kMin and converts as it is.
  for (const auto& c : casos) EXPECT_EQ(arredondar_saturar(c.v), c.esperado) << c.v;
}

}  // namespace
}  // namespace zantu
