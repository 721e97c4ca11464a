#pragma once
// The backups the program makes by itself: one a day, from a thread of its own, and one when the
// application exits. A terminal makes neither, and neither reports to anybody: the writer's
// bookkeeping (backup.ultimo, backup.ultimo_erro) is their only trace.
//
// For the desktop start-up: build one BackupDiario after AppState and call iniciar() last in setup;
// on exit call parar() (it wakes and joins the thread, waiting for a backup in progress), then
// backup_ao_fechar(), then destroy AppState.
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

#include "nucleo/estado.hpp"

namespace zantu {

inline constexpr std::chrono::seconds backup_diario_primeira_espera{5};
inline constexpr std::chrono::seconds backup_diario_intervalo{3600};

// One check of the daily thread: unless the computer is a terminal, makes a backup "automático do
// dia" when no backup of any kind succeeded today (backup.ultimo does not begin with today's
// date). A failed read of backup.ultimo skips the check. Answers whether a backup was attempted.
bool backup_diario_verificar(AppState& estado);

// The backup "ao fechar", unless the computer is a terminal; its outcome is only recorded. Blocks
// until the archive is written.
void backup_ao_fechar(AppState& estado);

// The daily-backup thread: the first check 5 s after iniciar(), then one every hour.
class BackupDiario {
 public:
  // Waits `duracao` unless a stop is requested first; answers false when stopped. Tests pass their
  // own, so that no test sleeps.
  using Espera = std::function<bool(std::chrono::seconds duracao, std::stop_token parada)>;

  explicit BackupDiario(AppState& estado, Espera espera = {});
  ~BackupDiario();  // parar()
  BackupDiario(const BackupDiario&) = delete;

  // Starts the thread (once; later calls do nothing while it runs).
  void iniciar();
  // Wakes the thread and joins it; safe to call more than once.
  void parar();

 private:
  void executar(std::stop_token parada);

  AppState& estado_;
  Espera espera_;
  std::jthread thread_;
};

// The daily thread's body, for a caller that owns the thread itself (the desktop start-up): returns
// soon after a stop is requested. Without `espera` it really waits.
void backup_diario_executar(AppState& estado, std::stop_token parada,
                            const BackupDiario::Espera& espera = {});

}  // namespace zantu
