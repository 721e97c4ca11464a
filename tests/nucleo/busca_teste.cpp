#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nucleo/busca.hpp"

namespace zantu {
namespace {

// One search against a row's folded texts (fields of one text apart by a line break) and numbers.
struct Caso {
  const char* busca;
  std::vector<std::string_view> textos;
  const char* numeros;
  std::size_t minimo;
  bool confere;
};

TEST(Busca, CadaPalavraEmAlgumCampo) {
  const Caso casos[] = {
      {"tela iphone", {"tela lcd iphone 11 com aro"}, "", 0, true},
      {"IPHONE   Tela", {"tela lcd iphone 11 com aro"}, "", 0, true},
      {"tela samsung", {"tela lcd iphone 11 com aro"}, "", 0, false},
      {"ÉCIO", {"ecio luis"}, "", 0, true},
      // Words part at any White_Space, the no-break space too.
      {"ecio\u00a0luis", {"luis ecio"}, "", 0, true},
      {"", {"x"}, "", 0, true},
      {" \t ", {}, "", 0, true},
      // Each text is a field; the words may be shared between fields and texts.
      {"maria galaxy", {"maria jose", "samsung galaxy"}, "", 0, true},
      // Wildcards stay within a field.
      {"aro%telas", {"tela aro\ntelas"}, "", 0, false},
      {"ar_", {"tela ar\ntelas"}, "", 0, false},
      {"t_la a%o", {"tela aro\ntelas"}, "", 0, true},
      {"100%", {"pelicula 100%"}, "", 0, true},
      // Numbers: a word's digits from `minimo` on, a phone typed in pieces, an alphanumeric CNPJ.
      {"maria 4444", {"maria"}, "8133334444", 4, true},
      {"maria 444", {"maria"}, "8133334444", 4, false},
      {"(81) 3333-4444", {"maria"}, "8133334444", 4, true},
      {"(81) 3333-4444", {"maria"}, "8133334444", 0, false},
      {"01DE", {"oficina"}, "12abc34501de35", 3, true},
      {"abc", {"oficina"}, "12abc34501de35", 3, false},
      // Bytes that form no character are a word's own.
      {"\xFF", {"a\xFF"}, "", 0, true},
      {"a\xC3", {"b"}, "", 0, false},
  };
  for (const Caso& c : casos) {
    const Busca b(c.busca);
    EXPECT_EQ(b.confere(c.textos, c.numeros, c.minimo), c.confere) << c.busca;
    EXPECT_EQ(b.achadas(c.textos, c.numeros, c.minimo) == b.todas(), c.confere) << c.busca;
  }
}

TEST(Busca, MascaraDasPalavrasAchadas) {
  const Busca b("maria iphone 9999");
  EXPECT_EQ(b.palavras(), 3u);
  EXPECT_EQ(b.todas(), 0b111u);
  const std::vector<std::string_view> cliente = {"maria jose"}, aparelho = {"apple iphone 11"};
  EXPECT_EQ(b.achadas(cliente, "81999991234", 4), 0b101u);
  EXPECT_EQ(b.achadas(aparelho, "", 0), 0b010u);
  // Past the most words a mask holds, the later ones are left out.
  std::string muitas;
  for (int i = 0; i < 80; ++i) muitas += "p" + std::to_string(i) + " ";
  const Busca longa(muitas);
  EXPECT_EQ(longa.palavras(), Busca::palavras_maximo);
  EXPECT_EQ(longa.todas(), ~uint64_t{0} >> 1);
}

}  // namespace
}  // namespace zantu
