#pragma once
// What the service-order area's writes mean to the clerk (despacho/sentido.hpp): each is looked up
// on its order, but the opening, which the clerk finds in the list.
#include "despacho/sentido.hpp"

namespace zantu {

inline constexpr SentidoEscrita sentido_na_os{.onde_conferir = "Confira na OS."};

}  // namespace zantu
