/*
 * Tests the readers of JSON documents and of command arguments. It covers duplicate keys at any
 * depth, a nesting limit of 64 that is enforced during parsing, a memory budget counted while the
 * text is parsed, the exact Portuguese refusal sentences with their byte positions, and the typed
 * readers of arguments and object fields. json_ler and json_ler_argumentos run side by side
 * wherever they must agree, and argumentos_ler returns the same sentences behind its own prefix.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "despacho/argumentos.hpp"
#include "despacho/diretos.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"

namespace zantu {
namespace {

TEST(JsonLer, RefusesDuplicateKeysAtAnyDepth) {
  EXPECT_NO_THROW(json_ler(R"({"a": {"b": 1}, "c": [{"b": 2}, {"b": 3}]})"));
  EXPECT_THROW(json_ler(R"({"a": 1, "a": 2})"), ErroLeitura);
  EXPECT_THROW(json_ler(R"({"x": {"b": 1, "b": 1}})"), ErroLeitura);
  EXPECT_THROW(json_ler(R"([{"b": 1}, {"c": 1, "c": 2}])"), ErroLeitura);
  EXPECT_THROW(json_ler("{"), ErroLeitura);
  EXPECT_THROW(json_ler("{} x"), ErroLeitura);
}

// A list or object inside `n - 1` others.
std::string aninhado(int n, bool objetos) {
  // With n = 3 and objetos this builds {"a":{"a":{}}}, and without objetos it builds [[[]]]. The
  // innermost container sits at depth n.
  std::string texto;
  for (int i = 1; i < n; ++i) texto += objetos ? "{\"a\":" : "[";
  texto += objetos ? "{}" : "[]";
  texto.append(static_cast<std::size_t>(n - 1), objetos ? '}' : ']');
  return texto;
}

TEST(JsonLer, EveryReaderRefusesNestingPastSixtyFourWhileItParses) {
  const std::string profundo = "JSON aninhado em mais de 64 níveis";
  // Both readers sit behind one std::function type, so the same depth cases run unchanged against
  // each of them.
  const std::function<Json(std::string_view)> leitores[] = {
      [](std::string_view t) { return json_ler(t); },
      [](std::string_view t) { return json_ler_argumentos(t); },
  };
  for (const auto& ler : leitores) {
    for (const bool objetos : {false, true}) {
      // Exactly 64 levels are accepted. 65 is the first refused, and 100,000 must be refused with
      // the same sentence.
      EXPECT_NO_THROW(ler(aninhado(64, objetos))) << objetos;
      for (const int n : {65, 100'000}) {
        try {
          ler(aninhado(n, objetos));
          ADD_FAILURE() << n << " " << objetos;
        } catch (const ErroLeitura& e) {
          EXPECT_EQ(e.what(), profundo) << n << " " << objetos;
        }
      }
      // An unclosed text is refused at the same depth, before its end is looked for.
      EXPECT_THROW(ler(std::string(100'000, objetos ? '{' : '[')), ErroLeitura);
    }
  }
  // json_ler_ou_nulo turns a refusal, for depth or for a duplicate key, into a null Json instead
  // of throwing.
  EXPECT_EQ(json_ler_ou_nulo(aninhado(100'000, false)), Json());
  EXPECT_EQ(json_ler_ou_nulo(R"({"a": 1, "a": 2})"), Json());
  EXPECT_EQ(json_ler_ou_nulo(R"({"a": [1]})"), Json({{"a", {1}}}));
}

TEST(JsonLer, WhatATextBecomesIsCountedAsItIsParsed) {
  // 100,000 empty lists in 300 kB: several MB once parsed.
  std::string largo = "[";
  for (int i = 0; i < 100'000; ++i) largo += "[],";
  // Each item appends "[],", so the final comma becomes the closing bracket: 1 + 3 × 100,000 bytes
  // in all.
  largo.back() = ']';
  // The raw text is about 300 kB, well under 1 MiB, so only the counted size of the parsed values
  // can break this budget.
  OrcamentoJson pequeno{.bytes = 1024 * 1024};
  try {
    json_ler_argumentos(largo, &pequeno);
    ADD_FAILURE();
  } catch (const ErroTamanhoJson& e) {
    EXPECT_STREQ(e.what(), "JSON grande demais: ocuparia mais de 1 MiB de memória depois de lido");
  }
  // Taken step by step: the one that does not fit stops the parse.
  std::size_t tomados = 0;
  // This budget takes a callback instead of a byte limit. It is told every amount the parser takes
  // and throws once the running total would pass 128 KiB. The test expects the accepted total to
  // land exactly on that limit.
  OrcamentoJson passos{.tomar = [&](std::size_t n) {
    if (tomados + n > 2 * 64 * 1024) throw std::length_error("cheio");
    tomados += n;
  }};
  EXPECT_THROW(json_ler_argumentos(largo, &passos), std::length_error);
  EXPECT_EQ(tomados, 2u * 64 * 1024);
  // A default budget accepts the text and records in usado what it took. That is more than the
  // 100,000 Json values alone would occupy.
  OrcamentoJson amplo;
  EXPECT_EQ(json_ler_argumentos(largo, &amplo).size(), 100'000u);
  EXPECT_GT(amplo.usado, 100'000u * sizeof(Json));
  // Repeated keys are marked in the arguments as before: the later value is the one kept elsewhere.
  const Json marcado = json_ler_argumentos(R"({"a": {"b": 1, "b": 2}, "c": [{"d": 3}]})");
  // The argument reader does not refuse the repeated "b". json_repeticao reports true for the
  // value kept under it.
  EXPECT_TRUE(json_repeticao(marcado["a"]["b"], false));
  EXPECT_EQ(marcado["c"][0]["d"], 3);
}

// Every refusal of the reader is the shop's own sentence, with the byte where the fault is: the
// same for a document, for a command's arguments and behind the arguments' prefix.
TEST(JsonLer, EveryRefusalIsToldInPortugueseWithItsByte) {
  struct Caso {
    std::string texto;
    const char* esperado;
  };
  // Byte positions count from 1. In {"a": -} the '-' is byte 7, and the fault is reported at byte
  // 8, where a digit was due. The empty text fails at byte 1.
  const Caso casos[] = {
      {"{\"a\": \"x\xff\"}", "texto que não é UTF-8 válido (byte 9)"},
      {"{\"a\": \"\xc3\"}", "texto que não é UTF-8 válido (byte 9)"},
      {R"({"a": "\ud800"})", "metade de um par \\u (U+D800 a U+DFFF) sem a outra (byte 14)"},
      {R"({"a": "\udc00"})", "metade de um par \\u (U+D800 a U+DFFF) sem a outra (byte 13)"},
      {R"({"a": 1e400})", "número grande demais (byte 11)"},
      {R"({"a": -1e999})", "número grande demais (byte 12)"},
      {R"({"a": "\u12"})", "\\u sem quatro dígitos hexadecimais (byte 12)"},
      {"{\"a\": \"x\ny\"}", "caractere de controle sem escape dentro de um texto (byte 9)"},
      {R"({"a": "abc)", "texto sem as aspas do fim (byte 11)"},
      {R"({"a": "\x"})", "caractere que não pode vir depois de \\ (byte 9)"},
      {R"({"a": -})", "número malformado (byte 8)"},
      {R"({"a": tru})", "valor que não é JSON (byte 10)"},
      {R"({"a": 1)", "fim do texto antes do fim do JSON (byte 8)"},
      {"", "fim do texto antes do fim do JSON (byte 1)"},
      {R"({"a" 1})", "símbolo fora do lugar (byte 6)"},
      {R"({} x)", "valor que não é JSON (byte 4)"},
  };
  for (const Caso& c : casos) {
    for (const bool argumentos : {false, true}) {
      try {
        argumentos ? json_ler_argumentos(c.texto) : json_ler(c.texto);
        ADD_FAILURE() << c.texto;
      } catch (const ErroLeitura& e) {
        EXPECT_EQ(std::string(e.what()), c.esperado) << c.texto;
      }
    }
    if (c.texto.empty()) continue;  // no arguments at all read as {}
    // argumentos_ler hands its refusal back through error() instead of throwing, with "Argumentos
    // JSON inválidos: " before the reader's own sentence.
    EXPECT_EQ(argumentos_ler(c.texto).error(),
              std::string("Argumentos JSON inválidos: ") + c.esperado)
        << c.texto;
  }
  // A refusal quotes a long text by its start only.
  const std::string longo(2'000'000, 'x');
  // A long text is quoted by its first 40 bytes, an ellipsis and its byte count. A short one is
  // quoted whole, with no count.
  EXPECT_EQ(json_tipo(Json(longo)), "texto \"" + std::string(40, 'x') + "…\" (2000000 bytes)");
  EXPECT_EQ(json_tipo(Json("curto")), "texto \"curto\"");
}

TEST(Argumentos, OneRuleForEveryReader) {
  struct Caso {
    const char* args;
    const char* esperado;  // the value read, or the error text
  };
  // Each case gives either the digits of the value read or the whole Falha text, and the loop
  // compares whichever comes out against the same column. 5.0 is refused although it equals 5.
  // 2^63 is reported as out of range rather than as a type mismatch. A missing key and a
  // non-object document both read as null.
  const Caso inteiros[] = {
      {R"({"id": 5})", "5"},
      {R"({"id": -9223372036854775808})", "-9223372036854775808"},
      {R"({"id": 9223372036854775807})", "9223372036854775807"},
      {R"({"id": 5.0})", "Parâmetro \"id\" inválido: esperado inteiro, encontrado número 5.0"},
      {R"({"id": "5"})", "Parâmetro \"id\" inválido: esperado inteiro, encontrado texto \"5\""},
      {R"({"id": true})", "Parâmetro \"id\" inválido: esperado inteiro, encontrado booleano true"},
      {R"({"id": 9223372036854775808})",
       "Parâmetro \"id\" inválido: inteiro 9223372036854775808 fora do intervalo de 64 bits"},
      {R"({"id": null})", "Parâmetro \"id\" inválido: esperado inteiro, encontrado null"},
      {R"({})", "Parâmetro \"id\" inválido: esperado inteiro, encontrado null"},
      {R"([5])", "Parâmetro \"id\" inválido: esperado inteiro, encontrado null"},
  };
  for (const auto& c : inteiros) {
    try {
      EXPECT_EQ(std::to_string(arg_inteiro(json_ler(c.args), "id")), c.esperado) << c.args;
    } catch (const Falha& f) {
      EXPECT_STREQ(f.what(), c.esperado) << c.args;
    }
  }
  // Optional readers: null and a missing key are the same none.
  EXPECT_FALSE(arg_inteiro_opcional(json_ler(R"({"x": null})"), "x"));
  EXPECT_FALSE(arg_inteiro_opcional(json_ler("null"), "x"));
  EXPECT_EQ(arg_inteiro_opcional(json_ler(R"({"x": 0})"), "x"), 0);
  // arg_pasta gives none for a missing key and keeps the empty text as a value. A non-text value
  // throws.
  EXPECT_FALSE(arg_pasta(json_ler("{}")));
  EXPECT_EQ(arg_pasta(json_ler(R"({"pasta": ""})")), std::optional<std::string>(""));
  EXPECT_THROW(arg_pasta(json_ler(R"({"pasta": 1})")), Falha);
  // A text argument is required, the empty text is a value.
  EXPECT_EQ(arg_texto(json_ler(R"({"busca": ""})"), "busca"), "");
  EXPECT_THROW(arg_texto(json_ler("{}"), "busca"), Falha);
  EXPECT_THROW(arg_booleano(json_ler(R"({"sim": 1})"), "sim"), Falha);
}

TEST(LeitorObjeto, RequiredDefaultsAndNestedErrors) {
  const Json v = json_ler(R"({"a": 1, "b": null, "l": [1, "x"]})");
  LeitorObjeto o(v);
  EXPECT_EQ(o.inteiro("a"), 1);
  EXPECT_EQ(o.inteiro_ou("b", 7), 7);
  EXPECT_EQ(o.texto_ou("nenhum", "p"), "p");
  EXPECT_FALSE(o.inteiro_opcional("b"));
  try {
    o.texto("b");
    FAIL();
  } catch (const ErroLeitura& e) {
    EXPECT_STREQ(e.what(), "campo \"b\": esperado texto, encontrado null");
  }
  try {
    // com hands the field to a reader and puts the field's name before any ErroLeitura it raises.
    // The list reader adds the item index, and ler_inteiro adds the type mismatch, giving the
    // nested sentence below.
    o.com("l", [](const Json& l) { return ler_lista(l, ler_inteiro); });
    FAIL();
  } catch (const ErroLeitura& e) {
    EXPECT_STREQ(e.what(), "campo \"l\": item 1: esperado inteiro, encontrado texto \"x\"");
  }
  // A LeitorObjeto over a document that is not an object refuses at construction, before any field
  // is read.
  EXPECT_THROW(LeitorObjeto(json_ler("[]")), ErroLeitura);
}

}  // namespace
}  // namespace zantu
