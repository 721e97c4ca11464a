#include "nucleo/texto.hpp"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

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
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

template <class Mapear>
std::string mapear_caixa(std::string_view s, Mapear mapear) {
  if (s.empty()) return {};
  UErrorCode erro = U_ZERO_ERROR;
  int32_t n16 = 0;
  u_strFromUTF8WithSub(nullptr, 0, &n16, s.data(), static_cast<int32_t>(s.size()), 0xFFFD, nullptr,
                       &erro);
  erro = U_ZERO_ERROR;
  std::vector<UChar> origem(static_cast<std::size_t>(n16) + 1);
  u_strFromUTF8WithSub(origem.data(), n16 + 1, &n16, s.data(), static_cast<int32_t>(s.size()),
                       0xFFFD, nullptr, &erro);
  if (U_FAILURE(erro)) return std::string(s);
  std::vector<UChar> destino(static_cast<std::size_t>(n16) * 3 + 8);
  erro = U_ZERO_ERROR;
  int32_t n =
      mapear(destino.data(), static_cast<int32_t>(destino.size()), origem.data(), n16, &erro);
  if (erro == U_BUFFER_OVERFLOW_ERROR) {
    destino.resize(static_cast<std::size_t>(n) + 1);
    erro = U_ZERO_ERROR;
    n = mapear(destino.data(), static_cast<int32_t>(destino.size()), origem.data(), n16, &erro);
  }
  if (U_FAILURE(erro)) return std::string(s);
  int32_t n8 = 0;
  erro = U_ZERO_ERROR;
  u_strToUTF8(nullptr, 0, &n8, destino.data(), n, &erro);
  std::string saida(static_cast<std::size_t>(n8), '\0');
  erro = U_ZERO_ERROR;
  u_strToUTF8(saida.data(), n8, &n8, destino.data(), n, &erro);
  if (U_FAILURE(erro) && erro != U_STRING_NOT_TERMINATED_WARNING) return std::string(s);
  return saida;
}
}  // namespace

std::string aparar(std::string_view s) {
  int32_t inicio = 0;
  const auto n = static_cast<int32_t>(s.size());
  while (inicio < n) {
    int32_t i = inicio;
    if (!branco(decodificar(s, i))) break;
    inicio = i;
  }
  // Scan forward, remembering where the last non-white character ended.
  int32_t fim = inicio;
  for (int32_t i = inicio; i < n;) {
    const UChar32 c = decodificar(s, i);
    if (!branco(c)) fim = i;
  }
  return std::string(
      s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(fim - inicio)));
}

std::size_t escalares_contar(std::string_view s) {
  std::size_t total = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(s.size());) {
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
      r += "\xEF\xBF\xBD";
    } else {
      r.append(s.substr(static_cast<std::size_t>(inicio), static_cast<std::size_t>(i - inicio)));
    }
  }
  return r;
}

std::string minusculas(std::string_view s) {
  return mapear_caixa(s, [](UChar* d, int32_t cap, const UChar* o, int32_t n, UErrorCode* e) {
    return u_strToLower(d, cap, o, n, "", e);
  });
}

std::string maiusculas(std::string_view s) {
  return mapear_caixa(s, [](UChar* d, int32_t cap, const UChar* o, int32_t n, UErrorCode* e) {
    return u_strToUpper(d, cap, o, n, "", e);
  });
}

}  // namespace zantu
