#pragma once
// Accounts payable: bills split into monthly instalments, one row each, paid with a method on a
// date, reversed, or deleted while unpaid. Purchase receiving writes rows of the same table.
#include <cstdint>
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"
#include "servicos/financeiro/filtro.hpp"

namespace zantu {

struct ContaPagarIn {
  std::string descricao;
  std::string categoria;
  std::optional<int64_t> fornecedor_id;
  int64_t valor = 0;  // centavos of the whole bill
  uint32_t parcelas = 0;
  std::string primeiro_vencimento;  // YYYY-MM-DD
  std::string observacao;
};

ContaPagarIn conta_pagar_in_de_json(const Json& v);

void pagar_criar(Banco& banco, const std::optional<Sessao>& sessao, const ContaPagarIn& x);
void pagar_baixar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, int64_t forma_id,
                  std::string_view data);
// Reversing an unpaid row, or an id without a row, changes nothing.
void pagar_estornar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
void pagar_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
// By payment date for paid rows and due date for open ones, ties by id.
TextoJson pagar_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f);

}  // namespace zantu
