#pragma once
// Bounds on quantities and money typed by users, so that no sum or product of them can overflow:
// checked before any transaction opens.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/json.hpp"

namespace zantu {

inline constexpr int64_t quantidade_maxima = 1'000'000'000;
inline constexpr int64_t valor_maximo = 10'000'000'000'000;  // R$ 100 bilhões, in centavos
inline constexpr const char* texto_valor_fora_do_limite = "Valor fora do limite permitido.";
inline constexpr const char* texto_quantidade_fora_do_limite =
    "Quantidade fora do limite permitido.";

// |qtd| ≤ quantidade_maxima, else "Quantidade fora do limite permitido."
void quantidade_conferir(int64_t qtd);
// A quantity as a record field or an argument holds it: a JSON integer. A number too large to be
// one (30 digits typed) is refused in the clerk's words, "Quantidade fora do limite permitido.", as
// the services refuse a 64-bit one beyond the bound; anything else that is no integer (a fraction,
// a text) is the reader's to refuse, with its text.
int64_t quantidade_de_json(const Json& v);
std::optional<int64_t> quantidade_opcional_de_json(const Json& v);

// 0 ≤ valor ≤ valor_maximo, else "Valor fora do limite permitido."
void valor_conferir(int64_t valor);
// −valor_maximo ≤ valor ≤ valor_maximo, for amounts a rule allows to be negative.
void valor_com_sinal_conferir(int64_t valor);

// a + b and a × b, each result within ±valor_maximo; "Valor fora do limite permitido." otherwise.
int64_t valor_somar(int64_t a, int64_t b);
int64_t valor_multiplicar(int64_t a, int64_t b);

// qtd × valor_unit for a line, itself within valor_maximo (so any realistic sum of lines stays far
// from the int64 range); "Valor fora do limite permitido." otherwise. Both factors are checked
// first.
int64_t linha_total_conferir(int64_t qtd, int64_t valor_unit);

// The most elements of a list that two records hold alike (its service refuses a longer one, with
// lista_conferir below). A check-list: an equipment type's, and the order's, copied from its
// device's type at intake. A shop's types list what a clerk looks at when a device comes in, a
// dozen or two lines.
inline constexpr std::size_t checklist_itens_maximo = 100;
// The lines of a purchase order, and the lines a receipt of it names (those that arrived): the
// suggestion adds at most the 1000 products the catalogue lists at once, and a clerk picks others
// by hand.
inline constexpr std::size_t compra_linhas_maximo = 2000;

// A list's bound limits what is added to a stored record, not what it kept from before the bound:
// the reader takes up to this many elements of such a list, and its service holds the bound with
// lista_conferir against what the record holds.
inline constexpr std::size_t lista_guardada_teto = 20'000;
// A list of `novos` elements saved where `guardados` were kept: refused past `maximo` only when it
// holds more than was kept ("<o_que> pode ter no máximo <maximo> itens.").
void lista_conferir(std::size_t novos, std::size_t guardados, std::size_t maximo,
                    std::string_view o_que);
// The elements of a stored JSON list column `col`, as SQL: 0 for a text that is no list.
#define ZANTU_ITENS_JSON(col)                                                                   \
  "(CASE WHEN json_valid(" col ") AND json_type(" col ") = 'array' THEN json_array_length(" col \
  ") ELSE 0 END)"

}  // namespace zantu
