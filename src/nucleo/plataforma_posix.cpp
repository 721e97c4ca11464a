/*
 * Wraps the POSIX calls the program needs for data folders, whole-file reads and writes, locks,
 * and paths walked below a base folder. Failures become exceptions through falhar_errno, which
 * turns ENOSPC and EDQUOT into DiscoCheio and any other errno into falhar with its text. The
 * *_sem_links functions that answer optional or bool report failure as an empty result instead.
 * Paths below a base are reached one component at a time with openat and O_NOFOLLOW from a folder
 * descriptor, so a symbolic link inside them stops the walk, and Descritor closes each
 * intermediate descriptor. New files are written to a randomly named temporary in the target
 * folder, synced, and then published with link, which never replaces, or rename, which replaces.
 */
#include <fcntl.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace fs = std::filesystem;

// Sets both thresholds to 32 << 20 = 33554432 bytes (32 MiB). Blocks below that size come from the
// heap instead of separate mmap regions, and free memory at the top of the heap goes back to the
// system only beyond that size, so memory freed after one large allocation can be reused by the
// next.
void memoria_respostas_reter() {
  constexpr int limite = 32 << 20;
  mallopt(M_MMAP_THRESHOLD, limite);
  mallopt(M_TRIM_THRESHOLD, limite);
}

bool processo_administrador() {
  return ::geteuid() == 0;
}

// EDQUOT (quota exceeded) counts as a full disk too, so a user over quota gets the same DiscoCheio
// as a full device.
bool erro_disco_cheio(int erro) {
  return erro == ENOSPC || erro == EDQUOT;
}

namespace {
// Throws DiscoCheio for the full-disk errors, and otherwise calls falhar with the strerror text
// for erro.
[[noreturn]] void falhar_errno(int erro) {
  if (erro_disco_cheio(erro)) throw DiscoCheio();
  falhar(std::strerror(erro));
}

// Writes every byte and flushes the file to disk; answers 0 or the errno of the failure.
int escrever_e_sincronizar(int fd, std::string_view conteudo) {
  // write may accept only part of the buffer, so escrito advances by what was taken, e.g. 100000
  // bytes written as 65536 then 34464; EINTR retries the same call.
  std::size_t escrito = 0;
  while (escrito < conteudo.size()) {
    const ssize_t n = ::write(fd, conteudo.data() + escrito, conteudo.size() - escrito);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    escrito += static_cast<std::size_t>(n);
  }
  // fsync runs only after every byte is written, so an answer of 0 means the whole content reached
  // the disk.
  return ::fsync(fd) == 0 ? 0 : errno;
}

const char* ambiente(const char* nome) {
  const char* v = std::getenv(nome);
  return v;
}
}  // namespace

// Errors of the generic and system categories carry an errno value on POSIX, so they go through
// falhar_errno and a full disk becomes DiscoCheio; other categories fall back to their message.
void falhar_sistema(const std::error_code& erro) {
  if (erro.category() == std::generic_category() || erro.category() == std::system_category()) {
    falhar_errno(erro.value());
  }
  falhar(erro.message());
}

// Uses the first source that applies: ProgramData whenever it is set, then a non-empty
// XDG_DATA_HOME, then HOME/.local/share. With only HOME=/home/u, the result is
// /home/u/.local/share followed by identificador_aplicativo. With none of these it throws.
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

// create_directories also succeeds when the folder already exists. The chmod then forces 0700 on
// the last folder only, whether new or old, while any parents it created keep the default mode.
void pasta_privada_criar(const fs::path& pasta) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) falhar_sistema(ec);
  if (::chmod(pasta.c_str(), 0700) != 0) falhar_errno(errno);
}

// Reads the whole file in 64 KiB chunks until read returns 0, retrying EINTR. Unlike
// arquivo_ler_sem_links, it follows links, has no size limit and throws on errors.
std::string arquivo_ler(const fs::path& arquivo) {
  const int fd = ::open(arquivo.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) falhar_errno(errno);
  std::string conteudo;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close, because close could overwrite it.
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

// Publishes conteudo under destino only if no file has that name. The data goes to a new temporary
// beside destino, is synced, and is then hard-linked to destino, so destino either does not exist
// or holds the complete content. Answers false when destino already existed and throws on any
// other error.
bool arquivo_publicar_exclusivo(const fs::path& destino, std::string_view conteudo) {
  unsigned char sufixo[6];
  bytes_aleatorios(sufixo, sizeof sufixo);
  // The temporary sits in the same folder because link cannot cross file systems. Its name joins
  // destino's file name, the process id and a random suffix, e.g. .cfg.json.4242-<suffix>.tmp, and
  // O_EXCL below makes a clash fail instead of reusing a file.
  const fs::path temporario =
      destino.parent_path() / fmt::format(".{}.{}-{}.tmp", destino.filename().string(),
                                          processo_id(), hex_minusculo(sufixo, sizeof sufixo));
  const int fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) falhar_errno(errno);
  // A write or sync failure closes and deletes the temporary before throwing, so nothing is left
  // behind.
  auto desistir = [&](int erro) {
    ::close(fd);
    ::unlink(temporario.c_str());
    falhar_errno(erro);
  };
  if (const int erro = escrever_e_sincronizar(fd, conteudo); erro != 0) desistir(erro);
  ::close(fd);
  // Unlike rename, link fails with EEXIST instead of replacing an existing destino. errno is read
  // at once because the unlink that follows may change it.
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
  // Passing one byte less than the size of the zeroed buffer keeps a final NUL even when a long
  // host name is cut. An empty name falls through to the fixed text.
  if (::gethostname(buf, sizeof buf - 1) == 0 && buf[0] && utf8_valido(buf)) return buf;
  return "terminal";
}

long processo_id() {
  return static_cast<long>(::getpid());
}

namespace {
// flock works on any open descriptor, so the folder itself is opened read-only to carry the lock.
int pasta_abrir_para_trava(const fs::path& pasta) {
  const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) falhar_errno(errno);
  return fd;
}
}  // namespace

// Blocks until this process holds an exclusive lock on the folder, retrying when a signal
// interrupts the wait. The descriptor is wrapped in the TravaPasta before locking, so a throw
// closes it.
TravaPasta TravaPasta::esperar(const fs::path& pasta) {
  TravaPasta trava(pasta_abrir_para_trava(pasta));
  while (::flock(trava.fd_, LOCK_EX) != 0) {
    if (errno != EINTR) falhar_errno(errno);
  }
  return trava;
}

// Takes ownership of fd in every outcome. On EWOULDBLOCK, meaning another holder has the lock, the
// nullopt return lets trava close fd; any error other than EINTR throws.
std::optional<TravaPasta> TravaPasta::sem_esperar(int fd) {
  TravaPasta trava(fd);
  while (::flock(trava.fd_, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return std::nullopt;
    if (errno != EINTR) falhar_errno(errno);
  }
  return trava;
}

// nullopt means another descriptor already holds the lock; a failure to open the folder still
// throws.
std::optional<TravaPasta> TravaPasta::tentar(const fs::path& pasta) {
  return sem_esperar(pasta_abrir_para_trava(pasta));
}

// Locks a file instead of a folder, creating it with mode 0600 when absent; O_NOFOLLOW refuses a
// symbolic link at that name.
std::optional<TravaPasta> TravaPasta::tentar_arquivo(const fs::path& arquivo) {
  // Close-on-exec: a process this one starts (the web engine's, a printer's) must not keep the
  // lock alive after this one has ended.
  const int fd = ::open(arquivo.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) falhar_errno(errno);
  return sem_esperar(fd);
}

// The moved-from lock is left at -1, so only one object closes the descriptor and releases the
// lock.
TravaPasta::TravaPasta(TravaPasta&& outra) noexcept : fd_(std::exchange(outra.fd_, -1)) {}

// Assigning over a held lock first closes the old descriptor, which releases it; self-assignment
// changes nothing.
TravaPasta& TravaPasta::operator=(TravaPasta&& outra) noexcept {
  if (this != &outra) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(outra.fd_, -1);
  }
  return *this;
}

TravaPasta::~TravaPasta() {
  if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

// ---- files below a trusted folder, reached without following symbolic links ----

namespace {

// Accepts one path component only: empty, ".", ".." and any name containing '/' or NUL are
// refused, so a name can neither stay in place, climb out nor descend further. The two-character
// string_view is needed because a plain "/\0" literal would end at the NUL and search for '/'
// alone.
bool componente_valido(std::string_view nome) {
  return !nome.empty() && nome != "." && nome != ".." &&
         nome.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

// A descriptor closed when it goes out of scope.
class Descritor {
 public:
  explicit Descritor(int fd = -1) : fd_(fd) {}
  // Declaring the move operations removes the implicit copy, so each descriptor has a single
  // owner; the moved-from side is left at -1.
  Descritor(Descritor&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}
  Descritor& operator=(Descritor&& outro) noexcept {
    if (this != &outro) {
      if (fd_ >= 0) ::close(fd_);
      fd_ = std::exchange(outro.fd_, -1);
    }
    return *this;
  }
  ~Descritor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // Tests false for -1, the value a failed open or openat returns, so the result of such a call
  // can be tested directly.
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// The folder `base`/`partes...`, each component opened without following a link (and created first
// when `criar`); an invalid descriptor with errno set when that cannot be done.
Descritor pasta_abrir_sem_links(const fs::path& base, std::span<const std::string> partes,
                                bool criar) {
  // The base itself is opened following links; only the components below it are checked. With
  // empty partes, the base descriptor is the answer.
  Descritor atual(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& nome : partes) {
    // After a failed openat the next pass stops here, so the invalid descriptor and the errno set
    // by that openat reach the caller.
    if (!atual) break;
    if (!componente_valido(nome)) {
      errno = EINVAL;
      return Descritor();
    }
    // EEXIST is accepted so existing folders are reused. The openat below checks what the name
    // really is: it fails on a link because of O_NOFOLLOW and on a file because of O_DIRECTORY.
    if (criar && ::mkdirat(atual.fd(), nome.c_str(), 0700) != 0 && errno != EEXIST) {
      return Descritor();
    }
    // Assigning closes the parent's descriptor, so each step keeps only the deepest folder open.
    atual = Descritor(
        ::openat(atual.fd(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return atual;
}

}  // namespace

// Creates base/partes... with mode 0700 for new folders, throwing with the errno of the first step
// that failed.
void pasta_criar_sem_links(const fs::path& base, std::span<const std::string> partes) {
  if (!pasta_abrir_sem_links(base, partes, true)) falhar_errno(errno);
}

// Answers nullopt on every failure instead of throwing: a missing entry, a link on the path, a
// non-regular file, a size above limite or a read error. The last element of partes is the file
// name and the rest are its folders.
std::optional<std::string> arquivo_ler_sem_links(const fs::path& base,
                                                 std::span<const std::string> partes,
                                                 std::size_t limite) {
  if (partes.empty() || !componente_valido(partes.back())) return std::nullopt;
  const Descritor pasta = pasta_abrir_sem_links(base, partes.first(partes.size() - 1), false);
  if (!pasta) return std::nullopt;
  // O_NONBLOCK: a FIFO planted under the name must not hang the reader.
  const Descritor arquivo(
      ::openat(pasta.fd(), partes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!arquivo) return std::nullopt;
  // fstat on the open descriptor checks the very file that will be read, not whatever the name may
  // point to later.
  struct stat st {};
  if (::fstat(arquivo.fd(), &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<std::size_t>(st.st_size) > limite) {
    return std::nullopt;
  }
  std::string conteudo;
  // Reserving the size reported by fstat avoids regrowing the string while appending.
  conteudo.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  // With limite 1000, a file of 800 bytes passes the check above. If it grows to 1200 while being
  // read, the loop gives nullopt once the total would pass 1000.
  for (;;) {
    const ssize_t n = ::read(arquivo.fd(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (conteudo.size() + static_cast<std::size_t>(n) > limite) return std::nullopt;
    conteudo.append(buf, static_cast<std::size_t>(n));
  }
  return conteudo;
}

namespace {
// The folder that holds the last of `partes`, when that last one is of the type `tipo` (S_IFREG,
// S_IFDIR) and no link stands on the way; an invalid descriptor otherwise.
Descritor pasta_de_entrada(const fs::path& base, std::span<const std::string> partes, mode_t tipo) {
  // Empty partes or an invalid last name yield an invalid descriptor straight away.
  if (partes.empty() || !componente_valido(partes.back())) return Descritor();
  Descritor pasta = pasta_abrir_sem_links(base, partes.first(partes.size() - 1), false);
  if (!pasta) return pasta;
  struct stat st {};
  // With AT_SYMLINK_NOFOLLOW, a link at the final name reports S_IFLNK, which never equals the
  // type asked for, so a link there is refused. The folder descriptor is returned so the caller
  // acts on the last name relative to it.
  if (::fstatat(pasta.fd(), partes.back().c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      (st.st_mode & S_IFMT) != tipo) {
    return Descritor();
  }
  return pasta;
}
}  // namespace

// Removes only a regular file, because pasta_de_entrada refuses links, folders and other types.
// Answers false on any failure, including a missing file.
bool arquivo_remover_sem_links(const fs::path& base, std::span<const std::string> partes) {
  const Descritor pasta = pasta_de_entrada(base, partes, S_IFREG);
  return pasta && ::unlinkat(pasta.fd(), partes.back().c_str(), 0) == 0;
}

// The name starts with a dot and joins the process id with a random suffix, e.g.
// .4242-<suffix>.tmp.
std::string nome_temporario_novo() {
  unsigned char sufixo[6];
  bytes_aleatorios(sufixo, sizeof sufixo);
  return fmt::format(".{}-{}.tmp", processo_id(), hex_minusculo(sufixo, sizeof sufixo));
}

// Walks partes without following links and reports the first entry that stops the path from being
// folders that end in a regular file. That is a non-folder before the last component, or a last
// component that is a folder, link or other type; e.g. for {"a","b","c.txt"}, a link at b gives
// {1, ligacao}. Answers nullopt when a component is missing or the last one is a regular file.
// Throws on an invalid name or on any stat error other than ENOENT.
std::optional<ObstaculoCaminho> caminho_obstaculo(const fs::path& base,
                                                  std::span<const std::string> partes) {
  using Tipo = ObstaculoCaminho::Tipo;
  const auto tipo_de = [](const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return Tipo::ligacao;
    if (S_ISREG(st.st_mode)) return Tipo::arquivo;
    if (S_ISDIR(st.st_mode)) return Tipo::pasta;
    return Tipo::outro;
  };
  Descritor atual(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!atual) falhar_errno(errno);
  for (std::size_t i = 0; i < partes.size(); ++i) {
    if (!componente_valido(partes[i])) falhar_errno(EINVAL);
    struct stat st {};
    if (::fstatat(atual.fd(), partes[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) return std::nullopt;
      falhar_errno(errno);
    }
    const Tipo tipo = tipo_de(st);
    if (i + 1 == partes.size()) {
      if (tipo == Tipo::arquivo) return std::nullopt;
      return ObstaculoCaminho{i, tipo};
    }
    if (tipo != Tipo::pasta) return ObstaculoCaminho{i, tipo};
    atual = Descritor(
        ::openat(atual.fd(), partes[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!atual) falhar_errno(errno);
  }
  return std::nullopt;
}

// fsync on a folder descriptor makes its entries, such as names just created or renamed, durable.
void pasta_sincronizar_sem_links(const fs::path& base, std::span<const std::string> partes) {
  const Descritor pasta = pasta_abrir_sem_links(base, partes, false);
  if (!pasta) falhar_errno(errno);
  if (::fsync(pasta.fd()) != 0) falhar_errno(errno);
}

// Opens a regular file read-only with no link on its path, answering nullopt on every failure.
std::optional<ArquivoAberto> arquivo_abrir_sem_links(const fs::path& base,
                                                     std::span<const std::string> partes) {
  const Descritor pasta = pasta_de_entrada(base, partes, S_IFREG);
  if (!pasta) return std::nullopt;
  const int fd =
      ::openat(pasta.fd(), partes.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The descriptor is wrapped at once so the early return below closes it. The fstat repeats the
  // type check on the opened file itself, since the name could have changed after pasta_de_entrada
  // looked at it; O_NONBLOCK is then cleared as in abrir_leitura.
  ArquivoAberto arquivo(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return arquivo;
}

// True only for a regular file reached without links; a link or folder at the name gives false.
bool arquivo_existe_sem_links(const fs::path& base, std::span<const std::string> partes) {
  return static_cast<bool>(pasta_de_entrada(base, partes, S_IFREG));
}

// unlinkat with AT_REMOVEDIR fails on a folder that still has entries, so a non-empty folder stays
// and the answer is false.
bool pasta_remover_se_vazia(const fs::path& base, std::span<const std::string> partes) {
  const Descritor pasta = pasta_de_entrada(base, partes, S_IFDIR);
  return pasta && ::unlinkat(pasta.fd(), partes.back().c_str(), AT_REMOVEDIR) == 0;
}

// Counts how many leading components already exist as folders reached without links, then creates
// the whole path and answers how many were new. For {"a","b","c"} with only a present, the count
// is 1 and the function returns 2. The count stops at the first missing or unopenable component.
std::size_t pasta_criar_sem_links_contando(const fs::path& base,
                                           std::span<const std::string> partes) {
  std::size_t existentes = 0;
  {
    // The inner scope closes the counting descriptors before the creation walk opens its own.
    Descritor atual(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const std::string& nome : partes) {
      if (!atual || !componente_valido(nome)) break;
      atual = Descritor(
          ::openat(atual.fd(), nome.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!atual) break;
      ++existentes;
    }
  }
  pasta_criar_sem_links(base, partes);
  return partes.size() - existentes;
}

// O_EXCL with O_NOFOLLOW fails when anything, a link included, already has the name. The answer is
// therefore a new empty file with mode 0600, and every failure throws.
ArquivoAberto arquivo_novo_sem_links(const fs::path& base, std::span<const std::string> pasta,
                                     std::string_view nome) {
  if (!componente_valido(nome)) falhar_errno(EINVAL);
  const Descritor dir = pasta_abrir_sem_links(base, pasta, false);
  if (!dir) falhar_errno(errno);
  const std::string n(nome);
  const int fd =
      ::openat(dir.fd(), n.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) falhar_errno(errno);
  return ArquivoAberto(fd);
}

std::pair<std::string, ArquivoAberto> arquivo_temporario_criar(const fs::path& base,
                                                               std::span<const std::string> pasta) {
  // The name is returned with the open file so the caller can later publish, replace or remove it.
  std::string nome = nome_temporario_novo();
  ArquivoAberto arquivo = arquivo_novo_sem_links(base, pasta, nome);
  return {std::move(nome), std::move(arquivo)};
}

// Writes, syncs and closes a new temporary. If any of these throws a Falha, the temporary is
// removed before the error is passed on; otherwise its name is returned for publishing or
// replacing.
std::string gravar_arquivo_temporario(const fs::path& base, std::span<const std::string> pasta,
                                      std::string_view conteudo) {
  auto [nome, arquivo] = arquivo_temporario_criar(base, pasta);
  try {
    arquivo.escrever(conteudo.data(), conteudo.size());
    arquivo.sincronizar();
    arquivo.fechar();
  } catch (const Falha&) {
    // arquivo_remover_sem_links needs the full path, so the name is appended to a copy of the
    // folder parts.
    std::vector<std::string> partes(pasta.begin(), pasta.end());
    partes.push_back(nome);
    arquivo_remover_sem_links(base, partes);
    throw;
  }
  return nome;
}

// renameat replaces an existing nome in one step, so readers see either the old file or the new
// one; both names lie in the same folder.
void arquivo_temporario_substituir(const fs::path& base, std::span<const std::string> pasta,
                                   std::string_view temporario, std::string_view nome) {
  if (!componente_valido(temporario) || !componente_valido(nome)) falhar_errno(EINVAL);
  const Descritor dir = pasta_abrir_sem_links(base, pasta, false);
  if (!dir) falhar_errno(errno);
  const std::string de(temporario);
  const std::string para(nome);
  if (::renameat(dir.fd(), de.c_str(), dir.fd(), para.c_str()) != 0) falhar_errno(errno);
}

// ---- ArquivoAberto ----------------------------------------------------------------------------

ArquivoAberto ArquivoAberto::abrir_leitura(const fs::path& caminho) {
  // Unlike the _sem_links functions, this follows links at any point of caminho.
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) falhar_errno(errno);
  ArquivoAberto arquivo(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) falhar_errno(errno);
  // A folder is reported as EISDIR and any other non-regular type as EINVAL; the ArquivoAberto
  // built above closes fd on these throws.
  if (!S_ISREG(st.st_mode)) falhar_errno(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  // Reads of a regular file never block; the flag only kept a FIFO from hanging the open.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return arquivo;
}

ArquivoAberto ArquivoAberto::criar(const fs::path& caminho) {
  // O_TRUNC empties an existing file and O_NOFOLLOW refuses a link at the final name. The file
  // opens for reading and writing, and new files get mode 0600.
  const int fd = ::open(caminho.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) falhar_errno(errno);
  return ArquivoAberto(fd);
}

ArquivoAberto::ArquivoAberto(ArquivoAberto&& outro) noexcept : fd_(std::exchange(outro.fd_, -1)) {}

ArquivoAberto& ArquivoAberto::operator=(ArquivoAberto&& outro) noexcept {
  if (this != &outro) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(outro.fd_, -1);
  }
  return *this;
}

ArquivoAberto::~ArquivoAberto() {
  if (fd_ >= 0) ::close(fd_);
}

// A single read, so it may return fewer than n bytes, and 0 at end of file; only EINTR is retried.
std::size_t ArquivoAberto::ler(void* destino, std::size_t n) {
  for (;;) {
    const ssize_t lido = ::read(fd_, destino, n);
    if (lido >= 0) return static_cast<std::size_t>(lido);
    if (errno != EINTR) falhar_errno(errno);
  }
}

// pread neither uses nor moves the file offset, so this method can be const and does not disturb
// ler or escrever. It loops until n bytes or end of file: n 100 at posicao 50 of a 120-byte file
// returns 70.
std::size_t ArquivoAberto::ler_em(void* destino, std::size_t n, uint64_t posicao) const {
  std::size_t total = 0;
  auto* p = static_cast<char*>(destino);
  while (total < n) {
    const ssize_t lido = ::pread(fd_, p + total, n - total, static_cast<off_t>(posicao + total));
    if (lido < 0) {
      if (errno == EINTR) continue;
      falhar_errno(errno);
    }
    if (lido == 0) break;
    total += static_cast<std::size_t>(lido);
  }
  return total;
}

// Loops over short writes until all n bytes are taken, retrying EINTR; a full disk throws
// DiscoCheio.
void ArquivoAberto::escrever(const void* dados, std::size_t n) {
  const auto* p = static_cast<const char*>(dados);
  std::size_t escrito = 0;
  while (escrito < n) {
    const ssize_t k = ::write(fd_, p + escrito, n - escrito);
    if (k < 0) {
      if (errno == EINTR) continue;
      falhar_errno(errno);
    }
    escrito += static_cast<std::size_t>(k);
  }
}

uint64_t ArquivoAberto::posicao() const {
  const off_t p = ::lseek(fd_, 0, SEEK_CUR);
  if (p < 0) falhar_errno(errno);
  return static_cast<uint64_t>(p);
}

void ArquivoAberto::posicionar(uint64_t posicao) {
  if (::lseek(fd_, static_cast<off_t>(posicao), SEEK_SET) < 0) falhar_errno(errno);
}

uint64_t ArquivoAberto::tamanho() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) falhar_errno(errno);
  return static_cast<uint64_t>(st.st_size);
}

// ftruncate also extends: a size above the current one pads the file with zero bytes.
void ArquivoAberto::truncar(uint64_t tamanho) {
  if (::ftruncate(fd_, static_cast<off_t>(tamanho)) != 0) falhar_errno(errno);
}

void ArquivoAberto::sincronizar() {
  if (::fsync(fd_) != 0) falhar_errno(errno);
}

// fd_ becomes -1 before close runs, so a failing close is not repeated by the destructor and a
// second fechar does nothing.
void ArquivoAberto::fechar() {
  if (fd_ < 0) return;
  if (::close(std::exchange(fd_, -1)) != 0) falhar_errno(errno);
}

// syncfs flushes the whole file system that holds pasta, not just that folder.
void disco_sincronizar(const fs::path& pasta) {
  const Descritor dir(::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir) falhar_errno(errno);
  if (::syncfs(dir.fd()) != 0) falhar_errno(errno);
}

// Makes the same checks as arquivo_temporario_substituir, but the final name must not exist yet.
// If it does, linkat fails with EEXIST and this throws, leaving the temporary in place.
void arquivo_temporario_publicar(const fs::path& base, std::span<const std::string> pasta,
                                 std::string_view temporario, std::string_view nome) {
  if (!componente_valido(temporario) || !componente_valido(nome)) falhar_errno(EINVAL);
  const Descritor dir = pasta_abrir_sem_links(base, pasta, false);
  if (!dir) falhar_errno(errno);
  const std::string de(temporario);
  const std::string para(nome);
  // link + unlink instead of rename: an existing file under the final name is never replaced.
  if (::linkat(dir.fd(), de.c_str(), dir.fd(), para.c_str(), 0) != 0) falhar_errno(errno);
  ::unlinkat(dir.fd(), de.c_str(), 0);
  // The new name must survive a crash too.
  ::fsync(dir.fd());
}

}  // namespace zantu
