/*
 * Writes JSON text that matches nlohmann's compact dump. ValorResposta carries either a Json value
 * or text that was already written, and gives back either form on demand. EscritorJson appends
 * tokens into a buffer whose size runs ahead of the `usado_` bytes written, and puts commas in
 * through antes_do_valor. A per-thread TetoEscrita bound caps each growth of that buffer. Invalid
 * UTF-8 falls back to nlohmann's serializer so that its replacement matches.
 */
#include "nucleo/escritor_json.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/detail/conversions/to_chars.hpp>
#include <stdexcept>

#include "nucleo/falha.hpp"

namespace zantu {

// The replace handler turns invalid UTF-8 into U+FFFD instead of throwing. The false, false, 0
// arguments ask for no pretty-printing and no ASCII escaping.
void json_acrescentar(std::string& destino, const Json& v) {
  // Json::dump's own writer, into the text at hand.
  nlohmann::detail::serializer<Json> escritor(nlohmann::detail::output_adapter<char>(destino), ' ',
                                              Json::error_handler_t::replace);
  escritor.dump(v, false, false, 0);
}

std::string json_texto(const Json& v) {
  std::string texto;
  json_acrescentar(texto, v);
  return texto;
}

std::string ValorResposta::texto() const& {
  return escrito_ ? texto_ : json_texto(valor_);
}

std::string ValorResposta::texto() && {
  return escrito_ ? std::move(texto_) : json_texto(valor_);
}

void ValorResposta::acrescentar_em(std::string& destino) const {
  if (escrito_) {
    destino.append(texto_);
  } else {
    json_acrescentar(destino, valor_);
  }
}

// A written text is moved into the result and `antes` is inserted at its front: its bytes shift
// once, but it is never copied. A value is serialized straight after `antes`.
std::string ValorResposta::texto_entre(std::string_view antes, std::string_view depois) && {
  std::string saida;
  if (escrito_) {
    saida = std::move(texto_);
    saida.reserve(saida.size() + antes.size() + depois.size());
    saida.insert(0, antes);
  } else {
    saida = antes;
    json_acrescentar(saida, valor_);
  }
  saida.append(depois);
  return saida;
}

Json ValorResposta::valor() const& {
  // A written text is parsed on every call, so operator== parses both answers.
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
    // After 0xE0 the second byte's range narrows to exclude overlong forms, and after 0xED to
    // exclude surrogates.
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

namespace {
// Each TetoEscrita pushes itself here and its destructor restores the one it found, so bounds must
// end in the reverse order of their creation.
thread_local TetoEscrita* teto_em_vigor = nullptr;
}  // namespace

TetoEscrita::TetoEscrita(std::size_t bytes, std::string texto)
    : bytes_(bytes), texto_(std::move(texto)), anterior_(teto_em_vigor) {
  teto_em_vigor = this;
}

TetoEscrita::~TetoEscrita() {
  teto_em_vigor = anterior_;
}

void TetoEscrita::conferir(std::size_t bytes) {
  if (teto_em_vigor && bytes > teto_em_vigor->bytes_) falhar(teto_em_vigor->texto_);
}

std::size_t TetoEscrita::atual() {
  return teto_em_vigor ? teto_em_vigor->bytes_ : SIZE_MAX;
}

void EscritorJson::crescer(std::size_t n) {
  // This throws before any allocation. Example: with usado_ 300, n 10, a buffer of 300 and a bound
  // of 400, doubling would ask for 600, and the outer min cuts that to 400.
  TetoEscrita::conferir(usado_ + n);
  // Growing by doubling never takes more room than the bound allows.
  saida_.resize(std::min(std::max({usado_ + n, saida_.size() * 2, std::size_t{256}}),
                         std::max(usado_ + n, TetoEscrita::atual())));
}

void EscritorJson::reservar(std::size_t n) {
  // A request above the bound is clipped to it, so reserving never throws; only writing past the
  // bound does.
  saida_.resize(std::min(n, TetoEscrita::atual()));
}

void EscritorJson::texto(std::string_view t) {
  // Most texts need no escape and are ASCII: they are copied whole.
  std::size_t i = 0;
  while (i < t.size() && static_cast<unsigned char>(t[i]) < 0x80 &&
         escapes[static_cast<unsigned char>(t[i])] == 0) {
    ++i;
  }
  if (i == t.size()) {
    char* p = espaco(t.size() + 2);
    p[0] = '"';
    std::memcpy(p + 1, t.data(), t.size());
    p[t.size() + 1] = '"';
    usado_ += t.size() + 2;
    return;
  }
  // Kept so that an invalid byte can roll back everything written for this text, the opening quote
  // included.
  const std::size_t inicio_texto = usado_;
  bruto("\"", 1);
  std::size_t trecho = 0;  // start of the bytes not yet copied
  while (i < t.size()) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c >= 0x80) {
      const std::size_t n = utf8_sequencia(t, i);
      if (n == 0) {
        // Invalid UTF-8 is rare: the bridge's own writer decides what replaces it.
        usado_ = inicio_texto;
        // The whole text is rewritten from its start, so the escapes already emitted are discarded
        // along with the rest.
        const std::string escrito = json_texto(Json(std::string(t)));
        bruto(escrito.data(), escrito.size());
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
    // The run without escapes is flushed first. For "a\nb", "a" goes out, then backslash and n,
    // and trecho moves past the newline.
    bruto(t.data() + trecho, i - trecho);
    char e[6] = {'\\', escape, '0', '0', 0, 0};
    if (escape == 'u') {
      constexpr char hex[] = "0123456789abcdef";
      e[4] = hex[c >> 4];
      e[5] = hex[c & 0xF];
    }
    bruto(e, escape == 'u' ? 6 : 2);
    trecho = ++i;
  }
  bruto(t.data() + trecho, t.size() - trecho);
  bruto("\"", 1);
}

EscritorJson& EscritorJson::lista() {
  // Opening a container pays the comma owed before it, then clears virgula_ so that its first
  // element takes none.
  antes_do_valor();
  bruto("[", 1);
  virgula_ = false;
#ifndef NDEBUG
  chaves_.emplace_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::fim_lista() {
  bruto("]", 1);
  // The closed container counts as one value of its parent, so the parent's next element takes a
  // comma.
  virgula_ = true;
#ifndef NDEBUG
  chaves_.pop_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::objeto() {
  antes_do_valor();
  bruto("{", 1);
  virgula_ = false;
#ifndef NDEBUG
  chaves_.emplace_back();
#endif
  return *this;
}

EscritorJson& EscritorJson::fim_objeto() {
  bruto("}", 1);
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
  // Keys must rise strictly; an equal key is refused as well, since a Json object holds each key
  // once.
  if (ultima && !(*ultima < k)) {
    throw std::logic_error("chave \"" + std::string(k) + "\" depois de \"" + *ultima + "\"");
  }
  ultima = std::string(k);
  // Keys are the program's own words: nothing in them is escaped.
  for (const char ch : k) {
    if (static_cast<unsigned char>(ch) >= 0x80 || escapes[static_cast<unsigned char>(ch)] != 0) {
      throw std::logic_error("chave que pede escape: " + std::string(k));
    }
  }
#endif
  antes_do_valor();
  char* p = espaco(k.size() + 3);
  p[0] = '"';
  std::memcpy(p + 1, k.data(), k.size());
  p[k.size() + 1] = '"';
  p[k.size() + 2] = ':';
  usado_ += k.size() + 3;
  // Cleared so the value after the key takes no comma; antes_do_valor sets it again for the next
  // key.
  virgula_ = false;
  return *this;
}

EscritorJson& EscritorJson::nulo() {
  antes_do_valor();
  bruto("null", 4);
  return *this;
}

EscritorJson& EscritorJson::inteiro(int64_t n) {
  antes_do_valor();
  char* p = espaco(20);
  usado_ += static_cast<std::size_t>(std::to_chars(p, p + 20, n).ptr - p);
  return *this;
}

EscritorJson& EscritorJson::valor(double d) {
  // NaN and infinities become null, as nlohmann's dump writes them.
  if (!std::isfinite(d)) return nulo();
  antes_do_valor();
  std::array<char, 64> buf;
  char* fim = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), d);
  bruto(buf.data(), static_cast<std::size_t>(fim - buf.data()));
  return *this;
}

EscritorJson& EscritorJson::valor(std::string_view t) {
  antes_do_valor();
  texto(t);
  return *this;
}

EscritorJson& EscritorJson::valor(const Json& v) {
  antes_do_valor();
  const std::string escrito = json_texto(v);
  bruto(escrito.data(), escrito.size());
  return *this;
}

EscritorJson& EscritorJson::escrito(std::string_view json) {
  antes_do_valor();
  bruto(json.data(), json.size());
  return *this;
}

TextoJson EscritorJson::terminar() && {
#ifndef NDEBUG
  if (!chaves_.empty()) throw std::logic_error("JSON incompleto");
#endif
  // Trims the spare room so the text holds exactly the bytes written, and records that length for
  // the list's next writer.
  saida_.resize(usado_);
  if (anterior_) anterior_->gravar(usado_);
  return TextoJson{std::move(saida_)};
}

}  // namespace zantu
