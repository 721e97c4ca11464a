// The daily thread and the backup on exit, with the clock and the waits replaced: the first check
// after 5 s, then hourly; one backup a day whatever made it; none on a terminal.
#include <gtest/gtest.h>

#include <mutex>

#include "apoio_backup.hpp"
#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "servicos/backup/agendador.hpp"
#include "servicos/backup/backup.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {
namespace {

using namespace teste;

Instante dia(int d, int hora) {
  std::tm tm{};
  tm.tm_year = 2024 - 1900;
  tm.tm_mon = 2;
  tm.tm_mday = d;
  tm.tm_hour = hora;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class Agendador : public testing::Test {
 protected:
  LojaTeste loja;
  ~Agendador() override { relogio_fixar(std::nullopt); }

  std::vector<std::string> motivos() {
    std::vector<std::string> m;
    for (const auto& a : backups_listar(loja.backups())) {
      ArquivoAberto f = ArquivoAberto::abrir_leitura(a.caminho);
      ZipLeitura z(f);
      const Json j = Json::parse(z.ler(*z.localizar("backup.json"), 4096, ""));
      m.insert(m.begin(), j["motivo"].get<std::string>());
    }
    return m;
  }
  void modo(const char* m) { config_gravar(*loja.estado->banco.travar(), "sistema.modo", m); }
};

TEST_F(Agendador, OneBackupADayFirstFiveSecondsInThenHourly) {
  // Each wait stands for time passing: the clock moves to the instant the wait would end at.
  const std::vector<Instante> relogio = {dia(5, 8), dia(5, 9), dia(5, 23), dia(6, 0), dia(6, 1)};
  std::mutex m;
  std::vector<std::chrono::seconds> esperas;
  relogio_fixar(dia(5, 8));
  {
    auto b = loja.estado->banco.travar();
    config_gravar(*b, "backup.ultimo", "2024-03-04 18:00:00");
  }
  BackupDiario diario(*loja.estado, [&](std::chrono::seconds d, std::stop_token) {
    std::lock_guard trava(m);
    if (esperas.size() == relogio.size()) return false;  // the process ends
    relogio_fixar(relogio[esperas.size()]);
    esperas.push_back(d);
    return true;
  });
  diario.iniciar();
  // Checks: day 5 08:00 (yesterday's backup only: one), 09:00 and 23:00 (done), day 6 00:00 (a new
  // day: one), 01:00 (done).
  diario.parar();
  std::lock_guard trava(m);
  EXPECT_EQ(esperas,
            (std::vector<std::chrono::seconds>{
                std::chrono::seconds(5), std::chrono::seconds(3600), std::chrono::seconds(3600),
                std::chrono::seconds(3600), std::chrono::seconds(3600)}));
  EXPECT_EQ(motivos(), (std::vector<std::string>{"automático do dia", "automático do dia"}));
  EXPECT_EQ(config_obter(*loja.estado->banco.travar(), "backup.ultimo"), "2024-03-06 00:00:00");
}

TEST_F(Agendador, AnyBackupOfTheDayCountsAndAFailedOneIsTriedAgain) {
  relogio_fixar(dia(5, 8));
  ASSERT_TRUE(backup_gravar(loja.estado->banco, loja.pasta, motivo_manual));
  EXPECT_FALSE(backup_diario_verificar(*loja.estado));

  // A failure leaves the day undone: the next check tries again.
  relogio_fixar(dia(6, 8));
  fs::rename(loja.backups(), loja.temp.caminho() / "guardado");
  escrever(loja.backups(), "a pasta virou arquivo");
  EXPECT_TRUE(backup_diario_verificar(*loja.estado));
  EXPECT_EQ(config_obter(*loja.estado->banco.travar(), "backup.ultimo"), "2024-03-05 08:00:00");
  fs::remove(loja.backups());
  EXPECT_TRUE(backup_diario_verificar(*loja.estado));
  EXPECT_FALSE(backup_diario_verificar(*loja.estado));
}

TEST_F(Agendador, ATerminalMakesNoBackupNeitherDailyNorOnExit) {
  modo("terminal");
  EXPECT_FALSE(backup_diario_verificar(*loja.estado));
  backup_ao_fechar(*loja.estado);
  EXPECT_TRUE(backups_listar(loja.backups()).empty());

  modo("servidor");
  backup_ao_fechar(*loja.estado);
  EXPECT_EQ(motivos(), std::vector<std::string>{"ao fechar"});
}

TEST_F(Agendador, StoppingWakesTheThreadFromItsWait) {
  BackupDiario diario(*loja.estado);
  diario.iniciar();
  diario.parar();  // returns at once: the real wait of 5 s is interrupted
  diario.parar();
  EXPECT_TRUE(backups_listar(loja.backups()).empty());
}

}  // namespace
}  // namespace zantu
