#include "nucleo/json.hpp"

#include <fmt/format.h>

#include <limits>
#include <type_traits>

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

// Why the reader stopped, in the shop's words, from the reader's own description: the kinds of
// fault a text can have, one sentence each, and the byte where it was found.
std::string json_recusa_texto(std::size_t posicao, int id, std::string_view descricao) {
  struct Motivo {
    std::string_view trecho;  // of the reader's description
    const char* texto;
  };
  static constexpr Motivo motivos[] = {
      {"ill-formed UTF-8", "texto que não é UTF-8 válido"},
      {"surrogate", "metade de um par \\u (U+D800 a U+DFFF) sem a outra"},
      {"must be followed by 4 hex digits", "\\u sem quatro dígitos hexadecimais"},
      {"control character", "caractere de controle sem escape dentro de um texto"},
      {"missing closing quote", "texto sem as aspas do fim"},
      {"after backslash", "caractere que não pode vir depois de \\"},
      {"invalid number", "número malformado"},
      {"invalid BOM", "marca de início (BOM) inválida"},
      {"comment", "comentário, que JSON não admite"},
      {"invalid literal", "valor que não é JSON"},
      {"end of input", "fim do texto antes do fim do JSON"},
  };
  // A number past what a double holds: the reader says so under an id of its own.
  constexpr int numero_transbordado = 406;
  const char* motivo = "símbolo fora do lugar";
  if (id == numero_transbordado) {
    motivo = "número grande demais";
  } else {
    for (const Motivo& m : motivos) {
      if (descricao.find(m.trecho) != std::string_view::npos) {
        motivo = m.texto;
        break;
      }
    }
  }
  return fmt::format("{} (byte {})", motivo, posicao);
}

// The mark's subtype; its bytes are the repeated key.
constexpr std::uint64_t subtipo_repeticao = 0x72;

// What a value costs once parsed, about: a value in a list, and its list's room to grow; a list
// or object with its own block; an object's member with its node and key; a text with its block.
constexpr std::size_t custo_valor = 2 * sizeof(Json);
constexpr std::size_t custo_conteiner = custo_valor + 64;
constexpr std::size_t custo_membro = 96;
constexpr std::size_t custo_texto = 48;

std::string repeticao_texto(std::string_view chave) {
  return "chave \"" + std::string(chave) + "\" repetida";
}

// A list or object opened inside `abertos` others: refused past json_profundidade_maxima.
void profundidade_conferir(std::size_t abertos) {
  if (abertos >= static_cast<std::size_t>(json_profundidade_maxima)) {
    throw ErroLeitura(fmt::format("JSON aninhado em mais de {} níveis", json_profundidade_maxima));
  }
}

// Builds the value of a text as nlohmann's parser does, without recursion and with no walk back
// over what it built: each object's repeated keys are told to `repetida` with that object once it
// is complete; nesting past json_profundidade_maxima and a value past its budget stop the parse.
template <class Repetida>
class Construtor {
 public:
  Construtor(Json& raiz, Repetida& repetida, OrcamentoJson* orcamento)
      : raiz_(raiz), repetida_(repetida), orcamento_(orcamento) {}

  bool null() { return valor(Json(nullptr)); }
  bool boolean(bool b) { return valor(Json(b)); }
  bool number_integer(Json::number_integer_t n) { return valor(Json(n)); }
  bool number_unsigned(Json::number_unsigned_t n) { return valor(Json(n)); }
  bool number_float(Json::number_float_t n, const Json::string_t&) { return valor(Json(n)); }
  bool string(Json::string_t& s) {
    cobrar(custo_texto + s.size());
    return valor(Json(std::move(s)));
  }
  bool binary(Json::binary_t& b) { return valor(Json(std::move(b))); }

  bool start_object(std::size_t) { return abrir(Json::object()); }
  bool start_array(std::size_t) { return abrir(Json::array()); }

  bool key(Json::string_t& k) {
    cobrar(custo_membro + k.size());
    Aberto& aberto = abertos_.back();
    auto [lugar, nova] = aberto.valor->template get_ref<Json::object_t&>().try_emplace(k);
    // A key given again takes its later value, as nlohmann's parser does.
    if (!nova) aberto.repetidas.push_back(std::move(k));
    membro_ = &lugar->second;
    return true;
  }

  bool end_object() {
    Aberto aberto = std::move(abertos_.back());
    abertos_.pop_back();
    for (const std::string& chave : aberto.repetidas) repetida_(*aberto.valor, chave);
    return true;
  }
  bool end_array() {
    abertos_.pop_back();
    return true;
  }

  bool parse_error(std::size_t posicao, const std::string&, const Json::exception& e) {
    throw ErroLeitura(json_recusa_texto(posicao, e.id, e.what()));
  }

 private:
  struct Aberto {
    Json* valor;
    std::vector<std::string> repetidas;
  };

  void cobrar(std::size_t bytes) {
    if (!orcamento_) return;
    OrcamentoJson& o = *orcamento_;
    o.usado += bytes;
    if (o.usado > o.bytes) {
      throw ErroTamanhoJson(
          fmt::format("JSON grande demais: ocuparia mais de {} MiB de memória depois de lido",
                      o.bytes / (1024 * 1024)));
    }
    while (o.tomar && o.passo + tomado_ < o.usado) {
      o.tomar(o.passo);
      tomado_ += o.passo;
    }
  }

  // The value's place: the root, the end of the open list, or the member of the last key.
  Json* colocar(Json&& v) {
    if (abertos_.empty()) {
      raiz_ = std::move(v);
      return &raiz_;
    }
    Json& aberto = *abertos_.back().valor;
    if (aberto.is_array()) {
      auto& lista = aberto.get_ref<Json::array_t&>();
      lista.push_back(std::move(v));
      return &lista.back();
    }
    *membro_ = std::move(v);
    return membro_;
  }

  bool valor(Json&& v) {
    cobrar(custo_valor);
    colocar(std::move(v));
    return true;
  }

  bool abrir(Json&& v) {
    profundidade_conferir(abertos_.size());
    cobrar(custo_conteiner);
    abertos_.push_back({colocar(std::move(v)), {}});
    return true;
  }

  Json& raiz_;
  Repetida& repetida_;
  OrcamentoJson* orcamento_;
  std::vector<Aberto> abertos_;
  Json* membro_ = nullptr;
  std::size_t tomado_ = 0;
};

template <class Repetida>
Json json_analisar(std::string_view texto, Repetida&& repetida,
                   OrcamentoJson* orcamento = nullptr) {
  Json raiz;
  Construtor<std::remove_reference_t<Repetida>> construtor(raiz, repetida, orcamento);
  Json::sax_parse(texto.begin(), texto.end(), &construtor);
  return raiz;
}

// Follows a text as nlohmann's parser reads it, building nothing but the values of the top-level
// members looked for: it holds the depth, the member whose value comes next and what it found.
class Conferidor {
 public:
  explicit Conferidor(std::span<const MembroProcurado> procurados)
      : procurados_(procurados), valores_(procurados.size()), vistos_(procurados.size()) {}

  bool null() {
    return valor([] { return Json(nullptr); });
  }
  bool boolean(bool b) {
    return valor([&] { return Json(b); });
  }
  bool number_integer(Json::number_integer_t n) {
    return valor([&] { return Json(n); });
  }
  bool number_unsigned(Json::number_unsigned_t n) {
    return valor([&] { return Json(n); });
  }
  bool number_float(Json::number_float_t n, const Json::string_t&) {
    return valor([&] { return Json(n); });
  }
  bool string(Json::string_t& s) {
    return valor([&] { return Json(std::move(s)); });
  }
  bool binary(Json::binary_t&) {
    return valor([] { return Json::binary({}); });
  }

  bool start_object(std::size_t) { return abrir(Json::object()); }
  bool start_array(std::size_t) { return abrir(Json::array()); }

  bool key(Json::string_t& k) {
    if (abertos_ != 1) return true;
    procurado_ = procurados_.size();
    for (std::size_t i = 0; i < procurados_.size(); ++i) {
      if (procurados_[i].chave != k) continue;
      if (vistos_[i] && !repetida_) repetida_ = k;
      vistos_[i] = true;
      procurado_ = i;
    }
    return true;
  }

  bool end_object() {
    // A repeated key is told once its object is whole, as json_ler tells it.
    if (--abertos_ == 0 && repetida_) throw ErroLeitura(repeticao_texto(*repetida_));
    return true;
  }
  bool end_array() {
    --abertos_;
    return true;
  }

  bool parse_error(std::size_t posicao, const std::string&, const Json::exception& e) {
    throw ErroLeitura(json_recusa_texto(posicao, e.id, e.what()));
  }

  bool raiz_objeto() const { return raiz_objeto_; }
  std::vector<std::optional<Json>> valores() && { return std::move(valores_); }

 private:
  // A value of the root object's member named last, kept when it is looked for.
  template <class Fazer>
  bool valor(Fazer&& fazer) {
    if (abertos_ == 1 && raiz_objeto_ && procurado_ < procurados_.size()) {
      if (procurados_[procurado_].valor) valores_[procurado_] = fazer();
      procurado_ = procurados_.size();
    }
    return true;
  }

  bool abrir(Json&& vazio) {
    profundidade_conferir(abertos_);
    if (abertos_ == 0) raiz_objeto_ = vazio.is_object();
    valor([&] { return std::move(vazio); });
    ++abertos_;
    return true;
  }

  std::span<const MembroProcurado> procurados_;
  std::vector<std::optional<Json>> valores_;
  std::vector<bool> vistos_;
  std::size_t procurado_ = SIZE_MAX;
  std::size_t abertos_ = 0;
  bool raiz_objeto_ = false;
  std::optional<std::string> repetida_;
};

bool json_espaco(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::size_t espacos_pular(std::string_view t, std::size_t i) {
  while (i < t.size() && json_espaco(t[i])) ++i;
  return i;
}

// Past the end of the text that opens at `i` (its quote), in valid JSON.
std::size_t texto_fim(std::string_view t, std::size_t i) {
  for (++i; i < t.size(); ++i) {
    if (t[i] == '\\') {
      ++i;
    } else if (t[i] == '"') {
      return i + 1;
    }
  }
  return t.size();
}

// Past the end of the value that starts at `i`, in valid JSON.
std::size_t valor_fim(std::string_view t, std::size_t i) {
  if (i >= t.size()) return i;
  if (t[i] == '"') return texto_fim(t, i);
  if (t[i] != '[' && t[i] != '{') {
    while (i < t.size() && !json_espaco(t[i]) && t[i] != ',' && t[i] != '}' && t[i] != ']') ++i;
    return i;
  }
  std::size_t abertos = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '"') {
      i = texto_fim(t, i);
      continue;
    }
    if (c == '[' || c == '{') {
      ++abertos;
    } else if ((c == ']' || c == '}') && --abertos == 0) {
      return i + 1;
    }
    ++i;
  }
  return i;
}

}  // namespace

std::optional<std::vector<std::optional<Json>>> json_membros_ler(
    std::string_view texto, std::span<const MembroProcurado> procurados) {
  Conferidor conferidor(procurados);
  Json::sax_parse(texto.begin(), texto.end(), &conferidor);
  if (!conferidor.raiz_objeto()) return std::nullopt;
  return std::move(conferidor).valores();
}

std::optional<TrechoJson> json_membro_trecho(std::string_view texto, std::string_view chave) {
  std::size_t i = espacos_pular(texto, 0);
  if (i >= texto.size() || texto[i] != '{') return std::nullopt;
  for (i = espacos_pular(texto, i + 1); i < texto.size() && texto[i] == '"';) {
    const std::size_t fim_chave = texto_fim(texto, i);
    const std::string_view crua = texto.substr(i + 1, fim_chave - i - 2);
    // A key with escapes is compared once they are read.
    const bool igual =
        crua.find('\\') == std::string_view::npos
            ? crua == chave
            : json_ler(texto.substr(i, fim_chave - i)).get_ref<const std::string&>() == chave;
    i = espacos_pular(texto, espacos_pular(texto, fim_chave) + 1);  // past the colon
    const std::size_t fim = valor_fim(texto, i);
    if (igual) return TrechoJson{i, fim - i};
    i = espacos_pular(texto, fim);
    if (i >= texto.size() || texto[i] != ',') break;
    i = espacos_pular(texto, i + 1);
  }
  return std::nullopt;
}

Json json_ler(std::string_view texto) {
  return json_analisar(texto, [](const Json&, const std::string& chave) -> void {
    throw ErroLeitura(repeticao_texto(chave));
  });
}

Json json_ler_ou_nulo(std::string_view texto) {
  try {
    return json_ler(texto);
  } catch (const ErroLeitura&) {
    return Json();
  }
}

Json json_ler_argumentos(std::string_view texto, OrcamentoJson* orcamento) {
  return json_analisar(
      texto,
      [](Json& objeto, const std::string& chave) {
        objeto[chave] =
            Json::binary(std::vector<std::uint8_t>(chave.begin(), chave.end()), subtipo_repeticao);
      },
      orcamento);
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
    case Json::value_t::string: {
      // A long text is named by its start: what a refusal quotes stays a line.
      constexpr std::size_t inicio = 40;
      const auto& t = v.get_ref<const std::string&>();
      if (t.size() <= inicio + 20) return "texto " + v.dump();
      std::size_t corte = inicio;
      while (corte > 0 && (static_cast<unsigned char>(t[corte]) & 0xC0) == 0x80) --corte;
      std::string comeco = Json(t.substr(0, corte)).dump();
      comeco.pop_back();  // its closing quote, after the ellipsis
      return fmt::format("texto {}…\" ({} bytes)", comeco, t.size());
    }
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
