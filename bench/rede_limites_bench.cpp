// The server's memory while four connections, with no login, each send a span that never ends (a
// body of 2,000,000 bytes followed by endless trailer lines, an endless chunk extension, an endless
// header value), each reopened as soon as the server refuses it; meanwhile another client's
// request, one every 20 ms. The server runs in this process: its memory is the process's resident
// set, sampled every 2 ms, against what it was at rest just before.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "ambiente.hpp"
#include "conexao.hpp"
#include "nucleo/config.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

double residente_mib() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, residente = 0;
  statm >> total >> residente;
  return static_cast<double>(residente) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The kinds of span, each a beginning and a pattern sent over and over after it.
struct Crescente {
  std::string inicio;
  std::size_t periodo;     // the pattern's length
  std::string enchimento;  // the pattern repeated to 64 KiB at least
};

std::vector<Crescente> crescentes() {
  const std::string chunked =
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: "
      "application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
  const auto crescente = [](std::string inicio, const std::string& padrao) {
    std::string s;
    while (s.size() < 64 * 1024 + padrao.size()) s += padrao;
    return Crescente{std::move(inicio), padrao.size(), std::move(s)};
  };
  return {crescente(chunked + "1e8480\r\n" + std::string(2000000, ' ') + "\r\n0\r\n", "X: y\r\n"),
          crescente(chunked + "1;a=", "b"),
          crescente("GET /api/info HTTP/1.1\r\nHost: x\r\nX-a: ", "a")};
}

// Four connections from one thread, each sending its span as fast as the server takes it; a
// connection the server answers or closes is opened again at once with the next kind.
class Crescimento {
 public:
  Crescimento(uint16_t porta, const std::vector<Crescente>& tipos) : porta_(porta), tipos_(tipos) {
    thread_ = std::thread([this] { rodar(); });
  }
  ~Crescimento() {
    parar_ = true;
    thread_.join();
    for (auto& c : conexoes_) {
      if (c.fd >= 0) ::close(c.fd);
    }
  }
  int recusas() const { return recusas_; }

 private:
  struct Conexao {
    int fd = -1;
    std::size_t tipo = 0;
    std::size_t enviado = 0;
    bool respondida = false;
  };

  void abrir(Conexao& c) {
    c.fd = loopback_conectar(porta_, true);
    c.tipo = proximo_++ % tipos_.size();
    c.enviado = 0;
    c.respondida = false;
  }

  void rodar() {
    // Should a span ever go unrefused, it is given up here rather than taking the machine's memory.
    constexpr std::size_t teto = 256 * 1024 * 1024;
    for (auto& c : conexoes_) abrir(c);
    while (!parar_) {
      std::vector<pollfd> p;
      for (auto& c : conexoes_) {
        if (c.fd < 0) abrir(c);
        p.push_back({c.fd, static_cast<short>(POLLIN | (c.respondida ? 0 : POLLOUT)), 0});
      }
      ::poll(p.data(), p.size(), 20);
      for (std::size_t i = 0; i < p.size(); ++i) {
        Conexao& c = conexoes_[i];
        if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          char buf[4096];
          const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
          if (n > 0) {
            if (!c.respondida && std::string_view(buf, n).starts_with("HTTP/1.1 4")) ++recusas_;
            c.respondida = true;
            continue;
          }
          if (n < 0 && errno == EAGAIN) continue;
          ::close(c.fd);
          c.fd = -1;
          continue;
        }
        if (!(p[i].revents & POLLOUT) || c.respondida) continue;
        const Crescente& t = tipos_[c.tipo];
        const std::string_view resto =
            c.enviado < t.inicio.size()
                ? std::string_view(t.inicio).substr(c.enviado)
                : std::string_view(t.enchimento).substr((c.enviado - t.inicio.size()) % t.periodo);
        const ssize_t n = ::send(c.fd, resto.data(), resto.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) c.enviado += static_cast<std::size_t>(n);
        if ((n < 0 && errno != EAGAIN) || c.enviado > teto) {
          ::close(c.fd);
          c.fd = -1;
        }
      }
    }
  }

  uint16_t porta_;
  const std::vector<Crescente>& tipos_;
  Conexao conexoes_[4];
  std::size_t proximo_ = 0;
  std::atomic<bool> parar_ = false;
  std::atomic<int> recusas_ = 0;
  std::thread thread_;
};

// Another client's whole request on a connection of its own: the time until the answer's end.
double ping_ms(uint16_t porta) {
  static const std::string pedido =
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: 00000000000000b1\r\nContent-Type: "
      "application/json\r\nContent-Length: 14\r\nConnection: close\r\n\r\n{\"cmd\":\"ping\"}";
  const auto inicio = std::chrono::steady_clock::now();
  const int fd = loopback_conectar(porta);
  if (fd < 0) return -1;
  const timeval espera{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  ::send(fd, pedido.data(), pedido.size(), MSG_NOSIGNAL);
  std::string resposta;
  char buf[4096];
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) resposta.append(buf, n);
  ::close(fd);
  if (!resposta.ends_with(R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})")) return -1;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
      .count();
}

struct Memoria {
  double repouso_mib = -1;
  double pico_mib = -1;
  double mediana_ms = -1;
  double p99_ms = -1;
  int perdidos = 0;
  int enviados = 0;
  int recusas = 0;
};
Memoria& memoria() {
  static Memoria m;
  return m;
}

void BM_memoria_sob_crescimento(benchmark::State& st) {
  PastaPropria pasta("rede-limites");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "rede.porta", "0");
    config_gravar(*banco, "sistema.modo", "servidor");
  }
  const uint16_t porta = servidor_iniciar(*estado, {.porta_descoberta = 0}).value();
  const std::vector<Crescente> tipos = crescentes();
  Memoria m;
  for (auto _ : st) {
    for (int i = 0; i < 20; ++i) ping_ms(porta);  // the server at work once before it rests
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    m.repouso_mib = residente_mib();
    std::atomic<bool> medindo = true;
    std::atomic<double> pico = m.repouso_mib;
    std::thread amostras([&] {
      while (medindo) {
        pico = std::max(pico.load(), residente_mib());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    std::vector<double> tempos;
    {
      Crescimento ataque(porta, tipos);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the load in place
      for (int i = 0; i < 150; ++i) {
        const double t = ping_ms(porta);
        if (t < 0) {
          ++m.perdidos;
        } else {
          tempos.push_back(t);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      m.recusas = ataque.recusas();
    }
    medindo = false;
    amostras.join();
    m.pico_mib = pico;
    std::sort(tempos.begin(), tempos.end());
    m.enviados = static_cast<int>(tempos.size()) + m.perdidos;
    if (!tempos.empty()) {
      m.mediana_ms = tempos[tempos.size() / 2];
      m.p99_ms = tempos[tempos.size() * 99 / 100];
    }
  }
  servidor_parar(*estado);
  st.counters["a_mais_mib"] = m.pico_mib - m.repouso_mib;
  st.counters["mediana_ms"] = m.mediana_ms;
  // Of the repeated runs, the one that took the most memory.
  Memoria& guardada = memoria();
  if (guardada.pico_mib < 0 ||
      m.pico_mib - m.repouso_mib > guardada.pico_mib - guardada.repouso_mib) {
    guardada = m;
  }
}
BENCHMARK(BM_memoria_sob_crescimento)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const Memoria& m = memoria();
    if (m.pico_mib < 0) return;
    std::printf(
        "memória do servidor (o processo do benchmark): em repouso %.1f MiB; com 4 conexões que "
        "não terminam o que mandam "
        "(trailers sem fim depois de 2.000.000 bytes, extensão de pedaço sem fim, cabeçalho sem "
        "fim; %d recusadas e reabertas) pico %.1f MiB, %.1f MiB a mais\n",
        m.repouso_mib, m.recusas, m.pico_mib, m.pico_mib - m.repouso_mib);
    std::printf("(meta: menos de 32 MiB a mais)\n");
    std::printf(
        "pedido de outro cliente enquanto isso: mediana %.2f ms p99 %.2f ms, perdidos %d de %d\n",
        m.mediana_ms, m.p99_ms, m.perdidos, m.enviados);
    std::printf("(meta: mediana abaixo de 50 ms)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
