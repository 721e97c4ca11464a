/*
 * Formats centavos and plain integers as text, offers overflow-checked int64 arithmetic, and
 * rounds doubles with saturation. Both formatters work on the unsigned magnitude and add the sign
 * afterwards, so INT64_MIN takes the same path as every other value.
 */
#include "nucleo/dinheiro.hpp"

#include <cmath>
#include <limits>

namespace zantu {

namespace {
// The magnitude as unsigned, so that INT64_MIN has one too.
uint64_t magnitude(int64_t v) {
  // Unsigned subtraction from zero wraps, so INT64_MIN gives 2^63, a magnitude that no int64
  // negation could hold.
  return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

std::string digitos(uint64_t m) {
  // Twenty bytes fit the longest magnitude, 2^64−1, which has twenty digits.
  char buf[20];
  char* fim = buf + sizeof buf;
  char* p = fim;
  // Digits are filled from the end backwards, and the do-while gives zero its single '0'.
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m != 0);
  return std::string(p, fim);
}
}  // namespace

std::string inteiro_texto(int64_t v) {
  std::string texto = digitos(magnitude(v));
  if (v < 0) texto.insert(texto.begin(), '-');
  return texto;
}

std::string dinheiro_formatar(int64_t centavos) {
  const uint64_t m = magnitude(centavos);
  const std::string reais = digitos(m / 100);
  const auto resto = static_cast<unsigned>(m % 100);

  std::string texto;
  texto.reserve(reais.size() + reais.size() / 3 + 8);
  if (centavos < 0) texto += '-';
  texto += "R$ ";
  for (std::size_t i = 0; i < reais.size(); ++i) {
    // A dot goes before each digit whose count of remaining digits is a multiple of three. For
    // "1234", i=1 leaves 3, which gives "1.234".
    if (i != 0 && (reais.size() - i) % 3 == 0) texto += '.';
    texto += reais[i];
  }
  texto += ',';
  texto += static_cast<char>('0' + resto / 10);
  texto += static_cast<char>('0' + resto % 10);
  return texto;
}

std::optional<int64_t> soma_checada(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<int64_t> subtracao_checada(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
  return r;
}

std::optional<int64_t> produto_checado(int64_t a, int64_t b) {
  int64_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

int64_t arredondar_saturar(double v) {
  if (std::isnan(v)) return 0;
  const double r = std::round(v);  // halves away from zero
  // 2^63 is exact as a double; INT64_MAX is not, so the upper test must be against 2^63 itself.
  constexpr double limite = 9223372036854775808.0;
  if (r >= limite) return std::numeric_limits<int64_t>::max();
  if (r < -limite) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

}  // namespace zantu
