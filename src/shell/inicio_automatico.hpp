#pragma once
// Start with the session: an XDG autostart entry that opens the program minimised.
#include <filesystem>
#include <string>
#include <string_view>

namespace zantu {

// $XDG_CONFIG_HOME/autostart/zantu-os.desktop (default ~/.config). Throws Falha when neither
// XDG_CONFIG_HOME nor HOME tells the folder.
std::filesystem::path inicio_automatico_arquivo();

// Where the package installs the program (/usr/bin/zantu-os).
extern const std::string_view programa_instalado;

// The entry's text for the program at `executavel` (the running file: the installed program, or
// one in a build folder), started with "--minimizado" and skipped by the session when that file is
// gone (TryExec); the installed program's carries its icon.
std::string inicio_automatico_conteudo(std::string_view executavel);

bool inicio_automatico_ligado();
// Both throw Falha with the system's message.
void inicio_automatico_ligar(std::string_view executavel);
void inicio_automatico_desligar();
// At start: an entry that is on but names another program (a build folder's, before the package
// was installed) or is written otherwise is written again for `executavel`; true when it was. An
// entry that is off stays off. Throws Falha as inicio_automatico_ligar.
bool inicio_automatico_renovar(std::string_view executavel);

}  // namespace zantu
