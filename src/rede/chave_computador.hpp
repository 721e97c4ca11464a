#pragma once
// This terminal's computer key: given by its server at a successful login, kept in the data folder
// (chave_computador.key, mode 0600) and sent with every request (x-computador), by which the
// server knows this computer after any restart, wherever it is on the network.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

inline constexpr const char* arquivo_chave_computador = "chave_computador.key";

// The key kept; none while there is none, or the file holds no key of the form the server gives.
std::optional<std::string> chave_computador_ler(const std::filesystem::path& pasta_dados);
// Keeps a new key in place of the one kept; one of another form is not kept. A failure only leaves
// the computer unknown until its next login: it is told on the standard error and not thrown.
void chave_computador_gravar(const std::filesystem::path& pasta_dados, std::string_view chave);

}  // namespace zantu
