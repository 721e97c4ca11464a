#pragma once
// The period filter shared by the payables and receivables lists.
#include <functional>
#include <string>

#include "despacho/descricao.hpp"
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
// Its fields, for the rows of the two lists.
extern const Registro registro_filtro;

// A list's statements, one per kind of row, each already in the list's order (by payment date for
// paid rows, by due date for open ones, ties by id) so that it walks its index instead of sorting.
// ?1 is today's date; ?2 and ?3 the period's ends where a statement uses them. The four select
// the same columns, and the three below are their positions in that list.
struct ConsultasFiltro {
  std::string pagas;            // paid within [?2, ?3], ORDER BY pago_em, id
  std::string abertas;          // every unpaid row, ORDER BY vencimento, id
  std::string abertas_ate;      // unpaid and due up to ?3, however old
  std::string abertas_periodo;  // unpaid and due within [?2, ?3]
  int coluna_id;
  int coluna_pago;        // pago_em: what paid rows are ordered by
  int coluna_vencimento;  // vencimento: what open rows are ordered by
};

// Hands each row the filter selects to `linha`, in the list's order: "abertas" the open rows (due
// up to `fim` when it is set), "pagas" the rows paid within the period, any other text both the
// rows paid within it and the open rows due within it, merged.
void filtro_percorrer(Banco& banco, const ConsultasFiltro& sql, const Filtro& f,
                      const std::function<void(const Comando&)>& linha);

}  // namespace zantu
