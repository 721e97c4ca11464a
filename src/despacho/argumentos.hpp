#pragma once
// Reading a command's arguments: a missing key and an explicit null are the same; a value that is
// not an object behaves as an object without keys. One error format for every reader: "Parâmetro
// \"k\" inválido: " followed by the reader's description.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "despacho/descricao.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"

namespace zantu {

const Json& arg_valor(const Json& args, std::string_view chave);
// "Parâmetro \"k\" inválido: " + descricao, as text or thrown as Falha.
std::string arg_invalido_texto(std::string_view chave, std::string_view descricao);
[[noreturn]] void arg_invalido(std::string_view chave, std::string_view descricao);

// A row's view of its call's arguments: only the keys its declaration lists can be read; any other
// is refused with an error text naming the command (a mistake of the row, found by the tests). A
// text longer than its declared maximum is refused as it is read: "Parâmetro \"k\" inválido: no
// máximo N caracteres."; a list of more elements than declared, "... no máximo N itens.".
class ArgumentosChamada {
 public:
  ArgumentosChamada(const Json& valor, std::string_view comando, std::span<const Campo> declarados)
      : valor_(valor), comando_(comando), declarados_(declarados) {}
  const Json& valor(std::string_view chave) const;

 private:
  const Json& valor_;
  std::string_view comando_;
  std::span<const Campo> declarados_;
};
inline const Json& arg_valor(const ArgumentosChamada& args, std::string_view chave) {
  return args.valor(chave);
}

// A key given twice anywhere in the argument's value (json_ler_argumentos) makes it malformed.
template <class A, class F>
auto argumento(const A& args, std::string_view chave, F&& ler)
    -> decltype(ler(std::declval<const Json&>())) {
  const Json& valor = arg_valor(args, chave);
  if (auto repeticao = json_repeticao(valor)) arg_invalido(chave, *repeticao);
  try {
    return ler(valor);
  } catch (const ErroLeitura& e) {
    arg_invalido(chave, e.what());
  }
}

// A record argument (or a record inside one), read by its declared fields: a JSON object with the
// record's keys, or an array of its values in the record's field order (every field of the
// record, those the reader leaves alone included). A shorter array leaves the last fields absent;
// a longer one is refused. Anything else is refused as LeitorObjeto refuses it. Reading a key the
// record does not declare is refused with an error text naming the record; reading a text longer
// than its field's maximum, or a list of more elements, is refused as a malformed field ("campo
// \"k\": no máximo N caracteres.", "campo \"k\": no máximo N itens.").
namespace detalhe {
struct RegistroObjeto {
  Json objeto;
};
}  // namespace detalhe
class LeitorRegistro : private detalhe::RegistroObjeto, public LeitorObjeto {
 public:
  LeitorRegistro(const Json& v, const Registro& registro);
  LeitorRegistro(const LeitorRegistro&) = delete;
  // Whether the record gives the field (a key present, or a position the array reaches).
  bool contem(std::string_view chave) const {
    declarado(chave);
    return objeto.contains(chave);
  }

 protected:
  void conferir(std::string_view chave) const override;

 private:
  const Campo& declarado(std::string_view chave) const;
  const Registro& registro_;
};

template <class A>
std::string arg_texto(const A& args, std::string_view chave) {
  return argumento(args, chave, ler_texto);
}
template <class A>
int64_t arg_inteiro(const A& args, std::string_view chave) {
  return argumento(args, chave, ler_inteiro);
}
template <class A>
std::optional<int64_t> arg_inteiro_opcional(const A& args, std::string_view chave) {
  return argumento(args, chave, ler_inteiro_opcional);
}
template <class A>
std::optional<std::string> arg_texto_opcional(const A& args, std::string_view chave) {
  return argumento(args, chave, ler_texto_opcional);
}
template <class A>
bool arg_booleano(const A& args, std::string_view chave) {
  return argumento(args, chave, ler_booleano);
}
// The optional folder of backup_pasta_extra.
template <class A>
std::optional<std::string> arg_pasta(const A& args) {
  return arg_texto_opcional(args, "pasta");
}

}  // namespace zantu
