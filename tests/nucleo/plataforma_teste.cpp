// The operating system's answers that reach the clerk in the program's own words.
#include <gtest/gtest.h>

#include <filesystem>

#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {
namespace {

// /dev/full answers every write as a full disk does (ENOSPC).
TEST(Plataforma, AWriteOnAFullDiskIsToldInPortuguese) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "sem /dev/full";
  ArquivoAberto f = ArquivoAberto::criar("/dev/full");
  try {
    f.escrever("x", 1);
    FAIL() << "a escrita passou";
  } catch (const DiscoCheio& e) {
    EXPECT_EQ(e.what(), std::string(texto_disco_cheio));
  }
  EXPECT_EQ(texto_disco_cheio_para("a cópia de segurança"),
            "Não há espaço livre no disco deste computador para a cópia de segurança. Libere "
            "espaço e tente de novo.");
}

}  // namespace
}  // namespace zantu
