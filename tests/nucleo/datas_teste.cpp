/*
 * Tests the calendar helpers and the clock. data_ler accepts only an exact YYYY-MM-DD naming a
 * real day, data_texto gives that same text back, and data_validar raises Falha quoting what it
 * was given. Leap years and month lengths follow the Gregorian rules, and data_somar_meses clamps
 * the day to the end of the target month. relogio_fixar pins the clock until it is given nullopt;
 * the Relogio fixture does that after each test, so a pinned instant never leaks into later ones.
 */
#include <gtest/gtest.h>

#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {
namespace {

using namespace std::chrono;

// Each rejected text breaks one rule: a day that does not exist, another separator, missing zero
// padding, a time part, surrounding space, a sign or non-ASCII digits.
TEST(Datas, LeSoDatasCanonicasQueExistem) {
  const struct {
    const char* texto;
    std::optional<Data> esperado;
  } casos[] = {
      {"2024-02-29", Data{2024, 2, 29}},
      {"2000-02-29", Data{2000, 2, 29}},
      {"2025-12-31", Data{2025, 12, 31}},
      {"0001-01-01", Data{1, 1, 1}},
      {"9999-12-31", Data{9999, 12, 31}},
      {"2023-02-29", std::nullopt},
      {"1900-02-29", std::nullopt},
      {"2024-13-01", std::nullopt},
      {"2024-00-10", std::nullopt},
      {"2024-04-31", std::nullopt},
      {"2024-04-00", std::nullopt},
      {"31/12/2024", std::nullopt},
      {"", std::nullopt},
      {"2024-01-01 10:00", std::nullopt},
      {"2024-01-01T10:00:00", std::nullopt},
      {"2024-1-01", std::nullopt},
      {"2024-01-1", std::nullopt},
      {"24-01-01", std::nullopt},
      {" 2024-01-01", std::nullopt},
      {"2024-01-01 ", std::nullopt},
      {"2024-+1-01", std::nullopt},
      {"2024/01/01", std::nullopt},
      {"２０２４-01-01", std::nullopt},
  };
  for (const auto& c : casos) {
    const std::optional<Data> d = data_ler(c.texto);
    ASSERT_EQ(d.has_value(), c.esperado.has_value()) << '"' << c.texto << '"';
    if (d) {
      EXPECT_EQ(d->ano, c.esperado->ano) << c.texto;
      EXPECT_EQ(d->mes, c.esperado->mes) << c.texto;
      EXPECT_EQ(d->dia, c.esperado->dia) << c.texto;
      // Accepted texts are already canonical, so formatting the parsed date must reproduce them
      // exactly.
      EXPECT_EQ(data_texto(*d), c.texto);
    }
    if (c.esperado) {
      EXPECT_NO_THROW(data_validar(c.texto)) << c.texto;
    } else {
      try {
        data_validar(c.texto);
        ADD_FAILURE() << "aceitou \"" << c.texto << '"';
      } catch (const Falha& f) {
        // The text is echoed exactly as received, spaces and all.
        EXPECT_EQ(f.what(), std::string("Data inválida: ") + c.texto);
      }
    }
  }
}

TEST(Datas, Calendario) {
  const struct {
    int ano;
    bool bissexto;
  } anos[] = {{2024, true}, {2023, false}, {2000, true}, {1900, false}, {2100, false}, {0, true}};
  for (const auto& c : anos) {
    EXPECT_EQ(ano_bissexto(c.ano), c.bissexto) << c.ano;
    EXPECT_EQ(dias_no_mes(c.ano, 2), c.bissexto ? 29u : 28u) << c.ano;
  }
  EXPECT_EQ(dias_no_mes(2025, 4), 30u);
  EXPECT_EQ(dias_no_mes(2025, 12), 31u);
  // The year is zero-padded to four digits.
  EXPECT_EQ(data_texto(Data{5, 1, 2}), "0005-01-02");
}

// 2025-01-31 plus 1 month clamps 31 to 28, but plus 2 gives 03-31: the day is clamped from the
// start date, not carried along. Going back 25 months from 2025-01-15 is two years and one month,
// 2022-12-15; 9999-12 plus one month prints a five-digit year.
TEST(Datas, SomarMesesCortaNoFimDoMes) {
  const struct {
    Data inicio;
    int meses;
    const char* esperado;
  } casos[] = {
      {{2025, 1, 31}, 1, "2025-02-28"},   {{2024, 1, 31}, 1, "2024-02-29"},
      {{2025, 1, 31}, 2, "2025-03-31"},   {{2025, 1, 31}, 3, "2025-04-30"},
      {{2025, 10, 31}, 3, "2026-01-31"},  {{2024, 2, 29}, 12, "2025-02-28"},
      {{2024, 2, 29}, 48, "2028-02-29"},  {{2025, 6, 15}, 0, "2025-06-15"},
      {{2025, 3, 31}, -1, "2025-02-28"},  {{2025, 1, 15}, -1, "2024-12-15"},
      {{2025, 1, 15}, -25, "2022-12-15"}, {{9999, 12, 1}, 1, "10000-01-01"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(data_texto(data_somar_meses(c.inicio, c.meses)), c.esperado)
        << data_texto(c.inicio) << " + " << c.meses;
  }
}

class Relogio : public testing::Test {
 protected:
  // Unpins the clock even when a test fails midway.
  void TearDown() override { relogio_fixar(std::nullopt); }
};

// Tests run with TZ=America/Sao_Paulo: UTC-3 today, UTC-2 in the summers up to 2019.
TEST_F(Relogio, HojeEAgoraEmHorarioLocal) {
  // 2025-03-08 01:30 UTC minus three hours is 22:30 on the 7th; in January 2018, summer time at
  // UTC-2, 02:00 UTC is exactly local midnight.
  const struct {
    sys_seconds utc;
    const char* hoje;
    const char* agora;
  } casos[] = {
      {sys_days{2025y / March / 8} + 1h + 30min, "2025-03-07", "2025-03-07 22:30:00"},
      {sys_days{2025y / March / 8} + 2h + 59min + 59s, "2025-03-07", "2025-03-07 23:59:59"},
      {sys_days{2025y / March / 8} + 3h, "2025-03-08", "2025-03-08 00:00:00"},
      {sys_days{2025y / January / 1} + 2h, "2024-12-31", "2024-12-31 23:00:00"},
      {sys_days{2018y / January / 15} + 1h + 30min, "2018-01-14", "2018-01-14 23:30:00"},
      {sys_days{2018y / January / 15} + 2h, "2018-01-15", "2018-01-15 00:00:00"},
  };
  for (const auto& c : casos) {
    relogio_fixar(c.utc);
    EXPECT_EQ(relogio_agora(), c.utc);
    EXPECT_EQ(data_hoje(), c.hoje);
    EXPECT_EQ(data_hora_agora(), c.agora);
  }
}

TEST_F(Relogio, SemFixarVoltaAoRelogioDoSistema) {
  const Instante fixo = sys_days{2001y / January / 1};
  relogio_fixar(fixo);
  ASSERT_EQ(relogio_agora(), fixo);
  relogio_fixar(std::nullopt);
  // The real clock is only known to be later than a past date.
  EXPECT_GT(relogio_agora(), Instante{sys_days{2024y / January / 1}});
  const std::optional<Data> hoje = data_ler(data_hoje());
  ASSERT_TRUE(hoje.has_value());
  EXPECT_GE(hoje->ano, 2024);
}

}  // namespace
}  // namespace zantu
