#pragma once
// The fee a payment method charges on a payment, fixed when the payment is registered.
#include <cstdint>
#include <optional>

#include "nucleo/banco.hpp"

namespace zantu {

// round(valor × taxa_pct / 100), halves away from zero, saturated. No method, or a method without a
// row, charges nothing; an inactive method still charges its rate.
int64_t forma_taxa_calcular(Banco& banco, std::optional<int64_t> forma_id, int64_t valor);

}  // namespace zantu
