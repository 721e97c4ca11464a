// The desktop shell's rules that need no window: the autostart entry and which links may be opened.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "apoio/pasta_temporaria.hpp"
#include "shell/inicio_automatico.hpp"
#include "shell/links.hpp"

namespace zantu {
namespace {

TEST(Links, OnlyMailTelephoneAndWebAddresses) {
  for (const char* sim : {"https://wa.me/5511999999999?text=Ol%C3%A1", "http://x", "HTTPS://X",
                          "mailto:a@b.c", "tel:+5511999999999"}) {
    EXPECT_TRUE(link_permitido(sim)) << sim;
  }
  for (const char* nao : {"file:///etc/passwd", "javascript:alert(1)", "zantu://app/", "https:x",
                          "ftp://x", "", " https://x", "data:text/html,x"}) {
    EXPECT_FALSE(link_permitido(nao)) << nao;
  }
}

// The Exec line must give the program back its path as one argument, whatever it holds.
TEST(InicioAutomatico, ExecQuotesThePathAndAddsMinimizado) {
  struct Caso {
    const char* executavel;
    const char* exec;
  };
  const Caso casos[] = {
      {"/usr/bin/zantu-os", R"(Exec="/usr/bin/zantu-os" --minimizado)"},
      {"/opt/Zantu OS/zantu-os", R"(Exec="/opt/Zantu OS/zantu-os" --minimizado)"},
      {"/tmp/a\"b$c`d\\e/zantu-os", R"(Exec="/tmp/a\\"b\\$c\\`d\\\\e/zantu-os" --minimizado)"},
      {"/tmp/100%/zantu-os", R"(Exec="/tmp/100%%/zantu-os" --minimizado)"},
  };
  for (const auto& c : casos) {
    std::istringstream linhas(inicio_automatico_conteudo(c.executavel));
    std::string linha, exec;
    while (std::getline(linhas, linha)) {
      if (linha.starts_with("Exec=")) exec = linha;
    }
    EXPECT_EQ(exec, c.exec) << c.executavel;
  }
}

TEST(InicioAutomatico, OnAndOffInTheUsersAutostartFolder) {
  teste::PastaTemporaria pasta;
  const char* anterior = std::getenv("XDG_CONFIG_HOME");
  const std::string guardado = anterior ? anterior : "";
  ::setenv("XDG_CONFIG_HOME", pasta.caminho().c_str(), 1);

  const auto arquivo = pasta.caminho() / "autostart" / "zantu-os.desktop";
  EXPECT_EQ(inicio_automatico_arquivo(), arquivo);
  EXPECT_FALSE(inicio_automatico_ligado());
  inicio_automatico_ligar("/usr/bin/zantu-os");
  EXPECT_TRUE(inicio_automatico_ligado());
  std::ifstream lido(arquivo);
  const std::string texto((std::istreambuf_iterator<char>(lido)), {});
  EXPECT_TRUE(texto.starts_with("[Desktop Entry]\nType=Application\n")) << texto;
  // Turning it on again rewrites the entry; off twice is no error.
  inicio_automatico_ligar("/usr/bin/zantu-os");
  inicio_automatico_desligar();
  inicio_automatico_desligar();
  EXPECT_FALSE(inicio_automatico_ligado());

  if (anterior) {
    ::setenv("XDG_CONFIG_HOME", guardado.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
}

}  // namespace
}  // namespace zantu
