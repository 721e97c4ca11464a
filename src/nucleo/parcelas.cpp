/*
 * Builds monthly instalments by integer division and gives the remainder to the first one.
 */
#include "nucleo/parcelas.hpp"

#include <fmt/format.h>

#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {
constexpr int ultimo_ano = 9999;
}

std::vector<Parcela> parcelas_gerar(int64_t valor, uint32_t quantidade,
                                    std::string_view primeiro_vencimento) {
  if (quantidade < 1 || quantidade > 60) falhar("Número de parcelas deve ficar entre 1 e 60.");
  const std::optional<Data> primeira = data_ler(primeiro_vencimento);
  if (!primeira) falhar("Data de vencimento inválida.");

  const auto n = static_cast<int64_t>(quantidade);
  // For example, 1000 centavos in 3 gives base 333 and remainder 1, so the instalments are 334,
  // 333 and 333, and their sum is always valor.
  const int64_t base = valor / n;
  const int64_t resto = valor % n;

  std::vector<Parcela> parcelas;
  parcelas.reserve(quantidade);
  for (uint32_t i = 1; i <= quantidade; ++i) {
    // Instalment i falls i-1 months after the first due date.
    const Data vencimento = data_somar_meses(*primeira, static_cast<int>(i - 1));
    // Every generated date is checked, so a plan running past year 9999 is refused.
    if (vencimento.ano > ultimo_ano) falhar("Data de vencimento inválida.");
    parcelas.push_back(Parcela{fmt::format("{}/{}", i, quantidade), i == 1 ? base + resto : base,
                               data_texto(vencimento)});
  }
  return parcelas;
}

}  // namespace zantu
