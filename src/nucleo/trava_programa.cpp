/*
 * Takes the data-folder lock through TravaPasta on the folder's lock file, turns a Falha into one
 * naming the file, and returns nullopt when another process holds it.
 */
#include "nucleo/trava_programa.hpp"

#include <fmt/format.h>

#include <utility>

#include "nucleo/falha.hpp"

namespace zantu {

std::optional<TravaPrograma> TravaPrograma::tentar(const std::filesystem::path& pasta_dados) {
  const std::filesystem::path arquivo = pasta_dados / trava_programa_arquivo;
  std::optional<TravaPasta> trava;
  try {
    trava = TravaPasta::tentar_arquivo(arquivo);
  } catch (const Falha& f) {
    falhar(fmt::format("Não foi possível usar o arquivo de trava da pasta de dados ({}): {}",
                       arquivo.string(), f.what()));
  }
  if (!trava) return std::nullopt;
  return TravaPrograma(std::move(*trava));
}

}  // namespace zantu
