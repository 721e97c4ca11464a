#pragma once
// JSON in and out. Business answers are nlohmann::json (object keys in byte order). Readers are
// strict: integers must be JSON integers in the signed 64-bit range, texts JSON strings, and a
// duplicate key makes a document unreadable (or, for a command's arguments, that one argument).
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

using Json = nlohmann::json;

// Why a value could not be read. The dispatcher wraps it as "Parâmetro \"k\" inválido: " + what().
class ErroLeitura : public std::runtime_error {
 public:
  explicit ErroLeitura(std::string descricao) : std::runtime_error(std::move(descricao)) {}
};

// An optional value as JSON: the value itself, or null when absent.
template <class T>
Json opcional_json(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

// Every reader refuses, while it parses, a list or object inside 64 others: no record of the
// system comes near it, and every walk over a value read (the writer, a comparison, the search for
// a repeated key) may then recurse.
inline constexpr int json_profundidade_maxima = 64;

// A text whose value would take more memory than its reader allows.
class ErroTamanhoJson : public ErroLeitura {
 public:
  using ErroLeitura::ErroLeitura;
};

// What a parse may build, in bytes of memory as each value is made (the value, its place in its
// list or object, its text): past `bytes`, ErroTamanhoJson. `tomar`, when given, is told each
// `passo` bytes past the first `passo` before they are taken, and may throw to stop the parse.
struct OrcamentoJson {
  std::size_t bytes = SIZE_MAX;
  std::function<void(std::size_t)> tomar;
  std::size_t passo = 64 * 1024;
  std::size_t usado = 0;  // what the parse took
};

// Parses a document, refusing duplicate keys at any depth. Throws ErroLeitura.
Json json_ler(std::string_view texto);

// The same, with the value null for a text that cannot be read.
Json json_ler_ou_nulo(std::string_view texto);

// Parses the arguments of a bridge command. A key given twice does not make the whole text
// unreadable: its value becomes a mark (a value no JSON text can produce) that json_repeticao
// finds, so that the command is looked up first and only the argument that holds the mark is
// refused. Throws ErroLeitura on a syntax error, ErroTamanhoJson past `orcamento`.
Json json_ler_argumentos(std::string_view texto, OrcamentoJson* orcamento = nullptr);

// A member of a document's top-level object that a reader looks for without building the
// document: its key, and whether its value is wanted (a scalar; a list or object comes as an empty
// one of its kind, never built).
struct MembroProcurado {
  std::string_view chave;
  bool valor = true;
};

// Reads all of `texto` as json_ler does, with its refusals (syntax, UTF-8, a lone half of a \u
// pair, a number past a double, nesting past json_profundidade_maxima), building nothing of it but
// the values of the members `procurados` wants, each in its place (nullopt when absent). A key of
// `procurados` given twice is refused; other repeated keys are not looked for. Nullopt when the
// document is no object. Throws ErroLeitura.
std::optional<std::vector<std::optional<Json>>> json_membros_ler(
    std::string_view texto, std::span<const MembroProcurado> procurados);

// Where the value of the top-level member `chave` lies in a text json_membros_ler read (its first
// byte and its length, white space around it left out); nullopt when the object has no such key.
struct TrechoJson {
  std::size_t inicio = 0;
  std::size_t tamanho = 0;
};
std::optional<TrechoJson> json_membro_trecho(std::string_view texto, std::string_view chave);

// The description of a repeated key marked by json_ler_argumentos: in `v` itself, or anywhere below
// it when `profunda`.
std::optional<std::string> json_repeticao(const Json& v, bool profunda = true);

// The reader's name for a value's type ("null", "booleano", "inteiro", "número", "texto", ...).
std::string json_tipo(const Json& v);

int64_t ler_inteiro(const Json& v);
uint32_t ler_inteiro_32_sem_sinal(const Json& v);            // 0 to 4294967295
std::optional<int64_t> ler_inteiro_opcional(const Json& v);  // null → nullopt
std::string ler_texto(const Json& v);
std::optional<std::string> ler_texto_opcional(const Json& v);  // null → nullopt
bool ler_booleano(const Json& v);
double ler_numero(const Json& v);  // any JSON number

// Reads the fields of one JSON object. Keys it is not asked for are ignored. A field with a default
// takes it when the key is missing or null; a required field that is missing or null is an error.
class LeitorObjeto {
 public:
  explicit LeitorObjeto(const Json& v);
  virtual ~LeitorObjeto() = default;

  const Json& valor(std::string_view chave) const;  // null when absent

  int64_t inteiro(std::string_view chave) const;
  int64_t inteiro_ou(std::string_view chave, int64_t padrao) const;
  std::optional<int64_t> inteiro_opcional(std::string_view chave) const;
  std::string texto(std::string_view chave) const;
  std::string texto_ou(std::string_view chave, std::string padrao) const;
  std::optional<std::string> texto_opcional(std::string_view chave) const;
  bool booleano(std::string_view chave) const;
  bool booleano_ou(std::string_view chave, bool padrao) const;
  double numero(std::string_view chave) const;
  double numero_ou(std::string_view chave, double padrao) const;

  // A nested value read by `ler` (a record reader, a list reader...); errors name the field.
  template <class F>
  auto com(std::string_view chave, F&& ler) const -> decltype(ler(std::declval<const Json&>())) {
    try {
      return ler(valor(chave));
    } catch (const ErroLeitura& e) {
      throw ErroLeitura(prefixo(chave) + e.what());
    }
  }

 protected:
  // Called with every key before it is read: a reader of a declared record refuses other keys.
  virtual void conferir(std::string_view) const {}

 private:
  static std::string prefixo(std::string_view chave);
  const Json& objeto_;
};

// A JSON array read element by element; errors name the position.
template <class F>
auto ler_lista(const Json& v, F&& ler) -> std::vector<decltype(ler(std::declval<const Json&>()))> {
  if (!v.is_array()) throw ErroLeitura("esperado lista, encontrado " + json_tipo(v));
  std::vector<decltype(ler(std::declval<const Json&>()))> saida;
  saida.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    try {
      saida.push_back(ler(v[i]));
    } catch (const ErroLeitura& e) {
      throw ErroLeitura("item " + std::to_string(i) + ": " + e.what());
    }
  }
  return saida;
}

}  // namespace zantu
