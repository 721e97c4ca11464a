// The program installed over the one running, found as the running process sees its own file: a
// package's update (a new file renamed over the path, or the old one deleted first) is found, the
// same file or a removal is not.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "shell/instalado.hpp"

namespace zantu {
namespace {

namespace fs = std::filesystem;

// A program run from the test's folder, as the installed one runs from /usr/bin.
struct ProgramaRodando {
  pid_t pid = 0;
  explicit ProgramaRodando(const fs::path& caminho) {
    std::string arquivo = caminho.string();
    std::string tempo = "60";
    char* argv[] = {arquivo.data(), tempo.data(), nullptr};
    if (posix_spawn(&pid, arquivo.c_str(), nullptr, nullptr, argv, environ) != 0) pid = 0;
  }
  ~ProgramaRodando() {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  fs::path exe() const { return fs::path("/proc") / std::to_string(pid) / "exe"; }
};

void instalar(const fs::path& de, const fs::path& para) {
  const fs::path novo = para.string() + ".dpkg-new";
  fs::copy_file(de, novo, fs::copy_options::overwrite_existing);
  fs::rename(novo, para);
}

TEST(ProgramaInstalado, AnUpdateOverTheRunningFileIsFoundARemovalIsNot) {
  teste::PastaTemporaria pasta;
  const fs::path programa = pasta.caminho() / "zantu-os";
  fs::copy_file("/bin/sleep", programa);
  ProgramaRodando rodando(programa);
  ASSERT_GT(rodando.pid, 0);
  // The process has its file once it has started.
  for (int i = 0; i < 200 && !fs::exists(rodando.exe()); ++i) usleep(10000);
  for (int i = 0; i < 200 && fs::read_symlink(rodando.exe()) != programa; ++i) usleep(10000);
  ASSERT_EQ(fs::read_symlink(rodando.exe()), programa);
  EXPECT_EQ(programa_substituido(rodando.exe()), std::nullopt);

  // As dpkg does: the new file renamed over the path (the running one is gone from it).
  instalar("/bin/true", programa);
  EXPECT_EQ(programa_substituido(rodando.exe()), programa);

  // Removed, and nothing in its place: nothing to open instead.
  fs::remove(programa);
  EXPECT_EQ(programa_substituido(rodando.exe()), std::nullopt);
  // Deleted first, then written anew.
  fs::copy_file("/bin/true", programa);
  EXPECT_EQ(programa_substituido(rodando.exe()), programa);
  // A link that leads nowhere, or no process at all.
  EXPECT_EQ(programa_substituido(pasta.caminho() / "nada"), std::nullopt);
}

}  // namespace
}  // namespace zantu
