#pragma once
// The data folder opened at start (database, its migrations, the data key): on a thread of its own
// while the event loop runs, so that a long update of a shop's database (the first start after an
// update of the program) shows a window that says what is happening instead of nothing or a blank
// window.
#include <filesystem>
#include <memory>

#include "nucleo/estado.hpp"

namespace zantu {

// estado_preparar, with the window "Atualizando os dados…" shown when it takes longer than a
// moment; it closes when the data are ready. Throws Falha as estado_preparar.
std::unique_ptr<AppState> estado_preparar_avisando(const std::filesystem::path& pasta_dados);

}  // namespace zantu
