#pragma once
// Counter sales: numbered in their own transaction, taken out of stock at the average cost of the
// moment, paid now (with the method's fee fixed then) or left a prazo for a named customer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// One line of a sale: a catalogue item, or free text when `catalogo_id` is absent.
struct ItemVendaIn {
  std::optional<int64_t> catalogo_id;
  std::string descricao;
  int64_t qtd = 0;
  int64_t valor_unit = 0;  // centavos
  int64_t desconto = 0;    // on this line
};

struct PagamentoIn {
  std::optional<int64_t> forma_pagamento_id;
  int64_t valor = 0;
  bool a_prazo = false;
  std::optional<std::string> vencimento;  // YYYY-MM-DD, only for a prazo
  std::optional<int64_t> valor_dado;      // cash handed over, the change included; none: not told
};

struct VendaIn {
  std::optional<int64_t> cliente_id;
  std::vector<ItemVendaIn> itens;
  int64_t desconto = 0;  // on the whole sale
  std::vector<PagamentoIn> pagamentos;
};

VendaIn venda_in_de_json(const Json& v);

// One more than the highest sale number, 1 for the first; taken inside the sale's transaction.
int64_t venda_numero_proximo(Banco& banco);
// The item's current average cost; "Item do catálogo não encontrado." when there is no such item.
int64_t custo_medio_obter(Banco& banco, int64_t catalogo_id);

int64_t venda_finalizar(Banco& banco, const std::optional<Sessao>& sessao, const VendaIn& v);
// The sales whose day lies between the two dates (both included), highest number first.
TextoJson vendas_listar(Banco& banco, const std::optional<Sessao>& sessao, std::string_view inicio,
                        std::string_view fim);
Json venda_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
// Returns the stock that left, removes the sale's receipts and keeps the sale as cancelada.
void venda_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                    std::string_view motivo);

}  // namespace zantu
