/*
 * Looks up a payment method's percentage and applies it to a value.
 */
#include "nucleo/taxas.hpp"

#include "nucleo/dinheiro.hpp"

namespace zantu {

int64_t forma_taxa_calcular(Banco& banco, std::optional<int64_t> forma_id, int64_t valor) {
  if (!forma_id) return 0;
  auto c = banco.preparar("SELECT taxa_pct FROM formas_pagamento WHERE id = ?1");
  c.com(*forma_id);
  // A missing row reads as 0%; e.g. valor 2000 at 2.5 gives 50.
  const double pct = c.passo() ? c.real(0) : 0.0;
  return arredondar_saturar(static_cast<double>(valor) * pct / 100.0);
}

}  // namespace zantu
