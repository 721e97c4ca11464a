#pragma once
// Text rules shared by every area: users' texts are trimmed of Unicode White_Space, lengths count
// Unicode scalar values, and case mapping is the full Unicode mapping.
#include <cstddef>
#include <string>
#include <string_view>

namespace zantu {

// Removes leading and trailing characters of the Unicode White_Space property. Invalid UTF-8 is
// kept as it stands (only whole white-space characters are removed).
std::string aparar(std::string_view s);

// Number of Unicode scalar values; an invalid or cut-short sequence counts as one.
std::size_t escalares_contar(std::string_view s);

// Full Unicode lower and upper case (ß → SS, for example), root locale.
std::string minusculas(std::string_view s);
std::string maiusculas(std::string_view s);

// The text as searches compare it: canonically decomposed (NFD), without its combining marks, and
// fully case-folded, so "José", "JOSE" and "jose" give the same text. "%" and "_" stay as they
// are, so a LIKE pattern folds into a pattern. Bytes that form no character are kept as they are.
std::string dobrar(std::string_view s);
// The same, appended to `saida`.
void dobrar_em(std::string_view s, std::string& saida);

// The order of two names as Portuguese puts them (ICU's collator for pt_BR): letters first, then
// their accents, then their case, so "Écio" stands among the E's, not after "Thaís". Bytes that
// form no character compare as U+FFFD. Without `caixa`, names that differ only in case compare
// equal.
int nomes_comparar(std::string_view a, std::string_view b, bool caixa = true);
// The key of a name in that order (with case): two keys compare byte by byte as nomes_comparar
// compares their names, so a list sorts by keys kept with its rows without calling ICU.
std::string nomes_chave(std::string_view nome);

// True when the text is valid UTF-8.
bool utf8_valido(std::string_view s);
// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_reparar(std::string_view s);

}  // namespace zantu
