// A server whose computer left the network (switched off, unplugged) while the terminal's link
// stays up: the terminal tells it as soon as it knows, never after the whole deadline, and nothing
// is recorded. Tested inside a network namespace this test creates: a veth pair whose far end
// holds the server's address and then loses it. The test binary runs itself inside the namespace
// for the one case below.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "apoio_namespace.hpp"
#include "apoio_rede.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {
namespace {

using namespace std::chrono_literals;

constexpr const char* ip_terminal = "10.77.0.1";
constexpr const char* ip_servidor = "10.77.0.2";
// The far end's hardware address, fixed so that the terminal's side can be told it.
constexpr const char* mac_servidor = "02:00:00:00:77:02";

void ip(const std::string& argumentos) {
  ASSERT_EQ(std::system(("ip " + argumentos).c_str()), 0) << argumentos;
}

// The keys the terminal keeps of its writes whose outcome is unknown.
std::size_t duvidas(const teste::TerminalTeste& t) {
  const auto texto = arquivo_ler_sem_links(
      t.pasta.caminho(), std::vector<std::string>{"pedidos_pendentes.json"}, 1 << 20);
  return texto ? json_ler(*texto).size() : 0;
}

// Runs only inside the namespace (started by the test below).
TEST(ServidorAusente, DISABLED_DentroDoNamespace) {
  teste::ServidorTeste servidor;
  ASSERT_TRUE(
      servidor.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  teste::TerminalTeste terminal;
  const std::string endereco = std::string(ip_servidor) + ":" + std::to_string(servidor.porta);
  ASSERT_TRUE(terminal.direto("rede_conectar", {{"endereco", endereco}}));
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));

  const std::string nao_encontrado =
      "SERVIDOR_INDISPONIVEL: Servidor indisponível (o computador servidor não foi encontrado na "
      "rede). Confira se o computador servidor está ligado e com o Zantu OS aberto.";
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const std::string acao = "acao-do-caixa-000001";
  struct Caso {
    const char* como;
    std::string antes;  // ip's arguments, on the terminal's side
  };
  const Caso casos[] = {
      // The system asks who has the address, hears nothing and says so (no route to the host).
      {"nobody answers for the address", ""},
      // The system still knows the address's computer (it spoke a moment ago) and sends to it
      // without asking: it says nothing for as long as it trusts what it knows.
      {"the address still known on the link", std::string("neigh replace ") + ip_servidor +
                                                  " lladdr " + mac_servidor +
                                                  " dev cabo nud permanent"},
  };
  // The server's computer goes: its address leaves the link, which stays up.
  ip(std::string("addr del ") + ip_servidor + "/24 dev cabo-srv");
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.como);
    if (!c.antes.empty()) ip(c.antes);
    for (const std::string cmd : {"ping", "cliente_salvar"}) {
      SCOPED_TRACE(cmd);
      const auto inicio = std::chrono::steady_clock::now();
      const auto r = terminal.chamar(cmd, cmd == "ping" ? Json::object() : cliente);
      // Told well before the 30 s deadline (the system takes about 3 s, the connection at most 4).
      EXPECT_LT(std::chrono::steady_clock::now() - inicio, 15s);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error(), nao_encontrado);
      EXPECT_EQ(duvidas(terminal), 0u);
    }
  }
  // The same action under its key, once: recorded once.
  EXPECT_FALSE(terminal.chamador.chamar_e_esperar("cliente_salvar", cliente, acao));
  EXPECT_EQ(duvidas(terminal), 0u);
  ip(std::string("neigh del ") + ip_servidor + " dev cabo");
  ip(std::string("addr add ") + ip_servidor + "/24 dev cabo-srv");
  const auto salvo =
      teste::valor_de(terminal.chamador.chamar_e_esperar("cliente_salvar", cliente, acao));
  ASSERT_TRUE(salvo) << salvo.error();
  EXPECT_EQ(servidor.local("clientes_listar", {{"busca", ""}}).value().size(), 1u);
}

TEST(ServidorAusente, AComputerGoneFromTheLinkIsToldAtOnce) {
  if (std::system("unshare -rn sh -c 'ip link add a0 type veth peer name a1' >/dev/null 2>&1") !=
      0) {
    GTEST_SKIP() << "este sistema não permite criar um namespace de rede com um par veth";
  }
  teste::no_namespace(std::string("ip link set lo up && ip link add cabo type veth peer name "
                                  "cabo-srv address ") +
                          mac_servidor + " && ip addr add " + ip_terminal +
                          "/24 dev cabo && ip addr add " + ip_servidor +
                          "/24 dev cabo-srv && ip link set cabo up && ip link set cabo-srv up",
                      "ServidorAusente.DISABLED_DentroDoNamespace");
}

}  // namespace
}  // namespace zantu
