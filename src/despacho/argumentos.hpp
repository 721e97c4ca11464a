#pragma once
// Reading a command's arguments: a missing key and an explicit null are the same; a value that is
// not an object behaves as an object without keys. One error format for every reader: "Parâmetro
// \"k\" inválido: " followed by the reader's description.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave);
// "Parâmetro \"k\" inválido: " + descricao, as text or thrown as Falha.
std::string arg_invalido_texto(std::string_view chave, std::string_view descricao);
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

// A record argument (or a record inside one), read by its fields: a JSON object with the record's
// keys, or an array of its values in the record's declared field order (`campos`, every field of
// the record, those the reader leaves alone included). A shorter array leaves the last fields
// absent; a longer one is refused. Anything else is refused as LeitorObjeto refuses it.
namespace detalhe {
struct RegistroObjeto {
  Json objeto;
};
}  // namespace detalhe
class LeitorRegistro : private detalhe::RegistroObjeto, public LeitorObjeto {
 public:
  LeitorRegistro(const Json& v, std::span<const std::string_view> campos);
  LeitorRegistro(const Json& v, std::initializer_list<std::string_view> campos)
      : LeitorRegistro(v, std::span(campos.begin(), campos.size())) {}
  LeitorRegistro(const LeitorRegistro&) = delete;
  // Whether the record gives the field (a key present, or a position the array reaches).
  bool contem(std::string_view chave) const { return objeto.contains(chave); }
};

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
