#pragma once
// The one way every list searches. The text typed splits into words at its white space; a row
// matches when each word is found, in any order, in one of the texts the list searches ("tela
// iphone" and "iphone tela" find "Tela LCD iPhone 11"). Texts compare folded (dobrar: accents and
// the case of every letter count for nothing); rows keep their searched texts folded beside them,
// filled in after the row is written (servicos/buscas.hpp), so that a search folds only what was
// typed. "%" and "_" in a word stay
// wildcards, as in the engine's LIKE; neither reaches past a line break, which separates the
// fields kept in one folded text.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

class Busca {
 public:
  // Words past this many are left out (the mask has a bit for each).
  static constexpr std::size_t palavras_maximo = 63;

  explicit Busca(std::string_view texto);

  bool vazia() const { return palavras_.empty(); }
  std::size_t palavras() const { return palavras_.size(); }
  // The mask of every word.
  uint64_t todas() const;

  // The words (bit i: word i) found in one of `textos`, already folded, or, where `minimo` is not
  // 0, through `numeros` (a row's numbers: digits, and a document's letters and digits in lower
  // case): a word of at least `minimo` digits whose digits stand there, or one of letters and
  // digits together, at least `minimo` of them, that stands there as typed without its
  // punctuation (an alphanumeric CNPJ). A text with no letter whose digits, at least `minimo`,
  // stand in `numeros` finds every word: a phone typed in pieces, "(81) 9999-1234".
  uint64_t achadas(std::span<const std::string_view> textos, std::string_view numeros,
                   std::size_t minimo) const;
  // Whether every word is found, by the same rules.
  bool confere(std::span<const std::string_view> textos, std::string_view numeros = {},
               std::size_t minimo = 0) const;

 private:
  struct Palavra {
    std::string dobrada;
    bool curinga = false;   // holds "%" or "_"
    std::string digitos;    // its ASCII digits
    std::string documento;  // its letters and digits, when it holds both
  };
  bool achada(const Palavra& p, std::span<const std::string_view> textos, std::string_view numeros,
              std::size_t minimo) const;
  bool numero_inteiro(std::string_view numeros, std::size_t minimo) const;

  std::vector<Palavra> palavras_;
  std::string digitos_;  // the whole text's, when it holds no letter
};

// The ASCII digits of a text, in order.
std::string digitos_de(std::string_view texto);
// The ASCII letters, in lower case, and digits of a text, in order.
std::string alfanumericos_de(std::string_view texto);

}  // namespace zantu
