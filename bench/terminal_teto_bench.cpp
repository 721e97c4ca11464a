// A terminal whose server is a fake one of the benchmark that answers 100 MB with no length, until
// the terminal stops reading, or a 10 MB error text: the time until the clerk is told, what he is
// told, and the terminal's memory meanwhile. The terminal runs in this process: its memory is the
// process's resident set, sampled every 2 ms, against what it was at rest just before.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "ambiente.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/config.hpp"
#include "rede/comandos.hpp"
#include "rede/plataforma_rede.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

struct Teto {
  double ms = -1;
  double repouso_mib = 0;
  double pico_mib = 0;
  std::string texto;
};

std::map<std::string, Teto>& tetos() {
  static std::map<std::string, Teto> t;
  return t;
}

// Answers each connection with `cabeca`, then `corpo` (sent again and again while `sem_fim`), until
// the other side stops reading.
class ServidorFalso {
 public:
  ServidorFalso(std::string cabeca, std::string corpo, bool sem_fim)
      : escuta_(tcp_escutar(0, 16).value()),
        cabeca_(std::move(cabeca)),
        corpo_(std::move(corpo)),
        sem_fim_(sem_fim) {
    thread_ = std::thread([this] { servir(); });
  }
  ~ServidorFalso() {
    parar_ = true;
    ::shutdown(escuta_.descritor, SHUT_RDWR);
    thread_.join();
    socket_fechar(escuta_.descritor);
  }
  uint16_t porta() const { return escuta_.porta; }

 private:
  void servir() {
    while (!parar_) {
      const int fd = ::accept(escuta_.descritor, nullptr, nullptr);
      if (fd < 0) return;
      char buf[65536];
      std::string lido;
      while (lido.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        lido.append(buf, static_cast<std::size_t>(n));
      }
      bool aberta = enviar(fd, cabeca_);
      do {
        aberta = aberta && enviar(fd, corpo_);
      } while (aberta && sem_fim_ && !parar_);
      ::close(fd);
    }
  }
  static bool enviar(int fd, std::string_view s) {
    while (!s.empty()) {
      const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }

  SocketEscuta escuta_;
  std::string cabeca_;
  std::string corpo_;
  bool sem_fim_;
  std::atomic<bool> parar_ = false;
  std::thread thread_;
};

void teto_medir(benchmark::State& st, const std::string& nome, ServidorFalso& falso) {
  PastaPropria pasta("terminal-teto");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
    config_gravar(*banco, "rede.servidor", fmt::format("127.0.0.1:{}", falso.porta()));
  }
  PoolTrabalhadores pool{2};
  Chamador chamador(*estado, pool, encaixes_rede());
  Teto t;
  for (auto _ : st) {
    t.repouso_mib = residente_mib();
    std::atomic<bool> fim = false;
    std::atomic<double> pico = t.repouso_mib;
    std::thread amostras([&] {
      while (!fim) {
        pico = std::max(pico.load(), residente_mib());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const auto inicio = std::chrono::steady_clock::now();
    const RespostaChamada r = chamador.chamar_e_esperar("ping", Json::object());
    t.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
               .count();
    fim = true;
    amostras.join();
    t.pico_mib = pico;
    t.texto = r ? "(lida)" : r.error();
  }
  st.counters["ms"] = t.ms;
  tetos()[nome] = t;
}

void BM_terminal_resposta_sem_fim(benchmark::State& st) {
  ServidorFalso falso(
      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n",
      std::string(1024 * 1024, ' '), true);
  teto_medir(st, "uma resposta sem fim (100 MB ou mais, sem tamanho anunciado)", falso);
}
BENCHMARK(BM_terminal_resposta_sem_fim)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_terminal_erro_longo(benchmark::State& st) {
  const std::string corpo = R"({"ok":null,"erro":")" + std::string(10'000'000, 'e') +
                            R"(","token":null,"versao":"1.0.0"})";
  ServidorFalso falso(fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-"
                                  "Length: {}\r\nConnection: close\r\n\r\n",
                                  corpo.size()),
                      corpo, false);
  teto_medir(st, "um texto de erro de 10 MB", falso);
}
BENCHMARK(BM_terminal_erro_longo)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    for (const auto& [nome, t] : tetos()) {
      std::printf(
          "terminal cujo servidor manda %s: avisado em %.0f ms (\"%.100s\"); memória em repouso "
          "%.1f MiB, pico %.1f MiB, %.1f MiB a mais\n",
          nome.c_str(), t.ms, t.texto.c_str(), t.repouso_mib, t.pico_mib,
          t.pico_mib - t.repouso_mib);
    }
    if (!tetos().empty()) {
      std::printf(
          "(meta: SERVIDOR_INDISPONIVEL em menos de 1 s, menos de 64 MiB a mais de memória)\n");
    }
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
