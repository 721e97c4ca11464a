#pragma once
// The bridge's nine direct commands by name, shared by the desktop window's bridge and the test
// harness so that both behave the same. Every one runs on a worker; the command is looked up first,
// then its arguments are read (the shell's own argument reading), then it runs.
#include <functional>
#include <string_view>

#include "despacho/chamar.hpp"

namespace zantu {

// Answers through `resposta`, possibly on another thread. An unknown name is refused. `args` is the
// argument object as json_ler_argumentos read it: a key given twice is refused only when the
// command reads it (for chamar: `cmd` and `args` here, the business arguments by the dispatcher).
void comando_direto(Chamador& chamador, std::string_view nome, Json args,
                    std::function<void(RespostaChamada)> resposta);

// The same from the argument object's text; a text that is not JSON is refused once the command is
// known.
void comando_direto_texto(Chamador& chamador, std::string_view nome, std::string_view texto,
                          std::function<void(RespostaChamada)> resposta);

}  // namespace zantu
