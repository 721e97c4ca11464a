#include "rede/chave_computador.hpp"

#include <array>
#include <iostream>
#include <mutex>

#include "nucleo/computadores.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

// The key as last read or written, so that a request does not read the file: one data folder per
// process but in tests, which use many.
struct Lembrada {
  std::filesystem::path pasta;
  std::optional<std::string> chave;
};
std::mutex trava;
std::optional<Lembrada> lembrada;

}  // namespace

std::optional<std::string> chave_computador_ler(const std::filesystem::path& pasta_dados) {
  std::lock_guard g(trava);
  if (lembrada && lembrada->pasta == pasta_dados) return lembrada->chave;
  std::optional<std::string> chave;
  const std::array<std::string, 1> partes{arquivo_chave_computador};
  try {
    if (auto lido = arquivo_ler_sem_links(pasta_dados, partes, 256)) {
      std::string texto(aparar(*lido));
      if (chave_computador_valida(texto)) chave = std::move(texto);
    }
  } catch (const Falha&) {
    // Unreadable: the computer is known again from its next login.
  }
  lembrada = Lembrada{pasta_dados, chave};
  return chave;
}

void chave_computador_gravar(const std::filesystem::path& pasta_dados, std::string_view chave) {
  if (!chave_computador_valida(chave)) return;
  std::lock_guard g(trava);
  const std::array<std::string, 0> pasta{};
  try {
    const std::string temporario = gravar_arquivo_temporario(pasta_dados, pasta, chave);
    arquivo_temporario_substituir(pasta_dados, pasta, temporario, arquivo_chave_computador);
    lembrada = Lembrada{pasta_dados, std::string(chave)};
  } catch (const Falha& f) {
    std::cerr << arquivo_chave_computador << ": " << f.what() << std::endl;
  }
}

}  // namespace zantu
