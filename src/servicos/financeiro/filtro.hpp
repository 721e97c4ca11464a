#pragma once
// The period filter shared by the payables and receivables lists.
#include <array>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"

namespace zantu {

struct Filtro {
  std::string situacao;  // "abertas", "pagas", anything else: both within the period
  std::string inicio;    // YYYY-MM-DD
  std::string fim;       // YYYY-MM-DD, or empty
};

// Missing keys read as empty texts; other keys are ignored.
Filtro filtro_de_json(const Json& v);

// Which rows a filter selects. A list keeps one statement per case, so that each reaches its
// index instead of one statement testing its parameters row by row.
enum class CasoFiltro {
  abertas,      // every unpaid row (`fim` empty)
  abertas_ate,  // unpaid and due up to `fim` (?3), however old
  pagas,        // paid within [inicio, fim] (?2, ?3)
  periodo,      // paid within the period, or unpaid and due within it
};
CasoFiltro filtro_caso(const Filtro& f);

// The statement of the filter's case, in CasoFiltro order, with today's date bound to ?1 and the
// period's ends, where it uses them, to ?2 and ?3.
using SqlPorCaso = std::array<const char*, 4>;
Comando filtro_preparar(Banco& banco, const SqlPorCaso& sql, const Filtro& f);

}  // namespace zantu
