#include <gtest/gtest.h>

#include "nucleo/documentos.hpp"

namespace zantu {
namespace {

TEST(CpfCnpj, DigitosVerificadores) {
  const struct {
    const char* texto;
    bool valido;
  } casos[] = {
      {"123.456.789-09", true},
      {"12345678909", true},
      {"123.456.789-00", false},
      {"123.456.789-90", false},
      {"111.111.111-11", false},
      {"000.000.000-00", false},
      // Both rules where the raw check digit is 10 and must become 0.
      {"876.232.860-30", true},
      {"876.232.860-31", false},
      {"11.222.333/0001-81", true},
      {"11222333000181", true},
      {"11.222.333/0001-80", false},
      {"11.222.333/0001-18", false},
      {"11.222.333/0001-8", false},
      {"00.000.000/0000-00", false},
      {"99.999.999/9999-99", false},
      // A remainder of 1 gives 0 in a CNPJ, not 10.
      {"58.866.853/7635-00", true},
      {"59.971.617/3343-05", true},
      {"1234567890", false},
      {"123456789091", false},
      {"CPF: abc123.456.789-09xyz", true},
      {"123 456 789 09", true},
      // Digits of other scripts do not count.
      {"123.456.789-09\xD9\xA1", true},
      {"123.456.789-0\xEF\xBC\x99", false},
      {"", false},
      {"sem números", false},
      // The alphanumeric CNPJ: letters in the twelve body characters, two digits at the end.
      {"12.ABC.345/01DE-35", true},
      {"12ABC34501DE35", true},
      {"12.abc.345/01de-35", true},
      {" 12 ABC 345 01DE 35 ", true},
      {"ABCDEFGHIJKL80", true},
      {"A00000000000-32", true},
      {"12.ABC.345/01DE-36", false},
      {"12.ABC.345/01DE-53", false},
      {"12.ABC.345/01DE-3", false},
      {"12.ABC.345/01DE-355", false},
      {"12.ABC.345/01DE-3A", false},       // a check character that is a letter
      {"CNPJ 12.ABC.345/01DE-35", false},  // the label's letters count as characters
      {"12.ÁBC.345/01DE-35", false},       // only ASCII letters count
      // Fourteen digits with stray letters around them: judged by the digits, as before.
      {"cnpj 11.222.333/0001-81", true},
      {"11.222.333/0001-81 ok", true},
  };
  for (const auto& c : casos) EXPECT_EQ(cpf_cnpj_validar(c.texto), c.valido) << c.texto;
}

TEST(CpfCnpj, DigitosExtrair) {
  const struct {
    const char* texto;
    std::vector<int> digitos;
  } casos[] = {
      {"12.3-4/5 a9", {1, 2, 3, 4, 5, 9}},
      {"0", {0}},
      {"", {}},
      {"abc", {}},
      {"\xD9\xA1\xD9\xA2", {}},  // Arabic-Indic one, two
      {"\xEF\xBC\x91", {}},      // fullwidth one
      {"\xC2\xB2"
       "7",
       {7}},  // superscript two, then 7
  };
  for (const auto& c : casos) EXPECT_EQ(digitos_extrair(c.texto), c.digitos) << c.texto;
}

TEST(TextosParaJson, ArrayNaMesmaOrdem) {
  EXPECT_EQ(textos_para_json({"Bateria", "Tela"}), nlohmann::json::parse(R"(["Bateria","Tela"])"));
  EXPECT_EQ(textos_para_json({"Tela", "", "Conector de carga"}).dump(),
            R"(["Tela","","Conector de carga"])");
  const nlohmann::json vazio = textos_para_json({});
  EXPECT_TRUE(vazio.is_array());
  EXPECT_EQ(vazio.dump(), "[]");
}

}  // namespace
}  // namespace zantu
