#pragma once
// The company record: nineteen text fields kept as empresa.<campo> rows of the settings store.
#include <array>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"

namespace zantu {

inline constexpr std::array<std::string_view, 19> empresa_campos = {
    "nome_fantasia", "razao_social", "cnpj_cpf",    "inscricao_estadual", "inscricao_municipal",
    "responsavel",   "telefone",     "whatsapp",    "email",              "site",
    "cep",           "logradouro",   "numero",      "complemento",        "bairro",
    "cidade",        "uf",           "texto_rodape", "logo"};

// Field name → text; a field without a row is the empty text.
struct Empresa {
  std::array<std::string, empresa_campos.size()> valores;
  const std::string& campo(std::string_view nome) const;
};

Empresa empresa_obter(Banco& banco);
Json empresa_para_json(const Empresa& e);

}  // namespace zantu
