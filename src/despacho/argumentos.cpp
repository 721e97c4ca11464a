#include "despacho/argumentos.hpp"

#include <fmt/format.h>

#include "nucleo/texto.hpp"

namespace zantu {

namespace {
// Why the value is longer than the field allows (a list of more elements, a text of more
// characters, or one such text of a list of texts), or none. Values of another type are left to
// the field's reader.
std::optional<std::string> excesso(const Campo& c, const Json& v) {
  if (c.elementos > 0 && v.is_array() && v.size() > c.elementos) {
    return fmt::format("no máximo {} itens.", c.elementos);
  }
  if (c.maximo == 0 || c.medida != Medida::leitor) return std::nullopt;
  const auto longo = [&](const Json& t) {
    return t.is_string() && escalares_contar(t.get_ref<const std::string&>()) > c.maximo;
  };
  const std::string limite = fmt::format("no máximo {} caracteres.", c.maximo);
  if (c.tipo == TipoCampo::texto && longo(v)) return limite;
  if (c.tipo == TipoCampo::textos && v.is_array()) {
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (longo(v[i])) return fmt::format("item {}: {}", i, limite);
    }
  }
  return std::nullopt;
}
}  // namespace

const Json& arg_valor(const Json& args, std::string_view chave) {
  static const Json nulo;
  if (!args.is_object()) return nulo;
  auto it = args.find(chave);
  return it == args.end() ? nulo : *it;
}

const Json& ArgumentosChamada::valor(std::string_view chave) const {
  for (const Campo& c : declarados_) {
    if (c.chave != chave) continue;
    const Json& v = arg_valor(valor_, chave);
    if (auto descricao = excesso(c, v)) arg_invalido(chave, *descricao);
    return v;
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

const Campo& LeitorRegistro::declarado(std::string_view chave) const {
  for (const Campo& c : registro_.campos) {
    if (c.chave == chave) return c;
  }
  falhar(fmt::format("O registro {} não declara o campo \"{}\".", registro_.nome, chave));
}

// Called as each field is read: a text longer than its field allows is refused there, so that the
// error names the field (LeitorObjeto::com puts its name before the description).
void LeitorRegistro::conferir(std::string_view chave) const {
  const Campo& c = declarado(chave);
  auto it = objeto.find(chave);
  if (it == objeto.end()) return;
  if (auto descricao = excesso(c, *it)) throw ErroLeitura(*descricao);
}

std::string arg_invalido_texto(std::string_view chave, std::string_view descricao) {
  return fmt::format("Parâmetro \"{}\" inválido: {}", chave, descricao);
}

void arg_invalido(std::string_view chave, std::string_view descricao) {
  falhar(arg_invalido_texto(chave, descricao));
}

}  // namespace zantu
