#pragma once
// The trade name the network server announces: kept in memory so that /api/info and discovery never
// wait on the database. Read from empresa.nome_fantasia when the server starts; saving the company
// record (and restoring a backup) refreshes it.
#include <string>

#include "nucleo/estado.hpp"

namespace zantu {

void empresa_nome_atualizar(std::string nome_fantasia);
std::string empresa_nome_atual();
// Reads it again from the settings store (taking the database lock).
void empresa_nome_recarregar(AppState& estado);

}  // namespace zantu
