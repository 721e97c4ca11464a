/*
 * Reads the command line before any Qt object exists. opcoes_tratar first looks anywhere for
 * --version or --help, then checks every argument against the program's own option and two tables
 * of Qt options. opcao_minimizado only searches for --minimizado. Both skip argv[0].
 */
#include "programa/opcoes.hpp"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <string_view>

#include "nucleo/versao.hpp"

namespace zantu {

namespace {

constexpr const char* texto_ajuda =
    "Uso: zantu-os [--minimizado]\n"
    "\n"
    "Zantu OS: ordens de serviço, vendas, caixa e estoque para assistências técnicas.\n"
    "\n"
    "Opções:\n"
    "  --minimizado  abre com a janela escondida, só com o ícone na área de notificação\n"
    "                (assim o início com a sessão o abre)\n"
    "  --version     mostra a versão e termina\n"
    "  --help, -h    mostra esta ajuda e termina\n"
    "\n"
    "Os dados ficam em $ProgramData/Zantu OS quando ProgramData está definida; senão em\n"
    "$XDG_DATA_HOME/com.brisquel.os (por padrão ~/.local/share/com.brisquel.os).\n";

// The options every Qt program takes (QGuiApplication, QApplication), with one dash or two; the
// first ones are followed by their value.
constexpr std::string_view qt_com_valor[] = {
    "platform",      "platformpluginpath", "platformtheme", "plugin",
    "qmljsdebugger", "qwindowgeometry",    "qwindowicon",   "qwindowtitle",
    "display",       "geometry",           "title",         "name",
    "style",         "stylesheet",         "session",       "visual",
    "ncols"};
constexpr std::string_view qt_sem_valor[] = {"reverse", "nograb",      "dograb",
                                             "sync",    "widgetcount", "cmap"};

// The name of a Qt option ("-style" and "--style" are "style"; "-style=fusion" is "style" too).
std::string_view nome_qt(std::string_view arg) {
  // An argument without a dash has no Qt name, and the empty view matches no entry in either
  // table.
  if (!arg.starts_with('-')) return {};
  // Example: "--style=fusion" loses two dashes to become "style=fusion", and the cut at '=' leaves
  // "style"; "-sync" gives "sync".
  arg.remove_prefix(arg.starts_with("--") ? 2 : 1);
  return arg.substr(0, arg.find('='));
}

bool contem(const auto& tabela, std::string_view nome) {
  return std::find(std::begin(tabela), std::end(tabela), nome) != std::end(tabela);
}

}  // namespace

bool opcao_minimizado(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--minimizado") == 0) return true;
  }
  return false;
}

std::optional<int> opcoes_tratar(int argc, char** argv) {
  // Help and version get a pass of their own, so they win even when an unknown argument comes
  // before them.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version") {
      std::cout << "Zantu OS " << versao_zantu << std::endl;
      return 0;
    }
    if (arg == "--help" || arg == "-h") {
      std::cout << texto_ajuda << std::flush;
      return 0;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // What follows is the page engine's own (Chromium's switches), as Qt WebEngine reads them.
    if (arg == "--webEngineArgs") break;
    if (arg == "--minimizado" || contem(qt_sem_valor, nome_qt(arg))) continue;
    if (contem(qt_com_valor, nome_qt(arg))) {
      // A Qt option written without '=' takes the next argument as its value, so that argument is
      // skipped unchecked: "-style fusion" passes as one option.
      if (arg.find('=') == std::string_view::npos) ++i;
      continue;
    }
    // Anything else ends the start with 2, and a leading dash decides between an unknown option
    // and an unexpected argument.
    std::cerr << "zantu-os: "
              << (arg.starts_with('-') ? "opção desconhecida" : "argumento inesperado") << ": "
              << arg << "\nUse \"zantu-os --help\" para ver as opções.\n"
              << std::flush;
    return 2;
  }
  return std::nullopt;
}

}  // namespace zantu
