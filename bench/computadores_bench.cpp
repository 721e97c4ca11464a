// The shop's known computers under floods from many addresses of the loopback (127.0.x.y, each
// standing for another computer), the server in this process:
// - 400 connections from 200 addresses guess the administrator's login for 60 s
// (ZANTU_BENCH_FLOOD_S
//   shortens it), the server restarted after the known computer's first login: once a second the
//   known computer logs in with the right password, and a computer that never logged in as well;
// - 250 addresses with one and with two slow bodies of 2 MiB each, at 1 B/s and at 64 KiB/s: the
//   known computer's body of 1 MB, one after the other, for 10 s each;
// - 32 connections of wrong passwords, each from a new address: the known computer's list of users,
//   its median against its median at rest.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.hpp"
#include "conexao.hpp"
#include "nucleo/config.hpp"
#include "rede/protocolo.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

double ms_desde(Relogio::time_point t) {
  // Milliseconds on the monotonic clock.
  return std::chrono::duration<double, std::milli>(Relogio::now() - t).count();
}

std::string origem(int a, int b) {
  return fmt::format("127.0.{}.{}", a, b);
}

std::string pedido_chamar(const std::string& corpo, const std::string& extra) {
  // `extra` must be whole header lines, each ending in \r\n, or empty. "Connection: close" makes
  // the server close after answering, which ends trocar's read loop at end of stream.
  return "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: 00000000000000b1\r\n" + extra +
         "Content-Type: application/json\r\nContent-Length: " + std::to_string(corpo.size()) +
         "\r\nConnection: close\r\n\r\n" + corpo;
}

// One request on a connection of its own from `de`: the whole answer, empty when none came.
std::string trocar(uint16_t porta, const std::string& pedido, const char* de,
                   std::chrono::seconds espera = 10s) {
  const int fd = loopback_conectar(porta, false, de);
  // A failed connect yields an empty answer, which callers treat as no reply.
  if (fd < 0) return {};
  // SO_RCVTIMEO limits each recv, not the whole read, so a silent server ends the exchange after
  // `espera`.
  const timeval t{static_cast<time_t>(espera.count()), 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
  for (std::size_t enviado = 0; enviado < pedido.size();) {
    // MSG_NOSIGNAL makes a peer that has closed return an error instead of raising SIGPIPE. A
    // failed send stops sending, but the read still runs.
    const ssize_t n = ::send(fd, pedido.data() + enviado, pedido.size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) break;
    enviado += static_cast<std::size_t>(n);
  }
  std::string resposta;
  char buf[16384];
  // Reads until end of stream, error or timeout; a partial answer is kept.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) resposta.append(buf, n);
  ::close(fd);
  return resposta;
}

std::string cabecalho_de(const std::string& resposta, std::string_view nome) {
  // The leading \r\n matches only at a line start, and the match is case-sensitive: "\r\nX:
  // abc\r\n" with nome "X" gives "abc".
  const std::string chave = "\r\n" + std::string(nome) + ": ";
  const auto i = resposta.find(chave);
  if (i == std::string::npos) return {};
  const auto fim = resposta.find("\r\n", i + chave.size());
  return resposta.substr(i + chave.size(), fim - i - chave.size());
}

std::string corpo_de(const std::string& resposta) {
  const auto i = resposta.find("\r\n\r\n");
  // The body starts after the first blank line; an answer with no blank line gives an empty body.
  return i == std::string::npos ? std::string() : resposta.substr(i + 4);
}

// Both login bodies are built once, at static initialisation.
const std::string entrada_certa =
    pedido_para_json("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}});
const std::string entrada_errada =
    pedido_para_json("auth_entrar", {{"login", "admin"}, {"senha", "errada00"}});

struct Conhecido {
  // chave is what the server returns in the computer header; token is the session's.
  std::string chave;
  std::string token;
};

// A login of the known computer: its key (kept) and the session's token; none on a refusal.
std::optional<Conhecido> entrar(uint16_t porta, const std::string& chave) {
  const std::string extra =
      chave.empty() ? std::string() : std::string(cabecalho_computador) + ": " + chave + "\r\n";
  const std::string r = trocar(porta, pedido_chamar(entrada_certa, extra), "127.0.0.1");
  const auto lida = resposta_ler(corpo_de(r));
  // An unreadable answer, an error or a missing token all count as a refusal.
  if (!lida || lida->erro || !lida->token) return std::nullopt;
  const std::string nova = cabecalho_de(r, cabecalho_computador);
  // A key sent by the server replaces the old one; otherwise the one passed in is kept.
  return Conhecido{nova.empty() ? chave : nova, *lida->token};
}

// The server on a port kept across its restarts, with its administrator.
struct Servidor {
  PastaPropria pasta{"computadores"};
  // Members start in order: folder, state on it, then a server on a free port.
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  uint16_t porta = servidor_de_bancada(*estado);

  void reiniciar() {
    {
      auto banco = estado->banco.travar();
      // The port just taken is written into the configuration before the stop. The restarted state
      // reads the same folder, so the server comes back on the port that the callers already hold.
      config_gravar(*banco, "rede.porta", std::to_string(porta));
    }
    servidor_parar(*estado);
    estado.reset();
    estado = estado_preparar(pasta.pasta);
    servidor_iniciar(*estado, {.porta_descoberta = 0}).value();
  }
  // The server stops before the members are destroyed: the state first, then the folder.
  ~Servidor() { servidor_parar(*estado); }
};

// Connections that each send `pedido` from their address, again as soon as it is answered, until
// stopped.
class Enxurrada {
 public:
  Enxurrada(uint16_t porta, std::vector<std::string> origens, std::string pedido)
      : porta_(porta), pedido_(std::move(pedido)) {
    for (std::string& o : origens) {
      // One thread per entry in origens; repeated entries give several connections from one
      // address.
      threads_.emplace_back([this, o = std::move(o)] {
        while (!parar_) {
          // Exchanges run back to back, each read waiting at most 2 s; only non-empty answers are
          // counted.
          if (!trocar(porta_, pedido_, o.c_str(), 2s).empty()) ++respostas_;
        }
      });
    }
  }
  ~Enxurrada() {
    // Threads check the flag only between exchanges, so the join can wait for an exchange in
    // progress.
    parar_ = true;
    for (std::thread& t : threads_) t.join();
  }
  int respostas() const { return respostas_; }

 private:
  uint16_t porta_;
  std::string pedido_;
  std::atomic<bool> parar_ = false;
  // Atomic because the flood threads increment it while the benchmark thread reads it.
  std::atomic<int> respostas_ = 0;
  std::vector<std::thread> threads_;
};

struct Entradas {
  int conhecido_dentro = 0, conhecido_tentativas = 0;
  // -1 means not measured.
  double conhecido_pior_ms = -1;
  int novo_dentro = 0, novo_tentativas = 0;
  double novo_primeira_s = -1;  // when the computer that never logged in first got in
  std::string novo_recusa;      // what it was told the last time it was refused
  double novo_depois_ms = -1;   // once the flood stopped, until it got in
  int respostas_enxurrada = 0;
  int segundos = 0;
};

Entradas& entradas() {
  static Entradas e;
  return e;
}

void BM_entrada_sob_enxurrada(benchmark::State& st) {
  const char* s = std::getenv("ZANTU_BENCH_FLOOD_S");
  // atoi returns 0 for text that isn't a number, and any value below 1 becomes 1; when the
  // variable is unset, the run lasts 60 s.
  const int segundos = s ? std::max(1, std::atoi(s)) : 60;
  for (auto _ : st) {
    Servidor servidor;
    // The first login, with no key, takes place before the restart, so the known key is then used
    // against a freshly started server on the same folder.
    const auto primeira = entrar(servidor.porta, "");
    if (!primeira) return st.SkipWithError("a primeira entrada falhou");
    servidor.reiniciar();
    std::vector<std::string> origens;
    for (int i = 0; i < 400; ++i) origens.push_back(origem(3, 1 + i % 200));
    Entradas e;
    e.segundos = segundos;
    const auto inicio = Relogio::now();
    {
      Enxurrada enxurrada(servidor.porta, origens, pedido_chamar(entrada_errada, ""));
      // The flood gets one second to build up before the first measured login.
      std::this_thread::sleep_for(1s);
      for (int i = 0; i < segundos; ++i) {
        // Each round is planned one second after its own start, whatever the logins took, unless
        // they took longer than that.
        const auto proximo = Relogio::now() + 1s;
        const auto t = Relogio::now();
        ++e.conhecido_tentativas;
        if (entrar(servidor.porta, primeira->chave)) {
          ++e.conhecido_dentro;
          e.conhecido_pior_ms = std::max(e.conhecido_pior_ms, ms_desde(t));
        }
        // A computer that never logged in (its key, once given, forgotten).
        ++e.novo_tentativas;
        const std::string r = trocar(servidor.porta, pedido_chamar(entrada_certa, ""), "127.0.9.9");
        const auto lida = resposta_ler(corpo_de(r));
        if (lida && !lida->erro) {
          ++e.novo_dentro;
          // Subtracts the one-second warm-up: a first success 4.3 s after inicio records 3.3.
          if (e.novo_primeira_s < 0) e.novo_primeira_s = ms_desde(inicio) / 1000 - 1;
        } else {
          // When the answer can't be read, the first 40 bytes of the raw reply are kept.
          e.novo_recusa = lida ? lida->erro.value_or("") : "sem resposta: " + r.substr(0, 40);
        }
        std::this_thread::sleep_until(proximo);
      }
      // Read inside the block, because the flood's destructor stops its threads.
      e.respostas_enxurrada = enxurrada.respostas();
    }
    if (e.novo_dentro == 0) {
      const auto fim = Relogio::now();
      // Only when the new computer never got in during the flood: up to 600 tries, 100 ms apart,
      // after it stops.
      for (int i = 0; i < 600 && e.novo_depois_ms < 0; ++i) {
        const auto lida = resposta_ler(
            corpo_de(trocar(servidor.porta, pedido_chamar(entrada_certa, ""), "127.0.9.9")));
        if (lida && !lida->erro) e.novo_depois_ms = ms_desde(fim);
        std::this_thread::sleep_for(100ms);
      }
    }
    // The result is copied out for the summary printer.
    entradas() = e;
  }
}
BENCHMARK(BM_entrada_sob_enxurrada)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Connections that each send a body of 2 MiB at `ritmo` bytes a second, opened again when the
// server answers or closes them.
class Lentos {
 public:
  Lentos(uint16_t porta, int enderecos, int por_endereco, std::size_t ritmo) {
    for (int a = 0; a < enderecos; ++a) {
      for (int k = 0; k < por_endereco; ++k) {
        // a/200 picks the third octet and a%200 + 1 the fourth: a = 249 gives 127.0.21.50.
        threads_.emplace_back([this, porta, ritmo, de = origem(20 + a / 200, 1 + a % 200)] {
          rodar(porta, ritmo, de);
        });
      }
    }
  }
  ~Lentos() {
    parar_ = true;
    for (std::thread& t : threads_) t.join();
  }

 private:
  void rodar(uint16_t porta, std::size_t ritmo, const std::string& de) {
    const std::size_t tamanho = 2 * 1024 * 1024;
    // Content-Length announces 2 MiB, but the body only trickles in.
    const std::string cabeca =
        "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(tamanho) + "\r\n\r\n";
    // ritmo/10 bytes every 100 ms comes to about ritmo bytes a second: 65536 gives 6553 bytes per
    // step. At ritmo 1, one byte goes out each 1000 ms.
    const std::string pedaco(std::max<std::size_t>(1, ritmo / 10), ' ');
    while (!parar_) {
      const int fd = loopback_conectar(porta, false, de.c_str());
      // A refused connect is retried after 100 ms.
      if (fd < 0) {
        std::this_thread::sleep_for(100ms);
        continue;
      }
      ::send(fd, cabeca.data(), cabeca.size(), MSG_NOSIGNAL);
      std::size_t enviado = 0;
      while (!parar_ && enviado < tamanho) {
        pollfd p{fd, POLLIN, 0};
        // The poll also sets the pace: it returns 0 on timeout, and anything readable, closed or
        // failed ends this connection so a new one opens.
        if (::poll(&p, 1, ritmo >= 10 ? 100 : 1000) != 0) break;  // answered or closed
        const std::size_t n = std::min(pedaco.size(), tamanho - enviado);
        if (::send(fd, pedaco.data(), n, MSG_NOSIGNAL) <= 0) break;
        enviado += n;
      }
      ::close(fd);
    }
  }

  std::atomic<bool> parar_ = false;
  std::vector<std::thread> threads_;
};

struct Corpos {
  // ocupados counts 503s; perdidos counts any other answer that isn't a 200, including an empty
  // one.
  int enviados = 0, ocupados = 0, perdidos = 0;
  double pior_ms = -1, mediana_ms = -1;
};

std::map<int64_t, Corpos>& corpos() {
  static std::map<int64_t, Corpos> c;
  return c;
}

void BM_corpo_sob_lentos(benchmark::State& st) {
  // range(0) is connections per address; range(1) is bytes a second.
  const int por_endereco = static_cast<int>(st.range(0));
  const auto ritmo = static_cast<std::size_t>(st.range(1));
  for (auto _ : st) {
    Servidor servidor;
    const auto conhecido = entrar(servidor.porta, "");
    if (!conhecido) return st.SkipWithError("a entrada falhou");
    const std::string extra = std::string(cabecalho_computador) + ": " + conhecido->chave +
                              "\r\nx-token: " + conhecido->token + "\r\n";
    const std::string grande =
        pedido_chamar(pedido_para_json("ping", {{"x", std::string(1000000, 'a')}}), extra);
    Corpos c;
    std::vector<double> tempos;
    {
      Lentos lentos(servidor.porta, 250, por_endereco, ritmo);
      // The slow senders get 2 s to fill the server before any measuring.
      std::this_thread::sleep_for(2s);
      const auto fim = Relogio::now() + 10s;
      while (Relogio::now() < fim) {
        const auto t = Relogio::now();
        const std::string r = trocar(servidor.porta, grande, "127.0.0.1");
        ++c.enviados;
        if (r.starts_with("HTTP/1.1 503")) {
          ++c.ocupados;
        } else if (!r.starts_with("HTTP/1.1 200")) {
          ++c.perdidos;
        } else {
          tempos.push_back(ms_desde(t));
        }
        std::this_thread::sleep_for(100ms);
      }
    }
    if (!tempos.empty()) {
      std::sort(tempos.begin(), tempos.end());
      // Takes the upper middle: 5 samples give index 2, and 4 samples also give index 2.
      c.mediana_ms = tempos[tempos.size() / 2];
      c.pior_ms = tempos.back();
    }
    // Packs both arguments into one key: {2, 65536} gives 2065536. The summary splits it back with
    // /1000000 and %1000000.
    corpos()[st.range(0) * 1000000 + st.range(1)] = c;
  }
}
BENCHMARK(BM_corpo_sob_lentos)
    ->Args({1, 1})
    ->Args({2, 1})
    ->Args({1, 64 * 1024})
    ->Args({2, 64 * 1024})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

struct Lista {
  double repouso_ms = -1, sob_ms = -1;
  int respostas = 0;
};

Lista& lista() {
  static Lista l;
  return l;
}

// Only 200 answers are timed, 20 ms apart; the result is -1 when none came back.
double mediana_lista(uint16_t porta, const std::string& pedido, int n) {
  std::vector<double> tempos;
  for (int i = 0; i < n; ++i) {
    const auto t = Relogio::now();
    const std::string r = trocar(porta, pedido, "127.0.0.1");
    if (r.starts_with("HTTP/1.1 200")) tempos.push_back(ms_desde(t));
    std::this_thread::sleep_for(20ms);
  }
  if (tempos.empty()) return -1;
  std::sort(tempos.begin(), tempos.end());
  return tempos[tempos.size() / 2];
}

// Connections that each send a wrong password from a new address every time.
class Errantes {
 public:
  explicit Errantes(uint16_t porta) {
    for (int k = 0; k < 32; ++k) {
      threads_.emplace_back([this, porta, k] {
        const std::string pedido = pedido_chamar(entrada_errada, "");
        for (int i = 0; !parar_; ++i) {
          // Thread k cycles through 4096 values of n of its own; k = 0, i = 0 gives 127.0.40.1.
          const int n = k * 4096 + i % 4096;
          if (!trocar(porta, pedido, origem(40 + n / 250, 1 + n % 250).c_str(), 2s).empty()) {
            ++respostas_;
          }
        }
      });
    }
  }
  ~Errantes() {
    parar_ = true;
    for (std::thread& t : threads_) t.join();
  }
  int respostas() const { return respostas_; }

 private:
  std::atomic<bool> parar_ = false;
  std::atomic<int> respostas_ = 0;
  std::vector<std::thread> threads_;
};

void BM_lista_sob_senhas_erradas(benchmark::State& st) {
  for (auto _ : st) {
    Servidor servidor;
    const auto conhecido = entrar(servidor.porta, "");
    if (!conhecido) return st.SkipWithError("a entrada falhou");
    const std::string pedido =
        pedido_chamar(pedido_para_json("usuarios_listar", Json::object()),
                      std::string(cabecalho_computador) + ": " + conhecido->chave +
                          "\r\nx-token: " + conhecido->token + "\r\n");
    Lista l;
    // 200 samples at rest, then 300 under load after a one-second settle.
    l.repouso_ms = mediana_lista(servidor.porta, pedido, 200);
    {
      Errantes errantes(servidor.porta);
      std::this_thread::sleep_for(1s);
      l.sob_ms = mediana_lista(servidor.porta, pedido, 300);
      // Read before the errantes' destructor stops its threads.
      l.respostas = errantes.respostas();
    }
    lista() = l;
  }
}
BENCHMARK(BM_lista_sob_senhas_erradas)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  // The map goes unused here; each printer reads the statics that its benchmark filled.
  resumo_registrar([](const std::map<std::string, double>&) {
    const Entradas& e = entradas();
    // A segundos of 0 means the flood benchmark didn't run.
    if (e.segundos == 0) return;
    std::printf(
        "entrada do administrador com 400 conexões de 200 endereços tentando a senha dele por %d "
        "s (%d respostas), o servidor reiniciado depois da primeira entrada: computador conhecido "
        "%d de %d dentro, a mais lenta em %.0f ms; computador que nunca entrou %d de %d dentro, a "
        "primeira vez após %.0f s; recusado com \"%s\"; dentro %.0f ms depois do fim da "
        "enxurrada\n",
        e.segundos, e.respostas_enxurrada, e.conhecido_dentro, e.conhecido_tentativas,
        e.conhecido_pior_ms, e.novo_dentro, e.novo_tentativas, e.novo_primeira_s,
        e.novo_recusa.c_str(), e.novo_depois_ms);
    std::printf("(meta: o conhecido sempre dentro, em menos de 1 s)\n");
  });
  resumo_registrar([](const std::map<std::string, double>&) {
    for (const auto& [chave, c] : corpos()) {
      std::printf(
          "corpo de 1 MB do computador conhecido com 250 endereços, %lld corpo(s) lento(s) de 2 "
          "MiB cada a %lld B/s: %d enviados, %d com 503, %d perdidos; mediana %.0f ms, pior %.0f "
          "ms\n",
          static_cast<long long>(chave / 1000000), static_cast<long long>(chave % 1000000),
          c.enviados, c.ocupados, c.perdidos, c.mediana_ms, c.pior_ms);
    }
    if (!corpos().empty()) std::printf("(meta: nenhum 503, nenhum além de 1 s)\n");
  });
  resumo_registrar([](const std::map<std::string, double>&) {
    const Lista& l = lista();
    // A negative rest median means the benchmark didn't run or no answer came back at rest.
    if (l.repouso_ms < 0) return;
    std::printf(
        "lista de usuários do computador conhecido: mediana em repouso %.2f ms, com 32 conexões "
        "de senhas erradas de endereços novos (%d respostas a elas) %.2f ms, %.2fx\n",
        l.repouso_ms, l.respostas, l.sob_ms, l.sob_ms / l.repouso_ms);
    std::printf("(meta: no máximo 1,5x)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
