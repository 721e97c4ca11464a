#pragma once
// The service-order list: its filter, its search and the planner that picks, for each filter, the
// cheapest way to the same thousand rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"
#include "servicos/os/os.hpp"

namespace zantu {

// The filter of os_listar; every field may be absent.
struct FiltroOs {
  // The number, or each word in customer name, serial/IMEI, brand and model, phones (≥ 4 digits)
  std::string busca;
  std::optional<int64_t> status_id;
  std::optional<int64_t> tecnico_id;
  std::optional<int64_t> cliente_id;
  std::optional<int64_t> equipamento_id;
  std::optional<std::string> inicio;  // opened on or after (YYYY-MM-DD, not checked)
  std::optional<std::string> fim;     // opened on or before
  bool abertas = false;               // only statuses that do not finish the order
};

FiltroOs filtro_os_de_json(const Json& v);

// At most 1000 rows, highest number first.
TextoJson os_listar(Banco& banco, const std::optional<Sessao>& sessao, const FiltroOs& f);

}  // namespace zantu
