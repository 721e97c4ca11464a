// Discovery on loopback: which datagrams the responder answers, and which replies the probe keeps.
#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <thread>

#include "apoio_rede.hpp"
#include "rede/descoberta.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

namespace asio = boost::asio;

using namespace std::chrono_literals;
using asio::ip::udp;

// A reply the test expects may take long on a busy machine: the wait ends as soon as it comes. A
// reply that must not come is waited for briefly, since a slow machine cannot make one appear.
constexpr auto espera_resposta = std::chrono::seconds(10);
constexpr auto espera_silencio = 300ms;

// Sends `dados` to the responder and answers what came back within `espera`.
std::optional<std::string> sondar(uint16_t porta, std::string_view dados,
                                  std::chrono::milliseconds espera) {
  asio::io_context io;
  udp::socket s(io, udp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
  s.send_to(asio::buffer(dados.data(), dados.size()),
            udp::endpoint(asio::ip::make_address("127.0.0.1"), porta));
  std::array<char, 2048> buf;
  std::optional<std::string> recebido;
  s.async_receive(asio::buffer(buf), [&](const boost::system::error_code& e, std::size_t n) {
    if (!e) recebido = std::string(buf.data(), n);
  });
  io.run_for(espera);
  return recebido;
}

TEST(Descoberta, OnlyTheExactProbeIsAnswered) {
  empresa_nome_atualizar("Loja do Zé");
  RespondedorDescoberta r(
      0, [] { return info_servidor_texto(info_servidor_montar(empresa_nome_atual(), 7420)); });
  ASSERT_TRUE(r.ativo());
  EXPECT_EQ(sondar(r.porta(), "ZEVURUZ?", espera_resposta),
            R"({"produto":"zevuruz","versao":"1.0.0","empresa":"Loja do Zé","porta":7420})");
  for (std::string_view outro : {"ZEVURUZ?\n", "zevuruz?", "ZEVURUZ", "ZEVURUZ!", ""}) {
    EXPECT_EQ(sondar(r.porta(), outro, espera_silencio), std::nullopt) << outro;
  }
  // The port is held: a second responder cannot bind it, and says nothing.
  RespondedorDescoberta segundo(r.porta(), [] { return std::string("x"); });
  EXPECT_FALSE(segundo.ativo());
}

TEST(Descoberta, TheProbeKeepsOneReplyPerServerOfThisProgram) {
  teste::ServidorTeste s;
  const uint16_t udp_porta = servidor_porta_descoberta(*s.estado).value();
  const std::string alvo = "127.0.0.1:" + std::to_string(udp_porta);
  // Reached through two targets, one server is listed once; a target that is no address is skipped.
  // The probe listens for its whole window, which is long enough for a busy machine's reply.
  const auto lista = servidores_descobrir({alvo, alvo, "nao-endereco", "1.2.3:x"}, 2s).value();
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(lista[0].endereco, "127.0.0.1:" + std::to_string(s.porta));
  EXPECT_EQ(lista[0].versao, "1.0.0");
  EXPECT_EQ(servidores_para_json(lista)[0], Json({{"endereco", lista[0].endereco},
                                                  {"empresa", empresa_nome_atual()},
                                                  {"versao", "1.0.0"}}));
  EXPECT_TRUE(servidores_descobrir({}, 100ms).value().empty());
}

TEST(Descoberta, RepliesThatAreNotAServersOrTooLargeAreDropped) {
  // Fake responders, each answering the probe with one fixed reply.
  auto resposta_com_empresa = [](std::size_t total) {
    const std::string base = info_servidor_texto(info_servidor_montar("", 7420));
    return info_servidor_texto(info_servidor_montar(std::string(total - base.size(), 'x'), 7420));
  };
  const std::pair<std::string, bool> casos[] = {
      {resposta_com_empresa(1024), true},
      {resposta_com_empresa(1025), false},
      {R"({"produto":"outro","versao":"1","empresa":"","porta":1})", false},
      {R"({"produto":"zevuruz","versao":"1","empresa":"","porta":1} lixo)", false},
      {R"({"produto":"zevuruz","versao":"1","empresa":"","porta":1}  )", true},
      {R"(["zevuruz","1","E",1])", true},
  };
  for (const auto& [resposta, listada] : casos) {
    RespondedorDescoberta falso(0, [r = resposta] { return r; });
    ASSERT_TRUE(falso.ativo());
    const auto lista = servidores_descobrir({"127.0.0.1:" + std::to_string(falso.porta())},
                                            listada ? 2s : espera_silencio)
                           .value();
    EXPECT_EQ(lista.size(), listada ? 1u : 0u)
        << resposta.substr(0, 80) << " (" << resposta.size() << " bytes)";
  }
}

}  // namespace
}  // namespace zantu
