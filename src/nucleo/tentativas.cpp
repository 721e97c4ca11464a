/*
 * Limits login attempts by keeping failure counts for each source and, within a source, for each
 * login key, with holds that grow while failures continue. Sources and their logins sit in lists
 * ordered from least to most recently touched and are found through maps of iterators. total_
 * counts both kinds of entry, so falhou evicts the stalest ones to stay within limite_. admitir
 * answers the seconds a caller must still wait, and acertou clears the login's count and remembers
 * the source as known.
 */
#include "nucleo/tentativas.hpp"

#include <algorithm>
#include <functional>

namespace zantu {

uint64_t TentativasLogin::login_chave(std::string_view login) {
  // A digest, so that a count costs the same whatever the length of what was typed; two logins
  // that share one share a count at one source only.
  std::string minusculo(login);
  // Only ASCII letters are folded, so Admin and ADMIN share a count while non-ASCII letters stay
  // distinct.
  for (char& c : minusculo) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return std::hash<std::string>{}(minusculo);
}

std::optional<int64_t> TentativasLogin::Sequencia::retida(Instante agora) const {
  if (agora >= livre_em) return std::nullopt;
  // Rounds up, so a hold with 1.2 s left reports 2 and never reports 0 while still held.
  return std::chrono::ceil<std::chrono::seconds>(livre_em - agora).count();
}

void TentativasLogin::Sequencia::contar(Instante agora, std::size_t maximo) {
  // Failures older than janela are forgotten, and a hold that ended at least janela ago is reset,
  // so the next burst starts again from espera_inicial. With maximo 5, the fifth failure inside
  // the window sets espera_inicial, and each later one doubles espera up to espera_maxima.
  std::erase_if(falhas, [&](Instante t) { return agora - t >= janela; });
  if (espera.count() > 0 && agora - livre_em >= janela) espera = {};
  falhas.push_back(agora);
  // Keeping at most maximo timestamps bounds memory however often one key fails.
  if (falhas.size() > maximo) falhas.erase(falhas.begin());
  if (espera.count() > 0 || falhas.size() >= maximo) {
    espera = espera.count() > 0 ? std::min(espera * 2, espera_maxima) : espera_inicial;
    livre_em = agora + espera;
  }
}

// Evicts from the least recently touched source: its oldest login count first, and the source
// itself only once it has none left. If that source is propria, nothing is removed and the answer
// is false. Needs a non-empty fontes_.
bool TentativasLogin::esquecer_mais_antiga(const Fonte* propria) {
  Fonte& f = fontes_.front();
  if (!f.logins.empty()) {
    f.por_login.erase(f.logins.front().login);
    f.logins.pop_front();
    --total_;
    return true;
  }
  if (&f == propria) return false;
  por_origem_.erase(f.origem);
  fontes_.pop_front();
  --total_;
  return true;
}

std::optional<int64_t> TentativasLogin::admitir(std::string_view origem, std::string_view login,
                                                Instante agora) const {
  const auto f = por_origem_.find(std::string(origem));
  if (f == por_origem_.end()) return std::nullopt;
  const Fonte& fonte = *f->second;
  // A hold on the source wins over one on the login; with neither, or with no record, the attempt
  // is admitted.
  if (auto resta = fonte.sequencia.retida(agora)) return resta;
  const auto it = fonte.por_login.find(login_chave(login));
  if (it == fonte.por_login.end()) return std::nullopt;
  return it->second->sequencia.retida(agora);
}

void TentativasLogin::falhou(std::string_view origem, std::string_view login, Instante agora) {
  const std::string chave_origem(origem);
  const uint64_t chave = login_chave(login);
  auto f = por_origem_.find(chave_origem);
  if (f == por_origem_.end()) {
    // Room for the source and its login's count, made from the sources heard from longest ago.
    while (total_ + 2 > limite_ && !fontes_.empty()) esquecer_mais_antiga(nullptr);
    f = por_origem_.emplace(chave_origem, fontes_.insert(fontes_.end(), Fonte{chave_origem})).first;
    ++total_;
  } else {
    // splice moves the existing source to the end, marking it most recently touched without
    // copying it.
    fontes_.splice(fontes_.end(), fontes_, f->second);
  }
  Fonte& fonte = *f->second;
  auto it = fonte.por_login.find(chave);
  if (it == fonte.por_login.end()) {
    // This source is the newest: it loses its own oldest count only when it is the last one left.
    while (total_ + 1 > limite_ && esquecer_mais_antiga(&fonte)) {
    }
    it = fonte.por_login.emplace(chave, fonte.logins.insert(fonte.logins.end(), Contagem{chave}))
             .first;
    ++total_;
  } else {
    fonte.logins.splice(fonte.logins.end(), fonte.logins, it->second);
  }
  // Each failure counts against both the source, with limit falhas_maximas_origem, and the login,
  // with limit falhas_maximas.
  fonte.sequencia.contar(agora, falhas_maximas_origem);
  it->second->sequencia.contar(agora, falhas_maximas);
}

namespace {
constexpr std::string_view prefixo_computador = "computador:";
}

std::string TentativasLogin::origem_computador(int64_t id) {
  return std::string(prefixo_computador) + std::to_string(id);
}

// Sources built by origem_computador are always known; others only after a success still kept in
// conhecidas_.
bool TentativasLogin::conhecida(std::string_view origem) const {
  return origem.starts_with(prefixo_computador) || conhecidas_.contains(std::string(origem));
}

void TentativasLogin::acertou(std::string_view origem, std::string_view login) {
  std::string chave_origem(origem);
  // When the table is full, the entry with the smallest success stamp, the one that succeeded
  // longest ago, makes room. sucessos_ grows by one with each success.
  if (!conhecidas_.contains(chave_origem) && conhecidas_.size() >= conhecidas_maximo) {
    conhecidas_.erase(
        std::min_element(conhecidas_.begin(), conhecidas_.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; }));
  }
  conhecidas_[std::move(chave_origem)] = ++sucessos_;
  const auto f = por_origem_.find(std::string(origem));
  if (f == por_origem_.end()) return;
  Fonte& fonte = *f->second;
  const auto it = fonte.por_login.find(login_chave(login));
  // Only the login's count is cleared; the source keeps its own sequence and its entry.
  if (it == fonte.por_login.end()) return;
  fonte.logins.erase(it->second);
  fonte.por_login.erase(it);
  --total_;
}

}  // namespace zantu
