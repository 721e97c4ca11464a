#include "nucleo/tentativas.hpp"

#include <algorithm>
#include <functional>

namespace zantu {

uint64_t TentativasLogin::login_chave(std::string_view login) {
  // A digest, so that a count costs the same whatever the length of what was typed; two logins
  // that share one share a count at one source only.
  std::string minusculo(login);
  for (char& c : minusculo) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::hash<std::string>{}(minusculo);
}

TentativasLogin::Fonte* TentativasLogin::fonte(std::string_view origem, bool criar) {
  const std::string chave(origem);
  if (const auto it = por_origem_.find(chave); it != por_origem_.end()) {
    fontes_.splice(fontes_.end(), fontes_, it->second);
    return &*it->second;
  }
  if (!criar) return nullptr;
  const auto f = fontes_.insert(fontes_.end(), Fonte{chave, {}, {}});
  por_origem_.emplace(chave, f);
  return &*f;
}

void TentativasLogin::esquecer_mais_antiga() {
  if (fontes_.empty()) return;
  Fonte& f = fontes_.front();
  if (!f.logins.empty()) {
    f.por_login.erase(f.logins.front().login);
    f.logins.pop_front();
    --total_;
  }
  if (f.logins.empty()) {
    por_origem_.erase(f.origem);
    fontes_.pop_front();
  }
}

std::optional<int64_t> TentativasLogin::admitir(std::string_view origem, std::string_view login,
                                                Instante agora) {
  const uint64_t chave = login_chave(login);
  Fonte* f = fonte(origem, true);
  auto it = f->por_login.find(chave);
  if (it == f->por_login.end()) {
    // Room is made before the new count goes in, from the source heard from longest ago; this one
    // is the newest, so it loses its own oldest count only when it is the last source left.
    while (total_ >= limite_ && total_ > 0) esquecer_mais_antiga();
    f = fonte(origem, true);
    const auto c = f->logins.insert(f->logins.end(), Contagem{chave, {}, {}, {}});
    it = f->por_login.emplace(chave, c).first;
    ++total_;
  } else {
    f->logins.splice(f->logins.end(), f->logins, it->second);
  }
  Contagem& c = *it->second;

  if (agora < c.livre_em) {
    const auto resta = std::chrono::ceil<std::chrono::seconds>(c.livre_em - agora);
    return resta.count();
  }
  std::erase_if(c.falhas, [&](Instante t) { return agora - t >= janela; });
  if (c.espera.count() > 0 && agora - c.livre_em >= janela) c.espera = {};

  c.falhas.push_back(agora);
  if (c.falhas.size() > falhas_maximas) c.falhas.erase(c.falhas.begin());
  if (c.espera.count() > 0 || c.falhas.size() >= falhas_maximas) {
    c.espera = c.espera.count() > 0 ? std::min(c.espera * 2, espera_maxima) : espera_inicial;
    c.livre_em = agora + c.espera;
  }
  return std::nullopt;
}

void TentativasLogin::acertou(std::string_view origem, std::string_view login) {
  const auto f = por_origem_.find(std::string(origem));
  if (f == por_origem_.end()) return;
  Fonte& fonte = *f->second;
  const auto it = fonte.por_login.find(login_chave(login));
  if (it == fonte.por_login.end()) return;
  fonte.logins.erase(it->second);
  fonte.por_login.erase(it);
  --total_;
  if (fonte.logins.empty()) {
    fontes_.erase(f->second);
    por_origem_.erase(f);
  }
}

}  // namespace zantu
