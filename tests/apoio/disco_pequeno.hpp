#pragma once
// A real disk that a test can fill: a tmpfs of the test's own, mounted inside a user and mount
// namespace (unshare -rm, no privileges needed where the system allows such namespaces). The test
// runs again in a child process whose temporary folder (TMPDIR) is that tmpfs, so its data folders
// live there; the parent only waits for the child's verdict. Where no namespace can be made, the
// test is skipped.
//
//   TEST_F(Suite, Case) {
//     ZANTU_EM_DISCO_PEQUENO(64 << 20);
//     ...  // from here on, in the child, on the small disk
//     teste::disco_encher(5000);  // leaves about 5000 bytes free
//   }
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "apoio/pasta_temporaria.hpp"

namespace zantu::teste {

inline constexpr const char* variavel_disco_pequeno = "ZANTU_DISCO_PEQUENO";

enum class DiscoPequeno { aqui, feito, indisponivel };

inline std::string aspas_simples(const std::string& s) {
  if (s.find('\'') != std::string::npos) ADD_FAILURE() << "aspas simples em " << s;
  return "'" + s + "'";
}

// In the child: aqui. In the parent: runs the current test in the child on a tmpfs of `bytes`
// (feito, its failure reported here), or indisponivel.
inline DiscoPequeno disco_pequeno_entrar(uint64_t bytes) {
  if (std::getenv(variavel_disco_pequeno)) return DiscoPequeno::aqui;
  if (std::system("unshare -rm true >/dev/null 2>&1") != 0) return DiscoPequeno::indisponivel;
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string nome = std::string(info->test_suite_name()) + "." + info->name();
  const PastaTemporaria ponto;
  const std::string comando =
      "unshare -rm sh -c 'mount -t tmpfs -o size=\"$1\" zantu \"$2\" || exit 77; "
      "export TMPDIR=\"$2\" " +
      std::string(variavel_disco_pequeno) + "=\"$2\"; exec \"$3\" --gtest_filter=\"$4\"' sh " +
      std::to_string(bytes) + " " + aspas_simples(ponto.caminho().string()) + " " +
      aspas_simples(std::filesystem::read_symlink("/proc/self/exe").string()) + " " +
      aspas_simples(nome);
  std::fflush(stdout);
  const int status = std::system(comando.c_str());
  if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return DiscoPequeno::indisponivel;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "o teste falhou no disco pequeno (situação " << status << ")";
  return DiscoPequeno::feito;
}

// The small disk, in the child.
inline std::filesystem::path disco_pequeno() {
  return std::getenv(variavel_disco_pequeno);
}

// Fills the small disk until about `deixar` bytes stay free (none at all for 0).
inline void disco_encher(uint64_t deixar) {
  static int n = 0;
  const std::filesystem::path arquivo = disco_pequeno() / ("enchimento-" + std::to_string(n++));
  std::FILE* f = std::fopen(arquivo.c_str(), "wb");
  ASSERT_TRUE(f);
  const std::vector<char> bloco(4096, '\0');
  for (;;) {
    const uint64_t livre = std::filesystem::space(disco_pequeno()).available;
    if (livre <= deixar) break;
    const std::size_t n =
        static_cast<std::size_t>(std::min<uint64_t>(bloco.size(), livre - deixar));
    if (std::fwrite(bloco.data(), 1, n, f) != n || std::fflush(f) != 0) break;
  }
  std::fclose(f);
}

// Gives back what disco_encher took.
inline void disco_esvaziar() {
  for (const auto& e : std::filesystem::directory_iterator(disco_pequeno())) {
    if (e.path().filename().string().starts_with("enchimento-")) std::filesystem::remove(e.path());
  }
}

}  // namespace zantu::teste

// Runs the rest of the test on a small disk of its own (see above), or skips it.
#define ZANTU_EM_DISCO_PEQUENO(bytes)                                                     \
  do {                                                                                    \
    switch (::zantu::teste::disco_pequeno_entrar(bytes)) {                                \
      case ::zantu::teste::DiscoPequeno::aqui:                                            \
        break;                                                                            \
      case ::zantu::teste::DiscoPequeno::feito:                                           \
        return;                                                                           \
      case ::zantu::teste::DiscoPequeno::indisponivel:                                    \
        GTEST_SKIP() << "este sistema não permite montar um disco pequeno (unshare -rm)"; \
    }                                                                                     \
  } while (false)
