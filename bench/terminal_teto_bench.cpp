// A terminal whose server is a fake one of the benchmark that answers 100 MB with no length, until
// the terminal stops reading, or a 10 MB error text: the time until the clerk is told, what he is
// told, and the terminal's memory meanwhile. Beside them, a real answer near the ceiling (a large
// shop's year of receivables, 36 MB), with its length as the server announces it and without one,
// read whole and turned into the text the page receives, and a hostile one as wide as the ceiling
// allows (47 MB of zeros in a list); and a device that has not proved it is the server, answering
// the question of who it is without end, with 10 MB or with 47 MB. The terminal runs in this
// process: its memory is the process's resident set, sampled every 2 ms, against what it was at
// rest just before.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <thread>

#include "ambiente.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/config.hpp"
#include "rede/comandos.hpp"
#include "rede/identidade.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"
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

// How the fake server sends its body: with its length, without one, or again and again without
// one until the other side stops reading.
enum class Envio { com_tamanho, sem_tamanho, sem_fim };

// Answers each connection with a 200 and `corpo`, sent as `envio` says; with `chaves`, a question
// to /api/info as a server holding them answers it (it proves who it is), else with `corpo` too.
class ServidorFalso {
 public:
  ServidorFalso(std::string corpo, Envio envio, const ChavesServidor* chaves = &chaves_falsas())
      : chaves_(chaves),
        escuta_(tcp_escutar(0, 16).value()),
        cabeca_(fmt::format("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n{}Connection: "
                            "close\r\n\r\n",
                            envio == Envio::com_tamanho
                                ? fmt::format("Content-Length: {}\r\n", corpo.size())
                                : std::string())),
        corpo_(std::move(corpo)),
        sem_fim_(envio == Envio::sem_fim) {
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
      if (chaves_ && lido.starts_with("GET /api/info")) {
        enviar(fd, info_provada(lido));
        ::close(fd);
        continue;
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

  static const ChavesServidor& chaves_falsas() {
    static const PastaPropria pasta("terminal-teto-chaves");
    static const ChavesServidor chaves = [] {
      std::filesystem::create_directories(pasta.pasta);
      return ChavesServidor::carregar(pasta.pasta);
    }();
    return chaves;
  }
  std::string info_provada(const std::string& pedido) const {
    const auto marca = pedido.find(fmt::format("{}: ", cabecalho_desafio));
    const std::string desafio =
        marca == std::string::npos ? "" : pedido.substr(marca + cabecalho_desafio.size() + 2, 64);
    InfoServidor info = info_servidor_montar("", porta());
    info.chave = chaves_->publica();
    info.assinatura = chaves_->assinar(desafio).value_or("");
    const std::string corpo = info_servidor_texto(info);
    return fmt::format(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: {}\r\n"
        "Connection: close\r\n\r\n{}",
        corpo.size(), corpo);
  }

  const ChavesServidor* chaves_;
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
    // At rest: what an earlier case freed is not counted as this one's room.
    malloc_trim(0);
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
    // What the page receives, as the shell writes it, and the answer's value gone.
    const auto [lida, texto] = [&] {
      RespostaChamada r = chamador.chamar_e_esperar("ping", Json::object());
      return r ? std::pair(true, std::move(*r).texto()) : std::pair(false, r.error());
    }();
    t.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
               .count();
    fim = true;
    amostras.join();
    t.pico_mib = pico;
    t.texto = lida ? fmt::format("(lida: {:.1f} MB para a página)", texto.size() / 1e6) : texto;
  }
  st.counters["ms"] = t.ms;
  tetos()[nome] = t;
}

void BM_terminal_resposta_sem_fim(benchmark::State& st) {
  ServidorFalso falso(std::string(1024 * 1024, ' '), Envio::sem_fim);
  teto_medir(st, "uma resposta sem fim (100 MB ou mais, sem tamanho anunciado)", falso);
}
BENCHMARK(BM_terminal_resposta_sem_fim)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_terminal_erro_longo(benchmark::State& st) {
  ServidorFalso falso(R"({"ok":null,"erro":")" + std::string(10'000'000, 'e') +
                          R"(","token":null,"versao":"1.0.0"})",
                      Envio::com_tamanho);
  teto_medir(st, "um texto de erro de 10 MB", falso);
}
BENCHMARK(BM_terminal_erro_longo)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A year of receivables of a large shop, as the server writes it: about 36 MB.
std::string recebiveis_ano() {
  std::string corpo = R"({"erro":null,"ok":[)";
  for (int i = 1; corpo.size() < 36'000'000; ++i) {
    if (i > 1) corpo += ',';
    corpo += fmt::format(
        R"({{"cliente_id":{},"cliente_nome":"Cliente {} Assistência Técnica Ltda","cliente_telefone":"(11) 9{:04}-{:04}","forma_id":{},"id":{},"os_id":{},"os_numero":{},"pago_em":{},"parcela":"{}/3","valor":{},"vencida":{},"vencimento":"2026-{:02}-{:02}","venda_id":null,"venda_numero":null}})",
        i % 4000 + 1, i % 4000 + 1, i % 10000, (i * 7) % 10000, i % 5 + 1, i, i / 3 + 1, i / 3 + 1,
        i % 2 ? R"("2026-03-01")" : "null", i % 3 + 1, 1000 + i % 90000,
        i % 7 == 0 ? "true" : "false", i % 12 + 1, i % 28 + 1);
  }
  corpo += R"(],"token":null,"versao":"1.0.0"})";
  return corpo;
}

void BM_terminal_resposta_36mb(benchmark::State& st) {
  ServidorFalso falso(recebiveis_ano(), Envio::com_tamanho);
  teto_medir(st, "uma resposta real de 36 MB (um ano de recebíveis), com seu tamanho", falso);
}
BENCHMARK(BM_terminal_resposta_36mb)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_terminal_resposta_36mb_sem_tamanho(benchmark::State& st) {
  ServidorFalso falso(recebiveis_ano(), Envio::sem_tamanho);
  teto_medir(st, "uma resposta real de 36 MB (um ano de recebíveis), sem tamanho anunciado", falso);
}
BENCHMARK(BM_terminal_resposta_36mb_sem_tamanho)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// What a hostile server answers to swell a terminal within the ceiling: a list of 47 MB of zeros,
// the most values a text of that size holds.
void BM_terminal_resposta_zeros(benchmark::State& st) {
  std::string corpo = R"({"ok":[0)";
  corpo.reserve(47'000'000 + 64);
  while (corpo.size() < 47'000'000) corpo += ",0";
  corpo += R"(],"erro":null,"token":null,"versao":"1.0.0"})";
  ServidorFalso falso(std::move(corpo), Envio::com_tamanho);
  teto_medir(st, "uma lista de 47 MB de zeros ([0,0,…])", falso);
}
BENCHMARK(BM_terminal_resposta_zeros)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A device on the network that has not proved it is the terminal's server, answering the question
// of who it is with an endless answer, 10 MB, or 47 MB of zeros: it gets /api/info's room only.
void BM_aparelho_sem_prova(benchmark::State& st, Envio envio, std::size_t bytes, const char* nome) {
  std::string corpo = R"({"ok":[0)";
  while (corpo.size() < bytes) corpo += ",0";
  corpo += "]}";
  ServidorFalso falso(std::move(corpo), envio, nullptr);
  teto_medir(st, nome, falso);
}
BENCHMARK_CAPTURE(BM_aparelho_sem_prova, sem_fim, Envio::sem_fim, 1024 * 1024,
                  "sem provar quem é, uma resposta sem fim")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_aparelho_sem_prova, dez_mb, Envio::com_tamanho, 10'000'000,
                  "sem provar quem é, 10 MB")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_aparelho_sem_prova, zeros, Envio::com_tamanho, 47'000'000,
                  "sem provar quem é, 47 MB de zeros")
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    for (const auto& [nome, t] : tetos()) {
      std::printf(
          "terminal cujo servidor manda %s: pronto em %.0f ms (\"%.100s\"); memória em repouso "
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
