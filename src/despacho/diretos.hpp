#pragma once
// The bridge's direct commands by name, shared by the desktop window's bridge and the test harness.
#include <functional>
#include <string_view>

#include "despacho/chamar.hpp"

namespace zantu {

// Answers through `resposta`, possibly on another thread. An unknown name is refused.
void comando_direto(Chamador& chamador, std::string_view nome, const Json& args,
                    std::function<void(RespostaChamada)> resposta);

}  // namespace zantu
