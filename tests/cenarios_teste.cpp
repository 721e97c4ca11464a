// Every file under tests/cenarios is one test: a list of commands and the answers they must give.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "apoio/cenario.hpp"

namespace {

// Walks ZANTU_CENARIOS recursively and keeps the .cen paths relative to it. They are sorted so the
// order and names of the tests stay the same from run to run.
std::vector<std::string> cenarios() {
  std::vector<std::string> nomes;
  for (const auto& e : std::filesystem::recursive_directory_iterator(ZANTU_CENARIOS)) {
    if (e.path().extension() == ".cen") {
      nomes.push_back(std::filesystem::relative(e.path(), ZANTU_CENARIOS).string());
    }
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

class Cenario : public testing::TestWithParam<std::string> {};

TEST_P(Cenario, Executa) {
  const auto arquivo = std::filesystem::path(ZANTU_CENARIOS) / GetParam();
  // Each mismatch is a separate failure that points at the scenario file and its line, so one run
  // reports all of them.
  for (const auto& f : zantu::teste::cenario_executar(arquivo)) {
    ADD_FAILURE_AT(arquivo.c_str(), f.linha) << f.mensagem;
  }
}

INSTANTIATE_TEST_SUITE_P(Arquivos, Cenario, testing::ValuesIn(cenarios()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Test names allow only letters and digits, so "os/abrir.cen" becomes
                           // "os_abrir_cen".
                           std::string nome = info.param;
                           for (char& c : nome) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return nome;
                         });

}  // namespace
