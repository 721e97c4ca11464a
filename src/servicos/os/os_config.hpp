#pragma once
// The two shop-wide settings of new service orders: the default warranty and the lowest number the
// next order may take.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

struct ConfigOs {
  int64_t garantia_dias = 90;
  int64_t numero_inicial = 1;
};

// Both keys required.
ConfigOs config_os_de_json(const Json& v);
// {"garantia_dias", "numero_inicial"}
Json config_os_para_json(const ConfigOs& c);

// The stored values as they are (no range check); what a new service order copies.
ConfigOs os_config_obter(Banco& banco);
void os_config_salvar(Banco& banco, const std::optional<Sessao>& sessao, const ConfigOs& x);

// A stored decimal integer: an optional "+" or "-", one or more ASCII digits and nothing else,
// within 64 bits. An absent key or any other text gives `padrao`.
int64_t config_inteiro_obter(Banco& banco, std::string_view chave, int64_t padrao);

}  // namespace zantu
