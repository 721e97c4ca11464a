/*
 * Finds servers of this program on the local network over UDP, and answers such probes on a
 * server. servidores_descobrir opens a broadcast socket and sends the probe to each target it can
 * parse. It then keeps one asynchronous receive pending on a single-threaded io_context until a
 * timer for the window cancels the socket, and keeps the first reply from each address.
 * RespondedorDescoberta keeps its socket, buffer and sender in Interno and runs that io_context on
 * a thread of its own. It answers only exact probes from local-network addresses until its
 * destructor closes the socket and joins the thread.
 */
#include "rede/descoberta.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <thread>

#include "nucleo/json.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

namespace asio = boost::asio;

namespace {

// A reply must fit in 1024 bytes: one more byte tells a longer datagram apart.
constexpr std::size_t resposta_maxima = 1024;
// Receive buffer for probes; responder ignores any datagram whose received bytes are not exactly
// sonda_descoberta.
constexpr std::size_t sonda_maxima = 64;

std::optional<asio::ip::udp::endpoint> alvo_ler(const std::string& alvo) {
  const auto dois_pontos = alvo.rfind(':');
  if (dois_pontos == std::string::npos) return std::nullopt;
  const auto porta = porta_texto_ler(std::string_view(alvo).substr(dois_pontos + 1));
  boost::system::error_code ec;
  const auto endereco = asio::ip::make_address(alvo.substr(0, dois_pontos), ec);
  if (!porta || ec) return std::nullopt;
  return asio::ip::udp::endpoint(endereco, *porta);
}

}  // namespace

// One object per server, in list order; an empty list gives an empty array.
Json servidores_para_json(const std::vector<ServidorEncontrado>& lista) {
  Json saida = Json::array();
  for (const ServidorEncontrado& s : lista) {
    saida.push_back({{"endereco", s.endereco}, {"empresa", s.empresa}, {"versao", s.versao}});
  }
  return saida;
}

std::expected<std::vector<ServidorEncontrado>, std::string> servidores_descobrir(
    const std::vector<std::string>& alvos, std::chrono::milliseconds janela) {
  asio::io_context io;
  asio::ip::udp::socket socket(io);
  boost::system::error_code ec;
  // Each step runs only when the one before succeeded, and the first error is returned with its
  // message and number. The broadcast option lets a probe go to a broadcast address; port 0 lets
  // the system pick one.
  socket.open(asio::ip::udp::v4(), ec);
  if (!ec) socket.set_option(asio::socket_base::broadcast(true), ec);
  if (!ec) socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0), ec);
  if (ec) return std::unexpected(fmt::format("{} (os error {})", ec.message(), ec.value()));

  // Send errors are ignored: such a target simply adds no replies.
  for (const std::string& alvo : alvos) {
    if (const auto destino = alvo_ler(alvo)) {
      boost::system::error_code ignorado;
      socket.send_to(asio::buffer(sonda_descoberta.data(), sonda_descoberta.size()), *destino, 0,
                     ignorado);
    }
  }

  std::vector<ServidorEncontrado> encontrados;
  std::array<char, resposta_maxima + 1> buffer;
  asio::ip::udp::endpoint remetente;
  // Re-arms itself after every completion, errors included, so a read stays pending until the
  // timer's cancel yields operation_aborted. That ends the chain and lets io.run return.
  std::function<void()> receber = [&] {
    socket.async_receive_from(
        asio::buffer(buffer), remetente, [&](const boost::system::error_code& erro, std::size_t n) {
          if (erro == asio::error::operation_aborted) return;
          if (!erro && n <= resposta_maxima) {
            const auto info = info_servidor_ler(std::string_view(buffer.data(), n));
            if (info && info->produto == produto_programa) {
              std::string endereco =
                  fmt::format("{}:{}", remetente.address().to_string(), info->porta);
              const bool repetido =
                  std::any_of(encontrados.begin(), encontrados.end(),
                              [&](const ServidorEncontrado& s) { return s.endereco == endereco; });
              if (!repetido)
                encontrados.push_back({std::move(endereco), info->empresa, info->versao});
            }
          }
          receber();
        });
  };
  // The handlers capture locals by reference, so io.run must finish in this frame; it returns once
  // the cancel leaves no work.
  asio::steady_timer fim(io, janela);
  fim.async_wait([&](const boost::system::error_code&) {
    boost::system::error_code ignorado;
    socket.cancel(ignorado);
  });
  receber();
  io.run();
  return encontrados;
}

struct RespondedorDescoberta::Interno {
  asio::io_context io;
  asio::ip::udp::socket socket{io};
  std::function<std::string()> identidade;
  std::array<char, sonda_maxima> buffer{};
  asio::ip::udp::endpoint remetente;
  std::string resposta;
  std::thread thread;
  uint16_t porta = 0;

  void receber() {
    socket.async_receive_from(asio::buffer(buffer), remetente,
                              [this](const boost::system::error_code& erro, std::size_t n) {
                                if (erro == asio::error::operation_aborted) return;
                                if (!erro) responder(n);
                                receber();
                              });
  }

  // identidade() is called afresh for each accepted probe.
  void responder(std::size_t n) {
    if (std::string_view(buffer.data(), n) != sonda_descoberta) return;
    if (!ip_rede_local_verificar(remetente.address().to_string())) return;
    resposta = identidade();
    boost::system::error_code ignorado;
    socket.send_to(asio::buffer(resposta), remetente, 0, ignorado);
  }
};

RespondedorDescoberta::RespondedorDescoberta(uint16_t porta,
                                             std::function<std::string()> identidade)
    : interno_(std::make_unique<Interno>()) {
  interno_->identidade = std::move(identidade);
  boost::system::error_code ec;
  interno_->socket.open(asio::ip::udp::v4(), ec);
  if (!ec) interno_->socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), porta), ec);
  // On an open or bind failure the socket is closed and no thread starts, so ativo() is false and
  // porta() stays 0.
  if (ec) {
    boost::system::error_code ignorado;
    interno_->socket.close(ignorado);
    return;
  }
  interno_->porta = interno_->socket.local_endpoint(ec).port();
  // A receive must be pending before run, or run would return at once for lack of work.
  interno_->receber();
  interno_->thread = std::thread([i = interno_.get()] { i->io.run(); });
}

RespondedorDescoberta::~RespondedorDescoberta() {
  // No thread means construction failed, and there is nothing to stop.
  if (!interno_->thread.joinable()) return;
  // The close is posted to the io thread instead of being called here. stop makes run return, and
  // join waits for the thread before Interno is freed.
  asio::post(interno_->io, [i = interno_.get()] {
    boost::system::error_code ignorado;
    i->socket.close(ignorado);
  });
  interno_->io.stop();
  interno_->thread.join();
}

bool RespondedorDescoberta::ativo() const {
  return interno_->thread.joinable();
}
uint16_t RespondedorDescoberta::porta() const {
  return interno_->porta;
}

}  // namespace zantu
