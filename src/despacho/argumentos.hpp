#pragma once
// Reading a command's arguments: a missing key and an explicit null are the same; a value that is
// not an object behaves as an object without keys. One error format for every reader: "Parâmetro
// \"k\" inválido: " followed by the reader's description.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave);
[[noreturn]] void arg_invalido(std::string_view chave, std::string_view descricao);

// A key given twice anywhere in the argument's value (json_ler_argumentos) makes it malformed.
template <class F>
auto argumento(const Json& args, std::string_view chave, F&& ler)
    -> decltype(ler(std::declval<const Json&>())) {
  const Json& valor = arg_valor(args, chave);
  if (auto repeticao = json_repeticao(valor)) arg_invalido(chave, *repeticao);
  try {
    return ler(valor);
  } catch (const ErroLeitura& e) {
    arg_invalido(chave, e.what());
  }
}

std::string arg_texto(const Json& args, std::string_view chave);
int64_t arg_inteiro(const Json& args, std::string_view chave);
std::optional<int64_t> arg_inteiro_opcional(const Json& args, std::string_view chave);
std::optional<std::string> arg_texto_opcional(const Json& args, std::string_view chave);
bool arg_booleano(const Json& args, std::string_view chave);
// The optional folder of backup_pasta_extra.
inline std::optional<std::string> arg_pasta(const Json& args) {
  return arg_texto_opcional(args, "pasta");
}

}  // namespace zantu
