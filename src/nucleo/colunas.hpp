#pragma once
// A statement's column list kept in one place: the SELECT is written from it, and a row is read by
// each column's own text (or the name after its " AS "), whose position is found at compile time (a
// name that is not in the list does not compile), instead of by positions counted apart from it.
#include <cstddef>
#include <string>
#include <string_view>

namespace zantu {

template <std::size_t N>
struct Colunas {
  std::string_view textos[N];

  consteval int operator[](std::string_view coluna) const {
    for (std::size_t i = 0; i < N; ++i) {
      const std::string_view t = textos[i];
      const bool apelido = t.size() > coluna.size() + 4 && t.ends_with(coluna) &&
                           t.substr(t.size() - coluna.size() - 4, 4) == " AS ";
      if (t == coluna || apelido) return static_cast<int>(i);
    }
    throw "coluna fora da lista";
  }

  // The list as the SELECT takes it.
  std::string sql() const {
    std::string saida;
    for (std::size_t i = 0; i < N; ++i) {
      if (i > 0) saida += ", ";
      saida += textos[i];
    }
    return saida;
  }

  // The statement "SELECT <the list> <resto>", `resto` starting at its FROM.
  std::string selecionar(std::string_view resto) const {
    std::string saida = "SELECT " + sql() + " ";
    saida += resto;
    return saida;
  }
};
template <class... T>
Colunas(T...) -> Colunas<sizeof...(T)>;

}  // namespace zantu
