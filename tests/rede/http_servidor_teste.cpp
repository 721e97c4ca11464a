// The server's HTTP: the exact bytes terminals read for every kind of request, and clients that are
// slow, silent or too many, which must never keep another terminal waiting. Loopback only.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <thread>

#include "apoio_rede.hpp"
#include "conexao.hpp"
#include "despacho/pendentes.hpp"
#include "nucleo/memoria.hpp"
#include "rede/http_servidor.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

using namespace std::chrono_literals;

// From `origem`, another computer of the shop when not this one's own loopback address.
int conectar(uint16_t porta, const char* origem = nullptr) {
  return bench::loopback_conectar(porta, false, origem);
}

void enviar(int fd, std::string_view dados) {
  while (!dados.empty()) {
    const ssize_t n = ::send(fd, dados.data(), dados.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    dados.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Everything until the server closes, or "<aberta>" appended when it has not closed by `espera`.
std::string ler_ate_fechar(int fd, std::chrono::milliseconds espera = 5s) {
  std::string lido;
  const auto limite = std::chrono::steady_clock::now() + espera;
  for (;;) {
    const auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (resta.count() <= 0 || ::poll(&p, 1, static_cast<int>(resta.count())) <= 0) {
      return lido + "<aberta>";
    }
    char buf[65536];
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return lido;
    lido.append(buf, static_cast<std::size_t>(n));
  }
}

// Whether the server has closed the connection (reading gives its end, or a reset).
bool fechada(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char c;
  return ::recv(fd, &c, 1, MSG_DONTWAIT) <= 0;
}

// Waits for what the server does in its own time, as long as a busy machine may need.
bool esperar_que(const std::function<bool()>& condicao) {
  const auto limite = std::chrono::steady_clock::now() + 60s;
  while (!condicao()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

std::string troca(uint16_t porta, std::string_view pedido) {
  const int fd = conectar(porta);
  enviar(fd, pedido);
  std::string r = ler_ate_fechar(fd);
  ::close(fd);
  return r;
}

const std::string ping_corpo = R"({"cmd":"ping"})";
const std::string ping_ok = R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})";

std::string ping_pedido(std::string_view extra = "Connection: close\r\n") {
  return "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: " + teste::terminal_1 +
         "\r\nContent-Type: application/json\r\nContent-Length: 14\r\n" + std::string(extra) +
         "\r\n" + ping_corpo;
}

std::string ok_json(const std::string& corpo, bool fechar) {
  return "HTTP/1.1 200 OK\r\n" + std::string(fechar ? "Connection: close\r\n" : "") +
         "Content-Length: " + std::to_string(corpo.size()) +
         "\r\nContent-Type: application/json\r\n" +
         (fechar ? "" : "Keep-Alive: timeout=1, max=5\r\n") + "\r\n" + corpo;
}

TEST(ServidorHttpFio, EveryKindOfRequestGetsTheBytesTerminalsKnow) {
  teste::ServidorTeste s;
  InfoServidor quem = info_servidor_montar(empresa_nome_atual(), s.porta);
  quem.chave = teste::chave_publica(s);
  const std::string info = info_servidor_texto(quem);
  const std::string texto = "Content-Type: text/plain; charset=utf-8\r\n";
  const std::string vazio_fecha = "Connection: close\r\nContent-Length: 0\r\n\r\n";
  // A refusal in words, after which the connection closes.
  const auto recusa = [&](std::string linha, std::string_view corpo) {
    return linha + "\r\nConnection: close\r\nContent-Length: " + std::to_string(corpo.size()) +
           "\r\n" + texto + "\r\n" + std::string(corpo);
  };
  std::string grande(corpo_pedido_maximo + 1, ' ');
  grande.replace(0, ping_corpo.size(), ping_corpo);
  char tamanho_hex[32];
  std::snprintf(tamanho_hex, sizeof tamanho_hex, "%zx", grande.size());
  struct Caso {
    const char* nome;
    std::string pedido, resposta;
  };
  const std::vector<Caso> casos = {
      {"who the server is, kept alive until the idle second ends",
       "GET /api/info HTTP/1.1\r\nHost: x\r\n\r\n", ok_json(info, false)},
      {"the same, closed", "GET /api/info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       ok_json(info, true)},
      {"with a query and an encoded path",
       "GET /api/%69nfo?a=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", ok_json(info, true)},
      {"in the absolute form",
       "GET http://127.0.0.1:7420/api/info?a=1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       ok_json(info, true)},
      {"HTTP/1.0, which needs no Host: answered, then closed", "GET /api/info HTTP/1.0\r\n\r\n",
       ok_json(info, true)},
      {"after one empty line", "\r\nGET /api/info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       ok_json(info, true)},
      {"HEAD: the headers only", "HEAD /api/info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\nConnection: close\r\nContent-Length: " +
           std::to_string(info.size()) + "\r\nContent-Type: application/json\r\n\r\n"},
      {"a command", ping_pedido(), ok_json(ping_ok, true)},
      {"a command after 100-continue", ping_pedido("Expect: 100-continue\r\nConnection: close\r\n"),
       "HTTP/1.1 100 Continue\r\n\r\n" + ok_json(ping_ok, true)},
      {"a command in chunks",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: " + teste::terminal_1 +
           "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: "
           "close\r\n\r\ne\r\n" +
           ping_corpo + "\r\n0\r\n\r\n",
       ok_json(ping_ok, true)},
      {"no JSON type: 415 before the body",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}",
       recusa("HTTP/1.1 415 Unsupported Media Type",
              "Pedido recusado: o corpo deve vir em JSON (Content-Type: application/json).")},
      {"announced too long: 413 before the body",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
       "3000000\r\n\r\n",
       recusa("HTTP/1.1 413 Payload Too Large", texto_corpo_grande)},
      {"a body in chunks over the cap: 413 too, saying close once",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
       "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
           std::string(tamanho_hex) + "\r\n" + grande + "\r\n0\r\n\r\n",
       recusa("HTTP/1.1 413 Payload Too Large", texto_corpo_grande)},
      {"a browser page", "GET /api/info HTTP/1.1\r\nHost: x\r\nOrigin: null\r\n\r\n",
       recusa("HTTP/1.1 403 Forbidden", "Pedidos de páginas da web não são atendidos.")},
      {"a browser page that said close",
       "GET /api/info HTTP/1.1\r\nHost: x\r\nOrigin: null\r\nConnection: close\r\n\r\n",
       recusa("HTTP/1.1 403 Forbidden", "Pedidos de páginas da web não são atendidos.")},
      {"not JSON",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: "
       "11\r\nConnection: close\r\n\r\n{\"args\":{}}",
       recusa("HTTP/1.1 422 Unprocessable Entity", "Pedido malformado: falta o campo \"cmd\".")},
      {"GET on the command route",
       "GET /api/chamar HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n" + vazio_fecha},
      {"HEAD on the command route",
       "HEAD /api/chamar HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\nAccept-Ranges: bytes\r\n" + vazio_fecha},
      {"PUT on the information route",
       "PUT /api/info HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 405 Method Not Allowed\r\n" + vazio_fecha},
      {"another path", "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 404 Not Found\r\n" + vazio_fecha},
      {"a method no route serves",
       "TRACE /api/info HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n" + vazio_fecha},
      {"an unknown method: refused early, and the close said",
       "FOO /api/info HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 Bad Request\r\n" + vazio_fecha},
      {"an unknown version", "GET /api/info HTTP/2.0\r\nHost: x\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n" + vazio_fecha},
      {"lines without CR", "GET /api/info HTTP/1.1\nHost: x\n\n",
       "HTTP/1.1 400 Bad Request\r\n" + vazio_fecha},
      {"a request line too long", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n",
       "HTTP/1.1 414 URI Too Long\r\n" + vazio_fecha},
      {"a header line too long",
       "GET /api/info HTTP/1.1\r\nHost: x\r\nX-a: " + std::string(9000, 'a') + "\r\n\r\n",
       "HTTP/1.1 400 Bad Request\r\n" + vazio_fecha},
      {"a coding the server cannot decode",
       "POST /api/chamar HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: gzip, chunked\r\n\r\n",
       "HTTP/1.1 501 Not Implemented\r\n" + vazio_fecha},
      {"two requests at once are both answered",
       "GET /api/info HTTP/1.1\r\nHost: x\r\n\r\nGET /api/info HTTP/1.1\r\nHost: "
       "x\r\nConnection: close\r\n\r\n",
       ok_json(info, false) + ok_json(info, true)},
      {"the fifth request on a connection closes it",
       [] {
         std::string p;
         for (int i = 0; i < 6; ++i) p += "GET /api/info HTTP/1.1\r\nHost: x\r\n\r\n";
         return p;
       }(),
       ok_json(info, false) + ok_json(info, false) + ok_json(info, false) + ok_json(info, false) +
           ok_json(info, true)},
  };
  for (const Caso& c : casos) EXPECT_EQ(troca(s.porta, c.pedido), c.resposta) << c.nome;
}

// A server on its own route, with a small bound, and deadlines long enough for a busy machine
// unless a test is about them, when it makes them short so that it waits little. /marca counts the
// requests that reach it: a request smuggled past a refusal would. /tamanho answers the size of the
// body it got, from a worker; /api/chamar answers a command.
struct ServidorCurto {
  uint16_t porta = 0;
  std::shared_ptr<std::atomic<int>> marcas = std::make_shared<std::atomic<int>>(0);
  // /espera answers once it is set.
  std::shared_ptr<std::atomic<bool>> liberado = std::make_shared<std::atomic<bool>>(false);
  std::unique_ptr<ServidorHttp> http;

  // `envio`, `recepcao`: the sending and receiving buffers of every accepted connection, when not
  // the system's; `ajustar` changes the other limits.
  explicit ServidorCurto(std::size_t conexoes, std::chrono::milliseconds prazo = 60s, int envio = 0,
                         int recepcao = 0, const std::function<void(LimitesHttp&)>& ajustar = {}) {
    const auto escuta = tcp_escutar(0, 128).value();
    if (envio > 0) ::setsockopt(escuta.descritor, SOL_SOCKET, SO_SNDBUF, &envio, sizeof envio);
    if (recepcao > 0) {
      ::setsockopt(escuta.descritor, SOL_SOCKET, SO_RCVBUF, &recepcao, sizeof recepcao);
    }
    porta = escuta.porta;
    LimitesHttp l;
    l.ocioso = prazo;
    l.cabecalhos = 2 * prazo;
    l.corpo = 2 * prazo;
    l.conexoes = conexoes;
    if (ajustar) ajustar(l);
    ServidorHttp::Rotas rotas;
    // A known computer, for these tests, says so.
    rotas.conhecido = [](const PedidoHttp& p) { return p.cabecalho("x-computador") == "sim"; };
    rotas.caminhos = {
        {"/espera",
         {{"GET",
           [l = liberado](const PedidoHttp&) {
             while (!*l) std::this_thread::sleep_for(1ms);
             return RespostaHttp{200, "application/json", "true"};
           },
           true}}},
        {"/pausa",
         {{"GET",
           [](const PedidoHttp&) {
             RespostaHttp r{200, "application/json", "true"};
             r.pausa = 60s;
             return r;
           },
           true}}},
        {"/p",
         {{"GET",
           [](const PedidoHttp&) {
             return RespostaHttp{200, "application/json", "true"};
           }},
          {"POST",
           [](const PedidoHttp& p) {
             return RespostaHttp{200, "application/json", std::string(p.corpo)};
           },
           true}}},
        {"/sessao",
         {{"GET",
           [](const PedidoHttp&) {
             RespostaHttp r{200, "application/json", "true"};
             r.sessao = true;
             return r;
           }}}},
        {"/marca",
         {{"GET", [m = marcas](const PedidoHttp&) { return ++*m, RespostaHttp{}; }},
          {"POST", [m = marcas](const PedidoHttp&) { return ++*m, RespostaHttp{}; }}}},
        {"/tamanho",
         {{"POST",
           [](const PedidoHttp& p) {
             return RespostaHttp{200, "text/plain", std::to_string(p.corpo.size())};
           },
           true}}},
        {"/api/chamar",
         {{"POST",
           [](const PedidoHttp&) {
             return RespostaHttp{200, "application/json", ping_ok};
           },
           true}}},
        // Who it is, proved as a server proves it.
        {"/api/info", {{"GET", [](const PedidoHttp& p) {
                          static const teste::ChavesTeste chaves;
                          InfoServidor info = info_servidor_montar("", 7420);
                          info.chave = chaves.chaves->publica();
                          info.assinatura =
                              chaves.chaves->assinar(p.cabecalho(cabecalho_desafio)).value_or("");
                          return RespostaHttp{200, "application/json", info_servidor_texto(info)};
                        }}}}};
    http = std::make_unique<ServidorHttp>(escuta.descritor, std::move(rotas), l);
  }
};

const std::string pedido_p = "GET /p HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
const std::string resposta_p =
    "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 4\r\nContent-Type: "
    "application/json\r\n\r\ntrue";
// A request the server gave up before it ran.
const std::string texto_ocupado =
    "Servidor ocupado: o pedido não foi recebido. Tente de novo em alguns segundos.";
const std::string resposta_ocupado =
    "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: " +
    std::to_string(texto_ocupado.size()) + "\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
    texto_ocupado;

// Room for the descriptors of both ends, which live in this process.
void descritores_ampliar() {
  rlimit r{};
  if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
    r.rlim_cur = std::min<rlim_t>(r.rlim_max, 4096);
    ::setrlimit(RLIMIT_NOFILE, &r);
  }
}

TEST(ServidorHttpHostil, SilentAndSlowClientsAreClosedByTheirDeadlines) {
  ServidorCurto s(64, 300ms);
  const int silencioso = conectar(s.porta);
  const int lento = conectar(s.porta);
  const int corpo_lento = conectar(s.porta);
  enviar(corpo_lento, "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\nab");
  // One byte at a time, never finishing the headers.
  const std::string devagar = "GET /p HTTP/1.1\r\nX-a: bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb";
  bool fechou = false;
  for (std::size_t i = 0; i < devagar.size() && !fechou; ++i) {
    enviar(lento, devagar.substr(i, 1));
    std::this_thread::sleep_for(50ms);
    fechou = fechada(lento);
  }
  EXPECT_TRUE(fechou) << "a client sending a byte at a time is closed by the header deadline";
  EXPECT_EQ(ler_ate_fechar(silencioso), "") << "a client that sends nothing is closed";
  EXPECT_EQ(ler_ate_fechar(corpo_lento), "") << "a body that does not come is given up";
  for (int fd : {silencioso, lento, corpo_lento}) ::close(fd);
  // Meanwhile, and after, everyone else is served.
  EXPECT_EQ(troca(s.porta, pedido_p), resposta_p);
  EXPECT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 0; }));
}

TEST(ServidorHttpHostil, PastTheBoundTheOldestIdleConnectionGoesFirst) {
  ServidorCurto s(8);
  // One connection in the middle of its request, then idle ones, the oldest first.
  const int lendo = conectar(s.porta);
  enviar(lendo, "GET /p HTTP/1.1\r\n");
  std::vector<int> ociosos;
  for (int i = 0; i < 7; ++i) {
    ociosos.push_back(conectar(s.porta));
    std::this_thread::sleep_for(5ms);
  }
  // All accepted however busy the machine, and past the moment a new connection is spared.
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 8; }));
  std::this_thread::sleep_for(60ms);
  // A terminal's request past the bound is served; the oldest idle connection made room for it.
  EXPECT_EQ(troca(s.porta, pedido_p), resposta_p);
  EXPECT_TRUE(fechada(ociosos[0]));
  for (std::size_t i = 1; i < ociosos.size(); ++i) EXPECT_FALSE(fechada(ociosos[i])) << i;
  EXPECT_FALSE(fechada(lendo)) << "a request in progress goes only when no idle one is left";
  for (int fd : ociosos) ::close(fd);
  ::close(lendo);
}

// Past the bound, the connections that never carried a session from addresses none did go first,
// then those of an address that did, and the one that carried a session last.
TEST(ServidorHttpHostil, AConnectionThatCarriedASessionIsTheLastToGo) {
  ServidorCurto s(4);
  const int sessao = conectar(s.porta);
  enviar(sessao, "GET /sessao HTTP/1.1\r\nHost: x\r\n\r\n");
  char buf[4096];
  ASSERT_GT(::recv(sessao, buf, sizeof buf, 0), 0);
  std::vector<int> outras = {conectar(s.porta, "127.0.0.3"), conectar(s.porta, "127.0.0.3")};
  const int mesma_origem = conectar(s.porta);
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 4; }));
  std::vector<int> novas;
  for (const int primeira_a_sair : {outras[0], outras[1], mesma_origem}) {
    // Past the moment a new connection is spared.
    std::this_thread::sleep_for(60ms);
    novas.push_back(conectar(s.porta));
    EXPECT_TRUE(esperar_que([&] { return fechada(primeira_a_sair); }));
    EXPECT_FALSE(fechada(sessao));
  }
  for (const int fd : novas) EXPECT_FALSE(fechada(fd));
  for (const int fd : {sessao, mesma_origem, outras[0], outras[1]}) ::close(fd);
  for (const int fd : novas) ::close(fd);
}

TEST(ServidorHttpHostil, AConnectionShedWithItsRequestUnderWayIsToldItWasNotReceived) {
  ServidorCurto s(2);
  const int primeira = conectar(s.porta);
  enviar(primeira, "GET /p HTTP/1.1\r\n");
  std::this_thread::sleep_for(5ms);
  const int segunda = conectar(s.porta);
  enviar(segunda, "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nab");
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 2; }));
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(troca(s.porta, pedido_p), resposta_p);
  EXPECT_EQ(ler_ate_fechar(primeira), resposta_ocupado);
  EXPECT_FALSE(fechada(segunda));
  // Behind a newer one, the next to go is in the middle of its body, which it never finishes.
  const int terceira = conectar(s.porta);
  enviar(terceira, "GET /p HTTP/1.1\r\n");
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 2; }));
  std::this_thread::sleep_for(60ms);
  EXPECT_EQ(troca(s.porta, pedido_p), resposta_p);
  EXPECT_EQ(ler_ate_fechar(segunda), resposta_ocupado);
  EXPECT_FALSE(fechada(terceira));
  for (int fd : {primeira, segunda, terceira}) ::close(fd);
}

// The queue of connections not yet accepted: a burst the server has not taken yet waits there, its
// connections made, instead of being dropped and tried again a second later.
TEST(ServidorHttpHostil, ABurstOfConnectionsWaitsInTheListenQueue) {
  const auto escuta = tcp_escutar(0, 1).value();
  escuta_fila_maxima(escuta.descritor);
  std::vector<int> fds;
  for (int i = 0; i < 200; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(escuta.porta);
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para);
    fds.push_back(fd);
  }
  int feitas = 0;
  for (const int fd : fds) {
    pollfd p{fd, POLLOUT, 0};
    int erro = 0;
    socklen_t tamanho = sizeof erro;
    if (::poll(&p, 1, 500) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &erro, &tamanho) == 0 &&
        erro == 0) {
      ++feitas;
    }
    ::close(fd);
  }
  socket_fechar(escuta.descritor);
  EXPECT_EQ(feitas, 200);
}

// From another computer: past the bound its new connections wait for a place, not read, instead of
// each closing one of its own, which it would open again at once; a terminal's request is served,
// and makes room among that computer's connections.
TEST(ServidorHttpHostil, AThousandIdleAndSlowClientsLeaveTerminalsServed) {
  descritores_ampliar();
  ServidorCurto s(256);
  std::vector<int> abertos;
  for (int i = 0; i < 1000; ++i) {
    const int fd = conectar(s.porta, "127.0.0.2");
    ASSERT_GE(fd, 0) << i;
    abertos.push_back(fd);
    if (i % 16 == 0) enviar(fd, "GET /p HTTP/1.1\r\n");  // slow ones: never finish
  }
  ASSERT_TRUE(esperar_que(
      [&] { return s.http->conexoes_abertas() == 256 && s.http->conexoes_a_espera() == 744; }));
  for (int i = 0; i < 10; ++i) {
    const int fd = conectar(s.porta);
    enviar(fd,
           "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nConnection: close\r\n\r\n[1,2]");
    EXPECT_TRUE(ler_ate_fechar(fd).ends_with("\r\n\r\n[1,2]")) << i;
    ::close(fd);
  }
  // Each terminal's request closed one of them at most (or one of the terminal's own that was
  // ending), and the place of each went to one waiting.
  const auto tocadas = std::count_if(abertos.begin(), abertos.end(), [](int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
  });
  EXPECT_LE(tocadas, 10);
  EXPECT_TRUE(esperar_que([&] {
    return s.http->conexoes_abertas() == 256 &&
           s.http->conexoes_a_espera() + static_cast<std::size_t>(tocadas) == 744;
  }));
  for (int fd : abertos) ::close(fd);
}

TEST(ServidorHttpHostil, ConnectionsHeldInTheMiddleOfTheirHeadersNeverShutOutANewRequest) {
  // More clients than the bound, each stuck in its headers and back as soon as it is closed.
  ServidorCurto s(16);
  std::atomic<bool> parar = false;
  std::thread atacante([&] {
    std::vector<int> fds(24, -1);
    while (!parar) {
      for (int& fd : fds) {
        if (fd >= 0 && fechada(fd)) {
          ::close(fd);
          fd = -1;
        }
        if (fd < 0 && (fd = conectar(s.porta)) >= 0) enviar(fd, "GET /p HTTP/1.1\r\nX-a: b");
      }
      std::this_thread::sleep_for(1ms);
    }
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  });
  std::this_thread::sleep_for(100ms);
  // A terminal a little slower than loopback: its request follows its connection by a moment.
  for (int i = 0; i < 24; ++i) {
    const int fd = conectar(s.porta);
    std::this_thread::sleep_for(5ms);
    enviar(fd, pedido_p);
    EXPECT_EQ(ler_ate_fechar(fd), resposta_p) << i;
    ::close(fd);
  }
  parar = true;
  atacante.join();
}

TEST(ServidorHttpHostil, AClientThatNeverReadsHoldsOnlyItsOwnConnection) {
  // Small buffers at both ends: each answer fills the client's window and the server's sending
  // buffer, some written whole, some left waiting; the request behind each asks for 100 Continue
  // on a socket with little or no room.
  ServidorCurto s(256, 300ms, 4096);
  std::vector<int> mudos;
  for (std::size_t tamanho = 1024; tamanho <= 48 * 1024; tamanho += 256) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int janela = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &janela, sizeof janela);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(s.porta);
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para), 0);
    enviar(fd, "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(tamanho - 1) +
                   "\r\n\r\n" + std::string(tamanho - 1, 'x') +
                   "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\nExpect: "
                   "100-continue\r\n\r\n");
    mudos.push_back(fd);
  }
  std::this_thread::sleep_for(200ms);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(troca(s.porta, pedido_p), resposta_p) << i;
  // The answers' deadline closes the clients that never read.
  EXPECT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 0; }));
  for (int fd : mudos) ::close(fd);
}

TEST(ServidorHttpMoldura, TinyChunksAreReadAsOneBody) {
  ServidorCurto s(8);
  std::string corpo, pedacos;
  for (int i = 0; i < 300000; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    corpo += c;
    pedacos +=
        i % 1000 == 0 ? std::string("1;ext=1\r\n") + c + "\r\n" : std::string("1\r\n") + c + "\r\n";
  }
  const std::string r = troca(
      s.porta,
      "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" +
          pedacos + "0\r\nX-fim: 1\r\n\r\n");
  EXPECT_TRUE(r.starts_with("HTTP/1.1 200 OK\r\n")) << r.substr(0, 200);
  EXPECT_TRUE(r.ends_with("\r\n\r\n" + corpo)) << r.size();
}

// Sends `inicio`, then `enchimento` over and over, a little at a time, until the server answers
// or `teto` bytes of it have gone; the bytes of it sent by then, and everything the server sent.
struct Crescimento {
  std::size_t enviado = 0;
  std::string resposta;
};
Crescimento crescer(uint16_t porta, const std::string& inicio, const std::string& enchimento,
                    std::size_t teto) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int pequeno = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &pequeno, sizeof pequeno);
  sockaddr_in para{};
  para.sin_family = AF_INET;
  para.sin_port = htons(porta);
  para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  Crescimento c;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
    ::close(fd);
    return c;
  }
  enviar(fd, inicio);
  std::string pedaco;
  while (pedaco.size() < 1024) pedaco += enchimento;
  std::size_t deslocamento = 0;  // where in the filler the next piece starts
  while (c.enviado < teto) {
    pollfd p{fd, POLLIN | POLLOUT, 0};
    if (::poll(&p, 1, 5000) <= 0 || (p.revents & (POLLIN | POLLHUP | POLLERR))) break;
    const std::string_view resto =
        std::string_view(pedaco).substr(deslocamento % enchimento.size());
    const ssize_t n = ::send(fd, resto.data(), resto.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n <= 0) break;
    c.enviado += static_cast<std::size_t>(n);
    deslocamento += static_cast<std::size_t>(n);
  }
  c.resposta = ler_ate_fechar(fd);
  ::close(fd);
  return c;
}

// Every span of a request that Beast keeps whole before it parses it has a limit: a client that
// never ends one is refused within about that limit, its connection closed, whatever it had sent
// before (a body of 2,000,000 bytes, say).
TEST(ServidorHttpLimites, ASpanThatNeverEndsIsRefusedNearItsLimit) {
  // Small buffers at both ends: what the client has sent is close to what the server has read.
  ServidorCurto s(8, 60s, 0, 4096);
  const std::string chunked = "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
  const std::string grande(2000000, 'x');
  struct Caso {
    const char* nome;
    std::string inicio, enchimento;
    int status;
    std::size_t limite;
  };
  const std::vector<Caso> casos = {
      {"a header value (the limit the header section always had)",
       "GET /p HTTP/1.1\r\nHost: x\r\nX-a: ", "a", 400, 8192},
      {"header lines", "GET /p HTTP/1.1\r\nHost: x\r\n", "X-a: b\r\n", 400, 64 * 1024},
      {"a chunk extension", chunked + "1;a=", "b", 400, 1024},
      {"a chunk extension after a first chunk", chunked + "5\r\nhello\r\n1;a=", "b", 400, 1024},
      {"the last chunk's extension", chunked + "0;a=", "b", 400, 1024},
      {"a chunk size of leading zeros", chunked, "0", 400, 1024},
      {"trailer lines", chunked + "0\r\n", "X: y\r\n", 431, 64 * 1024},
      {"trailer lines after a large chunk", chunked + "1e8480\r\n" + grande + "\r\n0\r\n",
       "X: y\r\n", 431, 64 * 1024},
      {"a trailer value after a large chunk", chunked + "1e8480\r\n" + grande + "\r\n0\r\nX: ", "y",
       431, 64 * 1024},
  };
  for (const Caso& c : casos) {
    const Crescimento r = crescer(s.porta, c.inicio, c.enchimento, 4 * 1024 * 1024);
    EXPECT_TRUE(r.resposta.starts_with("HTTP/1.1 " + std::to_string(c.status) + " "))
        << c.nome << ": " << r.resposta.substr(0, 60) << " after " << r.enviado;
    EXPECT_NE(r.resposta.find("Connection: close\r\n"), std::string::npos) << c.nome;
    EXPECT_FALSE(r.resposta.ends_with("<aberta>")) << c.nome << ": the connection closes";
    // The limit, one read of the server's and what the buffers between hold.
    EXPECT_LE(r.enviado, c.limite + 48 * 1024) << c.nome;
  }
  // Data itself keeps flowing: the same large chunk with a short trailer is a request like any.
  const std::string r = troca(s.porta,
                              "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                              "chunked\r\nConnection: close\r\n\r\n1e8480\r\n" +
                                  grande + "\r\n0\r\nX: y\r\n\r\n");
  EXPECT_TRUE(r.starts_with("HTTP/1.1 200 OK\r\n")) << r.substr(0, 60);
  EXPECT_TRUE(r.ends_with("\r\n\r\n" + grande)) << r.size();
}

// Framing and requests that RFC 9112 refuses: each one is answered with the status, once, saying
// "Connection: close" once, and its connection closed; the request behind it (or the refused one
// itself, on /marca) never runs.
TEST(ServidorHttpMoldura, AmbiguousFramingIsRefusedAndClosesTheConnection) {
  ServidorCurto s(64);
  const std::string marca = "GET /marca HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string post = "POST /marca HTTP/1.1\r\nHost: x\r\n";
  const std::string pedacos = "0\r\n\r\n" + marca;
  struct Caso {
    const char* nome;
    std::string pedido;
    int status;
  };
  const std::vector<Caso> casos = {
      {"a coding before chunked", post + "Transfer-Encoding: identity, chunked\r\n\r\n" + pedacos,
       501},
      {"a coding before chunked, in two fields",
       post + "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n\r\n" + pedacos, 501},
      {"a coding that only looks like chunked",
       post + "Transfer-Encoding: xchunked\r\n\r\n" + marca, 400},
      {"the same with a length",
       post + "Transfer-Encoding: xchunked\r\nContent-Length: 0\r\n\r\n" + marca, 400},
      {"chunked not last", post + "Transfer-Encoding: chunked, gzip\r\n\r\n" + pedacos, 400},
      {"chunked twice",
       post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + pedacos, 400},
      {"chunked, then another field",
       post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n" + pedacos, 400},
      {"an empty coding", post + "Transfer-Encoding: ,chunked\r\n\r\n" + pedacos, 400},
      {"a folded coding", post + "Transfer-Encoding: gzip,\r\n chunked\r\n\r\n" + pedacos, 400},
      {"chunked after a length",
       post + "Content-Length: 28\r\nTransfer-Encoding: chunked\r\n\r\n" + pedacos, 400},
      {"a length after chunked",
       post + "Transfer-Encoding: chunked\r\nContent-Length: 28\r\n\r\n" + pedacos, 400},
      {"a length with a sign", post + "Content-Length: +5\r\n\r\n" + marca, 400},
      {"a negative length", post + "Content-Length: -1\r\n\r\n" + marca, 400},
      {"a length in hexadecimal", post + "Content-Length: 0x0b\r\n\r\n" + marca, 400},
      {"a length followed by letters", post + "Content-Length: 11abc\r\n\r\n" + marca, 400},
      {"two lengths in one field", post + "Content-Length: 11, 99\r\n\r\n" + marca, 400},
      {"two different length fields",
       post + "Content-Length: 0\r\nContent-Length: 5\r\n\r\n" + marca, 400},
      {"an empty length", post + "Content-Length:\r\n\r\n" + marca, 400},
      {"a folded header line", post + "X-a: b\r\n c\r\n\r\n" + marca, 400},
      {"a lone LF inside the headers", post + "X-a: b\nX-c: d\r\n\r\n" + marca, 400},
      {"a lone CR inside the headers", post + "X-a: b\rX-c: d\r\n\r\n" + marca, 400},
      {"a line without a colon", post + "X-a b\r\n\r\n" + marca, 400},
      {"a blank before the colon", post + "X-a : b\r\n\r\n" + marca, 400},
      {"a NUL in a value", post + std::string("X-a: b\0c\r\n\r\n", 13) + marca, 400},
      {"headers ending in CRLF LF", post + "X-a: b\r\n\n" + marca, 400},
      {"a chunk size with letters after it",
       post + "Transfer-Encoding: chunked\r\n\r\nbzz\r\nhello world\r\n" + pedacos, 400},
      {"a chunk size in C notation",
       post + "Transfer-Encoding: chunked\r\n\r\n0xb\r\nhello world\r\n" + pedacos, 400},
      {"a chunk size past 64 bits",
       post + "Transfer-Encoding: chunked\r\n\r\n10000000000000000\r\nx\r\n" + pedacos, 400},
      {"a chunk longer than its size",
       post + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello!\r\n" + pedacos, 400},
      {"HTTP/1.0 with a coding",
       "POST /marca HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n" + pedacos, 400},
      {"HTTP/1.0 with a coding and a length",
       "POST /marca HTTP/1.0\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n" + pedacos,
       400},
      {"chunked with a parameter", post + "Transfer-Encoding: chunked;q=1\r\n\r\n" + pedacos, 400},
      {"chunked with an empty parameter", post + "Transfer-Encoding: chunked ;\r\n\r\n" + pedacos,
       400},
      {"a byte outside ASCII in the target", "GET /marca\xff HTTP/1.1\r\nHost: x\r\n\r\n" + marca,
       400},
      {"a target that is no path", "GET a/marca HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"a target that is only a query", "GET ?marca HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"a target with a fragment", "GET /marca#x HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"a broken percent escape", "GET /marc%a HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"a quote in the query", "GET /marca?\"x HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"an absolute target without a host", "GET http:///marca HTTP/1.1\r\nHost: x\r\n\r\n" + marca,
       400},
      {"the asterisk outside OPTIONS", "GET * HTTP/1.1\r\nHost: x\r\n\r\n" + marca, 400},
      {"no Host", "GET /marca HTTP/1.1\r\n\r\n" + marca, 400},
      {"two Host fields", "GET /marca HTTP/1.1\r\nHost: x\r\nHost: x\r\n\r\n" + marca, 400},
      {"two Host fields, one empty", "GET /marca HTTP/1.1\r\nHost: x\r\nHost:\r\n\r\n" + marca,
       400},
      {"two Host fields in HTTP/1.0", "GET /marca HTTP/1.0\r\nHost: x\r\nHost: y\r\n\r\n", 400},
      {"a Host that is no host", "GET /marca HTTP/1.1\r\nHost: a b\r\n\r\n" + marca, 400},
      {"a Host with a path", "GET /marca HTTP/1.1\r\nHost: x/y\r\n\r\n" + marca, 400},
      {"Connection: Close in capitals closes after the answer",
       "GET /p HTTP/1.1\r\nHost: x\r\nConnection: Close\r\n\r\n" + marca, 200},
      {"close among other connection options",
       "GET /p HTTP/1.1\r\nHost: x\r\nConnection: keep-alive, CLOSE\r\n\r\n" + marca, 200},
      {"an HTTP/1.0 request is answered and closed", "GET /p HTTP/1.0\r\n\r\n" + marca, 200},
  };
  for (const Caso& c : casos) {
    const std::string r = troca(s.porta, c.pedido);
    EXPECT_TRUE(r.starts_with("HTTP/1.1 " + std::to_string(c.status) + " "))
        << c.nome << ": " << r.substr(0, 60);
    EXPECT_EQ(r.find("HTTP/1.1", 1), std::string::npos) << c.nome << ": one answer only";
    const auto fecha = r.find("Connection: close\r\n");
    EXPECT_TRUE(fecha != std::string::npos &&
                r.find("Connection: close", fecha + 1) == std::string::npos)
        << c.nome << ": says close once\n"
        << r;
    EXPECT_EQ(r.find("Keep-Alive"), std::string::npos) << c.nome;
    EXPECT_FALSE(r.ends_with("<aberta>")) << c.nome << ": the connection closes";
    EXPECT_EQ(*s.marcas, 0) << c.nome;
    *s.marcas = 0;
  }
  // The route itself counts: requests that are well framed reach it, whatever form of target
  // and Host they take.
  for (const std::string& pedido :
       std::vector<std::string>{post + "Content-Length: 0\r\nConnection: close\r\n\r\n",
                                "GET http://x:7420/marca?a=b/c?d HTTP/1.1\r\nHost: "
                                "[::1]:7420\r\nConnection: close\r\n\r\n",
                                "GET /m%61rca HTTP/1.1\r\nHost:\r\nConnection: close\r\n\r\n",
                                "GET /marca HTTP/1.0\r\n\r\n",
                                std::string("POST /marca HTTP/1.1\r\nHost: x\r\n") +
                                    "Transfer-Encoding: chunked\r\nConnection: "
                                    "close\r\n\r\n1;a=b\r\nx\r\n0\r\nX: y\r\n\r\n"}) {
    EXPECT_TRUE(troca(s.porta, pedido).starts_with("HTTP/1.1 200 OK")) << pedido;
  }
  EXPECT_EQ(*s.marcas, 5);
}

// The same bytes, sent at once and in two parts with a pause between: the answer is the same.
TEST(ServidorHttpMoldura, AChunkLineOrTrailersPastTheirLimitAreRefusedHoweverTheyArrive) {
  ServidorCurto s(8);
  const std::string chunked =
      "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  std::string trailers;
  while (trailers.size() < 80000) trailers += "X-a: " + std::string(1000, 'b') + "\r\n";
  struct Caso {
    const char* nome;
    std::string pedido;
    std::size_t corte;  // where the first part ends, within the span's limit
    int status;
  };
  const std::vector<Caso> casos = {
      {"a chunk line of 4,000 bytes",
       chunked + "1;a=" + std::string(3996, 'b') + "\r\nx\r\n0\r\n\r\n", chunked.size() + 500, 400},
      {"trailers of 80,000 bytes", chunked + "1\r\nx\r\n0\r\n" + trailers + "\r\n",
       chunked.size() + 60000, 431},
  };
  for (const Caso& c : casos) {
    const std::string esperado = "HTTP/1.1 " + std::to_string(c.status) + " ";
    const std::string inteiro = troca(s.porta, c.pedido);
    EXPECT_TRUE(inteiro.starts_with(esperado)) << c.nome << ": " << inteiro.substr(0, 60);
    const int fd = conectar(s.porta);
    enviar(fd, c.pedido.substr(0, c.corte));
    std::this_thread::sleep_for(50ms);
    enviar(fd, c.pedido.substr(c.corte));
    const std::string partes = ler_ate_fechar(fd);
    ::close(fd);
    EXPECT_TRUE(partes.starts_with(esperado)) << c.nome << ": " << partes.substr(0, 60);
  }
}

// Sends each request on a connection of its own, all at once from one thread, as fast as the
// server takes them; every connection's answer, read until the server closes it.
std::vector<std::string> todos_enviar(uint16_t porta,
                                      const std::vector<const std::string*>& pedidos) {
  // Only against a loop that never ends: the server's deadlines are what the answers may wait for.
  constexpr auto espera_maxima = 10min;
  struct Envio {
    int fd;
    const std::string* pedido;
    std::size_t enviado = 0;
    std::string resposta;
    bool fim = false;
  };
  std::vector<Envio> envios;
  for (const std::string* p : pedidos) {
    const int fd = conectar(porta);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    envios.push_back({fd, p});
  }
  const auto limite = std::chrono::steady_clock::now() + espera_maxima;
  for (bool restam = true; restam && std::chrono::steady_clock::now() < limite;) {
    std::vector<pollfd> p;
    std::vector<Envio*> de;
    for (Envio& e : envios) {
      if (e.fim) continue;
      const bool falta = e.enviado < e.pedido->size();
      p.push_back({e.fd, static_cast<short>(POLLIN | (falta ? POLLOUT : 0)), 0});
      de.push_back(&e);
    }
    restam = !p.empty();
    if (!restam || ::poll(p.data(), p.size(), 100) <= 0) continue;
    for (std::size_t i = 0; i < p.size(); ++i) {
      Envio& e = *de[i];
      if (p[i].revents & POLLOUT) {
        const ssize_t n =
            ::send(e.fd, e.pedido->data() + e.enviado, e.pedido->size() - e.enviado, MSG_NOSIGNAL);
        if (n > 0) e.enviado += static_cast<std::size_t>(n);
      }
      if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[4096];
        const ssize_t n = ::recv(e.fd, buf, sizeof buf, 0);
        if (n > 0) {
          e.resposta.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EAGAIN) {
          e.fim = true;
        }
      }
    }
  }
  std::vector<std::string> respostas;
  for (Envio& e : envios) {
    ::close(e.fd);
    respostas.push_back(e.fim ? std::move(e.resposta) : e.resposta + "<aberta>");
  }
  return respostas;
}

// By the server's own count of the room its bodies take, not by the process's memory. The bodies
// wait for room in turn, for as long as the machine needs to read them all: no deadline passes.
TEST(ServidorHttpCorpos, TwoHundredFiftySixConnectionsAtTheBodysLimitHoldUnderTheBudget) {
  descritores_ampliar();
  const LimitesHttp padrao;
  ServidorCurto s(padrao.conexoes, 5min);
  const std::string corpo(padrao.corpo_maximo, 'x');
  const std::string com_tamanho =
      "POST /tamanho HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(corpo.size()) +
      "\r\nConnection: close\r\n\r\n" + corpo;
  std::string em_pedacos =
      "POST /tamanho HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: "
      "close\r\n\r\n";
  for (std::size_t i = 0; i < corpo.size(); i += 65536) {
    em_pedacos += "10000\r\n" + corpo.substr(i, 65536) + "\r\n";
  }
  em_pedacos += "0\r\n\r\n";
  std::vector<const std::string*> pedidos;
  for (std::size_t i = 0; i < padrao.conexoes; ++i) {
    pedidos.push_back(i % 2 ? &em_pedacos : &com_tamanho);
  }
  const std::vector<std::string> respostas = todos_enviar(s.porta, pedidos);
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    EXPECT_TRUE(respostas[i].starts_with("HTTP/1.1 200 OK\r\n") &&
                respostas[i].ends_with("\r\n\r\n" + std::to_string(corpo.size())))
        << i << ": " << respostas[i].substr(0, 80);
  }
  EXPECT_LE(s.http->corpos_retidos_pico(), padrao.corpos);
  EXPECT_GE(s.http->corpos_retidos_pico(), corpo.size());
  EXPECT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 0; }));
}

std::string com_tamanho_pedido(std::size_t n) {
  return "POST /tamanho HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(n) +
         "\r\nConnection: close\r\n\r\n";
}

// Room besides what every body has for one body of 150,000 bytes, not for two; `piso`, the rate
// below which a body holding room gives it back.
ServidorCurto servidor_de_um_corpo(std::chrono::milliseconds prazo, std::size_t piso) {
  return ServidorCurto(4, prazo, 0, 0, [piso](LimitesHttp& l) {
    l.corpo_livre = 1024;
    l.corpos = 4 * 1024 + 200000;
    l.corpo_bytes_por_segundo = piso;
  });
}

TEST(ServidorHttpCorpos, ABodyWithoutRoomWaitsUnreadUntilRoomIsFreedOrItsDeadlinePasses) {
  // A slow body's 10,000 bytes keep its room for 100 s at this floor.
  constexpr std::size_t piso = 100;
  for (const std::chrono::milliseconds prazo : {60000ms, 500ms}) {
    ServidorCurto s = servidor_de_um_corpo(prazo, piso);
    const int lento = conectar(s.porta);
    enviar(lento, com_tamanho_pedido(150000) + std::string(10000, 'x'));
    ASSERT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 150000; }));
    // A small body never waits.
    EXPECT_TRUE(troca(s.porta, com_tamanho_pedido(5) + "hello").ends_with("\r\n\r\n5"));
    const std::string grande = com_tamanho_pedido(100000) + std::string(100000, 'y');
    if (prazo < 1s) {
      // A large one finds no room: it is told, once its deadline passes, that it was not received.
      EXPECT_EQ(troca(s.porta, grande), resposta_ocupado);
    } else {
      // One that waits goes on as soon as the slow body gives its room back.
      const int espera = conectar(s.porta);
      enviar(espera, grande);
      std::this_thread::sleep_for(100ms);
      pollfd p{espera, POLLIN, 0};
      EXPECT_EQ(::poll(&p, 1, 0), 0) << "answered while it had no room";
      ::shutdown(lento, SHUT_WR);
      EXPECT_TRUE(ler_ate_fechar(espera).ends_with("\r\n\r\n100000"));
      ::close(espera);
    }
    ::close(lento);
    EXPECT_LE(s.http->corpos_retidos_pico(), 4 * 1024 + 200000u);
    EXPECT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 0; }));
  }
}

// A body that holds room and stops coming gives its room to one whose bytes are there, and goes on,
// its room back, once its own bytes come.
TEST(ServidorHttpCorpos, ASlowBodyGivesItsRoomToABodyThatArrives) {
  ServidorCurto s = servidor_de_um_corpo(60s, 64 * 1024);
  const int lento = conectar(s.porta);
  enviar(lento, com_tamanho_pedido(150000) + std::string(1000, 'x'));
  ASSERT_TRUE(esperar_que([&] { return s.http->corpos_retidos() >= 1000; }));
  EXPECT_TRUE(troca(s.porta, com_tamanho_pedido(100000) + std::string(100000, 'y'))
                  .ends_with("\r\n\r\n100000"));
  EXPECT_FALSE(fechada(lento)) << "the slow body waits, unanswered";
  enviar(lento, std::string(149000, 'x'));
  EXPECT_TRUE(ler_ate_fechar(lento).ends_with("\r\n\r\n150000"));
  ::close(lento);
  EXPECT_LE(s.http->corpos_retidos_pico(), 4 * 1024 + 200000u);
  EXPECT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 0; }));
}

// One address's bodies, however slowly they come, hold no more than their share of the budget while
// another address's body waits: it takes its room back from them at once, and they go on after.
TEST(ServidorHttpCorpos, AnotherAddresssBodyTakesItsShareFromSlowBodiesOfOne) {
  // At one byte a second, the slow bodies never lose their room by the floor.
  ServidorCurto s = servidor_de_um_corpo(60s, 1);
  const char* lento = "127.0.0.2";
  std::vector<int> lentos;
  for (int i = 0; i < 3; ++i) {
    lentos.push_back(conectar(s.porta, lento));
    enviar(lentos.back(), com_tamanho_pedido(100000) + std::string(1000, 'x'));
  }
  // Two of them hold the whole budget, the third waits.
  ASSERT_TRUE(esperar_que([&] { return s.http->corpos_retidos() >= 2000; }));
  EXPECT_TRUE(troca(s.porta, com_tamanho_pedido(90000) + std::string(90000, 'y'))
                  .ends_with("\r\n\r\n90000"));
  for (const int fd : lentos) EXPECT_FALSE(fechada(fd)) << "the slow bodies wait, unanswered";
  for (const int fd : lentos) enviar(fd, std::string(99000, 'x'));
  for (const int fd : lentos) {
    EXPECT_TRUE(ler_ate_fechar(fd).ends_with("\r\n\r\n100000"));
    ::close(fd);
  }
  EXPECT_LE(s.http->corpos_retidos_pico(), 4 * 1024 + 200000u);
  EXPECT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 0; }));
}

// A known computer's body has room no flood of other addresses takes: beside slow bodies holding
// the budget, another address's body waits and is told the server is busy, the known computer's is
// read at once.
TEST(ServidorHttpCorpos, AKnownComputersBodyTakesRoomOfItsOwn) {
  ServidorCurto s(8, 500ms, 0, 0, [](LimitesHttp& l) {
    l.corpo_livre = 1024;
    l.corpos = 8 * 1024 + 200000;
    l.corpos_conhecidos = 300000;
    l.corpo_bytes_por_segundo = 1;
  });
  std::vector<int> lentos;
  for (const char* origem : {"127.0.0.2", "127.0.0.3"}) {
    lentos.push_back(conectar(s.porta, origem));
    enviar(lentos.back(), com_tamanho_pedido(100000) + std::string(1000, 'x'));
  }
  ASSERT_TRUE(esperar_que([&] { return s.http->corpos_retidos() >= 2000; }));
  const auto pedido = [](std::string_view extra, std::size_t n) {
    return "POST /tamanho HTTP/1.1\r\nHost: x\r\n" + std::string(extra) +
           "Content-Length: " + std::to_string(n) + "\r\nConnection: close\r\n\r\n" +
           std::string(n, 'y');
  };
  const int conhecido = conectar(s.porta, "127.0.0.5");
  enviar(conhecido, pedido("x-computador: sim\r\n", 250000));
  EXPECT_TRUE(ler_ate_fechar(conhecido).ends_with("\r\n\r\n250000"));
  ::close(conhecido);
  EXPECT_EQ(troca(s.porta, pedido("", 150000)), resposta_ocupado);
  for (const int fd : lentos) ::close(fd);
  EXPECT_TRUE(esperar_que([&] { return s.http->corpos_retidos() == 0; }));
}

// When requests that cannot be shed hold the bound whole, a new connection from an address a known
// computer's request came from takes a place kept for them; one from another address waits.
TEST(ServidorHttpHostil, AKnownComputersAddressTakesAPlaceKeptForIt) {
  ServidorCurto s(4, 60s, 0, 0, [](LimitesHttp& l) { l.conexoes_conhecidas = 2; });
  const int primeira = conectar(s.porta, "127.0.0.5");
  enviar(primeira, "GET /p HTTP/1.1\r\nHost: x\r\nx-computador: sim\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(ler_ate_fechar(primeira), resposta_p);
  ::close(primeira);
  std::vector<int> ocupadas;
  for (int i = 0; i < 4; ++i) {
    ocupadas.push_back(conectar(s.porta, "127.0.0.2"));
    enviar(ocupadas.back(), "GET /espera HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  }
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 4; }));
  const int conhecida = conectar(s.porta, "127.0.0.5");
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_abertas() == 5; }));
  // Past the moment a new connection is spared: the place kept is never shed for another address.
  std::this_thread::sleep_for(60ms);
  const int desconhecida = conectar(s.porta, "127.0.0.3");
  enviar(desconhecida, pedido_p);
  ASSERT_TRUE(esperar_que([&] { return s.http->conexoes_a_espera() == 1; }));
  EXPECT_FALSE(fechada(conhecida));
  enviar(conhecida, pedido_p);
  EXPECT_EQ(ler_ate_fechar(conhecida), resposta_p);
  pollfd p{desconhecida, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "answered past the bound";
  *s.liberado = true;
  EXPECT_EQ(ler_ate_fechar(desconhecida), resposta_p);
  for (const int fd : ocupadas) ::close(fd);
  ::close(desconhecida);
  ::close(conhecida);
}

// An answer that waits for its pause holds no worker: with one worker, another request is served
// meanwhile.
TEST(ServidorHttpHostil, APausedAnswerLeavesTheWorkersToOthers) {
  ServidorCurto s(8, 60s, 0, 0, [](LimitesHttp& l) { l.trabalhadores = 1; });
  const int pausada = conectar(s.porta);
  enviar(pausada, "GET /pausa HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(troca(s.porta, com_tamanho_pedido(5) + "hello").ends_with("\r\n\r\n5"));
  pollfd p{pausada, POLLIN, 0};
  EXPECT_EQ(::poll(&p, 1, 0), 0) << "answered before its pause";
  ::close(pausada);
}

// The terminal's side of that answer: the clerk reads that the server is busy, and the write, which
// never ran, is not kept in doubt.
// The work of requests with a large body runs on one thread of its own, one at a time, and never on
// the workers of the other requests: a burst of large bodies leaves what it took in one heap, not
// in every worker's.
TEST(ServidorHttpCorpos, RequestsWithALargeBodyRunOnOneThreadOfTheirOwn) {
  const auto escuta = tcp_escutar(0, 128).value();
  std::mutex mutex;
  std::set<std::thread::id> grandes, pequenos;
  int juntos = 0, mais_juntos = 0;
  ServidorHttp::Rotas rotas;
  rotas.caminhos = {{"/t",
                     {{"POST",
                       [&](const PedidoHttp& p) {
                         const bool grande = p.corpo.size() >= corpo_memoria_propria;
                         {
                           const std::lock_guard trava(mutex);
                           (grande ? grandes : pequenos).insert(std::this_thread::get_id());
                           if (grande) mais_juntos = std::max(mais_juntos, ++juntos);
                         }
                         std::this_thread::sleep_for(20ms);
                         if (grande) {
                           const std::lock_guard trava(mutex);
                           --juntos;
                         }
                         return RespostaHttp{200, "text/plain", std::to_string(p.corpo.size())};
                       },
                       true}}}};
  ServidorHttp http(escuta.descritor, std::move(rotas));
  const auto pedido = [](std::size_t n) {
    return "POST /t HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(n) +
           "\r\nConnection: close\r\n\r\n" + std::string(n, 'x');
  };
  std::vector<std::thread> clientes;
  std::vector<std::string> respostas(12);
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    const std::size_t n = i % 2 == 0 ? corpo_memoria_propria + i : 100 + i;
    clientes.emplace_back([&, i, n] { respostas[i] = troca(escuta.porta, pedido(n)); });
  }
  for (auto& c : clientes) c.join();
  for (std::size_t i = 0; i < respostas.size(); ++i) {
    const std::size_t n = i % 2 == 0 ? corpo_memoria_propria + i : 100 + i;
    EXPECT_TRUE(respostas[i].ends_with("\r\n\r\n" + std::to_string(n))) << i;
  }
  EXPECT_EQ(grandes.size(), 1u);
  EXPECT_EQ(mais_juntos, 1);
  for (const auto& t : pequenos) EXPECT_FALSE(grandes.contains(t));
}

// One answer on a kept-alive connection: its headers, and its body to the length they announce.
std::string ler_resposta(int fd) {
  std::string lido;
  char buf[65536];
  std::size_t fim;
  while ((fim = lido.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return lido;
    lido.append(buf, static_cast<std::size_t>(n));
  }
  const auto campo = lido.find("Content-Length: ");
  if (campo == std::string::npos || campo > fim) return lido;
  const std::size_t total = fim + 4 + std::stoul(lido.substr(campo + 16));
  while (lido.size() < total) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return lido;
    lido.append(buf, static_cast<std::size_t>(n));
  }
  return lido;
}

// An answer's memory goes back as soon as it is written, not with the connection's next request: a
// large one then asks for the hand-back at rest, a small one never. The request is work under way,
// during which nothing is handed back, from when its route runs until its answer is written.
TEST(ServidorHttpMemoria, ALargeAnswerAsksForTheHandBackOnceWrittenASmallOneNever) {
  const auto escuta = tcp_escutar(0, 128).value();
  std::promise<void> rodando, soltar;
  ServidorHttp::Rotas rotas;
  rotas.caminhos = {{"/t",
                     {{"POST",
                       [&](const PedidoHttp& p) {
                         if (p.corpo == "esperar") {
                           rodando.set_value();
                           soltar.get_future().wait();
                         }
                         const std::size_t n = p.corpo == "grande" ? memoria_devolucao_minima : 10;
                         return RespostaHttp{200, "text/plain", std::string(n, 'x')};
                       },
                       true}}}};
  ServidorHttp http(escuta.descritor, std::move(rotas));
  const int fd = conectar(escuta.porta);
  const auto pedir = [&](const std::string& corpo) {
    enviar(fd, "POST /t HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(corpo.size()) +
                   "\r\n\r\n" + corpo);
  };
  const uint64_t antes = memoria_devolucoes().pedidas;
  pedir("esperar");
  rodando.get_future().wait();
  EXPECT_EQ(memoria_devolucoes().em_uso, 1u);
  soltar.set_value();
  EXPECT_TRUE(ler_resposta(fd).ends_with("\r\n\r\n" + std::string(10, 'x')));
  for (const char* corpo : {"grande", "pequena"}) {
    pedir(corpo);
    EXPECT_TRUE(ler_resposta(fd).starts_with("HTTP/1.1 200 OK\r\n")) << corpo;
  }
  // The connection reads its next request only once the answer before is written and freed.
  EXPECT_TRUE(esperar_que([] { return memoria_devolucoes().em_uso == 0; }));
  EXPECT_EQ(memoria_devolucoes().pedidas, antes + 1);
  ::close(fd);
}

TEST(ServidorHttpCorpos, ATerminalWhoseRequestFindsNoRoomIsToldTheServerIsBusy) {
  ServidorCurto s(4, 500ms, 0, 0, [](LimitesHttp& l) {
    l.corpo_livre = 1024;
    l.corpos = 4 * 1024;
  });
  teste::TerminalTeste terminal;
  {
    auto banco = terminal.estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
    config_gravar(*banco, "rede.servidor", "127.0.0.1:" + std::to_string(s.porta));
  }
  const auto r = terminal.chamar("cliente_salvar", {{"nome", std::string(5000, 'a')}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "O servidor está ocupado e não recebeu o pedido. Tente de novo em alguns segundos.");
  EXPECT_TRUE(PedidosPendentes().listar(terminal.pasta.caminho()).empty());
}

}  // namespace
}  // namespace zantu
