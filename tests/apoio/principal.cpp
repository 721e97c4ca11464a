#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "nucleo/cripto.hpp"
#include "servicos/tabela.hpp"

int main(int argc, char** argv) {
  // Dates in tests are Brazilian local dates whatever the machine says.
  setenv("TZ", "America/Sao_Paulo", 1);
  tzset();
  zantu::cripto_iniciar();
  zantu::tabela_areas_instalar();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
