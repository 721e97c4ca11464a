/*
 * Holds the announced trade name in one function-local Protegido string, which is set directly or
 * reloaded from the settings store.
 */
#include "nucleo/empresa_nome.hpp"

#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/protegido.hpp"

namespace zantu {

namespace {

Protegido<std::string>& empresa_nome() {
  static Protegido<std::string> nome;
  return nome;
}

}  // namespace

void empresa_nome_atualizar(std::string nome_fantasia) {
  empresa_nome().trocar(std::move(nome_fantasia));
}

std::string empresa_nome_atual() {
  return empresa_nome().copiar();
}

// The database lock ends with the try block, before the name's own lock is taken, so the two are
// never held together.
void empresa_nome_recarregar(AppState& estado) {
  std::string nome;
  try {
    auto banco = estado.banco.travar();
    nome = config_obter(*banco, "empresa.nome_fantasia").value_or(std::string());
  } catch (const Falha&) {
    // An unreadable record announces the empty name.
  }
  empresa_nome_atualizar(std::move(nome));
}

}  // namespace zantu
