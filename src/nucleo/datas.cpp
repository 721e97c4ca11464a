/*
 * Date and time helpers around one adjustable clock. relogio_agora answers the fixed instant when
 * one is set, and otherwise the system time plus a shift; both are guarded by relogio_trava, and
 * every local formatter reads them. Dates are year, month and day triples written YYYY-MM-DD,
 * checked against month lengths under the Gregorian leap rule.
 */
#include "nucleo/datas.hpp"

#include <fmt/format.h>

#include <ctime>
#include <mutex>

#include "nucleo/falha.hpp"

namespace zantu {

namespace {
std::mutex relogio_trava;
std::optional<Instante> relogio_fixo;
std::chrono::seconds relogio_desvio{0};

std::tm local_de(Instante instante) {
  const std::time_t t = std::chrono::system_clock::to_time_t(instante);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &t);
#else
  localtime_r(&t, &tm);
#endif
  return tm;
}

std::tm local_agora() {
  return local_de(relogio_agora());
}

bool digito(char c) {
  return c >= '0' && c <= '9';
}

unsigned numero(std::string_view s) {
  unsigned n = 0;
  // Assumes every character is a digit; data_ler checks each one before calling.
  for (char c : s) n = n * 10 + static_cast<unsigned>(c - '0');
  return n;
}
}  // namespace

Instante relogio_agora() {
  std::chrono::seconds desvio{0};
  {
    std::lock_guard trava(relogio_trava);
    // A fixed instant wins over the shift. The shift is copied under the lock so that
    // system_clock::now runs outside it.
    if (relogio_fixo) return *relogio_fixo;
    desvio = relogio_desvio;
  }
  return std::chrono::system_clock::now() + desvio;
}

void relogio_desviar(std::chrono::seconds desvio) {
  std::lock_guard trava(relogio_trava);
  relogio_desvio = desvio;
}

void relogio_fixar(std::optional<Instante> instante) {
  std::lock_guard trava(relogio_trava);
  relogio_fixo = instante;
}

std::string data_hoje() {
  const std::tm tm = local_agora();
  return fmt::format("{:04d}-{:02d}-{:02d}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

std::string data_hora_agora() {
  const std::tm tm = local_agora();
  return fmt::format("{:04d}-{:02d}-{:02d} {:02d}:{:02d}:{:02d}", tm.tm_year + 1900, tm.tm_mon + 1,
                     tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

std::string data_hora_formatar(Instante instante, const char* formato) {
  const std::tm tm = local_de(instante);
  char buf[128];
  // strftime answers 0 when the result does not fit in 128 bytes, which gives the empty string.
  const std::size_t n = std::strftime(buf, sizeof buf, formato, &tm);
  return std::string(buf, n);
}

bool ano_bissexto(int ano) {
  return (ano % 4 == 0 && ano % 100 != 0) || ano % 400 == 0;
}

unsigned dias_no_mes(int ano, unsigned mes) {
  static constexpr unsigned dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mes < 1 || mes > 12) return 0;
  if (mes == 2 && ano_bissexto(ano)) return 29;
  return dias[mes - 1];
}

std::optional<Data> data_ler(std::string_view texto) {
  if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-') return std::nullopt;
  // Positions 4 and 7 hold the dashes, and every other position must be an ASCII digit, so signs
  // and spaces are refused.
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!digito(texto[i])) return std::nullopt;
  }
  const Data d{static_cast<int>(numero(texto.substr(0, 4))), numero(texto.substr(5, 2)),
               numero(texto.substr(8, 2))};
  // 2023-02-29 fails because February 2023 has 28 days, while 2024-02-29 passes.
  if (d.mes < 1 || d.mes > 12 || d.dia < 1 || d.dia > dias_no_mes(d.ano, d.mes)) {
    return std::nullopt;
  }
  return d;
}

std::string data_texto(const Data& d) {
  return fmt::format("{:04d}-{:02d}-{:02d}", d.ano, d.mes, d.dia);
}

void data_validar(std::string_view texto) {
  if (!data_ler(texto)) falhar(fmt::format("Data inválida: {}", texto));
}

Data data_somar_meses(const Data& d, int meses) {
  // Count in months from year zero, in 64 bits, so that neither the sum nor a negative step
  // misplaces the year.
  const int64_t total = int64_t{d.ano} * 12 + (int64_t{d.mes} - 1) + meses;
  int64_t ano = total / 12;
  // Division truncates toward zero, so a negative total leaves a negative remainder, which adding
  // 12 and borrowing a year corrects. Year 0, month 1, minus one month: total -1 becomes year -1,
  // mes0 11, which is December.
  int64_t mes0 = total % 12;
  if (mes0 < 0) {
    mes0 += 12;
    --ano;
  }
  Data r{static_cast<int>(ano), static_cast<unsigned>(mes0 + 1), d.dia};
  const unsigned limite = dias_no_mes(r.ano, r.mes);
  // A day past the end of the target month clamps to its last day: 31 January plus one month is 28
  // February, or 29 in a leap year.
  if (r.dia > limite) r.dia = limite;
  return r;
}

}  // namespace zantu
