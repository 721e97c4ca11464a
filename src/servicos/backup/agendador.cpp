/*
 * Runs the backups the program makes by itself: a daily check on a background thread, and one on
 * exit, both skipped when the mode is terminal. BackupDiario owns a jthread whose body,
 * backup_diario_executar, waits the first delay and then runs backup_diario_verificar after every
 * hourly wait, until a stop is requested. The wait function can be replaced, and esperar is the
 * default. The check reads backup.ultimo under the database lock and releases the lock before
 * backup_gravar, which takes it again itself.
 */
#include "servicos/backup/agendador.hpp"

#include <condition_variable>
#include <mutex>

#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/modo.hpp"
#include "servicos/backup/backup.hpp"

namespace zantu {

namespace {

constexpr auto modo_terminal = static_cast<uint8_t>(Modo::terminal);

// Nothing ever notifies this condition variable, and the predicate is always false, so wait_for
// returns only when the time runs out or the stop_token overload wakes it on a stop request. It
// answers true only when the whole duration passed without a stop.
bool esperar(std::chrono::seconds duracao, std::stop_token parada) {
  std::mutex m;
  std::condition_variable_any cv;
  std::unique_lock trava(m);
  cv.wait_for(trava, parada, duracao, [] { return false; });
  return !parada.stop_requested();
}

}  // namespace

bool backup_diario_verificar(AppState& estado) {
  if (sistema_modo_consultar(estado) == modo_terminal) return false;
  try {
    // The lock lives only inside this try block, so it is already released when backup_gravar
    // needs to take it.
    auto banco = estado.banco.travar();
    const std::string hoje = data_hoje();
    const auto ultimo = config_obter(*banco, "backup.ultimo");
    // A backup with any motive that succeeded today sets backup.ultimo, so a manual backup also
    // counts for the day.
    if (ultimo && ultimo->starts_with(hoje)) return false;
  } catch (const Falha&) {
    return false;
  }
  (void)backup_gravar(estado.banco, estado.pasta_dados, motivo_diario);
  return true;
}

void backup_ao_fechar(AppState& estado) {
  if (sistema_modo_consultar(estado) == modo_terminal) return;
  (void)backup_gravar(estado.banco, estado.pasta_dados, motivo_ao_fechar);
}

BackupDiario::BackupDiario(AppState& estado, Espera espera)
    : estado_(estado), espera_(espera ? std::move(espera) : Espera(esperar)) {}

BackupDiario::~BackupDiario() {
  parar();
}

void BackupDiario::iniciar() {
  if (thread_.joinable()) return;
  // The thread uses this object, so it must be joined before destruction, which the destructor
  // does through parar().
  thread_ = std::jthread([this](std::stop_token parada) { executar(parada); });
}

void BackupDiario::parar() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  thread_.join();
}

void BackupDiario::executar(std::stop_token parada) {
  backup_diario_executar(estado_, std::move(parada), espera_);
}

void backup_diario_executar(AppState& estado, std::stop_token parada,
                            const BackupDiario::Espera& espera) {
  // The conditional yields a temporary Espera, and the const reference extends its life, so the
  // default wait is built once per run.
  const BackupDiario::Espera& aguardar = espera ? espera : BackupDiario::Espera(esperar);
  // The first check comes 5 s after start. A stop during any wait ends the loop without another
  // check.
  if (!aguardar(backup_diario_primeira_espera, parada)) return;
  for (;;) {
    backup_diario_verificar(estado);
    if (!aguardar(backup_diario_intervalo, parada)) return;
  }
}

}  // namespace zantu
