#pragma once
// The request key of a clerk's action: the page makes one per action and sends its writes under it,
// so that the same action sent again after a failure that may have been recorded is answered what
// the first answered instead of running twice.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

// The form of a request key (the `chave` of the clerk's action, the header x-chave a server
// reads): 16 to 64 characters, each an ASCII letter, a digit, "-" or "_".
inline constexpr std::size_t chave_pedido_minimo = 16;
inline constexpr std::size_t chave_pedido_maximo = 64;
bool chave_pedido_valida(std::string_view chave);

// A terminal's request keys whose outcome it does not know yet, as it tells them to its server
// (header x-duvidas: the keys joined by ","): the answers kept under them are not pruned while it
// may still ask about them. Sorted, each key once.
using ListaDuvidas = std::vector<std::string>;
// The most request keys in doubt one request tells: a terminal tells its newest, and a server
// ignores a header with more.
inline constexpr std::size_t duvidas_maximo = 64;

// A keyed request sent again with other contents after the first was recorded (the cart edited
// after a time-out): "REGISTRADO_ANTES:<id>: <text>" when the first answered an id, else
// "REGISTRADO_ANTES: <text>". The page shows what was recorded instead of sending it anew.
inline constexpr std::string_view prefixo_registrado_antes = "REGISTRADO_ANTES";

}  // namespace zantu
