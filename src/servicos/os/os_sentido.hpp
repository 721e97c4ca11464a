#pragma once
// What the service-order area's writes mean to the clerk (despacho/sentido.hpp): each is looked up
// on its order, but the opening, which the clerk finds in the list, and the settings, kept on a
// screen of their own.
#include <string_view>

#include "despacho/sentido.hpp"

namespace zantu {

inline constexpr std::string_view os_conferir = "Confira na OS.";
inline constexpr SentidoEscrita sentido_na_os{.onde_conferir = os_conferir};

}  // namespace zantu
