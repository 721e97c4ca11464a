#include "nucleo/terminais.hpp"

#include <algorithm>

namespace zantu {

bool terminal_id_valido(std::string_view id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

void RegistroTerminais::registrar(const std::string& id, TerminalRegistro registro,
                                  const std::function<bool(const std::string& id)>& guardado) {
  auto it = entradas_.find(id);
  if (it == entradas_.end()) {
    if (entradas_.size() >= limite_) abrir_vaga(guardado);
    it = entradas_.emplace(id, Entrada{{}, ordem_.insert(ordem_.end(), id), 0}).first;
  } else {
    ordem_.splice(ordem_.end(), ordem_, it->second.lugar);
  }
  it->second.registro = std::move(registro);
  ++it->second.em_curso;
}

void RegistroTerminais::concluir(const std::string& id) {
  if (const auto it = entradas_.find(id); it != entradas_.end() && it->second.em_curso > 0) {
    --it->second.em_curso;
  }
}

void RegistroTerminais::abrir_vaga(const std::function<bool(const std::string& id)>& guardado) {
  if (ordem_.empty()) return;
  auto sai = ordem_.begin();
  for (auto i = ordem_.begin(); i != ordem_.end(); ++i) {
    if (entradas_.at(*i).em_curso == 0 && !guardado(*i)) {
      sai = i;
      break;
    }
  }
  entradas_.erase(*sai);
  ordem_.erase(sai);
}

void RegistroTerminais::para_cada(
    const std::function<void(const std::string& id, const TerminalRegistro&)>& f) const {
  for (const auto& [id, e] : entradas_) f(id, e.registro);
}

}  // namespace zantu
