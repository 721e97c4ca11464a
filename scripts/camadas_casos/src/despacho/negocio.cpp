#include "despacho/permitido.hpp"
// The road asks the row what follows a command, never its name.
bool modo(std::string_view cmd) {
  return cmd == "venda_finalizar";
}
