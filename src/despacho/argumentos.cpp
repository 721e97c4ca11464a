#include "despacho/argumentos.hpp"

#include <fmt/format.h>

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave) {
  static const Json nulo;
  if (!args.is_object()) return nulo;
  auto it = args.find(chave);
  return it == args.end() ? nulo : *it;
}

const Json& ArgumentosChamada::valor(std::string_view chave) const {
  for (const Campo& c : declarados_) {
    if (c.chave == chave) return arg_valor(valor_, chave);
  }
  falhar(fmt::format("O comando {} não declara o parâmetro \"{}\".", comando_, chave));
}

namespace {
Json registro_objeto(const Json& v, std::span<const Campo> campos) {
  if (!v.is_array()) return v;
  if (v.size() > campos.size()) {
    throw ErroLeitura(
        fmt::format("esperados no máximo {} valores, encontrados {}", campos.size(), v.size()));
  }
  Json objeto = Json::object();
  for (std::size_t i = 0; i < v.size(); ++i) objeto[std::string(campos[i].chave)] = v[i];
  return objeto;
}
}  // namespace

LeitorRegistro::LeitorRegistro(const Json& v, const Registro& registro)
    : RegistroObjeto{registro_objeto(v, registro.campos)},
      LeitorObjeto(objeto),
      registro_(registro) {}

void LeitorRegistro::conferir(std::string_view chave) const {
  for (const Campo& c : registro_.campos) {
    if (c.chave == chave) return;
  }
  falhar(fmt::format("O registro {} não declara o campo \"{}\".", registro_.nome, chave));
}

std::string arg_invalido_texto(std::string_view chave, std::string_view descricao) {
  return fmt::format("Parâmetro \"{}\" inválido: {}", chave, descricao);
}

void arg_invalido(std::string_view chave, std::string_view descricao) {
  falhar(arg_invalido_texto(chave, descricao));
}

}  // namespace zantu
