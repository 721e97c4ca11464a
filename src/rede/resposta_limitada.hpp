#pragma once
// What a terminal reads of a server's answer: at most a bound of bytes, taken as they arrive, so
// that whatever answers at the server's address, however much it sends, costs the terminal no more
// memory than the bound. An answer that announces its length gets room for exactly that; one that
// does not is kept in blocks of a fixed size, joined once when it is whole, so that its room never
// holds the old and the new copy of everything read at once, as a text that doubles does.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

class RespostaLimitada {
 public:
  static constexpr std::size_t bloco = 1024 * 1024;

  explicit RespostaLimitada(std::size_t maximo) : maximo_(maximo) {}

  // The length the answer announced, before its first byte: room for exactly that (one past the
  // bound is left to `receber`, which refuses it as it comes).
  void anunciar(std::size_t tamanho);
  // Takes the bytes; takes none, and returns false, when they would pass the bound.
  bool receber(std::string_view dados);

  std::size_t maximo() const { return maximo_; }
  bool passou() const { return passou_; }  // the answer went past the bound: what came is not all
  std::size_t tamanho() const { return guardados_ + atual_.size(); }
  std::size_t reservado() const { return reservado_blocos_ + atual_.capacity(); }

  // The answer as one text, each block freed as soon as it is copied.
  std::string concluir() &&;

 private:
  void abrir_espaco();

  std::size_t maximo_;
  std::vector<std::string> blocos_;  // full, before `atual_`
  std::size_t guardados_ = 0;        // the bytes in `blocos_`
  std::size_t reservado_blocos_ = 0;
  std::string atual_;
  bool anunciado_ = false;
  bool passou_ = false;
};

// "48 MB", "16 KB": a bound as the clerk reads it.
std::string tamanho_texto(std::size_t bytes);

}  // namespace zantu
