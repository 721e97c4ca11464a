#include "nucleo/json.hpp"

#include <limits>
#include <set>

namespace zantu {

namespace {
const Json& nulo_json() {
  static const Json nulo;
  return nulo;
}

[[noreturn]] void esperado(const char* tipo, const Json& v) {
  throw ErroLeitura(std::string("esperado ") + tipo + ", encontrado " + json_tipo(v));
}
}  // namespace

namespace {

// The mark's subtype; its bytes are the repeated key.
constexpr std::uint64_t subtipo_repeticao = 0x72;

// Parses `texto` keeping track of each object's keys; `repetida` is told every key met twice in one
// object, with that object once it is complete.
template <class Repetida>
Json json_analisar(std::string_view texto, Repetida&& repetida) {
  std::vector<std::pair<std::set<std::string>, std::vector<std::string>>> objetos;
  auto callback = [&](int, Json::parse_event_t evento, Json& valor) {
    switch (evento) {
      case Json::parse_event_t::object_start:
        objetos.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        for (const std::string& chave : objetos.back().second) repetida(valor, chave);
        objetos.pop_back();
        break;
      case Json::parse_event_t::key: {
        auto& [chaves, repetidas] = objetos.back();
        if (!chaves.insert(valor.get<std::string>()).second) {
          repetidas.push_back(valor.get<std::string>());
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  try {
    return Json::parse(texto.begin(), texto.end(), callback);
  } catch (const Json::exception& e) {
    throw ErroLeitura(e.what());
  }
}

std::string repeticao_texto(std::string_view chave) {
  return "chave \"" + std::string(chave) + "\" repetida";
}

}  // namespace

Json json_ler(std::string_view texto) {
  return json_analisar(texto, [](const Json&, const std::string& chave) -> void {
    throw ErroLeitura(repeticao_texto(chave));
  });
}

Json json_ler_argumentos(std::string_view texto) {
  return json_analisar(texto, [](Json& objeto, const std::string& chave) {
    objeto[chave] =
        Json::binary(std::vector<std::uint8_t>(chave.begin(), chave.end()), subtipo_repeticao);
  });
}

std::optional<std::string> json_repeticao(const Json& v, bool profunda) {
  if (v.is_binary() && v.get_binary().has_subtype() &&
      v.get_binary().subtype() == subtipo_repeticao) {
    const auto& bytes = v.get_binary();
    return repeticao_texto(std::string(bytes.begin(), bytes.end()));
  }
  if (!profunda || !v.is_structured()) return std::nullopt;
  for (const Json& filho : v) {
    if (auto r = json_repeticao(filho)) return r;
  }
  return std::nullopt;
}

std::string json_tipo(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return v.get<bool>() ? "booleano true" : "booleano false";
    case Json::value_t::number_integer:
      return "inteiro " + v.dump();
    case Json::value_t::number_unsigned:
      return "inteiro " + v.dump();
    case Json::value_t::number_float:
      return "número " + v.dump();
    case Json::value_t::string:
      return "texto " + v.dump();
    case Json::value_t::array:
      return "lista";
    case Json::value_t::object:
      return "objeto";
    default:
      return "valor";
  }
}

int64_t ler_inteiro(const Json& v) {
  if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<int64_t>();
  if (v.is_number_unsigned()) {
    const auto u = v.get<uint64_t>();
    if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return static_cast<int64_t>(u);
    }
    throw ErroLeitura("inteiro " + v.dump() + " fora do intervalo de 64 bits");
  }
  esperado("inteiro", v);
}

uint32_t ler_inteiro_32_sem_sinal(const Json& v) {
  const int64_t n = ler_inteiro(v);
  if (n < 0 || n > std::numeric_limits<uint32_t>::max()) {
    throw ErroLeitura("inteiro " + v.dump() + " fora do intervalo de 0 a 4294967295");
  }
  return static_cast<uint32_t>(n);
}

std::optional<int64_t> ler_inteiro_opcional(const Json& v) {
  if (v.is_null()) return std::nullopt;
  return ler_inteiro(v);
}

std::string ler_texto(const Json& v) {
  if (!v.is_string()) esperado("texto", v);
  return v.get<std::string>();
}

std::optional<std::string> ler_texto_opcional(const Json& v) {
  if (v.is_null()) return std::nullopt;
  return ler_texto(v);
}

bool ler_booleano(const Json& v) {
  if (!v.is_boolean()) esperado("booleano", v);
  return v.get<bool>();
}

double ler_numero(const Json& v) {
  if (!v.is_number()) esperado("número", v);
  return v.get<double>();
}

LeitorObjeto::LeitorObjeto(const Json& v) : objeto_(v) {
  if (!v.is_object()) esperado("objeto", v);
}

const Json& LeitorObjeto::valor(std::string_view chave) const {
  conferir(chave);
  auto it = objeto_.find(chave);
  return it == objeto_.end() ? nulo_json() : *it;
}

std::string LeitorObjeto::prefixo(std::string_view chave) {
  return "campo \"" + std::string(chave) + "\": ";
}

int64_t LeitorObjeto::inteiro(std::string_view chave) const {
  return com(chave, ler_inteiro);
}
int64_t LeitorObjeto::inteiro_ou(std::string_view chave, int64_t padrao) const {
  return com(chave, [&](const Json& v) { return v.is_null() ? padrao : ler_inteiro(v); });
}
std::optional<int64_t> LeitorObjeto::inteiro_opcional(std::string_view chave) const {
  return com(chave, ler_inteiro_opcional);
}
std::string LeitorObjeto::texto(std::string_view chave) const {
  return com(chave, ler_texto);
}
std::string LeitorObjeto::texto_ou(std::string_view chave, std::string padrao) const {
  return com(chave, [&](const Json& v) { return v.is_null() ? padrao : ler_texto(v); });
}
std::optional<std::string> LeitorObjeto::texto_opcional(std::string_view chave) const {
  return com(chave, ler_texto_opcional);
}
bool LeitorObjeto::booleano(std::string_view chave) const {
  return com(chave, ler_booleano);
}
bool LeitorObjeto::booleano_ou(std::string_view chave, bool padrao) const {
  return com(chave, [&](const Json& v) { return v.is_null() ? padrao : ler_booleano(v); });
}
double LeitorObjeto::numero(std::string_view chave) const {
  return com(chave, ler_numero);
}
double LeitorObjeto::numero_ou(std::string_view chave, double padrao) const {
  return com(chave, [&](const Json& v) { return v.is_null() ? padrao : ler_numero(v); });
}

}  // namespace zantu
