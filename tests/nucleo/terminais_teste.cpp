// The server's terminal registry: only ids of the program's form, and past its bound the terminal
// seen longest ago that nothing keeps goes first.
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

TEST(RegistroTerminais, PastTheBoundTheTerminalSeenLongestAgoThatNothingKeepsGoes) {
  RegistroTerminais r(3);
  std::set<std::string> com_sessao;
  const auto guardado = [&](const std::string& id) { return com_sessao.contains(id); };
  const auto pedido = [&](const std::string& id, const std::string& nome = "") {
    r.registrar(id, {nome, "10.0.0.1", "1.0.0", "2025-03-01 10:00:00", 0}, guardado);
    r.concluir(id);
  };
  pedido("a");
  pedido("b");
  pedido("c");
  pedido("a", "de novo");  // seen again: now the newest
  pedido("d");
  EXPECT_EQ(ids(r), (std::set<std::string>{"a", "c", "d"})) << "b was seen longest ago";
  r.para_cada([](const std::string& id, const TerminalRegistro& t) {
    if (id == "a") EXPECT_EQ(t.nome, "de novo");
  });

  com_sessao = {"c"};
  pedido("e");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "d", "e"})) << "a session keeps c";

  // A request still running keeps its terminal: its login holds no session yet.
  r.registrar("f", {}, guardado);
  pedido("g");
  pedido("h");
  EXPECT_EQ(ids(r), (std::set<std::string>{"c", "f", "h"}));
  r.concluir("f");
  com_sessao = {};
  pedido("i");
  EXPECT_EQ(ids(r), (std::set<std::string>{"f", "h", "i"}));

  // When everything is kept, the bound holds all the same: the one seen longest ago goes.
  com_sessao = {"f", "h", "i"};
  pedido("j");
  EXPECT_EQ(ids(r), (std::set<std::string>{"h", "i", "j"}));
  EXPECT_EQ(r.size(), 3u);
  r.concluir("desconhecido");  // a request whose terminal has gone changes nothing
  EXPECT_EQ(r.size(), 3u);
}

}  // namespace
}  // namespace zantu
