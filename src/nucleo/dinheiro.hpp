#pragma once
// Money is int64 centavos. Sums and products are checked; conversions from double round half away
// from zero and saturate.
#include <cstdint>
#include <optional>
#include <string>

namespace zantu {

// Plain decimal digits with a leading "-" for negatives (INT64_MIN included).
std::string inteiro_texto(int64_t v);

// "R$ 1.234,56", "-R$ 0,01", "R$ 0,00"; handles INT64_MIN.
std::string dinheiro_formatar(int64_t centavos);

// Checked arithmetic: std::nullopt on overflow.
std::optional<int64_t> soma_checada(int64_t a, int64_t b);
std::optional<int64_t> subtracao_checada(int64_t a, int64_t b);
std::optional<int64_t> produto_checado(int64_t a, int64_t b);

// Nearest integer, halves away from zero; NaN gives 0; beyond the int64 range the nearest bound.
int64_t arredondar_saturar(double v);

}  // namespace zantu
