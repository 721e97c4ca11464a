#include "rede/resposta_limitada.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <bit>

namespace zantu {

std::size_t resposta_limitada_receber(char* dados, std::size_t tamanho, std::size_t n,
                                      void* destino) {
  auto& r = *static_cast<RespostaLimitada*>(destino);
  const std::size_t bytes = tamanho * n;
  if (bytes > r.maximo - std::min(r.maximo, r.corpo.size())) {
    r.passou = true;
    return 0;
  }
  const std::size_t preciso = r.corpo.size() + bytes;
  if (preciso > r.corpo.capacity()) {
    // Room in powers of two, as a text grows, but never past the bound: a text's own growth would
    // double past it. Room asked of an empty text is what it gets.
    std::string maior;
    maior.reserve(std::min(r.maximo, std::bit_ceil(preciso)));
    maior.append(r.corpo);
    r.corpo.swap(maior);
  }
  r.corpo.append(dados, bytes);
  return bytes;
}

std::string tamanho_texto(std::size_t bytes) {
  if (bytes >= 1024 * 1024) return fmt::format("{} MB", bytes / (1024 * 1024));
  return fmt::format("{} KB", std::max<std::size_t>(1, bytes / 1024));
}

}  // namespace zantu
