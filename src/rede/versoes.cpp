/*
 * Compares dotted versions, reads the version out of the program's `--version` output and builds
 * the clerk's refusal texts. versao_divergente_texto relies on versao_comparar to decide whether
 * the terminal or the server is the computer to update.
 */
#include "rede/versoes.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace zantu {

namespace {

bool so_digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Cuts off the text before the first dot and moves `resto` past that dot; with no dot, `resto`
// becomes empty. For "1.0.2" it returns "1" and leaves "0.2".
std::string_view parte(std::string_view& resto) {
  const auto ponto = resto.find('.');
  const std::string_view p = resto.substr(0, ponto);
  resto = ponto == std::string_view::npos ? std::string_view() : resto.substr(ponto + 1);
  return p;
}

// Strips leading zeros, then the longer digit string is the larger one, and equal lengths compare
// as text, so no length can overflow: "010" against "9" gives "10" against "9", hence 1. "000"
// becomes empty and equals "0".
int numeros_comparar(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

int versao_comparar(std::string_view a, std::string_view b) {
  while (!a.empty() || !b.empty()) {
    // When one side runs out first it is the older: "1.0" against "1.0.2" ends here with -1 after
    // two equal parts.
    if (a.empty()) return -1;
    if (b.empty()) return 1;
    const std::string_view pa = parte(a);
    const std::string_view pb = parte(b);
    // A part that is not all digits, such as "2rc", is compared byte by byte against the other.
    const int c = so_digitos(pa) && so_digitos(pb) ? numeros_comparar(pa, pb)
                                                   : (pa < pb ? -1 : (pa == pb ? 0 : 1));
    if (c != 0) return c;
  }
  return 0;
}

std::string versao_da_saida(std::string_view saida) {
  constexpr std::string_view nome = "Zantu OS ";
  const auto inicio = saida.find(nome);
  if (inicio == std::string_view::npos) return {};
  std::string_view v = saida.substr(inicio + nome.size());
  // The version ends at the first blank, tab or line break, or at the end of the output.
  v = v.substr(0, std::min(v.find_first_of(" \t\r\n"), v.size()));
  // At most what a version can be: digits, letters, dots, "-", "+", "~".
  const bool valida = !v.empty() && v.size() <= 64 && std::all_of(v.begin(), v.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
           c == '~';
  });
  return valida ? std::string(v) : std::string();
}

std::string versao_divergente_texto(std::string_view terminal, std::string_view servidor) {
  // Only a strictly older terminal is told to update itself; equal or newer versions get the text
  // naming the server.
  if (versao_comparar(terminal, servidor) < 0) {
    return fmt::format(
        "Nada foi gravado: este computador está com o Zantu OS {} e o servidor da rede com o {}. "
        "Atualize o Zantu OS deste computador para a versão {} e abra o programa de novo; até lá "
        "ele só consulta.",
        terminal, servidor, servidor);
  }
  return fmt::format(
      "Nada foi gravado: o servidor da rede está com o Zantu OS {} e este computador com o {}. "
      "Atualize o Zantu OS do computador servidor para a versão {}; até lá este computador só "
      "consulta.",
      servidor, terminal, terminal);
}

std::string servidor_atualizando_texto(std::string_view nova) {
  return fmt::format(
      "{} para o Zantu OS {} e não recebeu o pedido: nada foi gravado. Tente de novo em alguns "
      "segundos.",
      prefixo_servidor_atualizando, nova);
}

}  // namespace zantu
