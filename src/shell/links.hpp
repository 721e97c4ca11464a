#pragma once
// Which outside addresses the program hands to the system's default applications.
#include <string_view>

namespace zantu {

// Only mailto:, tel:, http:// and https:// addresses (scheme letters in any case).
bool link_permitido(std::string_view url);

}  // namespace zantu
