/*
 * Answers a default-constructed GanchosPrograma, setting nothing in it.
 */
#include "lib/ganchos.hpp"

namespace zantu {

GanchosPrograma ganchos_programa() {
  GanchosPrograma g;
  return g;
}

}  // namespace zantu
