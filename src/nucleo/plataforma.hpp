#pragma once
// The few operating-system facilities the core needs, behind one small module so that another
// platform is a matter of another source file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace zantu {

// Whether a system error number means a full disk: no space left, or the user's quota used up.
// Every write of this module throws DiscoCheio (nucleo/falha.hpp) for it.
bool erro_disco_cheio(int erro);
// Throws Falha with the system's message for `erro`, or DiscoCheio for a full disk.
[[noreturn]] void falhar_sistema(const std::error_code& erro);

// The data folder: "$ProgramData/Zantu OS" when ProgramData is set; otherwise the per-user data
// folder ($XDG_DATA_HOME, default ~/.local/share) joined with the application identifier. Throws
// Falha when neither can be told.
std::filesystem::path pasta_dados_escolher();
inline constexpr std::string_view identificador_aplicativo = "com.brisquel.os";

// Keeps the memory of large answers for the next ones: a list's text of several megabytes, made on
// a worker and freed on another thread, would otherwise go back to the system each time and come
// back page by page (a fault per page) on the next call. Up to 32 MiB per allocation come from the
// heap, and up to 32 MiB free at a heap's top stay there. Once per process is enough; more is
// harmless.
void memoria_respostas_reter();

// Whether this process runs under the system's administrator account (root).
bool processo_administrador();

// Creates the folder and its missing parents; the folder itself gets mode 0700.
void pasta_privada_criar(const std::filesystem::path& pasta);

// Reads a whole file; throws Falha with the system's message when it cannot be read.
std::string arquivo_ler(const std::filesystem::path& arquivo);

// Writes `conteudo` into a new file at `destino` without ever replacing an existing one: the bytes
// go to a temporary file (mode 0600) that is flushed to disk and then linked into place. Answers
// false when `destino` already existed (the existing file is untouched). Throws Falha with the
// system's message on any other failure.
bool arquivo_publicar_exclusivo(const std::filesystem::path& destino, std::string_view conteudo);

// An open file, closed when it goes out of scope. Every failure throws Falha with the system's
// message.
class ArquivoAberto {
 public:
  // A regular file for reading (a link to one is followed); a FIFO or device is refused without
  // blocking on it.
  static ArquivoAberto abrir_leitura(const std::filesystem::path& caminho);
  // Creates the file (mode 0600) or truncates it; a link under that name is never followed.
  static ArquivoAberto criar(const std::filesystem::path& caminho);

  ArquivoAberto(ArquivoAberto&& outro) noexcept;
  ArquivoAberto& operator=(ArquivoAberto&& outro) noexcept;
  ArquivoAberto(const ArquivoAberto&) = delete;
  ~ArquivoAberto();

  // Up to `n` bytes from the current position; 0 at the end.
  std::size_t ler(void* destino, std::size_t n);
  // Up to `n` bytes at `posicao` (the current position does not move); short only at the end.
  std::size_t ler_em(void* destino, std::size_t n, uint64_t posicao) const;
  void escrever(const void* dados, std::size_t n);
  uint64_t posicao() const;
  void posicionar(uint64_t posicao);
  uint64_t tamanho() const;
  void truncar(uint64_t tamanho);
  // Flushes the file's bytes to disk.
  void sincronizar();
  // Closes it, reporting a failure that a close may reveal.
  void fechar();

 private:
  friend ArquivoAberto arquivo_novo_sem_links(const std::filesystem::path& base,
                                              std::span<const std::string> pasta,
                                              std::string_view nome);
  friend std::optional<ArquivoAberto> arquivo_abrir_sem_links(const std::filesystem::path& base,
                                                              std::span<const std::string> partes);
  explicit ArquivoAberto(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// Flushes every file written on the file system that holds `pasta` to disk (one call for many
// files, instead of one flush each).
void disco_sincronizar(const std::filesystem::path& pasta);

// This computer's name: COMPUTERNAME, else the host name, else "terminal".
std::string nome_computador();

long processo_id();

// An exclusive lock on a folder, shared by every process of this computer: held for the whole of a
// piece of work that no two processes may do at once on the same folder. Released when it goes out
// of scope.
class TravaPasta {
 public:
  // Waits for the lock. Throws Falha with the system's message.
  static TravaPasta esperar(const std::filesystem::path& pasta);
  // Takes the lock only when nobody holds it; nullopt otherwise. Throws Falha with the system's
  // message when the folder cannot be opened.
  static std::optional<TravaPasta> tentar(const std::filesystem::path& pasta);
  // The same on a file of its own (created with mode 0600 when missing, never through a link),
  // for a lock that a process holds while it also takes the folder's.
  static std::optional<TravaPasta> tentar_arquivo(const std::filesystem::path& arquivo);

  TravaPasta(TravaPasta&& outra) noexcept;
  TravaPasta& operator=(TravaPasta&& outra) noexcept;
  TravaPasta(const TravaPasta&) = delete;
  ~TravaPasta();

 private:
  explicit TravaPasta(int fd) : fd_(fd) {}
  static std::optional<TravaPasta> sem_esperar(int fd);
  int fd_ = -1;
};

// ---- files below a trusted folder, reached without following symbolic links ----
// `partes` are the path components below `base`, one name each (never empty, ".", ".." or holding a
// "/"). Every folder on the way and the file itself must be real: a component that is a symbolic
// link is never followed. `base` itself is trusted as it stands. Paths kept in the database go
// through these, so that a stored path can never reach outside the folder it names.

// Creates the missing folders of `partes` (mode 0700). Throws Falha with the system's message, also
// when a component exists as a link or as something other than a folder.
void pasta_criar_sem_links(const std::filesystem::path& base, std::span<const std::string> partes);

// The content of a regular file of at most `limite` bytes; nullopt when it is missing, a link, not
// a regular file, larger than `limite` or unreadable.
std::optional<std::string> arquivo_ler_sem_links(const std::filesystem::path& base,
                                                 std::span<const std::string> partes,
                                                 std::size_t limite);

// Removes a regular file; false when there was none to remove (missing, a link, a folder...) or the
// system refused.
bool arquivo_remover_sem_links(const std::filesystem::path& base,
                               std::span<const std::string> partes);

// Writes `conteudo` to a new temporary file (mode 0600, flushed to disk) in the folder `pasta` and
// answers its name there; the name begins with "." and ends with ".tmp". Throws Falha with the
// system's message (nothing is left behind then).
std::string gravar_arquivo_temporario(const std::filesystem::path& base,
                                      std::span<const std::string> pasta,
                                      std::string_view conteudo);
// A new, empty temporary file (mode 0600) in the folder `pasta`, named like those of
// gravar_arquivo_temporario; answers its name there and the file open for writing.
std::pair<std::string, ArquivoAberto> arquivo_temporario_criar(const std::filesystem::path& base,
                                                               std::span<const std::string> pasta);
// Gives the temporary file of `pasta` the name `nome`, replacing a file of that name (a link under
// that name is itself replaced, never followed). Throws Falha with the system's message.
void arquivo_temporario_substituir(const std::filesystem::path& base,
                                   std::span<const std::string> pasta, std::string_view temporario,
                                   std::string_view nome);
// A new name of the form arquivo_temporario_criar gives, for a file the caller creates later.
std::string nome_temporario_novo();
// Creates the file `nome` (mode 0600) in the folder `pasta`, failing when the name exists.
ArquivoAberto arquivo_novo_sem_links(const std::filesystem::path& base,
                                     std::span<const std::string> pasta, std::string_view nome);

// What stops `partes` below `base` from being a file that can be written: a component met where a
// folder is needed that is a link, a file or something else, or a last component that exists as
// something other than a regular file. A missing component stops nothing.
struct ObstaculoCaminho {
  enum class Tipo { ligacao, arquivo, pasta, outro };
  std::size_t componente;  // index into `partes`
  Tipo tipo;
};
std::optional<ObstaculoCaminho> caminho_obstaculo(const std::filesystem::path& base,
                                                  std::span<const std::string> partes);
// Flushes the folder itself (the names in it) to disk.
void pasta_sincronizar_sem_links(const std::filesystem::path& base,
                                 std::span<const std::string> partes);
// A regular file below `base` opened for reading; nullopt when it is missing, a link or not a
// regular file.
std::optional<ArquivoAberto> arquivo_abrir_sem_links(const std::filesystem::path& base,
                                                     std::span<const std::string> partes);
// Whether `partes` is a regular file (not a link).
bool arquivo_existe_sem_links(const std::filesystem::path& base,
                              std::span<const std::string> partes);
// Removes the folder when it is empty; false when it is not, is missing or the system refused.
bool pasta_remover_se_vazia(const std::filesystem::path& base, std::span<const std::string> partes);
// Like pasta_criar_sem_links, and answers how many of the components it created (the last ones).
std::size_t pasta_criar_sem_links_contando(const std::filesystem::path& base,
                                           std::span<const std::string> partes);

// Gives the temporary file of `pasta` its final name `nome`, never replacing an existing file, and
// drops the temporary name. Throws Falha with the system's message (the temporary file stays).
void arquivo_temporario_publicar(const std::filesystem::path& base,
                                 std::span<const std::string> pasta, std::string_view temporario,
                                 std::string_view nome);

}  // namespace zantu
