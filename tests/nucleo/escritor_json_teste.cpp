// The writer of the lists' texts against the bridge's own writer (nlohmann's dump with invalid
// UTF-8 replaced): the same bytes for every text, number and shape.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "nucleo/escritor_json.hpp"
#include "nucleo/falha.hpp"

namespace zantu {
namespace {

std::string escrito(const std::string& t) {
  EscritorJson e;
  e.valor(t);
  return std::move(e).terminar().texto;
}

TEST(EscritorJson, TextsAreTheBridgesTextsByteForByte) {
  std::vector<std::string> textos = {
      "",
      "simples",
      "aspas \" e barra \\ e /",
      "Zé da Silva — ação ñ",
      "😀 fora do plano básico",
      std::string("nulo\0meio", 9),
      "\x7f apagar",
      "\xC3",                   // cut after its first byte
      "\xE2\x82",               // cut inside a three-byte sequence
      "a\xE2\x82z",             // the same in the middle
      "\x80 solto",             // a continuation byte alone
      "\xC0\x80 longo",         // an overlong form
      "\xED\xA0\x80 metade",    // a surrogate
      "\xF4\x90\x80\x80 alem",  // above U+10FFFF
      "\xF5\xFF\xFE",           // bytes that never start a sequence
      "ok \xC3\xA9 \xFF ok \xF0\x9F\x98",
  };
  for (int c = 0; c < 0x20; ++c) textos.push_back(std::string("x") + static_cast<char>(c) + "y");
  for (const std::string& t : textos) {
    EXPECT_EQ(escrito(t), json_texto(Json(t))) << testing::PrintToString(t);
  }

  // Short random byte strings over the bytes that matter: every mix of them.
  const std::string bytes =
      std::string("a\"\\\x01\x1f\x7f\x80\xbf\xc2\xc3\xdf\xe0\xed\xef\xf0\xf4\xf5\xff", 18);
  std::mt19937 aleatorio(7);
  for (int k = 0; k < 20000; ++k) {
    std::string t(aleatorio() % 9, ' ');
    for (char& ch : t) ch = bytes[aleatorio() % bytes.size()];
    ASSERT_EQ(escrito(t), json_texto(Json(t))) << testing::PrintToString(t);
  }
}

TEST(EscritorJson, NumbersAndShapesAreTheBridgesToo) {
  for (const int64_t n :
       {int64_t{0}, int64_t{-1}, int64_t{1234567890123}, std::numeric_limits<int64_t>::min(),
        std::numeric_limits<int64_t>::max()}) {
    EscritorJson e;
    e.valor(n);
    EXPECT_EQ(std::move(e).terminar().texto, Json(n).dump());
  }
  for (const double d : {0.0, -0.0, 1.0, 10.5, 0.1, 1e300, 1e-300, 123456789.125, 1e21, -2.5e-7,
                         std::nan(""), std::numeric_limits<double>::infinity()}) {
    EscritorJson e;
    e.valor(d);
    EXPECT_EQ(std::move(e).terminar().texto, Json(d).dump()) << d;
  }

  const Json esperado = {
      {"a", Json::array()},
      {"b", Json::object()},
      {"c", {1, "dois", nullptr, true, false, 2.5, {{"x", {{"y", Json::array()}}}}}},
      {"d", nullptr},
      {"e", {{"f", {{"g", 1}}}}}};
  EscritorJson e(8);  // a little room, so that the text grows while it is written
  e.objeto();
  e.chave("a").lista().fim_lista();
  e.chave("b").objeto().fim_objeto();
  e.chave("c").lista().valor(1).valor("dois").nulo().valor(true).valor(false).valor(2.5);
  e.objeto().chave("x").objeto().chave("y").lista().fim_lista().fim_objeto().fim_objeto();
  e.fim_lista();
  e.campo("d", std::optional<int64_t>());
  e.campo("e", Json{{"f", {{"g", 1}}}});
  e.fim_objeto();
  EXPECT_EQ(std::move(e).terminar().texto, esperado.dump());
}

#ifndef NDEBUG
// A key out of byte order would change the text of the answer: debug builds refuse it.
TEST(EscritorJson, KeysOutOfOrderAreRefusedInDebugBuilds) {
  EscritorJson e;
  e.objeto().campo("b", 1);
  EXPECT_THROW(e.campo("a", 2), std::logic_error);
  EscritorJson repetida;
  repetida.objeto().campo("a", 1);
  EXPECT_THROW(repetida.campo("a", 2), std::logic_error);
  EscritorJson aberta;
  aberta.lista();
  EXPECT_THROW(std::move(aberta).terminar(), std::logic_error);
}
#endif

// Under a bound, a writer fails before it takes more room than the bound, however it grows; the
// room it asks ahead is cut to it; and outside the bound's scope nothing is bounded.
TEST(EscritorJson, UnderABoundAWriterStopsBeforeItsRoomPassesIt) {
  const std::string linha(100, 'x');
  const auto escrever = [&](EscritorJson& e, int linhas) {
    e.lista();
    for (int i = 0; i < linhas; ++i) e.valor(linha);
    e.fim_lista();
  };
  {
    const TetoEscrita teto(10'000, "grande demais");
    EscritorJson antecipado(1'000'000);
    escrever(antecipado, 90);
    EXPECT_LE(std::move(antecipado).terminar().texto.capacity(), 10'000u);
    EscritorJson e;
    try {
      escrever(e, 1000);
      ADD_FAILURE();
    } catch (const Falha& f) {
      EXPECT_STREQ(f.what(), "grande demais");
    }
    EXPECT_LE(e.tamanho(), 10'000u);
  }
  EscritorJson livre;
  escrever(livre, 1000);
  EXPECT_EQ(livre.tamanho(), 1000u * 103 + 1);
}

TEST(ValorResposta, ATextTravelsAsItIsAndReadsBackAsItsValue) {
  EscritorJson e;
  e.lista().valor("é").valor(1).fim_lista();
  ValorResposta escrita(std::move(e).terminar());
  ASSERT_TRUE(escrita.escrito());
  EXPECT_EQ(escrita.texto(), R"(["é",1])");
  EXPECT_EQ(escrita.valor(), Json::array({"é", 1}));
  EXPECT_EQ(ValorResposta(escrita).texto_entre("{\"ok\":", "}"), R"({"ok":["é",1]})");

  const ValorResposta valor = Json{{"b", 1}, {"a", "\xff"}};
  EXPECT_FALSE(valor.escrito());
  EXPECT_EQ(valor.texto(), "{\"a\":\"\xEF\xBF\xBD\",\"b\":1}");
  EXPECT_EQ(ValorResposta(valor).texto_entre("[", "]"), "[{\"a\":\"\xEF\xBF\xBD\",\"b\":1}]");
  EXPECT_EQ(escrita, ValorResposta(Json::array({"é", 1})));
}

}  // namespace
}  // namespace zantu
