#include "shell/instalado.hpp"

#include <sys/stat.h>

#include <string>
#include <system_error>

namespace zantu {

std::optional<std::filesystem::path> programa_substituido(const std::filesystem::path& exe) {
  std::error_code erro;
  std::string alvo = std::filesystem::read_symlink(exe, erro).string();
  if (erro || alvo.empty()) return std::nullopt;
  // The kernel marks the running file's path this way once that file is gone from it.
  constexpr std::string_view apagado = " (deleted)";
  if (alvo.ends_with(apagado)) alvo.resize(alvo.size() - apagado.size());
  struct stat rodando {};
  struct stat no_disco {};
  // stat() follows the link to the very file the process runs, deleted or not.
  if (stat(exe.c_str(), &rodando) != 0 || stat(alvo.c_str(), &no_disco) != 0) return std::nullopt;
  if (!S_ISREG(no_disco.st_mode)) return std::nullopt;
  if (rodando.st_dev == no_disco.st_dev && rodando.st_ino == no_disco.st_ino) return std::nullopt;
  return std::filesystem::path(alvo);
}

}  // namespace zantu
