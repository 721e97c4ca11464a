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

struct Registro;

struct Campo {
  std::string_view chave;
  TipoCampo tipo = TipoCampo::texto;
  Leitura leitura = Leitura::obrigatoria;
  const Registro* registro = nullptr;  // for registro and lista
};

struct Registro {
  std::string_view nome;
  std::span<const Campo> campos;
};

constexpr Campo campo_registro(std::string_view chave, const Registro& r,
                               Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::registro, leitura, &r};
}
constexpr Campo campo_lista(std::string_view chave, const Registro& r,
                            Leitura leitura = Leitura::obrigatoria) {
  return {chave, TipoCampo::lista, leitura, &r};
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
