#pragma once
// A command's answer as a value, for tests that look inside it (a text the service wrote is read).
#include <expected>
#include <string>

#include "despacho/chamar.hpp"

namespace zantu::teste {

using RespostaValor = std::expected<Json, std::string>;

inline RespostaValor valor_de(RespostaChamada r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return std::move(*r).valor();
}

}  // namespace zantu::teste
