#pragma once
// The few operating-system facilities the core needs, behind one small module so that another
// platform is a matter of another source file.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zantu {

// The data folder: "$ProgramData/Zantu OS" when ProgramData is set; otherwise the per-user data
// folder ($XDG_DATA_HOME, default ~/.local/share) joined with the application identifier. Throws
// Falha when neither can be told.
std::filesystem::path pasta_dados_escolher();
inline constexpr std::string_view identificador_aplicativo = "com.brisquel.os";

// Creates the folder and its missing parents; the folder itself gets mode 0700.
void pasta_privada_criar(const std::filesystem::path& pasta);

// Reads a whole file; throws Falha with the system's message when it cannot be read.
std::string arquivo_ler(const std::filesystem::path& arquivo);

// Writes `conteudo` into a new file at `destino` without ever replacing an existing one: the bytes go
// to a temporary file (mode 0600) that is flushed to disk and then linked into place. Answers false
// when `destino` already existed (the existing file is untouched). Throws Falha with the system's
// message on any other failure.
bool arquivo_publicar_exclusivo(const std::filesystem::path& destino, std::string_view conteudo);

// This computer's name: COMPUTERNAME, else the host name, else "terminal".
std::string nome_computador();

long processo_id();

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
std::string arquivo_temporario_escrever(const std::filesystem::path& base,
                                        std::span<const std::string> pasta,
                                        std::string_view conteudo);
// Gives the temporary file of `pasta` its final name `nome`, never replacing an existing file, and
// drops the temporary name. Throws Falha with the system's message (the temporary file stays).
void arquivo_temporario_publicar(const std::filesystem::path& base,
                                 std::span<const std::string> pasta, std::string_view temporario,
                                 std::string_view nome);

}  // namespace zantu
