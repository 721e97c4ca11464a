#pragma once
// Accounts receivable: the receipts of service orders and counter sales, one table. A row without a
// payment date was sold on credit; settling it fixes the date, the method and the fee of that
// moment. Receipts of cancelled sales are never listed.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"
#include "servicos/financeiro/filtro.hpp"

namespace zantu {

TextoJson receber_listar(Banco& banco, const std::optional<Sessao>& sessao, const Filtro& f);
void receber_baixar(Banco& banco, const std::optional<Sessao>& sessao, int64_t id, int64_t forma_id,
                    std::string_view data);

}  // namespace zantu
