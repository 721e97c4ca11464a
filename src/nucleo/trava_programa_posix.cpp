#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "nucleo/falha.hpp"
#include "nucleo/trava_programa.hpp"

namespace zantu {

namespace {
[[noreturn]] void falhar_trava(const std::filesystem::path& arquivo, int erro) {
  falhar(fmt::format("Não foi possível usar o arquivo de trava da pasta de dados ({}): {}",
                     arquivo.string(), std::strerror(erro)));
}
}  // namespace

std::optional<TravaPrograma> TravaPrograma::tentar(const std::filesystem::path& pasta_dados) {
  const std::filesystem::path arquivo = pasta_dados / trava_programa_arquivo;
  // Close-on-exec: a process the program starts (the web engine's, a printer's) must not keep the
  // lock alive after the program itself has ended.
  const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) falhar_trava(arquivo, errno);
  TravaPrograma trava(fd);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    if (errno != EINTR) falhar_trava(arquivo, errno);
  }
  return trava;
}

TravaPrograma::TravaPrograma(TravaPrograma&& outra) noexcept : fd_(std::exchange(outra.fd_, -1)) {}

TravaPrograma& TravaPrograma::operator=(TravaPrograma&& outra) noexcept {
  if (this != &outra) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(outra.fd_, -1);
  }
  return *this;
}

TravaPrograma::~TravaPrograma() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace zantu
