#pragma once
// The program's command line: its own options, and those Qt takes for itself.
#include <optional>

namespace zantu {

// --version and --help (anywhere on the line) answer on standard output and give 0; an argument
// that is neither the program's nor Qt's (nor the page engine's, after "--webEngineArgs") is told
// on standard error the GNU way (the Portuguese line, the hint of --help) and gives 2. Nothing when
// the program goes on. Needs no display and no account check.
std::optional<int> opcoes_tratar(int argc, char** argv);

// True when an argument is exactly "--minimizado".
bool opcao_minimizado(int argc, char** argv);

}  // namespace zantu
