#include "nucleo/busca.hpp"

#include "nucleo/texto.hpp"

namespace zantu {

namespace {

bool ascii_letra(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
bool ascii_digito(char ch) {
  return ch >= '0' && ch <= '9';
}

// The length of the character at byte i: a UTF-8 sequence, or one byte that starts none.
std::size_t caractere_tamanho(std::string_view s, std::size_t i) {
  std::size_t n = 1;
  if (static_cast<unsigned char>(s[i]) >= 0xC0) {
    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
  }
  return n;
}

// Whether the pattern (the engine's LIKE without ESCAPE, on folded texts: "%" any run of
// characters, "_" any one character, every other byte itself) is found anywhere in the text.
bool contem_padrao(std::string_view texto, std::string_view padrao) {
  // As LIKE '%' || padrao || '%': a star before it, and one after it, met once it is matched.
  std::size_t t = 0, p = 0, depois_estrela = 0, retomada = 0;
  while (true) {
    if (p == padrao.size()) return true;
    if (padrao[p] == '%') {
      depois_estrela = ++p;
      retomada = t;
    } else if (t < texto.size() && padrao[p] == '_') {
      t += caractere_tamanho(texto, t);
      ++p;
    } else if (t < texto.size() && padrao[p] == texto[t]) {
      ++t;
      ++p;
    } else if (retomada < texto.size()) {
      retomada += caractere_tamanho(texto, retomada);
      t = retomada;
      p = depois_estrela;
    } else {
      return false;
    }
  }
}

// Each line of a folded text: a field of its own, which no wildcard reaches past.
template <class F>
bool alguma_linha(std::string_view texto, F f) {
  for (std::size_t inicio = 0;;) {
    const std::size_t fim = texto.find('\n', inicio);
    if (f(texto.substr(inicio, fim == std::string_view::npos ? fim : fim - inicio))) return true;
    if (fim == std::string_view::npos) return false;
    inicio = fim + 1;
  }
}

}  // namespace

std::string digitos_de(std::string_view texto) {
  std::string digitos;
  for (char ch : texto) {
    if (ascii_digito(ch)) digitos.push_back(ch);
  }
  return digitos;
}

std::string alfanumericos_de(std::string_view texto) {
  std::string saida;
  for (char ch : texto) {
    if (ascii_digito(ch)) saida.push_back(ch);
    if (ascii_letra(ch)) saida.push_back(static_cast<char>(ch | 0x20));
  }
  return saida;
}

Busca::Busca(std::string_view texto) {
  const std::string dobrado = dobrar(texto);
  bool letras = false;
  // Words end at the characters of White_Space (those aparar removes).
  const auto branco = [&](std::size_t k) {
    return aparar(std::string_view(dobrado).substr(k, caractere_tamanho(dobrado, k))).empty();
  };
  std::size_t i = 0;
  while (i < dobrado.size() && palavras_.size() < palavras_maximo) {
    std::size_t fim = i;
    while (fim < dobrado.size() && !branco(fim)) fim += caractere_tamanho(dobrado, fim);
    if (fim > i) {
      Palavra p;
      p.dobrada = dobrado.substr(i, fim - i);
      p.curinga = p.dobrada.find_first_of("%_") != std::string::npos;
      p.digitos = digitos_de(p.dobrada);
      const std::string alfa = alfanumericos_de(p.dobrada);
      if (!p.digitos.empty() && p.digitos.size() < alfa.size()) p.documento = alfa;
      for (char ch : p.dobrada) {
        // Any byte of a character beyond ASCII may be a letter: not a phone typed in pieces.
        if (ascii_letra(ch) || static_cast<unsigned char>(ch) >= 0x80) letras = true;
      }
      palavras_.push_back(std::move(p));
    }
    i = fim < dobrado.size() ? fim + caractere_tamanho(dobrado, fim) : fim;
  }
  if (!letras) digitos_ = digitos_de(dobrado);
}

uint64_t Busca::todas() const {
  return (uint64_t{1} << palavras_.size()) - 1;
}

bool Busca::numero_inteiro(std::string_view numeros, std::size_t minimo) const {
  return minimo > 0 && digitos_.size() >= minimo && numeros.find(digitos_) != std::string::npos;
}

bool Busca::achada(const Palavra& p, std::span<const std::string_view> textos,
                   std::string_view numeros, std::size_t minimo) const {
  for (std::string_view t : textos) {
    if (p.curinga ? alguma_linha(t, [&](std::string_view l) { return contem_padrao(l, p.dobrada); })
                  : t.find(p.dobrada) != std::string_view::npos) {
      return true;
    }
  }
  if (minimo == 0) return false;
  if (p.digitos.size() >= minimo && numeros.find(p.digitos) != std::string_view::npos) return true;
  return p.documento.size() >= minimo && numeros.find(p.documento) != std::string_view::npos;
}

uint64_t Busca::achadas(std::span<const std::string_view> textos, std::string_view numeros,
                        std::size_t minimo) const {
  if (numero_inteiro(numeros, minimo)) return todas();
  uint64_t mascara = 0;
  for (std::size_t i = 0; i < palavras_.size(); ++i) {
    if (achada(palavras_[i], textos, numeros, minimo)) mascara |= uint64_t{1} << i;
  }
  return mascara;
}

bool Busca::confere(std::span<const std::string_view> textos, std::string_view numeros,
                    std::size_t minimo) const {
  if (numero_inteiro(numeros, minimo)) return true;
  for (const Palavra& p : palavras_) {
    if (!achada(p, textos, numeros, minimo)) return false;
  }
  return true;
}

}  // namespace zantu
