#pragma once
// The few operating-system facilities the core needs, behind one small module so that another
// platform is a matter of another source file.
#include <filesystem>
#include <optional>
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

}  // namespace zantu
