/*
 * Compares the address's first letters, lowered, against four allowed scheme prefixes; a match
 * with any of them allows the address.
 */
#include "shell/links.hpp"

#include <array>
#include <cctype>

namespace zantu {

bool link_permitido(std::string_view url) {
  constexpr std::array<std::string_view, 4> prefixos{"mailto:", "tel:", "http://", "https://"};
  for (std::string_view p : prefixos) {
    if (url.size() < p.size()) continue;
    bool igual = true;
    for (std::size_t i = 0; i < p.size() && igual; ++i) {
      igual = std::tolower(static_cast<unsigned char>(url[i])) == p[i];
    }
    if (igual) return true;
  }
  return false;
}

}  // namespace zantu
