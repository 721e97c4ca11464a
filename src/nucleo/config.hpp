#pragma once
// The settings store: one key/value text row per setting in the table `config`.
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"

namespace zantu {

// The value exactly as stored (the empty text is a present value); nullopt when the key is absent.
std::optional<std::string> config_obter(Banco& banco, std::string_view chave);
// Inserts the row or replaces the value of an existing key.
void config_gravar(Banco& banco, std::string_view chave, std::string_view valor);

}  // namespace zantu
