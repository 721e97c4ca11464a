// A business command forwarded from a terminal to a server over loopback, against the same command
// run on the server's own computer; then 1, 4 and 16 terminals sending at once; then a terminal's
// ping while 1,000 idle connections and 64 clients sending one byte a second are held open
// against the server (each reopened as soon as the server closes it); and a body of 2,000,000
// bytes sent in 1-byte chunks against the same body in one chunk.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "conexao.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/config.hpp"
#include "rede/cliente.hpp"
#include "rede/comandos.hpp"
#include "rede/conexao.hpp"
#include "rede/http_servidor.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

// The count of terminal computers Loja builds; BM_terminais_simultaneos uses terminais[t] for
// every t below its argument, so its largest Arg (16) must not exceed this.
constexpr int terminais_maximo = 16;

// One running copy of the app: its own temporary folder, state, a pool of two workers and a
// Chamador over them; the folder name carries the process id and the given name, so the server and
// each terminal get separate folders.
struct Computador {
  std::filesystem::path pasta;
  std::unique_ptr<AppState> estado;
  std::unique_ptr<PoolTrabalhadores> pool;
  std::unique_ptr<Chamador> chamador;

  explicit Computador(const std::string& nome)
      : pasta(std::filesystem::temp_directory_path() /
              fmt::format("zantu-bench-rede-{}-{}", ::getpid(), nome)) {
    // Clears a leftover folder of the same name before the state is prepared in it.
    std::filesystem::remove_all(pasta);
    estado = estado_preparar(pasta);
    pool = std::make_unique<PoolTrabalhadores>(2);
    chamador = std::make_unique<Chamador>(*estado, *pool, encaixes_rede());
  }
  // The destructor body runs before the members are destroyed, so the server is stopped and
  // chamador, pool and estado are released here explicitly, chamador first since it was built on
  // *estado and *pool, before the folder the state uses is removed.
  ~Computador() {
    servidor_parar(*estado);
    chamador.reset();
    pool.reset();
    estado.reset();
    std::filesystem::remove_all(pasta);
  }
  // Blocks until the command's answer is back; args default to an empty JSON object.
  RespostaChamada chamar(const std::string& cmd, Json args = Json::object()) {
    return chamador->chamar_e_esperar(cmd, std::move(args));
  }
};

// One server with an admin and 20 users, and terminais_maximo terminals, each connected to it over
// loopback and logged in as the admin.
struct Loja {
  Computador servidor{"servidor"};
  std::vector<std::unique_ptr<Computador>> terminais;
  uint16_t porta = 0;

  Loja() {
    {
      // The braces end the database lock before the server is started.
      auto banco = servidor.estado->banco.travar();
      // With port 0 the port actually listened on is the one servidor_iniciar returns, kept in
      // porta for the terminals.
      config_gravar(*banco, "rede.porta", "0");
      config_gravar(*banco, "sistema.modo", "servidor");
    }
    // value() ends the setup with an exception if the server did not start.
    porta = servidor_iniciar(*servidor.estado, {.porta_descoberta = 0}).value();
    servidor.chamar("auth_criar_admin",
                    {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
    // Twenty users give usuarios_listar and usuarios_ativos something to return.
    for (int i = 0; i < 20; ++i) {
      servidor.chamar("usuario_salvar", {{"u",
                                          {{"nome", fmt::format("Usuário {}", i)},
                                           {"login", fmt::format("u{}", i)},
                                           {"perfil", "tecnico"},
                                           {"ativo", true},
                                           {"senha", "1234"}}}});
    }
    // Each terminal has its own state and folder; a failed connection is only printed, so its
    // later calls come back without a value and count as lost.
    for (int i = 0; i < terminais_maximo; ++i) {
      auto t = std::make_unique<Computador>(fmt::format("terminal{}", i));
      PedidosPendentes pendentes;
      if (!rede_conectar(*t->estado, pendentes, fmt::format("127.0.0.1:{}", porta))) {
        std::fprintf(stderr, "terminal %d não conectou\n", i);
      }
      // The login's answer is not checked.
      t->chamar("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}});
      terminais.push_back(std::move(t));
    }
  }
};

// Built the first time a benchmark here calls it, so registering the benchmarks starts no server;
// all benchmarks in this file share this one shop.
Loja& loja() {
  static Loja l;
  return l;
}

// One command, sent by a terminal or run on the server's own computer.
void BM_comando(benchmark::State& st, bool encaminhado, const char* cmd) {
  auto& l = loja();
  // A terminal's call crosses loopback to the server; the server's own call runs on its computer,
  // which is the difference the summary prints.
  Computador& c = encaminhado ? *l.terminais[0] : l.servidor;
  for (auto _ : st) benchmark::DoNotOptimize(c.chamar(cmd));
}
// Real time, since the work runs on the pool's and the server's threads, which the benchmark
// thread's CPU time would not include.
BENCHMARK_CAPTURE(BM_comando, local_ping, false, "ping")->UseRealTime();
BENCHMARK_CAPTURE(BM_comando, encaminhado_ping, true, "ping")->UseRealTime();
BENCHMARK_CAPTURE(BM_comando, local_usuarios_listar, false, "usuarios_listar")->UseRealTime();

// What the server's proof of who it is costs: the proof alone (a question to /api/info with a
// number to sign, and the signature checked), and a forwarded ping that proves the server again
// each time, as it would if the proof were not kept for the connection's life.
void BM_prova_servidor(benchmark::State& st) {
  auto& l = loja();
  const std::string endereco = fmt::format("127.0.0.1:{}", l.porta);
  for (auto _ : st) benchmark::DoNotOptimize(servidor_provar(endereco));
}
BENCHMARK(BM_prova_servidor)->UseRealTime();

void BM_ping_provando_cada_vez(benchmark::State& st) {
  auto& l = loja();
  const std::string endereco = fmt::format("127.0.0.1:{}", l.porta);
  for (auto _ : st) {
    // With the kept proof forgotten, each ping must prove the server again before it is forwarded.
    servidor_prova_esquecer(endereco);
    benchmark::DoNotOptimize(l.terminais[0]->chamar("ping"));
  }
}
BENCHMARK(BM_ping_provando_cada_vez)->UseRealTime();
BENCHMARK_CAPTURE(BM_comando, encaminhado_usuarios_listar, true, "usuarios_listar")->UseRealTime();

// One entry per terminal count, filled by BM_terminais_simultaneos and read by the summary.
struct Simultaneos {
  double mediana_us = 0;
  double p99_us = 0;
  int perdidos = 0;
  int enviados = 0;
};
std::map<int, Simultaneos>& simultaneos() {
  static std::map<int, Simultaneos> m;
  return m;
}

// Each terminal sends its commands one after another, all terminals at once; every answer's time
// is kept, and an answer that is not the command's value counts as lost.
void BM_terminais_simultaneos(benchmark::State& st) {
  auto& l = loja();
  const int n = static_cast<int>(st.range(0));
  // With 16 terminals that is 6,400 calls; every fourth (i = 0, 4, 8, ...) is usuarios_ativos, 100
  // of each terminal's 400.
  constexpr int por_terminal = 400;
  Simultaneos s;
  for (auto _ : st) {
    // One vector and one counter per thread, so no two threads write the same one.
    std::vector<std::vector<double>> tempos(n);
    std::vector<int> perdidos(n, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < n; ++t) {
      // Captures by reference; t is copied so each thread keeps its own terminal index.
      threads.emplace_back([&, t] {
        for (int i = 0; i < por_terminal; ++i) {
          const auto inicio = std::chrono::steady_clock::now();
          const auto r = l.terminais[t]->chamar(i % 4 == 0 ? "usuarios_ativos" : "ping");
          tempos[t].push_back(
              std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - inicio)
                  .count());
          // An answer that converts to false is counted as lost; its time is still kept.
          if (!r) ++perdidos[t];
        }
      });
    }
    for (auto& th : threads) th.join();
    std::vector<double> todos;
    for (auto& v : tempos) todos.insert(todos.end(), v.begin(), v.end());
    std::sort(todos.begin(), todos.end());
    s.enviados = static_cast<int>(todos.size());
    // Index size/2 and size*99/100 of the sorted times: for 6,400 times, 3,200 and 6,336; for 400,
    // 200 and 396.
    s.mediana_us = todos[todos.size() / 2];
    s.p99_us = todos[todos.size() * 99 / 100];
    for (int p : perdidos) s.perdidos += p;
  }
  st.counters["mediana_us"] = s.mediana_us;
  st.counters["p99_us"] = s.p99_us;
  st.counters["perdidos"] = s.perdidos;
  simultaneos()[n] = s;
}
// One iteration per count: the figures are the counters, not the iteration time.
BENCHMARK(BM_terminais_simultaneos)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->UseRealTime();

// Hostile clients held open against a port from one thread, from another computer (another
// address of the loopback): `ociosos` that connect and send nothing, `lentos` that send a request
// one byte a second; a connection the server closes is opened again at once.
class Ataque {
 public:
  // Raises the open-file soft limit to the hard limit, since 1,064 client sockets and the server's
  // accepted ones share this process.
  Ataque(uint16_t porta, int ociosos, int lentos) : porta_(porta) {
    rlimit r{};
    if (::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur < r.rlim_max) {
      r.rlim_cur = r.rlim_max;
      ::setrlimit(RLIMIT_NOFILE, &r);
    }
    // The first `ociosos` clients stay idle, the rest are slow: with 1,000 and 64, indices 1,000
    // to 1,063 send.
    clientes_.resize(static_cast<std::size_t>(ociosos + lentos));
    for (int i = 0; i < ociosos + lentos; ++i) clientes_[i].lento = i >= ociosos;
    // The thread starts only after clientes_ is sized, since rodar reads it from the first moment.
    thread_ = std::thread([this] { rodar(); });
  }
  // parar_ is set before the join so rodar's loop ends, at most one poll timeout later; sockets
  // still open are closed after.
  ~Ataque() {
    parar_ = true;
    thread_.join();
    for (auto& c : clientes_) {
      if (c.fd >= 0) ::close(c.fd);
    }
  }
  int reaberturas() const { return reaberturas_; }

 private:
  struct Cliente {
    int fd = -1;
    bool lento = false;
    // Bytes sent on this connection; the next byte is pedido[enviado % pedido.size()], so a
    // finished request starts over.
    std::size_t enviado = 0;
  };

  void rodar() {
    const std::string pedido =
        "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: 00000000000000b0\r\nContent-Type: "
        "application/json\r\nContent-Length: 14\r\n\r\n{\"cmd\":\"ping\"}";
    auto proximo_byte = std::chrono::steady_clock::now();
    while (!parar_) {
      for (auto& c : clientes_) {
        if (c.fd < 0) {
          // Every successful open is counted, the first 1,064 included: if the server closed
          // nothing, reaberturas is 1,064.
          c.fd = loopback_conectar(porta_, false, "127.0.0.2");
          c.enviado = 0;
          if (c.fd >= 0) ++reaberturas_;
        }
      }
      // proximo_byte moves exactly one second each time, so a loop that falls behind stays due on
      // the next passes until it catches up.
      const bool hora = std::chrono::steady_clock::now() >= proximo_byte;
      if (hora) proximo_byte += std::chrono::seconds(1);
      std::vector<pollfd> p;
      for (auto& c : clientes_) {
        if (c.fd < 0) continue;
        if (hora && c.lento) {
          // A failed one-byte send closes the connection and leaves it out of this poll; it is
          // reopened on the next pass.
          if (::send(c.fd, pedido.data() + c.enviado % pedido.size(), 1, MSG_NOSIGNAL) != 1) {
            ::close(c.fd);
            c.fd = -1;
            continue;
          }
          ++c.enviado;
        }
        // Idle clients are polled too, so the server closing one is seen.
        p.push_back({c.fd, POLLIN, 0});
      }
      ::poll(p.data(), p.size(), 20);
      for (const pollfd& x : p) {
        // Data from the server leaves the connection open; a read of zero bytes or an error closes
        // it for reopening.
        if (!(x.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        if (::recv(x.fd, buf, sizeof buf, MSG_DONTWAIT) > 0) continue;
        // Linear search for the client that owns the descriptor.
        for (auto& c : clientes_) {
          if (c.fd == x.fd) {
            ::close(c.fd);
            c.fd = -1;
          }
        }
      }
    }
  }

  uint16_t porta_;
  std::vector<Cliente> clientes_;
  std::atomic<bool> parar_ = false;
  // Atomic because reaberturas() is read from the benchmark thread while rodar runs.
  std::atomic<int> reaberturas_ = 0;
  std::thread thread_;
};

// -1 marks a figure not yet measured.
struct Pings {
  double mediana_ms = -1;
  double p99_ms = -1;
  int perdidos = 0;
  int enviados = 0;
  int reaberturas = 0;
};
std::map<std::string, Pings>& pings() {
  static std::map<std::string, Pings> m;
  return m;
}

// A terminal's ping, one every 20 ms for a few seconds, idle or under attack.
void BM_ping_terminal(benchmark::State& st, bool sob_ataque) {
  auto& l = loja();
  Computador& t = *l.terminais[0];
  Pings p;
  for (auto _ : st) {
    // In an optional so the attack's destructor stops its thread and closes its sockets at the end
    // of the iteration.
    std::optional<Ataque> ataque;
    if (sob_ataque) {
      ataque.emplace(l.porta, 1000, 64);
      // Waits for the hostile connections to be open before timing.
      std::this_thread::sleep_for(std::chrono::seconds(3));  // the load in place
    }
    std::vector<double> tempos;
    // 300 pings at least 20 ms apart: at least six seconds per run.
    for (int i = 0; i < 300; ++i) {
      const auto inicio = std::chrono::steady_clock::now();
      const auto r = t.chamar("ping");
      tempos.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
              .count());
      if (!r) ++p.perdidos;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::sort(tempos.begin(), tempos.end());
    p.enviados = static_cast<int>(tempos.size());
    // With 300 times the median is index 150 and p99 index 297.
    p.mediana_ms = tempos[tempos.size() / 2];
    p.p99_ms = tempos[tempos.size() * 99 / 100];
    // Read while the attack is still running, before its destructor.
    if (ataque) p.reaberturas = ataque->reaberturas();
  }
  st.counters["mediana_ms"] = p.mediana_ms;
  st.counters["p99_ms"] = p.p99_ms;
  st.counters["perdidos"] = p.perdidos;
  pings()[sob_ataque ? "sob ataque" : "ocioso"] = p;
}
BENCHMARK_CAPTURE(BM_ping_terminal, ocioso, false)->Iterations(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ping_terminal, sob_ataque, true)->Iterations(1)->UseRealTime();

// The whole request sent and its answer read on one connection, against a server whose one route
// answers the body's size: the server's reading of the body is what differs.
void BM_corpo_em_pedacos(benchmark::State& st, std::size_t pedaco) {
  // Two million bytes: with 1-byte chunks each is "1\r\nx\r\n", 6 bytes, so 12,000,000 on the
  // wire.
  constexpr std::size_t tamanho = 2000000;
  // Port 0 and a backlog of 16; value() ends the benchmark with an exception if listening fails.
  const auto escuta = tcp_escutar(0, 16).value();
  ServidorHttp::Rotas rotas;
  rotas.caminhos = {
      {"/c", {{"POST", [](const PedidoHttp& p) {
                 return RespostaHttp{200, "text/plain", std::to_string(p.corpo.size())};
               }}}}};
  ServidorHttp http(escuta.descritor, std::move(rotas));
  std::string pedido =
      "POST /c HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
  const std::string dados(pedaco, 'x');
  // The chunk-size line in hexadecimal: 1 gives "1\r\n", 2,000,000 gives "1e8480\r\n".
  const std::string linha = fmt::format("{:x}\r\n", pedaco);
  for (std::size_t enviado = 0; enviado < tamanho; enviado += pedaco) {
    pedido += linha;
    pedido += dados;
    pedido += "\r\n";
  }
  // The zero-size chunk and empty trailer end the body.
  pedido += "0\r\n\r\n";
  bool certo = true;
  for (auto _ : st) {
    // A new connection each iteration, since the request asks the server to close after answering.
    const int fd = loopback_conectar(escuta.porta);
    if (fd < 0) {
      st.SkipWithError("connect");
      break;
    }
    // send may take part of the buffer; loops until all is sent or a send fails.
    for (std::size_t i = 0; i < pedido.size();) {
      const ssize_t n = ::send(fd, pedido.data() + i, pedido.size() - i, MSG_NOSIGNAL);
      if (n <= 0) break;
      i += static_cast<std::size_t>(n);
    }
    std::string resposta;
    char buf[4096];
    // Reads until the server closes the connection, so the whole answer is in resposta.
    for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) resposta.append(buf, n);
    ::close(fd);
    // The body starts after the blank line and must be "2000000"; one wrong iteration marks the
    // whole benchmark with an error.
    certo = certo && resposta.ends_with("\r\n\r\n" + std::to_string(tamanho));
  }
  if (!certo) st.SkipWithError("the body did not arrive whole");
}
BENCHMARK_CAPTURE(BM_corpo_em_pedacos, um_byte, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_corpo_em_pedacos, um_pedaco, 2000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs during static initialization, so the summary is registered before main runs any benchmark.
const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    for (const char* cmd : {"ping", "usuarios_listar"}) {
      const auto via = t.find(fmt::format("BM_comando/encaminhado_{}/real_time", cmd));
      const auto local = t.find(fmt::format("BM_comando/local_{}/real_time", cmd));
      // A pair is skipped when either benchmark did not run, as under a filter.
      if (via == t.end() || local == t.end()) continue;
      std::printf("terminal %-16s %8.1f µs   no servidor %8.1f µs   a mais %8.1f µs\n", cmd,
                  via->second, local->second, via->second - local->second);
    }
    std::printf("(meta: um comando do tamanho de ping encaminhado acrescenta menos de 1 ms)\n");
    // A negative value from tempo_ms means the benchmark did not run; the figures are multiplied
    // by 1,000 below to print microseconds.
    const double prova = tempo_ms(t, "BM_prova_servidor/real_time");
    const double provando = tempo_ms(t, "BM_ping_provando_cada_vez/real_time");
    const auto ping = t.find("BM_comando/encaminhado_ping/real_time");
    if (prova >= 0 && provando >= 0 && ping != t.end()) {
      std::printf(
          "prova do servidor sozinha %8.1f µs   ping provando a cada vez %8.1f µs   ping com a "
          "prova guardada %8.1f µs\n",
          prova * 1000, provando * 1000, ping->second);
      std::printf("(meta: o ping encaminhado com a prova guardada fica em até 1,1× o de antes)\n");
    }
    // The map is ordered by count, so lines print for 1, 4 and 16.
    for (const auto& [n, s] : simultaneos()) {
      std::printf(
          "%2d terminais ao mesmo tempo: mediana %7.1f µs   p99 %7.1f µs   perdidos %d de %d\n", n,
          s.mediana_us, s.p99_us, s.perdidos, s.enviados);
    }
    std::printf(
        "(meta: 16 terminais não perdem nada e cada resposta fica abaixo de 5 ms na mediana)\n");
    const auto& p = pings();
    const auto o = p.find("ocioso");
    const auto a = p.find("sob ataque");
    // Both runs are needed to compare them.
    if (o != p.end() && a != p.end()) {
      std::printf(
          "ping de um terminal: servidor ocioso mediana %.2f ms p99 %.2f ms; com 1000 conexões "
          "ociosas e 64 clientes de um byte por segundo mediana %.2f ms p99 %.2f ms, perdidos %d "
          "de %d (%d conexões hostis reabertas)\n",
          o->second.mediana_ms, o->second.p99_ms, a->second.mediana_ms, a->second.p99_ms,
          a->second.perdidos, a->second.enviados, a->second.reaberturas);
      std::printf(
          "(meta: sob esse ataque o ping responde em menos de 5 ms na mediana e nada se perde)\n");
    }
    const double miudos = tempo_ms(t, "BM_corpo_em_pedacos/um_byte/real_time");
    const double inteiro = tempo_ms(t, "BM_corpo_em_pedacos/um_pedaco/real_time");
    if (miudos >= 0 && inteiro >= 0) {
      std::printf(
          "corpo de 2.000.000 bytes: em pedaços de 1 byte (12 MB no fio) %.1f ms, num pedaço só "
          "%.1f ms\n",
          miudos, inteiro);
      std::printf(
          "(meta: pedaços miúdos custam o que custa ler os seus bytes, sem crescer ao quadrado; "
          "num "
          "pedaço só, até 1,5× a versão do servidor antes do orçamento de corpos, 2,2 ms: 3,3 "
          "ms)\n");
    }
  });
  // Returning true lets the lambda initialize a const bool.
  return true;
}();

}  // namespace
}  // namespace zantu::bench
