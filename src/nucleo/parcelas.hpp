#pragma once
// Instalment plans of payables.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

struct Parcela {
  std::string parcela;     // "i/n"
  int64_t valor;           // centavos
  std::string vencimento;  // YYYY-MM-DD
};

// Splits `valor` into `quantidade` monthly instalments from `primeiro_vencimento`; the first takes
// the leftover centavos. Throws Falha with the user-facing texts.
std::vector<Parcela> parcelas_gerar(int64_t valor, uint32_t quantidade,
                                    std::string_view primeiro_vencimento);

}  // namespace zantu
