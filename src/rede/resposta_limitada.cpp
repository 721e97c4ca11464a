#include "rede/resposta_limitada.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zantu {

void RespostaLimitada::anunciar(std::size_t tamanho) {
  if (tamanho == 0 || tamanho > maximo_ || this->tamanho() > 0) return;
  atual_.reserve(tamanho);
  anunciado_ = true;
}

bool RespostaLimitada::receber(std::string_view dados) {
  if (dados.size() > maximo_ - std::min(maximo_, tamanho())) {
    passou_ = true;
    return false;
  }
  while (!dados.empty()) {
    if (atual_.size() == atual_.capacity()) abrir_espaco();
    const std::size_t n = std::min(dados.size(), atual_.capacity() - atual_.size());
    atual_.append(dados.data(), n);
    dados.remove_prefix(n);
  }
  return true;
}

// Called with the room full and bytes still to take, which the bound allows.
void RespostaLimitada::abrir_espaco() {
  const std::size_t livre = maximo_ - tamanho();
  std::string novo;
  if (blocos_.empty() && !anunciado_ && atual_.capacity() < bloco) {
    // The first block grows as a text does, so that a small answer takes little room; its room is
    // asked of an empty text, which gets what it asks.
    novo.reserve(std::min(
        {std::max<std::size_t>(2 * atual_.capacity(), 16 * 1024), bloco, atual_.size() + livre}));
    novo.append(atual_);
  } else {
    novo.reserve(std::min(bloco, livre));
    guardados_ += atual_.size();
    reservado_blocos_ += atual_.capacity();
    blocos_.push_back(std::move(atual_));
  }
  atual_ = std::move(novo);
}

std::string RespostaLimitada::concluir() && {
  if (blocos_.empty()) return std::move(atual_);
  std::string tudo;
  tudo.reserve(tamanho());
  for (std::string& b : blocos_) {
    tudo.append(b);
    std::string().swap(b);
  }
  tudo.append(atual_);
  std::string().swap(atual_);
  blocos_.clear();
  return tudo;
}

std::string tamanho_texto(std::size_t bytes) {
  if (bytes >= 1024 * 1024) return fmt::format("{} MB", bytes / (1024 * 1024));
  return fmt::format("{} KB", std::max<std::size_t>(1, bytes / 1024));
}

}  // namespace zantu
