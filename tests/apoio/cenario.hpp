#pragma once
// Scenario files: business commands and their expected answers, run against a fresh data folder.
//
//   # why the next case exists
//   > cmd {"json": "args"}     run through the local road with the runner's session
//   >> cmd {...}               the same, as a call forwarded by a terminal (remoto = true)
//   = <json>                   the answer is exactly this value
//   ~ <json>                   the answer contains this: objects only the listed keys
//                              (recursively), lists the same length element by element;
//                              "<qualquer>" matches anything
//   ! <text>                   the command failed with exactly this text
//   !~ <text>                  the command failed with a text that begins with this
//   -> nome                    keep the last answer: ${nome} writes its JSON text in later lines,
//                              ${nome/1/id} the part a JSON pointer names
//   @sql <statement>           runs SQL on the database (fixtures, damaged rows)
//   @consulta <select>         the next "=" or "~" line compares its rows, as a list of lists
//   @hoje <YYYY-MM-DD HH:MM:SS>   fixes the clock
//   @admin                     creates the first administrator (admin / admin123) and logs in
//   @entrar <login> <senha>    logs in; @sair logs out
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace zantu::teste {

struct FalhaCenario {
  int linha;
  std::string mensagem;
};

// Runs one file; answers every mismatch (empty when the file passes).
std::vector<FalhaCenario> cenario_executar(const std::filesystem::path& arquivo);

// JSON containment used by "~".
bool json_contem(const nlohmann::json& obtido, const nlohmann::json& esperado);

}  // namespace zantu::teste
