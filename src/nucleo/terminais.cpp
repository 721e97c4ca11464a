/*
 * Each session is kept under indexes that every change updates together: by token, per user
 * ordered by last use, per terminal in login order, and a set that ranks users for ending sessions
 * past the bound in all. Terminals that gain their first session or lose their last are listed in
 * mudancas_. On each registrar the registry takes that list and moves the listed entries between
 * two queues keyed by the order of their last request. An entry with a session sits in neither
 * queue and so is never shed.
 */
#include "nucleo/terminais.hpp"

#include <algorithm>

namespace zantu {

// ---- sessions -------------------------------------------------------------------------------

SessoesServidor::Vez SessoesServidor::vez_de(int64_t usuario, const PorUso& tokens) const {
  // The user's least recently used token is the first key of his map, so tokens must not be empty.
  // A std::set element cannot change in place, so the Vez is removed before the map changes and
  // inserted again after it.
  return {tokens.size(), tokens.begin()->first, usuario};
}

void SessoesServidor::emplace(const std::string& token, SessaoServidor sessao) {
  // Erasing first keeps a reused token from leaving stale entries in the per-user and per-terminal
  // indexes.
  erase(token);
  const int64_t usuario = sessao.sessao.id;
  if (const auto it = de_usuario_.find(usuario);
      it != de_usuario_.end() && it->second.size() >= por_usuario_) {
    // The token is copied because erase frees the map node that holds the string. Example: with
    // por_usuario_ at 16, a user already holding 16 sessions loses the one he used longest ago
    // before the new one is added.
    erase(std::string(it->second.begin()->second));
  }
  // The user first in vezes_ holds the most sessions, and among equals his oldest use is earliest;
  // that session of his ends. An empty vezes_ means there is no session to end.
  if (!vezes_.empty() && sessoes_.size() >= limite_) {
    const Vez& v = *vezes_.begin();
    erase(std::string(de_usuario_.at(v.usuario).begin()->second));
  }
  // Copied before sessao is moved into the map.
  const std::string terminal = sessao.terminal_id;
  const uint64_t uso = proximo_uso_++;
  sessoes_.emplace(token, Entrada{std::move(sessao), uso});
  PorUso& tokens = de_usuario_[usuario];
  // The user's old rank goes before his tokens change, since its count and oldest use are the
  // set's key.
  if (!tokens.empty()) vezes_.erase(vez_de(usuario, tokens));
  tokens.emplace(uso, token);
  vezes_.insert(vez_de(usuario, tokens));
  auto& do_terminal = de_terminal_[terminal];
  do_terminal.push_back(token);
  // Only a terminal's first session is reported, since later ones do not change whether it holds
  // any.
  if (do_terminal.size() == 1) mudou(terminal);
}

SessaoServidor* SessoesServidor::usar(const std::string& token) {
  const auto it = sessoes_.find(token);
  if (it == sessoes_.end()) return nullptr;
  const int64_t usuario = it->second.sessao.sessao.id;
  PorUso& tokens = de_usuario_.at(usuario);
  vezes_.erase(vez_de(usuario, tokens));
  // The node is re-keyed in place to the newest use, so the token string is not copied.
  auto no = tokens.extract(it->second.uso);
  it->second.uso = proximo_uso_++;
  no.key() = it->second.uso;
  tokens.insert(std::move(no));
  vezes_.insert(vez_de(usuario, tokens));
  return &it->second.sessao;
}

SessaoServidor* SessoesServidor::achar(const std::string& token) {
  const auto it = sessoes_.find(token);
  return it == sessoes_.end() ? nullptr : &it->second.sessao;
}

void SessoesServidor::erase(const std::string& token) {
  const auto it = sessoes_.find(token);
  if (it == sessoes_.end()) return;
  // Moved out because the entry is erased below, and the per-terminal index still needs the id.
  const std::string terminal = std::move(it->second.sessao.terminal_id);
  const int64_t usuario = it->second.sessao.sessao.id;
  const auto u = de_usuario_.find(usuario);
  vezes_.erase(vez_de(usuario, u->second));
  u->second.erase(it->second.uso);
  // The user's rank is rebuilt with one session fewer, or dropped with his last one.
  if (u->second.empty()) {
    de_usuario_.erase(u);
  } else {
    vezes_.insert(vez_de(usuario, u->second));
  }
  sessoes_.erase(it);
  const auto t = de_terminal_.find(terminal);
  if (t == de_terminal_.end()) return;
  // Removes the token and keeps the terminal's other tokens in login order.
  std::erase(t->second, token);
  if (t->second.empty()) {
    de_terminal_.erase(t);
    mudou(terminal);
  }
}

void SessoesServidor::clear() {
  sessoes_.clear();
  de_usuario_.clear();
  vezes_.clear();
  de_terminal_.clear();
  // Every terminal that held a session no longer does, so the registry must recheck them all.
  mudancas_ = {{}, true};
}

std::size_t SessoesServidor::quantas_de(const std::string& terminal) const {
  const auto it = de_terminal_.find(terminal);
  return it == de_terminal_.end() ? 0 : it->second.size();
}

const SessaoServidor* SessoesServidor::em_uso_de(const std::string& terminal) const {
  const auto it = de_terminal_.find(terminal);
  if (it == de_terminal_.end()) return nullptr;
  for (const std::string& token : it->second) {
    const SessaoServidor& s = sessoes_.at(token).sessao;
    // Ended sessions stay until their terminal is told, so the search runs in login order for the
    // first one not ended.
    if (!s.fim) return &s;
  }
  return nullptr;
}

void SessoesServidor::para_cada(
    const std::function<void(const std::string& token, const SessaoServidor&)>& f) const {
  for (const auto& [token, e] : sessoes_) f(token, e.sessao);
}

SessoesServidor::Mudancas SessoesServidor::mudancas_tomar() {
  return std::exchange(mudancas_, {});
}

void SessoesServidor::mudou(const std::string& terminal) {
  if (mudancas_.todos) return;
  // Each change comes from a request, and every request takes the changes: the list stays short
  // unless nobody takes them, and then a whole review costs no more than the list would.
  if (mudancas_.terminais.size() >= limite_) {
    mudancas_ = {{}, true};
    return;
  }
  mudancas_.terminais.push_back(terminal);
}

// ---- registry -------------------------------------------------------------------------------

bool terminal_id_valido(std::string_view id) {
  // Example: "00ff3a9b12c4d5e6" passes. Upper-case letters, or 15 characters, fail.
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::map<uint64_t, std::string>* RegistroTerminais::fila(const Entrada& e) {
  if (e.com_sessao) return nullptr;
  return e.em_curso > 0 ? &ocupados_ : &livres_;
}

void RegistroTerminais::retirar(const Entrada& e) {
  // retirar must run before, and colocar after, any change to com_sessao, em_curso or visto, since
  // those choose the queue and its key.
  if (auto* f = fila(e)) f->erase(e.visto);
}

void RegistroTerminais::colocar(const std::string& id, const Entrada& e) {
  if (auto* f = fila(e)) f->emplace(e.visto, id);
}

void RegistroTerminais::sessoes_acompanhar(SessoesServidor& sessoes) {
  const auto atualizar = [&](const std::string& id, Entrada& e) {
    // Any session, ended or not, keeps the terminal from being shed.
    const bool com_sessao = sessoes.quantas_de(id) > 0;
    if (com_sessao == e.com_sessao) return;
    retirar(e);
    e.com_sessao = com_sessao;
    colocar(id, e);
  };
  SessoesServidor::Mudancas m = sessoes.mudancas_tomar();
  if (m.todos) {
    for (auto& [id, e] : entradas_) atualizar(id, e);
    return;
  }
  for (const std::string& id : m.terminais) {
    // Listed terminals that are not registered are skipped; registrar reads their sessions when it
    // adds them.
    if (const auto it = entradas_.find(id); it != entradas_.end()) atualizar(id, it->second);
  }
}

bool RegistroTerminais::abrir_vaga() {
  // An idle terminal seen longest ago goes first, then one with a request running. Nothing goes
  // when every terminal holds a session.
  auto* f = !livres_.empty() ? &livres_ : !ocupados_.empty() ? &ocupados_ : nullptr;
  if (!f) return false;
  entradas_.erase(f->begin()->second);
  f->erase(f->begin());
  return true;
}

bool RegistroTerminais::registrar(const std::string& id, TerminalRegistro registro,
                                  SessoesServidor& sessoes) {
  // Synced first, so a terminal that lost its last session can be shed and one that gained a
  // session cannot.
  sessoes_acompanhar(sessoes);
  auto it = entradas_.find(id);
  if (it == entradas_.end()) {
    if (entradas_.size() >= limite_ && !abrir_vaga()) return false;
    it = entradas_.emplace(id, Entrada{}).first;
    it->second.com_sessao = sessoes.quantas_de(id) > 0;
  } else {
    // Taken out under the old visto, which changes below.
    retirar(it->second);
  }
  Entrada& e = it->second;
  e.registro = std::move(registro);
  e.visto = proximo_visto_++;
  ++e.em_curso;
  colocar(id, e);
  return true;
}

void RegistroTerminais::concluir(const std::string& id) {
  const auto it = entradas_.find(id);
  // An unknown id, or one with no request counted, is ignored, so the count never goes below zero.
  if (it == entradas_.end() || it->second.em_curso == 0) return;
  retirar(it->second);
  --it->second.em_curso;
  colocar(id, it->second);
}

void RegistroTerminais::para_cada(
    const std::function<void(const std::string& id, const TerminalRegistro&)>& f) const {
  // The order is by id, since entradas_ is a std::map.
  for (const auto& [id, e] : entradas_) f(id, e.registro);
}

}  // namespace zantu
