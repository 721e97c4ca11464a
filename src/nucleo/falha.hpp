#pragma once
// A failure inside the core: carries the exact text the user will read. RAII transactions roll back
// as it unwinds; the dispatcher is the one place that turns it into the command's error text.
#include <stdexcept>
#include <string>

namespace zantu {

class Falha : public std::runtime_error {
 public:
  explicit Falha(std::string texto) : std::runtime_error(std::move(texto)) {}
};

[[noreturn]] inline void falhar(std::string texto) {
  throw Falha(std::move(texto));
}

}  // namespace zantu
