#pragma once
// The bridge described once: the arguments of each command and the fields of each record they
// carry, in order, with the JSON each takes. The rows read their arguments and the record readers
// their fields through these declarations (a key not declared is refused), and zantu-descrever
// writes the page's argument and record types from them.
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace zantu {

enum class TipoCampo {
  texto,
  inteiro,
  numero,
  booleano,
  modo,      // a text naming a Modo: "local", "servidor" or "terminal"
  registro,  // a record (an object, or the list of its values in field order)
  lista,     // a list of records
  textos,    // a list of texts
  pares,     // a list of [integer, integer] pairs
};

// What the reader does with a missing key (or null, which is the same).
enum class Leitura {
  obrigatoria,  // refused
  padrao,       // the reader's default
  opcional,     // none (the value may also be null)
  ignorada,     // a field the reader leaves alone (written in answers; it keeps list positions)
};

// Who holds a text to its length.
enum class Medida {
  leitor,   // the reader refuses a text of more characters than its maximum, before anything runs
  servico,  // its service refuses a longer text once trimmed, in words of its own
  bytes,    // an image or a file: its service bounds its bytes, and no count of characters applies
};

// The most characters (Unicode scalar values) a text may hold, by kind, where the page's field
// gives no length of its own.
namespace comprimento {
inline constexpr std::size_t curto = 40;      // a code, a choice, a date, a phone, a document
inline constexpr std::size_t nome = 120;      // a name, and a login typed to enter
inline constexpr std::size_t linha = 200;     // a line of text: a description, a caption, a search
inline constexpr std::size_t nota = 1000;     // a note
inline constexpr std::size_t senha = 256;     // a password
inline constexpr std::size_t caminho = 4096;  // a folder's or a file's path
// A text typed to match one stored before its field had a bound (a login, a password)
inline constexpr std::size_t guardado = 4096;
}  // namespace comprimento

struct Registro;

// `maximo`: for a text, or each text of a list of texts, the most characters it may hold; 0 for
// every other kind (and for a field the reader leaves alone). `elementos`: for a list (of records,
// of texts or of pairs), the most elements it may hold, refused past it by the reader before
// anything runs; 0 for every other kind.
struct Campo {
  std::string_view chave;
  TipoCampo tipo = TipoCampo::texto;
  Leitura leitura = Leitura::obrigatoria;
  std::size_t maximo = 0;
  Medida medida = Medida::leitor;
  const Registro* registro = nullptr;  // for registro and lista
  std::size_t elementos = 0;
};

struct Registro {
  std::string_view nome;
  std::span<const Campo> campos;
};

constexpr Campo campo_registro(std::string_view chave, const Registro& r,
                               Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::registro, leitura, 0, Medida::leitor, &r};
}
// A list of at most `elementos` records.
constexpr Campo campo_lista(std::string_view chave, const Registro& r, std::size_t elementos,
                            Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::lista, leitura, 0, Medida::leitor, &r, elementos};
}
// A list of at most `elementos` texts of at most `maximo` characters each.
constexpr Campo campo_textos(std::string_view chave, std::size_t maximo, std::size_t elementos,
                             Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::textos, leitura, maximo, Medida::leitor, nullptr, elementos};
}
// A list of at most `elementos` [integer, integer] pairs.
constexpr Campo campo_pares(std::string_view chave, std::size_t elementos,
                            Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::pares, leitura, 0, Medida::leitor, nullptr, elementos};
}

// A command's arguments in the order its row reads them (the first one that cannot be read is the
// one reported). At most four.
class Argumentos {
 public:
  constexpr Argumentos() = default;
  constexpr Argumentos(std::initializer_list<Campo> lista) {
    for (const Campo& c : lista) {
      if (n_ == capacidade) throw "um comando lê no máximo quatro argumentos";
      itens_[n_++] = c;
    }
  }
  constexpr std::span<const Campo> lista() const { return {itens_, n_}; }

 private:
  static constexpr std::size_t capacidade = 4;
  Campo itens_[capacidade]{};
  std::size_t n_ = 0;
};

}  // namespace zantu
