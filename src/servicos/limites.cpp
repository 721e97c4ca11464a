/*
 * Checks that quantities and money stay within fixed bounds and fails with the clerk's text when
 * they do not; sums and products are first checked for 64-bit overflow and then held to
 * ±valor_maximo.
 */
#include "servicos/limites.hpp"

#include <fmt/format.h>

#include <cmath>
#include <limits>

#include "nucleo/dinheiro.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

void quantidade_conferir(int64_t qtd) {
  if (qtd < -quantidade_maxima || qtd > quantidade_maxima) {
    falhar(texto_quantidade_fora_do_limite);
  }
}

// An unsigned value above the int64 maximum, or a float beyond quantidade_maxima such as 5e9, is
// refused here; anything else, 2.5 for instance, goes on to ler_inteiro.
int64_t quantidade_de_json(const Json& v) {
  // An integer of 64 bits is the services' to bound, after their own rules.
  const bool fora =
      (v.is_number_unsigned() &&
       v.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) ||
      (v.is_number_float() && std::fabs(v.get<double>()) > static_cast<double>(quantidade_maxima));
  if (fora) falhar(texto_quantidade_fora_do_limite);
  return ler_inteiro(v);
}

std::optional<int64_t> quantidade_opcional_de_json(const Json& v) {
  if (v.is_null()) return std::nullopt;
  return quantidade_de_json(v);
}

void valor_conferir(int64_t valor) {
  if (valor < 0 || valor > valor_maximo) falhar(texto_valor_fora_do_limite);
}

void valor_com_sinal_conferir(int64_t valor) {
  if (valor < -valor_maximo || valor > valor_maximo) falhar(texto_valor_fora_do_limite);
}

// Overflow and a result past the money bound fail with the same text.
int64_t valor_somar(int64_t a, int64_t b) {
  const auto r = soma_checada(a, b);
  if (!r) falhar(texto_valor_fora_do_limite);
  valor_com_sinal_conferir(*r);
  return *r;
}

int64_t valor_multiplicar(int64_t a, int64_t b) {
  const auto r = produto_checado(a, b);
  if (!r) falhar(texto_valor_fora_do_limite);
  valor_com_sinal_conferir(*r);
  return *r;
}

void lista_conferir(std::size_t novos, std::size_t guardados, std::size_t maximo,
                    std::string_view o_que) {
  // Example: with maximo 100 and 150 kept, saving 120 is allowed but 151 is refused; with 80 kept,
  // 101 is refused.
  if (novos > maximo && novos > guardados) {
    falhar(fmt::format("{} pode ter no máximo {} itens.", o_que, maximo));
  }
}

int64_t linha_total_conferir(int64_t qtd, int64_t valor_unit) {
  quantidade_conferir(qtd);
  valor_com_sinal_conferir(valor_unit);
  return valor_multiplicar(qtd, valor_unit);
}

}  // namespace zantu
