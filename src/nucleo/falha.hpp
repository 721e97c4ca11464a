#pragma once
// A failure inside the core: carries the exact text the user will read. RAII transactions roll back
// as it unwinds; the dispatcher is the one place that turns it into the command's error text.
#include <stdexcept>
#include <string>
#include <string_view>

namespace zantu {

class Falha : public std::runtime_error {
 public:
  explicit Falha(std::string texto) : std::runtime_error(std::move(texto)) {}
};

[[noreturn]] inline void falhar(std::string texto) {
  throw Falha(std::move(texto));
}

// A full disk, told in the same words wherever it is met: the database, a photo, a backup, a
// restore, a terminal's own files.
inline constexpr std::string_view texto_disco_cheio =
    "Não há espaço livre no disco deste computador. Libere espaço e tente de novo.";

// The same text saying what could not be done: "... deste computador para <para>. Libere ...".
inline std::string texto_disco_cheio_para(std::string_view para) {
  const std::size_t ponto = texto_disco_cheio.find(". ");
  return std::string(texto_disco_cheio.substr(0, ponto)) + " para " + std::string(para) +
         std::string(texto_disco_cheio.substr(ponto));
}

// The failure of a write that found the disk full (or the user's quota used up), so that a caller
// can word it for what it was doing.
class DiscoCheio : public Falha {
 public:
  explicit DiscoCheio(std::string texto = std::string(texto_disco_cheio))
      : Falha(std::move(texto)) {}
};

}  // namespace zantu
