#pragma once
// JSON text written straight from the rows of a list or report, byte for byte what the bridge
// writes for the same Json value (nlohmann's compact dump: texts as UTF-8 with the escapes of
// control characters, quote and backslash, invalid UTF-8 replaced by U+FFFD, numbers in its
// format), without building the value first. Keys are written in the order given, which must be
// the byte order a Json object keeps them in; debug builds check it.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/json.hpp"

namespace zantu {

// A JSON text in the bridge's form, as a service answers it.
struct TextoJson {
  std::string texto;
};

// A command's answer: a Json value, or the text a service wrote while reading its rows. Either
// travels as its text; only a caller that looks inside the answer reads the text back.
class ValorResposta {
 public:
  ValorResposta() : valor_(nullptr) {}
  template <class T>
  requires std::constructible_from<Json, T&&> &&
      (!std::same_as<std::remove_cvref_t<T>, Json>)ValorResposta(T&& v)
      : valor_(Json(std::forward<T>(v))) {}
  ValorResposta(Json v) : valor_(std::move(v)) {}
  ValorResposta(TextoJson t) : texto_(std::move(t.texto)), escrito_(true) {}

  bool escrito() const { return escrito_; }
  // The text as the bridge sends it (a value is written with invalid UTF-8 replaced).
  std::string texto() const&;
  std::string texto() &&;
  void acrescentar_em(std::string& destino) const;
  // The text between `antes` and `depois` (an envelope around the answer): a written text takes
  // them in place, without a copy of itself.
  std::string texto_entre(std::string_view antes, std::string_view depois) &&;
  // The value; a written text is parsed.
  Json valor() const&;
  Json valor() &&;

  friend bool operator==(const ValorResposta& a, const ValorResposta& b) {
    return a.valor() == b.valor();
  }

 private:
  Json valor_;
  std::string texto_;
  bool escrito_ = false;
};

// The bridge's text of a Json value, as a new text or appended to one.
std::string json_texto(const Json& v);
void json_acrescentar(std::string& destino, const Json& v);

// The size of the last text a list wrote, kept by the list (a static of its own): the next text
// starts with room for it, instead of growing and moving its bytes a dozen times on the way.
class TamanhoAnterior {
 public:
  std::size_t ler() const { return tamanho_.load(std::memory_order_relaxed); }
  void gravar(std::size_t n) { tamanho_.store(n, std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> tamanho_ = 0;
};

// The most a writer on this thread may hold while one is in force (the server's answers to its
// terminals), with the refusal past it: a writer that would grow beyond fails (Falha) instead of
// taking the memory. None by default; they nest, the innermost in force.
class TetoEscrita {
 public:
  TetoEscrita(std::size_t bytes, std::string texto);
  ~TetoEscrita();
  TetoEscrita(const TetoEscrita&) = delete;
  // Throws Falha when `bytes` pass the bound in force on this thread.
  static void conferir(std::size_t bytes);
  // The bound in force on this thread; SIZE_MAX when none.
  static std::size_t atual();

 private:
  std::size_t bytes_;
  std::string texto_;
  TetoEscrita* anterior_;
};

class EscritorJson {
 public:
  EscritorJson() = default;
  // Room for the answer's expected size, to spare the text's regrowth.
  explicit EscritorJson(std::size_t reserva) { reservar(reserva); }
  // Room for the size of the list's last text and some more; the size of this one is kept there.
  explicit EscritorJson(TamanhoAnterior& anterior) : anterior_(&anterior) {
    if (const std::size_t n = anterior.ler(); n > 0) reservar(n + n / 8 + 64);
  }

  EscritorJson& lista();
  EscritorJson& fim_lista();
  EscritorJson& objeto();
  EscritorJson& fim_objeto();
  EscritorJson& chave(std::string_view k);

  EscritorJson& nulo();
  template <std::same_as<bool> B>
  EscritorJson& valor(B b) {
    antes_do_valor();
    b ? bruto("true", 4) : bruto("false", 5);
    return *this;
  }
  template <std::integral I>
  requires(!std::same_as<I, bool> && !std::same_as<I, char>) EscritorJson& valor(I n) {
    return inteiro(static_cast<int64_t>(n));
  }
  EscritorJson& valor(double d);
  EscritorJson& valor(std::string_view t);
  EscritorJson& valor(const char* t) { return valor(std::string_view(t)); }
  EscritorJson& valor(const std::string& t) { return valor(std::string_view(t)); }
  EscritorJson& valor(std::nullptr_t) { return nulo(); }
  EscritorJson& valor(const Json& v);
  template <class T>
  EscritorJson& valor(const std::optional<T>& v) {
    return v ? valor(*v) : nulo();
  }

  // A value another EscritorJson wrote (a row written ahead, on another thread), as it is.
  EscritorJson& escrito(std::string_view json);

  template <class T>
  EscritorJson& campo(std::string_view k, T&& v) {
    chave(k);
    return valor(std::forward<T>(v));
  }

  std::size_t tamanho() const { return usado_; }
  TextoJson terminar() &&;

 private:
  EscritorJson& inteiro(int64_t n);
  void texto(std::string_view t);
  void antes_do_valor() {
    if (virgula_) bruto(",", 1);
    virgula_ = true;
  }
  // Room for `n` more bytes at the end of the text written so far.
  char* espaco(std::size_t n) {
    if (saida_.size() - usado_ < n) crescer(n);
    return saida_.data() + usado_;
  }
  void crescer(std::size_t n);
  // Room asked ahead, within the bound in force.
  void reservar(std::size_t n);
  void bruto(const char* p, std::size_t n) {
    std::memcpy(espaco(n), p, n);
    usado_ += n;
  }

  // The text is written into `saida_`, kept as long as its room; `usado_` bytes of it are written.
  std::string saida_;
  std::size_t usado_ = 0;
  TamanhoAnterior* anterior_ = nullptr;
  bool virgula_ = false;  // the next value of the open list or object is not its first
#ifndef NDEBUG
  std::vector<std::optional<std::string>> chaves_;  // per open container: its last key
#endif
};

// The value a writer makes: for a record whose writer serves the lists, where another answer wants
// it as a Json value.
template <class F>
Json json_escrito(F&& escrever) {
  EscritorJson e;
  escrever(e);
  return Json::parse(std::move(e).terminar().texto);
}

}  // namespace zantu
