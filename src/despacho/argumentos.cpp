#include "despacho/argumentos.hpp"

#include <fmt/format.h>

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave) {
  static const Json nulo;
  if (!args.is_object()) return nulo;
  auto it = args.find(chave);
  return it == args.end() ? nulo : *it;
}

namespace {
Json registro_objeto(const Json& v, std::span<const std::string_view> campos) {
  if (!v.is_array()) return v;
  if (v.size() > campos.size()) {
    throw ErroLeitura(
        fmt::format("esperados no máximo {} valores, encontrados {}", campos.size(), v.size()));
  }
  Json objeto = Json::object();
  for (std::size_t i = 0; i < v.size(); ++i) objeto[std::string(campos[i])] = v[i];
  return objeto;
}
}  // namespace

LeitorRegistro::LeitorRegistro(const Json& v, std::span<const std::string_view> campos)
    : RegistroObjeto{registro_objeto(v, campos)}, LeitorObjeto(objeto) {}

std::string arg_invalido_texto(std::string_view chave, std::string_view descricao) {
  return fmt::format("Parâmetro \"{}\" inválido: {}", chave, descricao);
}

void arg_invalido(std::string_view chave, std::string_view descricao) {
  falhar(arg_invalido_texto(chave, descricao));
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
