/*
 * Text rules on UTF-8, built on ICU. decodificar steps through the bytes one scalar value or
 * invalid sequence at a time, and trimming, counting, validation, repair and folding all use it.
 * Folding lower-cases ASCII directly and looks up the other scalar values below U+0800 in a table
 * built once. Every other character is folded on each call: it is decomposed, stripped of marks,
 * case-folded and stripped again. Case mapping goes through UTF-16 and back, and names are ordered
 * by per-thread pt_BR collators, with byte order when ICU gives none.
 */
#include "nucleo/texto.hpp"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <vector>

namespace zantu {

namespace {
// Decodes the scalar value at byte i; -1 (and a length of one byte) for an invalid sequence.
UChar32 decodificar(std::string_view s, int32_t& i) {
  UChar32 c;
  U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), i, static_cast<int32_t>(s.size()), c);
  return c;
}

bool branco(UChar32 c) {
  // The c >= 0 test keeps an invalid sequence from counting as white space, so aparar stops at it
  // and keeps it.
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

template <class Mapear>
std::string mapear_caixa(std::string_view s, Mapear mapear) {
  if (s.empty()) return {};
  UErrorCode erro = U_ZERO_ERROR;
  int32_t n16 = 0;
  // This first call only measures: n16 gets the UTF-16 length, and the overflow it reports is
  // reset.
  u_strFromUTF8WithSub(nullptr, 0, &n16, s.data(), static_cast<int32_t>(s.size()), 0xFFFD, nullptr,
                       &erro);
  erro = U_ZERO_ERROR;
  // The extra unit leaves room for the terminating zero.
  std::vector<UChar> origem(static_cast<std::size_t>(n16) + 1);
  // Invalid UTF-8 becomes U+FFFD here, so it comes out as U+FFFD in the result.
  u_strFromUTF8WithSub(origem.data(), n16 + 1, &n16, s.data(), static_cast<int32_t>(s.size()),
                       0xFFFD, nullptr, &erro);
  if (U_FAILURE(erro)) return std::string(s);
  // Full case mapping can make the text longer (ß gives SS), so three units per input unit plus
  // slack are tried first. On overflow, n holds the exact size and the mapping runs once more.
  std::vector<UChar> destino(static_cast<std::size_t>(n16) * 3 + 8);
  erro = U_ZERO_ERROR;
  int32_t n =
      mapear(destino.data(), static_cast<int32_t>(destino.size()), origem.data(), n16, &erro);
  if (erro == U_BUFFER_OVERFLOW_ERROR) {
    destino.resize(static_cast<std::size_t>(n) + 1);
    erro = U_ZERO_ERROR;
    n = mapear(destino.data(), static_cast<int32_t>(destino.size()), origem.data(), n16, &erro);
  }
  // Any failure returns the input unchanged.
  if (U_FAILURE(erro)) return std::string(s);
  int32_t n8 = 0;
  erro = U_ZERO_ERROR;
  // The length is measured, then the text is converted into a buffer of exactly that size. With no
  // room for a terminator ICU reports U_STRING_NOT_TERMINATED_WARNING, which is accepted.
  u_strToUTF8(nullptr, 0, &n8, destino.data(), n, &erro);
  std::string saida(static_cast<std::size_t>(n8), '\0');
  erro = U_ZERO_ERROR;
  u_strToUTF8(saida.data(), n8, &n8, destino.data(), n, &erro);
  if (U_FAILURE(erro) && erro != U_STRING_NOT_TERMINATED_WARNING) return std::string(s);
  return saida;
}
}  // namespace

namespace {

// NFD, then the combining marks left out. False when ICU fails (the caller keeps the text).
bool decompor_sem_marcas(const UChar* origem, int32_t n, UChar* destino, int32_t capacidade,
                         int32_t& tamanho) {
  UErrorCode erro = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&erro);
  if (U_FAILURE(erro)) return false;
  // A decomposition longer than 64 units fails here, and the caller then keeps the character.
  std::array<UChar, 64> decomposto;
  const int32_t nd = unorm2_normalize(nfd, origem, n, decomposto.data(),
                                      static_cast<int32_t>(decomposto.size()), &erro);
  if (U_FAILURE(erro)) return false;
  tamanho = 0;
  for (int32_t i = 0; i < nd;) {
    UChar32 c;
    U16_NEXT(decomposto.data(), i, nd, c);
    // General category M covers nonspacing, spacing and enclosing marks.
    if (U_GET_GC_MASK(c) & U_GC_M_MASK) continue;
    // Returns false rather than write past destino.
    if (tamanho + U16_LENGTH(c) > capacidade) return false;
    U16_APPEND_UNSAFE(destino, tamanho, c);
  }
  return true;
}

void utf8_acrescentar(std::string& saida, UChar32 c) {
  char bytes[U8_MAX_LENGTH];
  int32_t n = 0;
  U8_APPEND_UNSAFE(bytes, n, c);
  saida.append(bytes, static_cast<std::size_t>(n));
}

// One scalar value's fold. Folding can bring back a letter with a mark (İ folds to i and a dot),
// so the result is decomposed and stripped once more. Should ICU fail, the character stays.
std::string escalar_dobrar(UChar32 c) {
  // Two UTF-16 units hold any scalar value.
  std::array<UChar, 2> origem;
  int32_t n = 0;
  U16_APPEND_UNSAFE(origem.data(), n, c);
  std::array<UChar, 64> base, dobrado, final;
  int32_t nb = 0, nf = 0, nfinal = 0;
  // erro starts as a failure, so a failed first decomposition takes the fallback below.
  UErrorCode erro = U_ILLEGAL_ARGUMENT_ERROR;
  // Example: É (U+00C9) decomposes to E and U+0301, the mark goes, and folding gives e; the second
  // pass then finds nothing to strip.
  if (decompor_sem_marcas(origem.data(), n, base.data(), static_cast<int32_t>(base.size()), nb)) {
    erro = U_ZERO_ERROR;
    nf = u_strFoldCase(dobrado.data(), static_cast<int32_t>(dobrado.size()), base.data(), nb,
                       U_FOLD_CASE_DEFAULT, &erro);
  }
  std::string saida;
  if (U_FAILURE(erro) || !decompor_sem_marcas(dobrado.data(), nf, final.data(),
                                              static_cast<int32_t>(final.size()), nfinal)) {
    utf8_acrescentar(saida, c);
    return saida;
  }
  for (int32_t i = 0; i < nfinal;) {
    UChar32 x;
    U16_NEXT(final.data(), i, nfinal, x);
    utf8_acrescentar(saida, x);
  }
  return saida;
}

// Every scalar value decomposes and folds on its own (NFD only reorders marks, which all go), so
// the fold of a text is the fold of each of its characters. Those of two bytes in UTF-8 (Latin,
// Greek, Cyrillic, ...) are looked up: searches fold every row they read.
constexpr UChar32 tabela_fim = 0x800;
const std::array<std::string, tabela_fim - 0x80>& tabela_dobra() {
  // A function-local static is built once, on the first call from any thread. It holds 1,920
  // entries, one per scalar value from U+0080 to U+07FF.
  static const auto tabela = [] {
    std::array<std::string, tabela_fim - 0x80> t;
    for (UChar32 c = 0x80; c < tabela_fim; ++c)
      t[static_cast<std::size_t>(c - 0x80)] = escalar_dobrar(c);
    return t;
  }();
  return tabela;
}

}  // namespace

void dobrar_em(std::string_view s, std::string& saida) {
  const auto& tabela = tabela_dobra();
  // Only a size hint, since folding can make the text longer or shorter.
  saida.reserve(saida.size() + s.size());
  const auto n = static_cast<int32_t>(s.size());
  for (int32_t i = 0; i < n;) {
    const auto b = static_cast<unsigned char>(s[static_cast<std::size_t>(i)]);
    if (b < 0x80) {
      // In ASCII only A to Z change, so % and _ pass through and a LIKE pattern keeps its meaning.
      saida.push_back(static_cast<char>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b));
      ++i;
      continue;
    }
    const int32_t inicio = i;
    // decodificar moves i past the character or the invalid sequence.
    const UChar32 c = decodificar(s, i);
    if (c < 0) {
      // Invalid bytes are copied as they stand.
      saida.append(
          s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio)));
    } else if (c < tabela_fim) {
      saida += tabela[static_cast<std::size_t>(c - 0x80)];
    } else {
      // Above U+07FF the fold is computed on each call.
      saida += escalar_dobrar(c);
    }
  }
}

namespace {
// A collator for pt_BR, weighing case or not; none when ICU has no data for it.
struct Colador {
  UCollator* c = nullptr;
  explicit Colador(bool caixa) {
    UErrorCode erro = U_ZERO_ERROR;
    // On failure c stays null, and the callers then compare bytes.
    c = ucol_open("pt_BR", &erro);
    if (U_FAILURE(erro)) {
      c = nullptr;
      return;
    }
    // Secondary strength weighs letters and accents but not case.
    if (!caixa) ucol_setStrength(c, UCOL_SECONDARY);
  }
  Colador(const Colador&) = delete;
  ~Colador() {
    if (c) ucol_close(c);
  }
};
}  // namespace

int nomes_comparar(std::string_view a, std::string_view b, bool caixa) {
  // Each thread its own collators: no two threads ever compare through one.
  thread_local const Colador com_caixa(true), sem_caixa(false);
  if (UCollator* c = (caixa ? com_caixa : sem_caixa).c) {
    UErrorCode erro = U_ZERO_ERROR;
    const UCollationResult r = ucol_strcollUTF8(c, a.data(), static_cast<int32_t>(a.size()),
                                                b.data(), static_cast<int32_t>(b.size()), &erro);
    if (U_SUCCESS(erro)) return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
  }
  // Byte order is used when there is no collator or the comparison fails.
  const int r = a.compare(b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

std::string nomes_chave(std::string_view nome) {
  thread_local const Colador colador(true);
  // Without a collator the key is the name itself, ordered by its bytes as the fallback in
  // nomes_comparar orders names.
  if (!colador.c) return std::string(nome);
  // UTF-16 never has more units than the UTF-8 has bytes, so the text and its terminator fit.
  std::vector<UChar> u16(nome.size() + 1);
  UErrorCode erro = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8WithSub(u16.data(), static_cast<int32_t>(u16.size()), &n16, nome.data(),
                       static_cast<int32_t>(nome.size()), 0xFFFD, nullptr, &erro);
  if (U_FAILURE(erro)) return std::string(nome);
  // The first guess is four key bytes per unit. ucol_getSortKey returns the full length it needs,
  // terminating zero included, so a buffer that is too small is resized to that length and the
  // loop runs once more.
  std::string chave(static_cast<std::size_t>(n16) * 4 + 16, '\0');
  for (;;) {
    const int32_t n =
        ucol_getSortKey(colador.c, u16.data(), n16, reinterpret_cast<uint8_t*>(chave.data()),
                        static_cast<int32_t>(chave.size()));
    if (n <= static_cast<int32_t>(chave.size())) {
      // Without the terminating zero byte the key ends in.
      chave.resize(n > 0 ? static_cast<std::size_t>(n) - 1 : 0);
      return chave;
    }
    chave.resize(static_cast<std::size_t>(n));
  }
}

std::string dobrar(std::string_view s) {
  std::string saida;
  dobrar_em(s, saida);
  return saida;
}

std::string aparar(std::string_view s) {
  int32_t inicio = 0;
  const auto n = static_cast<int32_t>(s.size());
  while (inicio < n) {
    int32_t i = inicio;
    // An invalid sequence is never white, so trimming at the start stops there.
    if (!branco(decodificar(s, i))) break;
    inicio = i;
  }
  // Scan forward, remembering where the last non-white character ended.
  int32_t fim = inicio;
  for (int32_t i = inicio; i < n;) {
    const UChar32 c = decodificar(s, i);
    // Example: for "  a b " inicio is 2 and fim is 5, giving "a b". A text that is all white gives
    // fim equal to inicio, and so an empty string.
    if (!branco(c)) fim = i;
  }
  return std::string(
      s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(fim - inicio)));
}

std::size_t escalares_contar(std::string_view s) {
  std::size_t total = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
    // Each step takes one scalar value or one invalid sequence, and either counts as one.
    decodificar(s, i);
    ++total;
  }
  return total;
}

bool utf8_valido(std::string_view s) {
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
    if (decodificar(s, i) < 0) return false;
  }
  return true;
}

std::string utf8_reparar(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
    const int32_t inicio = i;
    if (decodificar(s, i) < 0) {
      // The UTF-8 encoding of U+FFFD, written once for each invalid sequence that decodificar
      // steps over.
      r += "\xEF\xBF\xBD";
    } else {
      r.append(s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio)));
    }
  }
  return r;
}

std::string minusculas(std::string_view s) {
  return mapear_caixa(s, [](UChar* d, int32_t cap, const UChar* o, int32_t n, UErrorCode* e) {
    // An empty locale name selects the root locale, so no language's special case rules apply.
    return u_strToLower(d, cap, o, n, "", e);
  });
}

std::string maiusculas(std::string_view s) {
  return mapear_caixa(s, [](UChar* d, int32_t cap, const UChar* o, int32_t n, UErrorCode* e) {
    return u_strToUpper(d, cap, o, n, "", e);
  });
}

}  // namespace zantu
