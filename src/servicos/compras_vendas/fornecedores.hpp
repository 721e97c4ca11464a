#pragma once
// Suppliers: the firms or people the shop buys from. Purchase orders and payables point at them, so
// a supplier with orders is never deleted.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// The argument of fornecedor_salvar and a row of fornecedores_listar.
struct Fornecedor {
  std::optional<int64_t> id;  // none: a new supplier
  std::string nome;
  std::string cnpj_cpf;  // empty, or a valid CPF/CNPJ as typed
  std::string telefone;
  std::string whatsapp;
  std::string email;  // stored trimmed and in lower case
  std::string contato;
  std::string observacoes;
  int64_t compras = 0;  // orders of any status; ignored on input
};

// Only `id` may be null: any other key of the wrong type, null included, is malformed.
Fornecedor fornecedor_de_json(const Json& v);

TextoJson fornecedores_listar(Banco& banco, const std::optional<Sessao>& sessao,
                              std::string_view busca);
int64_t fornecedor_salvar(Banco& banco, const std::optional<Sessao>& sessao, const Fornecedor& f);
void fornecedor_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

}  // namespace zantu
