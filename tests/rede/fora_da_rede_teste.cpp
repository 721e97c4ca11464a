// Callers outside the local network, tested inside a network namespace this test creates: only
// its loopback exists there, with two documentation addresses (203.0.113.5 and .6) put on it. The
// test binary runs itself inside the namespace for the one case below.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include "apoio_namespace.hpp"
#include "apoio_rede.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

namespace asio = boost::asio;

constexpr const char* fora = "203.0.113.5";
constexpr const char* servidor_ip = "203.0.113.6";

// One HTTP request from the address `origem`; answers the whole reply.
std::string http_de(const char* origem, uint16_t porta, const std::string& pedido) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in de{};
  de.sin_family = AF_INET;
  ::inet_pton(AF_INET, origem, &de.sin_addr);
  sockaddr_in para{};
  para.sin_family = AF_INET;
  para.sin_port = htons(porta);
  ::inet_pton(AF_INET, servidor_ip, &para.sin_addr);
  std::string resposta;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) == 0 &&
      ::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) == 0 &&
      ::write(fd, pedido.data(), pedido.size()) == static_cast<ssize_t>(pedido.size())) {
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) resposta.append(buf, n);
  }
  ::close(fd);
  return resposta.substr(
      resposta.find("\r\n\r\n") == std::string::npos ? 0 : resposta.find("\r\n\r\n") + 4);
}

std::optional<std::string> sonda_de(const char* origem, uint16_t porta) {
  using asio::ip::udp;
  asio::io_context io;
  udp::socket s(io, udp::endpoint(asio::ip::make_address(origem), 0));
  s.send_to(asio::buffer(sonda_descoberta.data(), sonda_descoberta.size()),
            udp::endpoint(asio::ip::make_address(servidor_ip), porta));
  std::array<char, 1024> buf;
  std::optional<std::string> r;
  s.async_receive(asio::buffer(buf), [&](const boost::system::error_code& e, std::size_t n) {
    if (!e) r = std::string(buf.data(), n);
  });
  io.run_for(std::chrono::milliseconds(300));
  return r;
}

// Runs only inside the namespace (started by the test below).
TEST(ForaDaRede, DISABLED_DentroDoNamespace) {
  teste::ServidorTeste s;
  const uint16_t udp = servidor_porta_descoberta(*s.estado).value();
  const std::string info = "GET /api/info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  const std::string corpo = R"({"cmd":"ping"})";
  const std::string chamar =
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
      "Content-Type: application/json\r\nx-terminal: " +
      teste::terminal_1 + "\r\nContent-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" +
      corpo;

  EXPECT_EQ(http_de(fora, s.porta, info), "null");
  EXPECT_EQ(http_de(fora, s.porta, chamar),
            resposta_para_json(nullptr,
                               "Acesso recusado: o servidor só atende computadores da rede local.",
                               std::nullopt));
  EXPECT_EQ(sonda_de(fora, udp), std::nullopt);
  EXPECT_TRUE(s.estado->terminais.travar()->empty());

  // The same requests from the loopback address are served.
  EXPECT_EQ(http_de("127.0.0.1", s.porta, chamar),
            R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})");
  EXPECT_TRUE(sonda_de("127.0.0.1", udp));
  EXPECT_EQ(s.estado->terminais.travar()->size(), 1u);
}

TEST(ForaDaRede, CallersOutsideTheLocalNetworkGetNothing) {
  if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "este sistema não permite criar um namespace de rede (unshare -rn)";
  }
  teste::no_namespace(std::string("ip link set lo up && ip addr add ") + fora +
                          "/32 dev lo && ip addr add " + servidor_ip + "/32 dev lo",
                      "ForaDaRede.DISABLED_DentroDoNamespace");
}

}  // namespace
}  // namespace zantu
