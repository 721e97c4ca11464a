// The server's known computers: a login gives a key whose digest alone is kept, one key per
// terminal, a bounded list, and the keys known again from the database after a restart.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

#include "nucleo/computadores.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/tentativas.hpp"

namespace zantu {
namespace {

Banco banco_migrado() {
  Banco b = Banco::abrir(":memory:");
  migracoes_aplicar(b);
  return b;
}

EntradaComputador entrada(std::string terminal, std::string agora = "2026-12-18 08:00:00") {
  return {std::move(terminal), "CAIXA", "192.168.0.21", std::move(agora)};
}

TEST(ComputadoresConhecidos, AKeyIsKnownByItsDigestAloneAndOutlivesTheMemory) {
  Banco b = banco_migrado();
  const std::string chave = computador_registrar(b, entrada("00000000000000a1"));
  ASSERT_TRUE(chave_computador_valida(chave));
  // Nothing of the key itself is in the file.
  auto c = b.preparar("SELECT count(*) FROM computadores_conhecidos WHERE chave_hash LIKE ?1");
  c.com("%" + chave.substr(0, 16) + "%").uma_linha();
  EXPECT_EQ(c.inteiro(0), 0);

  // A new memory (a restarted server) knows it from the database; nothing else passes for it.
  ComputadoresConhecidos conhecidos;
  EXPECT_FALSE(conhecidos.achar(chave));
  conhecidos.carregar(b);
  const auto id = conhecidos.achar(chave);
  ASSERT_TRUE(id);
  std::string outra = chave;
  outra[0] = outra[0] == 'a' ? 'b' : 'a';
  for (const std::string& falsa :
       {outra, chave.substr(1), chave + "0", std::string(), std::string(64, 'A')}) {
    EXPECT_FALSE(conhecidos.achar(falsa)) << falsa;
  }
  EXPECT_TRUE(computador_esquecer(b, *id));
  EXPECT_FALSE(computador_esquecer(b, *id));
  conhecidos.carregar(b);
  EXPECT_FALSE(conhecidos.achar(chave));
}

TEST(ComputadoresConhecidos, ATerminalHoldsOneKeyAndTheListIsBounded) {
  Banco b = banco_migrado();
  const std::string primeira = computador_registrar(b, entrada("00000000000000a1"));
  const std::string segunda = computador_registrar(b, entrada("00000000000000a1"));
  ComputadoresConhecidos conhecidos;
  conhecidos.carregar(b);
  EXPECT_FALSE(conhecidos.achar(primeira));
  EXPECT_TRUE(conhecidos.achar(segunda));
  EXPECT_EQ(conhecidos.size(), 1u);

  // Past the bound the computer that logged in longest ago goes; a login again keeps one.
  std::string mais_antiga;
  for (std::size_t i = 0; i < computadores_maximo; ++i) {
    const std::string k =
        computador_registrar(b, entrada(fmt::format("{:016x}", 0x100 + i),
                                        fmt::format("2026-12-18 09:{:02}:{:02}", i / 60, i % 60)));
    if (i == 0) mais_antiga = k;
  }
  conhecidos.carregar(b);
  EXPECT_EQ(conhecidos.size(), computadores_maximo);
  EXPECT_FALSE(conhecidos.achar(segunda));
  const auto id = conhecidos.achar(mais_antiga);
  ASSERT_TRUE(id);
  computador_entrou(b, *id, entrada(fmt::format("{:016x}", 0x100), "2026-12-18 10:00:00"));
  computador_registrar(b, entrada("00000000000000ff", "2026-12-18 10:00:01"));
  conhecidos.carregar(b);
  EXPECT_TRUE(conhecidos.achar(mais_antiga));
  EXPECT_EQ(computadores_listar(b).front().terminal_id, "00000000000000ff");
  computadores_esquecer_todos(b);
  conhecidos.carregar(b);
  EXPECT_EQ(conhecidos.size(), 0u);
}

// A known computer's source is one that logged in before, and counts its failures for itself.
TEST(ComputadoresConhecidos, AComputersSourceIsKnownAndItsFailuresAreItsOwn) {
  TentativasLogin t;
  const Instante agora{};
  const std::string computador = TentativasLogin::origem_computador(7);
  EXPECT_TRUE(t.conhecida(computador));
  EXPECT_FALSE(t.conhecida("192.168.0.21"));
  for (std::size_t i = 0; i < TentativasLogin::falhas_maximas; ++i)
    t.falhou(computador, "ana", agora);
  EXPECT_TRUE(t.admitir(computador, "ana", agora));
  EXPECT_FALSE(t.admitir(TentativasLogin::origem_computador(8), "ana", agora));
  EXPECT_FALSE(t.admitir("192.168.0.21", "ana", agora));
}

}  // namespace
}  // namespace zantu
