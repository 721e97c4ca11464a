#pragma once
// The search copies of the rows (their folded texts and the key of their name's order) filled in
// by the program. A write of a searched field only marks its row (busca_velha): the schema's
// triggers call no function of the program's, so the sqlite3 shell can still write the shop's
// database. The program fills the marked rows' copies after each of its own writes and before each
// list that reads them, so that a row written by the shell is found as any other.
#include "nucleo/banco.hpp"

namespace zantu {

// Fills the copies of every marked row of the searched tables and clears their marks. When no row
// is marked (the usual case) it only reads: one look into each table's small index of marked rows.
void buscas_atualizar(Banco& banco);

}  // namespace zantu
