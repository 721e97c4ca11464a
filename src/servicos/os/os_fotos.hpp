#pragma once
// Photos of a service order at intake ("entrada") and delivery ("saida"). The image bytes live in
// files under the data folder and one row per photo names its file:
//
//   fotos/os-{numero, zero-padded to 6 digits}/{momento}-{12 lower-case hex digits}.{jpg|png}
//
// (os_fotos.arquivo keeps that path, relative to the data folder, with forward slashes.) The
// backup copies the `fotos` folder beside the database, so this layout is a file format. A stored
// path outside that pattern is never used: its photo counts as having no file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

inline constexpr std::size_t foto_bytes_maximo = 8'000'000;
// The most photos an order keeps: far more than a repair is documented with, and few enough that
// their lines without images stay small beside the images' bound below.
inline constexpr std::size_t fotos_por_os_maximo = 500;
// The most characters of images os_fotos answers in one list (the data URLs together): a photo
// that would take it past this comes with `dados` "", as one whose file cannot be read, and the
// rest of its line whole. With the lines of the most photos an order keeps, the list stays below a
// server's answer of 48 MB (its 40 MB of images at the most are three photos of 8 MB and a part).
inline constexpr std::size_t fotos_resposta_dados_maximo = 40 * 1024 * 1024;

// The components of a stored photo path below the data folder ("fotos", "os-000042", the file's
// name) when it follows the layout above; nullopt for any other text.
std::optional<std::vector<std::string>> foto_arquivo_partes(std::string_view arquivo);

// `dados` is a data URL of a JPEG or PNG image whose bytes begin with that format's signature.
// Answers the new photo's id; its file appears under its name only once its row is saved.
int64_t os_foto_adicionar(Banco& banco, const std::optional<Sessao>& sessao,
                          const std::filesystem::path& pasta_dados, int64_t os_id,
                          std::string_view momento, std::string_view dados,
                          std::string_view legenda);
// The order's photos by id, each with its image as a data URL: "" when the file cannot be read, or
// when the images before it leave too little of `orcamento` (characters of data URLs) for it.
TextoJson os_fotos(Banco& banco, const std::optional<Sessao>& sessao,
                   const std::filesystem::path& pasta_dados, int64_t os_id,
                   std::size_t orcamento = fotos_resposta_dados_maximo);
// Deletes the row, then its file (a file already missing is no error).
void os_foto_excluir(Banco& banco, const std::optional<Sessao>& sessao,
                     const std::filesystem::path& pasta_dados, int64_t foto_id);

}  // namespace zantu
