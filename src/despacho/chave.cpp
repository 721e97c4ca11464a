/*
 * Checks a request key's form: its length lies within the minimum and maximum, and every character
 * is an ASCII letter, digit, "-" or "_".
 */
#include "despacho/chave.hpp"

#include <algorithm>

namespace zantu {

namespace {

bool chave_caractere(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

}  // namespace

bool chave_pedido_valida(std::string_view chave) {
  // Length is tested first, so a 15-character key fails before any character is examined.
  return chave.size() >= chave_pedido_minimo && chave.size() <= chave_pedido_maximo &&
         std::all_of(chave.begin(), chave.end(), chave_caractere);
}

}  // namespace zantu
