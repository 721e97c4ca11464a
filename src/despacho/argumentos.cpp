#include "despacho/argumentos.hpp"

#include <fmt/format.h>

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave) {
  static const Json nulo;
  if (!args.is_object()) return nulo;
  auto it = args.find(chave);
  return it == args.end() ? nulo : *it;
}

void arg_invalido(std::string_view chave, std::string_view descricao) {
  falhar(fmt::format("Parâmetro \"{}\" inválido: {}", chave, descricao));
}

std::string arg_texto(const Json& args, std::string_view chave) {
  return argumento(args, chave, ler_texto);
}
int64_t arg_inteiro(const Json& args, std::string_view chave) {
  return argumento(args, chave, ler_inteiro);
}
std::optional<int64_t> arg_inteiro_opcional(const Json& args, std::string_view chave) {
  return argumento(args, chave, ler_inteiro_opcional);
}
std::optional<std::string> arg_texto_opcional(const Json& args, std::string_view chave) {
  return argumento(args, chave, ler_texto_opcional);
}
bool arg_booleano(const Json& args, std::string_view chave) {
  return argumento(args, chave, ler_booleano);
}

}  // namespace zantu
