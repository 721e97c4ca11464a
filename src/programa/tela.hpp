#pragma once
// The display the program opens, chosen before Qt: Qt's own failure to open one ends the process
// with its English abort (exit 134), and a display variable that leads to no server looks to Qt
// like one that works.
#include <optional>
#include <string>

namespace zantu {

// Nothing when the program can open a window: X11 where DISPLAY answers (also in a Wayland session,
// through its X server), Wayland where Qt's Wayland plugin is installed and no X server answers, or
// the platform the user chose (QT_QPA_PLATFORM, -platform). Otherwise the Portuguese line that says
// why.
std::optional<std::string> tela_escolher(int argc, char** argv);

}  // namespace zantu
