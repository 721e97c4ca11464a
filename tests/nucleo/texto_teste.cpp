#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "nucleo/texto.hpp"

namespace zantu {
namespace {

TEST(Texto, AparaEspacosBrancosUnicode) {
  const struct {
    const char* entrada;
    const char* saida;
  } casos[] = {
      {"  abc  ", "abc"},
      {"\t\n\r\v\f abc \r\n", "abc"},
      {"\u00A0abc\u00A0", "abc"},              // no-break space
      {"\u3000abc\u3000", "abc"},              // ideographic space
      {"\u2028abc\u2029", "abc"},              // line and paragraph separators
      {"\u0085\u2003abc\u202F\u205F", "abc"},  // next line, em space, narrow and math spaces
      {"  a \u00A0 b  ", "a \u00A0 b"},        // inner spaces stay
      {"\u200Babc\u200B", "\u200Babc\u200B"},  // zero-width space is not White_Space
      {" \uFEFFabc", "\uFEFFabc"},             // nor is the byte-order mark
      {"\u180Eabc", "\u180Eabc"},              // nor the Mongolian vowel separator
      {"", ""},
      {"   ", ""},
      {"\u00A0\u3000 \u2028", ""},
      {"ção", "ção"},
      // Bytes that do not form a character are kept, even when they start a white-space one.
      {" \xFF ", "\xFF"},
      {" \xC2", "\xC2"},
      {"\xE3\x80 x", "\xE3\x80 x"},
  };
  for (const auto& c : casos) EXPECT_EQ(aparar(c.entrada), c.saida) << '"' << c.entrada << '"';
}

TEST(Texto, ContaEscalares) {
  const struct {
    const char* texto;
    std::size_t escalares;
  } casos[] = {
      {"", 0},
      {"abc", 3},
      {"ção", 3},
      {"\U0001F600", 1},            // emoji, four bytes
      {"\U0001F44D\U0001F3FD", 2},  // thumbs up and a skin tone: two scalars
      {"e\u0301", 2},               // combining accent counts on its own
      {"\u4E2D\u6587", 2},
      {"a\xFF"
       "b",
       3},
      {"\xED\xA0\x80", 3},  // an encoded surrogate is not a scalar value
  };
  for (const auto& c : casos) EXPECT_EQ(escalares_contar(c.texto), c.escalares) << c.texto;
}

TEST(Texto, CaixaUnicodeCompleta) {
  const struct {
    const char* texto;
    const char* minusculas;
    const char* maiusculas;
  } casos[] = {
      {"ÇÃO", "ção", "ÇÃO"},
      {"ção", "ção", "ÇÃO"},
      {"ß", "ß", "SS"},
      {"Straße", "straße", "STRASSE"},
      {"\uFB01o", "\uFB01o", "FIO"},                 // the fi ligature expands
      {"ΟΔΟΣ", "\u03BF\u03B4\u03BF\u03C2", "ΟΔΟΣ"},  // final sigma
      {"Ação 123 - OK", "ação 123 - ok", "AÇÃO 123 - OK"},
      {"", "", ""},
      {"\U0001F600", "\U0001F600", "\U0001F600"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(minusculas(c.texto), c.minusculas) << c.texto;
    EXPECT_EQ(maiusculas(c.texto), c.maiusculas) << c.texto;
  }
}

TEST(Texto, Utf8Valido) {
  const struct {
    const char* texto;
    bool valido;
  } casos[] = {
      {"", true},
      {"ção \U0001F600", true},
      {"\xC3", false},              // cut short
      {"\xC0\xAF", false},          // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"a\xFF", false},
  };
  for (const auto& c : casos) EXPECT_EQ(utf8_valido(c.texto), c.valido) << c.texto;
}

// What a search compares: every spelling a clerk types of a name folds to the same text.
TEST(Texto, DobraAcentosECaixa) {
  const struct {
    const char* texto;
    const char* dobrado;
  } casos[] = {
      {"José", "jose"},
      {"JOSÉ", "jose"},
      {"jose", "jose"},
      {"JOSE", "jose"},
      {"Jose\u0301", "jose"},  // the accent typed as a combining mark
      {"Película", "pelicula"},
      {"JOÃO Conceição", "joao conceicao"},
      {"ÀÁÂÃÄÅ àáâãäå Çç Ññ Ýÿ", "aaaaaa aaaaaa cc nn yy"},
      {"Ünïcödé", "unicode"},
      {"Straße ẞ", "strasse ss"},      // full folding
      {"İstanbul", "istanbul"},        // the dotted capital I leaves no dot behind
      {"ΆΡΗΣ ἄρης", "αρησ αρησ"},      // Greek, final sigma folded too
      {"Ẽ ẽ Ộ ộ", "e e o o"},          // Vietnamese letters, outside the two-byte range
      {"Æ Ø Ł", "æ ø ł"},              // letters of their own, not a base and a mark
      {"% _ 50% a_b", "% _ 50% a_b"},  // the LIKE wildcards stay
      {"(11) 9999-1234", "(11) 9999-1234"},
      {"", ""},
      {"\U0001F600 ok", "\U0001F600 ok"},
      {"a\xFF"
       "B\xC3",
       "a\xFF"
       "b\xC3"},  // bytes that form no character are kept
  };
  for (const auto& c : casos) EXPECT_EQ(dobrar(c.texto), c.dobrado) << c.texto;
}

// Names in the order Portuguese puts them, by the collator and by the keys kept with the rows
// alike; invalid UTF-8 takes a place of its own and breaks neither.
TEST(Texto, NomesEmOrdemPortuguesaPeloColadorEPelaChave) {
  const std::vector<std::string> esperada = {
      "ana", "Ana", "Ângela", "Écio Luís Tavares", "Eduardo", "eva", "Ótima", "Thaís", "Zé",
  };
  std::vector<std::string> nomes = {
      "Zé", "Thaís", "Écio Luís Tavares", "Ótima", "eva", "Eduardo", "Ana", "Ângela", "ana"};
  auto por_colador = nomes;
  std::ranges::sort(por_colador, [](const std::string& a, const std::string& b) {
    return nomes_comparar(a, b) < 0;
  });
  EXPECT_EQ(por_colador, esperada);
  auto por_chave = nomes;
  std::ranges::sort(por_chave, [](const std::string& a, const std::string& b) {
    return nomes_chave(a) < nomes_chave(b);
  });
  EXPECT_EQ(por_chave, esperada);
  EXPECT_EQ(nomes_comparar("ANA", "ana", false), 0);
  EXPECT_LT(nomes_comparar("ana", "ANA"), 0);
  EXPECT_NE(nomes_comparar("a\xFF", "a"), 0);
  EXPECT_FALSE(nomes_chave("a\xFF"
                           "b")
                   .empty());
  EXPECT_LT(nomes_chave(""), nomes_chave("a"));
}

}  // namespace
}  // namespace zantu
