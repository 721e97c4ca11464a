// The server's memory under two attacks from clients with no login on another computer (another
// address of the loopback: the client measured meanwhile is this one), each connection reopened as
// soon as the server answers or closes it: four connections that each send a span that never ends
// (a body of 2,000,000 bytes followed by endless trailer lines, an endless chunk extension, an
// endless header value); and 256 connections, the server's bound, that each send a body at its
// limit but for its last byte, half with a length and half in chunks, and then the memory left 5 s
// after they close; and 64 connections that each send a whole body at its limit of empty lists.
// Meanwhile another client's request, one every 20 ms. The server runs in this
// process: its memory is the process's resident set, sampled every 2 ms, against what it was at
// rest just before.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

#include "ambiente.hpp"
#include "conexao.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/config.hpp"
#include "rede/protocolo.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

// The kinds of request, each a beginning and a pattern sent over and over after it; without a
// pattern the connection holds what it sent and waits.
struct Crescente {
  std::string inicio;
  std::size_t periodo = 0;  // the pattern's length
  std::string enchimento;   // the pattern repeated to 64 KiB at least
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

// Bodies at the limit but for their last byte: with a length, and in chunks of 64 KiB.
std::vector<Crescente> corpos_no_limite() {
  const std::string corpo(corpo_pedido_maximo, ' ');
  const std::string cabecalhos =
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n";
  std::string pedacos = cabecalhos + "Transfer-Encoding: chunked\r\n\r\n";
  for (std::size_t i = 0; i < corpo.size(); i += 65536) {
    pedacos += "10000\r\n" + corpo.substr(i, 65536) + "\r\n";
  }
  std::string com_tamanho =
      cabecalhos + "Content-Length: " + std::to_string(corpo.size()) + "\r\n\r\n" + corpo;
  com_tamanho.pop_back();
  return {Crescente{std::move(com_tamanho)}, Crescente{std::move(pedacos)}};
}

// Connections from one thread, each sending its request as fast as the server takes it; a
// connection the server answers or closes is opened again at once with the next kind.
class Crescimento {
 public:
  Crescimento(uint16_t porta, const std::vector<Crescente>& tipos, std::size_t conexoes)
      : porta_(porta), tipos_(tipos), conexoes_(conexoes) {
    thread_ = std::thread([this] { rodar(); });
  }
  // The connections end at once, reset: closed the usual way, what they still had to send would
  // go on reaching the server for a while after them from the system's buffers.
  ~Crescimento() {
    parar_ = true;
    thread_.join();
    const linger agora{1, 0};
    for (auto& c : conexoes_) {
      if (c.fd < 0) continue;
      ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &agora, sizeof agora);
      ::close(c.fd);
    }
  }
  int recusas() const { return recusas_; }
  int ocupados() const { return ocupados_; }

 private:
  struct Conexao {
    int fd = -1;
    std::size_t tipo = 0;
    std::size_t enviado = 0;
    bool respondida = false;
  };

  void abrir(Conexao& c) {
    c.fd = loopback_conectar(porta_, true, "127.0.0.2");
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
        const Crescente& t = tipos_[c.tipo];
        const bool envia = !c.respondida && (t.periodo > 0 || c.enviado < t.inicio.size());
        p.push_back({c.fd, static_cast<short>(POLLIN | (envia ? POLLOUT : 0)), 0});
      }
      ::poll(p.data(), p.size(), 20);
      for (std::size_t i = 0; i < p.size(); ++i) {
        Conexao& c = conexoes_[i];
        if (p[i].revents & (POLLIN | POLLHUP | POLLERR)) {
          char buf[4096];
          const ssize_t n = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
          if (n > 0) {
            const std::string_view resposta(buf, static_cast<std::size_t>(n));
            if (!c.respondida && resposta.starts_with("HTTP/1.1 4")) ++recusas_;
            if (!c.respondida && resposta.starts_with("HTTP/1.1 503")) ++ocupados_;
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
        if (c.enviado >= t.inicio.size() && t.periodo == 0) continue;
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
  std::vector<Conexao> conexoes_;
  std::size_t proximo_ = 0;
  std::atomic<bool> parar_ = false;
  std::atomic<int> recusas_ = 0;
  std::atomic<int> ocupados_ = 0;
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
  double depois_mib = -1;  // when the attack's connections have been closed for a while
  double mediana_ms = -1;
  double p99_ms = -1;
  int perdidos = 0;
  int enviados = 0;
  int recusas = 0;
  int ocupados = 0;
  double a_mais() const { return pico_mib - repouso_mib; }
};

// The server of `servidor` mode on a port of its own, in this process.
uint16_t servidor_abrir(AppState& estado) {
  {
    auto banco = estado.banco.travar();
    config_gravar(*banco, "rede.porta", "0");
    config_gravar(*banco, "sistema.modo", "servidor");
  }
  return servidor_iniciar(estado, {.porta_descoberta = 0}).value();
}

// A server in `servidor` mode in this process, under `conexoes` connections of the kinds given
// while `pings` requests of another client go one every 20 ms; the memory `depois` after the
// connections close, when given.
Memoria medir_sob(const std::vector<Crescente>& tipos, std::size_t conexoes, int pings,
                  std::optional<std::chrono::milliseconds> depois) {
  PastaPropria pasta("rede-limites");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  const uint16_t porta = servidor_abrir(*estado);
  Memoria m;
  for (int i = 0; i < 20; ++i) ping_ms(porta);  // the server at work once before it rests
  // Past the second after which the server hands back what the work before (another benchmark's,
  // say) freed: what is at rest then is what stays.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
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
    Crescimento ataque(porta, tipos, conexoes);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the load in place
    for (int i = 0; i < pings; ++i) {
      const double t = ping_ms(porta);
      if (t < 0) {
        ++m.perdidos;
      } else {
        tempos.push_back(t);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m.recusas = ataque.recusas();
    m.ocupados = ataque.ocupados();
  }
  medindo = false;
  amostras.join();
  m.pico_mib = pico;
  if (depois) {
    std::this_thread::sleep_for(*depois);
    m.depois_mib = residente_mib();
  }
  servidor_parar(*estado);
  std::sort(tempos.begin(), tempos.end());
  m.enviados = static_cast<int>(tempos.size()) + m.perdidos;
  if (!tempos.empty()) {
    m.mediana_ms = tempos[tempos.size() / 2];
    m.p99_ms = tempos[tempos.size() * 99 / 100];
  }
  return m;
}

// Of the repeated runs, the one that took the most memory.
void guardar_pior(Memoria& guardada, const Memoria& m, benchmark::State& st) {
  st.counters["a_mais_mib"] = m.a_mais();
  st.counters["mediana_ms"] = m.mediana_ms;
  if (guardada.pico_mib < 0 || m.a_mais() > guardada.a_mais()) guardada = m;
}

void ping_imprimir(const Memoria& m) {
  std::printf(
      "pedido de outro cliente enquanto isso: mediana %.2f ms p99 %.2f ms, perdidos %d de %d\n",
      m.mediana_ms, m.p99_ms, m.perdidos, m.enviados);
  std::printf("(meta: mediana abaixo de 50 ms)\n");
}

Memoria& memoria() {
  static Memoria m;
  return m;
}

void BM_memoria_sob_crescimento(benchmark::State& st) {
  const std::vector<Crescente> tipos = crescentes();
  Memoria m;
  for (auto _ : st) m = medir_sob(tipos, 4, 150, std::nullopt);
  guardar_pior(memoria(), m, st);
}
BENCHMARK(BM_memoria_sob_crescimento)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

Memoria& memoria_corpos() {
  static Memoria m;
  return m;
}

void BM_memoria_corpos_no_limite(benchmark::State& st) {
  // On the small shop (a test that runs every benchmark) a few connections say that it runs.
  const bool pequena = tamanho_da_execucao() == Tamanho::pequena();
  const std::vector<Crescente> tipos = corpos_no_limite();
  Memoria m;
  for (auto _ : st) {
    m = medir_sob(tipos, pequena ? 16 : 256, pequena ? 10 : 150,
                  std::chrono::milliseconds(pequena ? 200 : 5000));
  }
  guardar_pior(memoria_corpos(), m, st);
}
BENCHMARK(BM_memoria_corpos_no_limite)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Whole bodies at the limit made of empty lists, [[],[],...]: bytes that become many times their
// size once parsed. Each connection is closed once answered, and opened again at once.
std::vector<Crescente> corpos_largos() {
  std::string corpo = R"({"cmd":"ping","args":[)";
  while (corpo.size() + 4 <= corpo_pedido_maximo) corpo += "[],";
  corpo.back() = ']';
  corpo += '}';
  return {
      Crescente{"POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: "
                "application/json\r\nConnection: close\r\nContent-Length: " +
                std::to_string(corpo.size()) + "\r\n\r\n" + corpo}};
}

Memoria& memoria_largos() {
  static Memoria m;
  return m;
}

void BM_memoria_corpos_largos(benchmark::State& st) {
  const bool pequena = tamanho_da_execucao() == Tamanho::pequena();
  const std::vector<Crescente> tipos = corpos_largos();
  Memoria m;
  for (auto _ : st) {
    m = medir_sob(tipos, pequena ? 8 : 64, pequena ? 10 : 150,
                  std::chrono::milliseconds(pequena ? 200 : 5000));
  }
  guardar_pior(memoria_largos(), m, st);
}
BENCHMARK(BM_memoria_corpos_largos)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool resumo_largos = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const Memoria& m = memoria_largos();
    if (m.pico_mib < 0) return;
    std::printf(
        "memória do servidor com 64 conexões que mandam corpos de listas vazias no limite "
        "([[],[],...], 2 MB; %d recusados e reabertos): em repouso %.1f MiB, pico %.1f MiB, %.1f "
        "MiB a mais; 5 s depois de fechadas %.1f MiB, %.1f MiB a mais\n",
        m.recusas, m.repouso_mib, m.pico_mib, m.a_mais(), m.depois_mib,
        m.depois_mib - m.repouso_mib);
    std::printf("(meta: menos de 256 MiB a mais no pico; menos de 32 MiB a mais 5 s depois)\n");
    ping_imprimir(m);
  });
  return true;
}();

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const Memoria& m = memoria();
    if (m.pico_mib < 0) return;
    std::printf(
        "memória do servidor (o processo do benchmark): em repouso %.1f MiB; com 4 conexões que "
        "não terminam o que mandam "
        "(trailers sem fim depois de 2.000.000 bytes, extensão de pedaço sem fim, cabeçalho sem "
        "fim; %d recusadas e reabertas) pico %.1f MiB, %.1f MiB a mais\n",
        m.repouso_mib, m.recusas, m.pico_mib, m.a_mais());
    std::printf("(meta: menos de 32 MiB a mais)\n");
    ping_imprimir(m);
  });
  resumo_registrar([](const std::map<std::string, double>&) {
    const Memoria& m = memoria_corpos();
    if (m.pico_mib < 0) return;
    std::printf(
        "memória do servidor com 256 conexões, cada uma com um corpo no limite que não termina "
        "(metade com Content-Length, metade em pedaços; %d desistidos com 503 e reabertos): "
        "em repouso %.1f MiB, pico %.1f MiB, %.1f MiB a mais; 5 s depois de fechadas %.1f MiB, "
        "%.1f MiB a mais\n",
        m.ocupados, m.repouso_mib, m.pico_mib, m.a_mais(), m.depois_mib,
        m.depois_mib - m.repouso_mib);
    std::printf(
        "(meta: menos de 80 MiB a mais no pico, 64 MiB deles de corpos; menos de 16 MiB a mais 5 "
        "s depois)\n");
    ping_imprimir(m);
  });
  return true;
}();

// A terminal's photo of 1,000,000 bytes while 40 clients of another computer each announce a body
// of 2,000,000 bytes and send it at a rate (a byte a second, 32, 64 or 96 KiB/s; each opened again
// as soon as the server closes it or answers): the time until the photo's answer, how many were
// answered 503, and the server's memory meanwhile.
struct Foto {
  double mediana_ms = -1;
  double pior_ms = -1;
  int ocupados = 0;
  int perdidos = 0;
  int enviadas = 0;
  double repouso_mib = 0;
  double pico_mib = 0;
};

std::map<int64_t, Foto>& fotos() {
  static std::map<int64_t, Foto> f;
  return f;
}

class Lentos {
 public:
  // `ritmo`: the bytes each connection sends a second.
  Lentos(uint16_t porta, int n, std::size_t ritmo)
      : porta_(porta), ritmo_(ritmo), fds_(static_cast<std::size_t>(n), -1) {
    thread_ = std::thread([this] { rodar(); });
  }
  ~Lentos() {
    parar_ = true;
    thread_.join();
    for (int fd : fds_) {
      if (fd >= 0) ::close(fd);
    }
  }

 private:
  void rodar() {
    const std::string cabecalhos =
        "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: 00000000000000b2\r\nContent-Type: "
        "application/json\r\nContent-Length: 2000000\r\n\r\n{\"cmd\":\"ping\",\"args\":\"";
    // A byte a second, or a twentieth of the rate every 50 ms.
    const auto passo =
        ritmo_ <= 1 ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(50);
    const std::string pedaco(ritmo_ <= 1 ? 1 : ritmo_ / 20, 'x');
    auto proximo = std::chrono::steady_clock::now();
    while (!parar_) {
      for (int& fd : fds_) {
        if (fd >= 0) continue;
        fd = loopback_conectar(porta_, false, "127.0.0.2");
        if (fd >= 0) ::send(fd, cabecalhos.data(), cabecalhos.size(), MSG_NOSIGNAL);
      }
      const bool hora = std::chrono::steady_clock::now() >= proximo;
      if (hora) proximo += passo;
      std::vector<pollfd> p;
      for (int& fd : fds_) {
        if (fd < 0) continue;
        // A socket whose buffer is full takes part of it: the rate is the most it sends.
        if (hora && ::send(fd, pedaco.data(), pedaco.size(), MSG_NOSIGNAL | MSG_DONTWAIT) <= 0 &&
            errno != EAGAIN) {
          ::close(fd);
          fd = -1;
          continue;
        }
        p.push_back({fd, POLLIN, 0});
      }
      ::poll(p.data(), p.size(), 20);
      for (const pollfd& x : p) {
        if (!(x.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        for (int& fd : fds_) {
          if (fd == x.fd) {
            ::close(fd);
            fd = -1;
          }
        }
      }
    }
  }

  uint16_t porta_;
  std::size_t ritmo_;
  std::vector<int> fds_;
  std::atomic<bool> parar_ = false;
  std::thread thread_;
};

void BM_foto_sob_lentos(benchmark::State& st) {
  const bool pequena = tamanho_da_execucao() == Tamanho::pequena();
  const auto ritmo = static_cast<std::size_t>(st.range(0));
  PastaPropria pasta("rede-foto");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  const uint16_t porta = servidor_abrir(*estado);
  const std::string corpo = "{\"cmd\":\"ping\",\"args\":\"" + std::string(1000000, 'f') + "\"}";
  const std::string pedido =
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: 00000000000000b1\r\nContent-Type: "
      "application/json\r\nContent-Length: " +
      std::to_string(corpo.size()) + "\r\nConnection: close\r\n\r\n" + corpo;
  Foto f;
  f.repouso_mib = residente_mib();
  f.pico_mib = f.repouso_mib;
  std::vector<double> tempos;
  for (auto _ : st) {
    Lentos lentos(porta, 40, ritmo);
    std::this_thread::sleep_for(std::chrono::seconds(pequena ? 1 : 3));  // the load in place
    for (int i = 0; i < (pequena ? 3 : 30); ++i) {
      const auto inicio = std::chrono::steady_clock::now();
      const int fd = loopback_conectar(porta);
      const timeval espera{30, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
      for (std::size_t e = 0; fd >= 0 && e < pedido.size();) {
        const ssize_t n = ::send(fd, pedido.data() + e, pedido.size() - e, MSG_NOSIGNAL);
        if (n <= 0) break;
        e += static_cast<std::size_t>(n);
      }
      std::string resposta;
      char buf[4096];
      for (ssize_t n; fd >= 0 && (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) resposta.append(buf, n);
      if (fd >= 0) ::close(fd);
      f.pico_mib = std::max(f.pico_mib, residente_mib());
      ++f.enviadas;
      if (resposta.starts_with("HTTP/1.1 503")) {
        ++f.ocupados;
      } else if (!resposta.ends_with(R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})")) {
        ++f.perdidos;
      } else {
        tempos.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
                .count());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  servidor_parar(*estado);
  std::sort(tempos.begin(), tempos.end());
  if (!tempos.empty()) {
    f.mediana_ms = tempos[tempos.size() / 2];
    f.pior_ms = tempos.back();
  }
  st.counters["mediana_ms"] = f.mediana_ms;
  st.counters["ocupados"] = f.ocupados;
  Foto& guardada = fotos()[st.range(0)];
  if (guardada.enviadas == 0 || f.pior_ms > guardada.pior_ms) guardada = f;
}
BENCHMARK(BM_foto_sob_lentos)
    ->Arg(1)
    ->Arg(32 * 1024)
    ->Arg(64 * 1024)
    ->Arg(96 * 1024)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

const bool resumo_foto = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    if (fotos().empty()) return;
    for (const auto& [ritmo, f] : fotos()) {
      std::printf(
          "foto de 1.000.000 bytes de um terminal enquanto 40 clientes de outro endereço anunciam "
          "corpos de 2.000.000 bytes e mandam %s: mediana %.1f ms, pior %.1f ms; %d de %d "
          "respondidas 503, %d perdidas; memória do servidor em repouso %.1f MiB, pico %.1f MiB\n",
          ritmo <= 1 ? "um byte por segundo" : fmt::format("{} KiB/s", ritmo / 1024).c_str(),
          f.mediana_ms, f.pior_ms, f.ocupados, f.enviadas, f.perdidos, f.repouso_mib, f.pico_mib);
    }
    std::printf("(meta: cada foto em menos de 1 s, nenhuma respondida 503, a qualquer ritmo)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
