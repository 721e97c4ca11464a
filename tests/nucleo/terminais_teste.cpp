// The server's sessions and its terminal registry: bounded per user and in all, and past the
// registry's bound the terminal seen longest ago that nothing keeps goes first, never one that
// holds a session.
#include <gtest/gtest.h>

#include <set>

#include "nucleo/terminais.hpp"

namespace zantu {
namespace {

TEST(RegistroTerminais, OnlyTheProgramsFormOfIdIsARealTerminal) {
  for (const char* id : {"0123456789abcdef", "ffffffffffffffff", "0000000000000000"}) {
    EXPECT_TRUE(terminal_id_valido(id)) << id;
  }
  for (const char* id :
       {"", "t1", "0123456789abcde", "0123456789abcdef0", "0123456789ABCDEF", "0123456789abcdeg",
        "0123456789abcde ", " 123456789abcdef", "0123456789abcd\tf", "0x23456789abcdef"}) {
    EXPECT_FALSE(terminal_id_valido(id)) << id;
  }
}

std::set<std::string> ids(const RegistroTerminais& r) {
  std::set<std::string> s;
  r.para_cada([&](const std::string& id, const TerminalRegistro&) { s.insert(id); });
  return s;
}

std::set<std::string> tokens(const SessoesServidor& s) {
  std::set<std::string> t;
  s.para_cada([&](const std::string& token, const SessaoServidor&) { t.insert(token); });
  return t;
}

SessaoServidor de(const std::string& terminal, const std::string& nome = "Ana", int64_t id = 1) {
  return {Sessao{nome, "ana", id, Perfil::administrador}, terminal, "", std::nullopt};
}

// One user's logins end his own sessions, unused longest first, under whatever terminal ids they
// come: never another user's while his own are many, nor another terminal's of another user.
TEST(SessoesServidor, BoundedPerUserByUseAndInAllFromTheUserWhoHoldsTheMost) {
  SessoesServidor s(6, 3);
  s.emplace("ana-a", de("a"));
  s.emplace("bia-a", de("a", "Bia", 2));  // another user at the same terminal
  s.emplace("ana-b", de("b"));
  s.emplace("ana-c", de("c"));
  ASSERT_TRUE(s.usar("ana-a"));  // now ana-b is Ana's session unused longest
  for (const char* t : {"ana-x1", "ana-x2", "ana-x3"}) s.emplace(t, de("x"));
  EXPECT_EQ(tokens(s), (std::set<std::string>{"bia-a", "ana-x1", "ana-x2", "ana-x3"}))
      << "Ana's three newest logins, and Bia's untouched";
  for (int i = 0; i < 8; ++i) s.emplace("ana-a" + std::to_string(i), de("a"));
  EXPECT_TRUE(s.achar("bia-a")) << "eight logins of Ana's at Bia's terminal leave Bia's session";
  EXPECT_EQ(s.quantas_de("a"), 4u);
  EXPECT_EQ(s.quantas_de("x"), 0u);

  // In all: the user who holds the most gives up his session unused longest.
  s.emplace("bia-b", de("b", "Bia", 2));
  s.emplace("caio-c", de("c", "Caio", 3));
  s.emplace("davi-d", de("d", "Davi", 4));
  EXPECT_EQ(s.size(), 6u);
  EXPECT_EQ(tokens(s),
            (std::set<std::string>{"bia-a", "ana-a6", "ana-a7", "bia-b", "caio-c", "davi-d"}));
  // Holding as many as another, the one whose session unused longest was used earliest gives up.
  ASSERT_TRUE(s.usar("bia-a"));
  s.emplace("eva-e", de("e", "Eva", 5));
  EXPECT_FALSE(s.achar("ana-a6"));
  EXPECT_TRUE(s.achar("bia-a") && s.achar("bia-b") && s.achar("ana-a7"));
  EXPECT_EQ(s.size(), 6u);
}

TEST(SessoesServidor, ATerminalsUserIsItsFirstSessionStillOpen) {
  SessoesServidor s;
  s.emplace("b1", de("b"));
  s.emplace("b2", de("b", "Bia"));
  s.achar("b1")->fim = "encerrada";
  ASSERT_TRUE(s.em_uso_de("b"));
  EXPECT_EQ(s.em_uso_de("b")->sessao.nome, "Bia");
  EXPECT_EQ(s.quantas_de("b"), 2u) << "an ended session still waits for its terminal";
  EXPECT_FALSE(s.em_uso_de("x"));
  s.erase("b1");
  s.erase("b2");
  s.erase("b2");
  EXPECT_EQ(s.quantas_de("b"), 0u);
  EXPECT_FALSE(s.em_uso_de("b"));
}

TEST(RegistroTerminais, PastTheBoundTheTerminalSeenLongestAgoThatNothingKeepsGoes) {
  RegistroTerminais r(3);
  SessoesServidor sessoes;
  const auto pedido = [&](const std::string& id, const std::string& nome = "") {
    const bool registrado =
        r.registrar(id, {nome, "10.0.0.1", "1.0.0", "2025-03-01 10:00:00", 0}, sessoes);
    r.concluir(id);
    return registrado;
  };
  pedido("a");
  pedido("b");
  pedido("c");
  pedido("a", "de novo");  // seen again: now the newest
  pedido("d");
  EXPECT_EQ(ids(r), (std::set<std::string>{"a", "c", "d"})) << "b was seen longest ago";
  r.para_cada([](const std::string& id, const TerminalRegistro& t) {
    if (id == "a") {
      EXPECT_EQ(t.nome, "de novo");
    }
  });

  sessoes.emplace("tc", de("c"));
  pedido("e");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "d", "e"})) << "a session keeps c";

  // A request still running keeps its terminal (its login holds no session yet), until every
  // other one without a session is gone.
  ASSERT_TRUE(r.registrar("f", {}, sessoes));
  pedido("g");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "f", "g"}));
  pedido("h");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "f", "h"}));
  pedido("i");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "f", "i"}));
  r.concluir("f");

  // When every terminal holds a session, a new one is not recorded; a logout frees its place.
  sessoes.emplace("tf", de("f"));
  sessoes.emplace("ti", de("i"));
  EXPECT_FALSE(pedido("j"));
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "f", "i"}));
  sessoes.erase("tf");
  EXPECT_TRUE(pedido("k"));
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "i", "k"}));
  // Every session ended at once (a restore): the registry learns it at its next request.
  sessoes.clear();
  pedido("l");
  pedido("m");
  EXPECT_EQ(ids(r), (std::set<std::string>{"k", "l", "m"}));
  r.concluir("desconhecido");  // a request whose terminal has gone changes nothing
  EXPECT_EQ(r.size(), 3u);
}

}  // namespace
}  // namespace zantu
