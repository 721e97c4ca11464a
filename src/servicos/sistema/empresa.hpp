#pragma once
// The company record: nineteen text fields kept as empresa.<campo> rows of the settings store.
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

inline constexpr std::array<std::string_view, 19> empresa_campos = {"nome_fantasia",
                                                                    "razao_social",
                                                                    "cnpj_cpf",
                                                                    "inscricao_estadual",
                                                                    "inscricao_municipal",
                                                                    "responsavel",
                                                                    "telefone",
                                                                    "whatsapp",
                                                                    "email",
                                                                    "site",
                                                                    "cep",
                                                                    "logradouro",
                                                                    "numero",
                                                                    "complemento",
                                                                    "bairro",
                                                                    "cidade",
                                                                    "uf",
                                                                    "texto_rodape",
                                                                    "logo"};

// The logo is a data URL of at most this many bytes.
inline constexpr std::size_t logo_tamanho_maximo = 1'500'000;

// Field name → text; a field without a row is the empty text.
struct Empresa {
  std::array<std::string, empresa_campos.size()> valores;
  const std::string& campo(std::string_view nome) const;
  std::string& campo(std::string_view nome);
};

// A missing key is an empty field and an unknown key is ignored; a present key whose value is not
// a text (null included) makes the whole record unreadable (ErroLeitura).
Empresa empresa_de_json(const Json& v);
Json empresa_para_json(const Empresa& e);

// No guard: the record is read before anybody logs in.
Empresa empresa_obter(Banco& banco);
// Trims the texts (the logo is kept as sent), upper-cases the state and lower-cases the e-mail,
// checks them in a fixed order and writes all nineteen rows in one transaction. Answers the record
// as stored.
Empresa empresa_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Empresa& e);

}  // namespace zantu
