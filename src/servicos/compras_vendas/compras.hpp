#pragma once
// Purchase orders to suppliers and their receiving: stock entries at the order's cost, the weighted
// average cost of each product, the order's status, and the payable of a delivery in instalments.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// One line of a purchase order as the caller sends it.
struct ItemCompraIn {
  int64_t catalogo_id = 0;
  int64_t qtd_pedida = 0;
  int64_t custo_unit = 0;  // centavos per unit
};

struct CompraIn {
  std::optional<int64_t> id;  // none: a new order
  int64_t fornecedor_id = 0;
  std::optional<std::string> previsao;  // expected delivery, free text
  int64_t frete = 0;
  int64_t desconto = 0;
  std::string observacoes;
  std::vector<ItemCompraIn> itens;
};

CompraIn compra_in_de_json(const Json& v);

// The payable of one delivery, split into monthly instalments.
struct ContaIn {
  int64_t valor = 0;
  uint32_t parcelas = 0;
  std::string primeiro_vencimento;
};

struct Recebimento {
  std::vector<std::pair<int64_t, int64_t>> itens;  // [order line id, quantity arrived now]
  std::string numero_nota;                         // the supplier's invoice for this delivery
  std::string data;                                // YYYY-MM-DD
  std::optional<ContaIn> conta;
};

Recebimento recebimento_de_json(const Json& v);

// "Compra não encontrada." when the order does not exist.
std::string compra_status_obter(Banco& banco, int64_t id);
// One more than the highest order number, 1 for the first. Call it inside the transaction that
// inserts the order, so that a failed save consumes no number.
int64_t compra_numero_proximo(Banco& banco);

// Weighted average cost after receiving q units at c over a balance of f units at m; a balance of
// zero or less takes the order's cost.
int64_t custo_medio_calcular(int64_t c, int64_t q, int64_t m, int64_t f);

int64_t compra_salvar(Banco& banco, const std::optional<Sessao>& sessao, const CompraIn& p);
void compra_enviar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
void compra_cancelar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
TextoJson compra_obter(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);
// At most 500 orders, highest number first, without items; the empty status lists every order.
TextoJson compras_listar(Banco& banco, const std::optional<Sessao>& sessao,
                         std::string_view status);
void compra_receber(Banco& banco, const std::optional<Sessao>& sessao, int64_t id,
                    const Recebimento& r);

}  // namespace zantu
