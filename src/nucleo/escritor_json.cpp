#include "nucleo/escritor_json.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/detail/conversions/to_chars.hpp>
#include <stdexcept>

namespace zantu {

void json_acrescentar(std::string& destino, const Json& v) {
  // Json::dump's own writer, into the text at hand.
  nlohmann::detail::serializer<Json> escritor(nlohmann::detail::output_adapter<char>(destino), ' ',
                                              Json::error_handler_t::replace);
  escritor.dump(v, false, false, 0);
}

std::string json_para_texto(const Json& v) {
  std::string texto;
  json_acrescentar(texto, v);
  return texto;
}

std::string ValorResposta::texto() const& {
  return escrito_ ? texto_ : json_para_texto(valor_);
}

std::string ValorResposta::texto() && {
  return escrito_ ? std::move(texto_) : json_para_texto(valor_);
}

void ValorResposta::acrescentar_em(std::string& destino) const {
  if (escrito_) {
    destino.append(texto_);
  } else {
    json_acrescentar(destino, valor_);
  }
}

Json ValorResposta::valor() const& {
  return escrito_ ? Json::parse(texto_) : valor_;
}

Json ValorResposta::valor() && {
  return escrito_ ? Json::parse(texto_) : std::move(valor_);
}

namespace {

// The length of the well-formed UTF-8 sequence that starts at `i` (a byte of 0x80 or more), or 0:
// no overlong forms, no surrogates, nothing above U+10FFFF, as the bridge's writer decodes.
std::size_t utf8_sequencia(std::string_view t, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(t[k]); };
  const auto seguinte = [&](std::size_t k, unsigned char min, unsigned char max) {
    return k < t.size() && b(k) >= min && b(k) <= max;
  };
  const unsigned char c = b(i);
  if (c >= 0xC2 && c <= 0xDF) return seguinte(i + 1, 0x80, 0xBF) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    const unsigned char min = c == 0xE0 ? 0xA0 : 0x80;
    const unsigned char max = c == 0xED ? 0x9F : 0xBF;
    return seguinte(i + 1, min, max) && seguinte(i + 2, 0x80, 0xBF) ? 3 : 0;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    const unsigned char min = c == 0xF0 ? 0x90 : 0x80;
    const unsigned char max = c == 0xF4 ? 0x8F : 0xBF;
    return seguinte(i + 1, min, max) && seguinte(i + 2, 0x80, 0xBF) && seguinte(i + 3, 0x80, 0xBF)
               ? 4
               : 0;
  }
  return 0;
}

// What a byte below 0x80 becomes inside a JSON string: 0 for itself, else its escape's letter
// ('u' for \u00XX).
constexpr auto escapes = [] {
  std::array<char, 128> tabela{};
  for (int c = 0; c < 0x20; ++c) tabela[c] = 'u';
  tabela['\b'] = 'b';
  tabela['\t'] = 't';
  tabela['\n'] = 'n';
  tabela['\f'] = 'f';
  tabela['\r'] = 'r';
  tabela['"'] = '"';
  tabela['\\'] = '\\';
  return tabela;
}();

}  // namespace

void EscritorJson::texto_acrescentar(std::string& destino, std::string_view t) {
  const std::size_t inicio_texto = destino.size();
  destino.push_back('"');
  std::size_t trecho = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < t.size();) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequencia(t, i);
      if (n == 0) {
        // Invalid UTF-8 is rare: the bridge's own writer decides what replaces it.
        destino.resize(inicio_texto);
        json_acrescentar(destino, Json(std::string(t)));
        return;
      }
      i += n;
      continue;
    }
    const char escape = escapes[c];
    if (escape == 0) {
      ++i;
      continue;
    }
    destino.append(t.data() + trecho, i - trecho);
    destino.push_back('\\');
    destino.push_back(escape);
    if (escape == 'u') {
      constexpr char hex[] = "0123456789abcdef";
      destino.append("00");
      destino.push_back(hex[c >> 4]);
      destino.push_back(hex[c & 0xF]);
    }
    trecho = ++i;
  }
  destino.append(t.data() + trecho, t.size() - trecho);
  destino.push_back('"');
}

EscritorJson& EscritorJson::lista() {
  antes_do_valor();
  saida_.push_back('[');
  virgula_ = false;
#ifndef NDEBUG
  chaves_.emplace_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::fim_lista() {
  saida_.push_back(']');
  virgula_ = true;
#ifndef NDEBUG
  chaves_.pop_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::objeto() {
  antes_do_valor();
  saida_.push_back('{');
  virgula_ = false;
#ifndef NDEBUG
  chaves_.emplace_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::fim_objeto() {
  saida_.push_back('}');
  virgula_ = true;
#ifndef NDEBUG
  chaves_.pop_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::chave(std::string_view k) {
#ifndef NDEBUG
  // A Json object holds its keys in byte order: a key out of it would change the answer's text.
  if (chaves_.empty()) throw std::logic_error("chave fora de um objeto: " + std::string(k));
  auto& ultima = chaves_.back();
  if (ultima && !(*ultima < k)) {
    throw std::logic_error("chave \"" + std::string(k) + "\" depois de \"" + *ultima + "\"");
  }
  ultima = std::string(k);
#endif
  antes_do_valor();
  texto_acrescentar(saida_, k);
  saida_.push_back(':');
  virgula_ = false;
  return *this;
}

EscritorJson& EscritorJson::nulo() {
  antes_do_valor();
  saida_.append("null");
  return *this;
}

EscritorJson& EscritorJson::inteiro(int64_t n) {
  antes_do_valor();
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, n);
  saida_.append(buf, r.ptr);
  return *this;
}

EscritorJson& EscritorJson::valor(double d) {
  if (!std::isfinite(d)) return nulo();
  antes_do_valor();
  std::array<char, 64> buf;
  char* fim = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), d);
  saida_.append(buf.data(), fim);
  return *this;
}

EscritorJson& EscritorJson::valor(std::string_view t) {
  antes_do_valor();
  texto_acrescentar(saida_, t);
  return *this;
}

EscritorJson& EscritorJson::valor(const Json& v) {
  antes_do_valor();
  json_acrescentar(saida_, v);
  return *this;
}

EscritorJson& EscritorJson::escrito(std::string_view json) {
  antes_do_valor();
  saida_.append(json);
  return *this;
}

TextoJson EscritorJson::terminar() && {
#ifndef NDEBUG
  if (!chaves_.empty()) throw std::logic_error("JSON incompleto");
#endif
  return TextoJson{std::move(saida_)};
}

}  // namespace zantu
