#pragma once
// The schema steps of migrations/, applied in order by schema version (PRAGMA user_version).
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"

namespace zantu {

inline constexpr int versao_esquema_atual = 19;

// The SQL texts of the steps, in order (generated at build time from migrations/*.sql).
const std::vector<std::string_view>& migracoes_textos();

// Brings the database up to the current version. Each step runs as one transaction together with
// its new version number; a failing step is rolled back and its engine message thrown as Falha.
// A version at or above the current one (or negative) runs nothing.
void migracoes_aplicar(Banco& banco);
// Same, over a given list of steps (tests use it to stop at an earlier version or inject faults).
void migracoes_aplicar(Banco& banco, const std::vector<std::string_view>& textos);

int64_t versao_esquema_ler(Banco& banco);

std::string restauracao_falha_msg(std::string_view erro);
std::string versao_falha_msg(std::string_view erro);

}  // namespace zantu
