#pragma once
// Local dates and times. "Now" goes through a replaceable clock so tests can fix the day.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

using Instante = std::chrono::system_clock::time_point;

// The clock seam: production reads the system clock; tests install a fixed instant.
Instante relogio_agora();
void relogio_fixar(std::optional<Instante> instante);  // nullopt restores the real clock
// The system's clock, running but ahead (or behind) by `desvio`: a computer whose clock is wrong.
void relogio_desviar(std::chrono::seconds desvio);

// Today in local time, "YYYY-MM-DD".
std::string data_hoje();
// Now in local time, "YYYY-MM-DD HH:MM:SS" (the form of datetime('now','localtime')).
std::string data_hora_agora();

// An instant in local time, written with a strftime pattern.
std::string data_hora_formatar(Instante instante, const char* formato);

// A calendar date: the canonical ten-character form only.
struct Data {
  int ano;
  unsigned mes;
  unsigned dia;
};

// Reads "YYYY-MM-DD" (exactly ten characters, a real proleptic-Gregorian date); nullopt otherwise.
std::optional<Data> data_ler(std::string_view texto);
// "YYYY-MM-DD", year zero-padded to four digits.
std::string data_texto(const Data& d);
// Throws Falha("Data inválida: " + texto) when the text is not a valid date.
void data_validar(std::string_view texto);

bool ano_bissexto(int ano);
unsigned dias_no_mes(int ano, unsigned mes);
// The same day `meses` months later, cut back to the month's last day.
Data data_somar_meses(const Data& d, int meses);

}  // namespace zantu
