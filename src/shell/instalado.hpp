#pragma once
// The program installed on disk against the one running: an update (a package installed over this
// one) replaces the file at the program's path while the running process keeps the old one.
#include <filesystem>
#include <optional>

namespace zantu {

// The path of the program file that replaced the one the process behind `exe` runs (its
// /proc/<pid>/exe): the file now at that path is another one (another inode) than the one running,
// whether the old one was deleted or renamed away. None while it is the same, and when nothing
// stands at that path any more (a removal: nothing to open instead).
std::optional<std::filesystem::path> programa_substituido(const std::filesystem::path& exe);

}  // namespace zantu
