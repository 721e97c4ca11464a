#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fmt/format.h>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace fs = std::filesystem;

namespace {
[[noreturn]] void falhar_errno(int erro) { falhar(std::strerror(erro)); }

const char* ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v;
}
}  // namespace

fs::path pasta_dados_escolher() {
  if (const char* pd = ambiente("ProgramData")) return fs::path(pd) / "Zantu OS";
  fs::path base;
  if (const char* xdg = ambiente("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = ambiente("HOME"); home && *home) {
    base = fs::path(home) / ".local" / "share";
  } else {
    falhar("Não foi possível determinar a pasta de dados do usuário (HOME não definido).");
  }
  return base / std::string(identificador_aplicativo);
}

void pasta_privada_criar(const fs::path& pasta) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) falhar(ec.message());
  if (::chmod(pasta.c_str(), 0700) != 0) falhar_errno(errno);
}

std::string arquivo_ler(const fs::path& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) falhar_errno(errno);
  std::string conteudo;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int erro = errno;
      ::close(fd);
      falhar_errno(erro);
    }
    if (n == 0) break;
    conteudo.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return conteudo;
}

bool arquivo_publicar_exclusivo(const fs::path& destino, std::string_view conteudo) {
  unsigned char sufixo[6];
  bytes_aleatorios(sufixo, sizeof sufixo);
  const fs::path temporario =
      destino.parent_path() /
      fmt::format(".{}.{}-{}.tmp", destino.filename().string(), processo_id(),
                  hex_minusculo(sufixo, sizeof sufixo));
  const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) falhar_errno(errno);
  auto desistir = [&](int erro) {
    ::close(fd);
    ::unlink(temporario.c_str());
    falhar_errno(erro);
  };
  std::size_t escrito = 0;
  while (escrito < conteudo.size()) {
    const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      desistir(errno);
    }
    escrito += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) desistir(errno);
  ::close(fd);
  const int rc = ::link(temporario.c_str(), destino.c_str());
  const int erro = errno;
  ::unlink(temporario.c_str());
  if (rc == 0) {
    // The new name must survive a crash too.
    if (const int dir = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return true;
  }
  if (erro == EEXIST) return false;
  falhar_errno(erro);
}

std::string nome_computador() {
  if (const char* nome = ambiente("COMPUTERNAME"); nome && utf8_valido(nome)) return nome;
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0] && utf8_valido(buf)) return buf;
  return "terminal";
}

long processo_id() { return static_cast<long>(::getpid()); }

}  // namespace zantu
