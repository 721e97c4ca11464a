#pragma once
// The 32-byte data key in `chave_dados.key` (base64, 44 characters): it encrypts the equipment
// unlock passwords and travels with the database in every backup.
#include <filesystem>
#include <string>

#include "nucleo/cripto.hpp"

namespace zantu {

inline constexpr const char* arquivo_chave_dados = "chave_dados.key";

// Reads the key; creates it when the file is missing. An existing file is never replaced: when two
// processes create it at once, the one that loses reads the winner's key.
ChaveDados chave_dados_carregar(const std::filesystem::path& pasta_dados);
// The key that the content of a key file holds; "Arquivo chave_dados.key corrompido." otherwise.
// The text is wiped.
ChaveDados chave_dados_de_texto(std::string conteudo);

}  // namespace zantu
