// The server against the floods a client on the shop's network can send: wrong logins over many
// connections (each one a login nobody has, so that no login's own count holds it back) while a
// terminal with a session lists its clients, and while another computer logs in; and pings from
// 100,000 ids never seen, with and without as many ids holding sessions as the server keeps, after
// which the shop's own terminals must still be on the list. The server runs in this process on
// loopback, the flood of logins from an address of its own (127.0.0.2).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.hpp"
#include "conexao.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/config.hpp"
#include "nucleo/json.hpp"
#include "rede/comandos.hpp"
#include "rede/protocolo.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"
#include "servicos/sistema/senhas.hpp"

namespace zantu::bench {
namespace {

// On the small shop (a test that runs every benchmark) a few requests say that each one runs.
bool so_ver_se_roda() {
  return tamanho_da_execucao() == Tamanho::pequena();
}

// One request after another on a connection kept open; the answer's body, or empty when the
// connection failed.
class Cliente {
 public:
  // `origem`: the loopback address the connection comes from; none: the system's choice.
  explicit Cliente(uint16_t porta, const char* origem = nullptr) : porta_(porta), origem_(origem) {}
  ~Cliente() {
    if (fd_ >= 0) ::close(fd_);
  }
  Cliente(const Cliente&) = delete;

  std::string chamar(const std::string& terminal, const std::string& token, const std::string& cmd,
                     const Json& args) {
    const std::string corpo = pedido_para_json(cmd, args);
    const std::string pedido = fmt::format(
        "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: {}\r\nx-token: {}\r\nContent-Type: "
        "application/json\r\nContent-Length: {}\r\n\r\n{}",
        terminal, token, corpo.size(), corpo);
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
      if (fd_ < 0) fd_ = conectar();
      if (fd_ < 0) return {};
      std::string resposta;
      if (enviar(pedido) && ler(resposta)) return resposta;
      ::close(fd_);
      fd_ = -1;
    }
    return {};
  }

 private:
  bool enviar(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
      const ssize_t n = ::send(fd_, s.data() + i, s.size() - i, MSG_NOSIGNAL);
      if (n <= 0) return false;
      i += static_cast<std::size_t>(n);
    }
    return true;
  }
  bool ler(std::string& corpo) {
    std::string buf;
    char bloco[8192];
    std::size_t fim = std::string::npos;
    while ((fim = buf.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd_, bloco, sizeof bloco, 0);
      if (n <= 0) return false;
      buf.append(bloco, static_cast<std::size_t>(n));
    }
    std::string cabeca = buf.substr(0, fim);
    for (char& c : cabeca) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto p = cabeca.find("content-length:");
    if (p == std::string::npos) return false;
    const std::size_t tamanho = std::stoul(cabeca.substr(p + 15));
    corpo = buf.substr(fim + 4);
    while (corpo.size() < tamanho) {
      const ssize_t n = ::recv(fd_, bloco, sizeof bloco, 0);
      if (n <= 0) return false;
      corpo.append(bloco, static_cast<std::size_t>(n));
    }
    return true;
  }

  int conectar() const {
    if (!origem_) return loopback_conectar(porta_);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in de{};
    de.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem_, &de.sin_addr);
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(porta_);
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  uint16_t porta_;
  const char* origem_;
  int fd_ = -1;
};

constexpr const char* origem_ataque = "127.0.0.2";

// `conexoes` clients from the flood's address, each sending wrong logins under a new name every
// time, one after another, until `parar`; how many answers they got.
class Ataque {
 public:
  Ataque(uint16_t porta, int conexoes) {
    for (int i = 0; i < conexoes; ++i) {
      threads_.emplace_back([this, porta, i] {
        Cliente c(porta, origem_ataque);
        for (int n = 0; !parar_; ++n) {
          c.chamar("00000000000000b0", "", "auth_entrar",
                   {{"login", fmt::format("intruso{}-{}", i, n)}, {"senha", "errada"}});
          ++respostas_;
        }
      });
    }
  }
  ~Ataque() {
    parar_ = true;
    for (auto& t : threads_) t.join();
  }
  int respostas() const { return respostas_; }

 private:
  std::atomic<bool> parar_ = false;
  std::atomic<int> respostas_ = 0;
  std::vector<std::thread> threads_;
};

struct Servidor {
  PastaPropria pasta{"senhas"};
  std::unique_ptr<AppState> estado;
  uint16_t porta = 0;
  std::string token;  // a terminal's session

  Servidor() {
    estado = estado_preparar(pasta.pasta);
    {
      auto banco = estado->banco.travar();
      config_gravar(*banco, "rede.porta", "0");
      config_gravar(*banco, "sistema.modo", "servidor");
    }
    porta = servidor_iniciar(*estado, {.porta_descoberta = 0}).value();
    chamar_tarefa_local(*estado, "auth_criar_admin",
                        {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
    for (int i = 0; i < 50; ++i) {
      chamar_tarefa_local(*estado, "cliente_salvar",
                          {{"x", {{"nome", fmt::format("Cliente {}", i)}}}});
    }
    Cliente c(porta);
    const Json r = json_ler(
        c.chamar(terminal_real(0), "", "auth_entrar", {{"login", "admin"}, {"senha", "admin123"}}));
    if (r.contains("token") && r["token"].is_string()) token = r["token"];
  }
  ~Servidor() { servidor_parar(*estado); }

  static std::string terminal_real(int i) { return fmt::format("00000000000000c{}", i); }
};

// A terminal's requests timed under the flood: the median and the slowest of those answered as
// they should be, how many were not, and the flood's answers per second meanwhile.
struct SobAtaque {
  double mediana_ms = -1;
  double maximo_ms = -1;
  int perdidas = 0;
  int enviadas = 0;
  double ataque_por_segundo = 0;
};

// `conexoes` flooding connections, in place for a second; then `vezes` requests of `pedir` (true
// for an answer as it should be), `pausa` apart, on a connection of their own from 127.0.0.1.
SobAtaque sob_ataque(uint16_t porta, int conexoes, int vezes, std::chrono::milliseconds pausa,
                     const std::function<bool(Cliente&)>& pedir) {
  SobAtaque m;
  Ataque ataque(porta, conexoes);
  std::this_thread::sleep_for(std::chrono::milliseconds(so_ver_se_roda() ? 100 : 1000));
  const int antes = ataque.respostas();
  const auto inicio = std::chrono::steady_clock::now();
  Cliente terminal(porta);
  std::vector<double> tempos;
  for (int i = 0; i < vezes; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const bool certo = pedir(terminal);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (certo) {
      tempos.push_back(ms);
    } else {
      ++m.perdidas;
    }
    std::this_thread::sleep_for(pausa);
  }
  m.ataque_por_segundo =
      (ataque.respostas() - antes) /
      std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  std::sort(tempos.begin(), tempos.end());
  m.enviadas = static_cast<int>(tempos.size()) + m.perdidas;
  if (!tempos.empty()) {
    m.mediana_ms = tempos[tempos.size() / 2];
    m.maximo_ms = tempos.back();
  }
  return m;
}

std::map<int, SobAtaque>& listas() {
  static std::map<int, SobAtaque> m;
  return m;
}

// `conexoes` clients each sending wrong logins, one after another, while the terminal lists its
// clients every 20 ms.
void BM_logins_errados(benchmark::State& st) {
  const int conexoes = static_cast<int>(st.range(0));
  Servidor s;
  SobAtaque l;
  for (auto _ : st) {
    l = sob_ataque(s.porta, conexoes, so_ver_se_roda() ? 5 : 100, std::chrono::milliseconds(20),
                   [&](Cliente& terminal) {
                     const Json r = json_ler(terminal.chamar(Servidor::terminal_real(0), s.token,
                                                             "clientes_listar", {{"busca", ""}}));
                     return r.is_object() && r["erro"].is_null() && r["ok"].size() == 50;
                   });
  }
  st.counters["mediana_ms"] = l.mediana_ms;
  st.counters["maximo_ms"] = l.maximo_ms;
  listas()[conexoes] = l;
}
// Once each, whatever --benchmark_repetitions says: the figures are a median and a rate of their
// own, and 100,000 requests take a while.
BENCHMARK(BM_logins_errados)->Arg(32)->Arg(250)->Iterations(1)->Repetitions(1)->UseRealTime();

std::map<int, SobAtaque>& entradas() {
  static std::map<int, SobAtaque> m;
  return m;
}

// The same flood, while a real terminal logs in with the right password (and out again), one login
// after another.
void BM_login_sob_nomes_novos(benchmark::State& st) {
  const int conexoes = static_cast<int>(st.range(0));
  Servidor s;
  SobAtaque e;
  for (auto _ : st) {
    e = sob_ataque(
        s.porta, conexoes, so_ver_se_roda() ? 3 : 30, std::chrono::milliseconds(50),
        [&](Cliente& terminal) {
          const Json r = json_ler(terminal.chamar(Servidor::terminal_real(2), "", "auth_entrar",
                                                  {{"login", "admin"}, {"senha", "admin123"}}));
          if (!r.is_object() || !r["erro"].is_null() || !r["token"].is_string()) {
            return false;
          }
          terminal.chamar(Servidor::terminal_real(2), r["token"], "auth_sair", Json::object());
          return true;
        });
  }
  st.counters["mediana_ms"] = e.mediana_ms;
  st.counters["maximo_ms"] = e.maximo_ms;
  entradas()[conexoes] = e;
}
BENCHMARK(BM_login_sob_nomes_novos)
    ->Arg(32)
    ->Arg(128)
    ->Arg(250)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime();

// 400 connections from 200 addresses (127.0.1.1 to 127.0.1.200, two each), each sending wrong
// passwords for `admin` one after another for a minute (two seconds on the small shop), while a
// terminal that logged in before lists its clients every 100 ms and logs in again with the right
// password every second: its failures, the slowest of each, the checks of admin's password a
// second, and the server's memory.
struct Multidao {
  // Requests of one kind: how many, how many failed, the slowest.
  struct Pedidos {
    int n = 0;
    int falhas = 0;
    double pior_ms = 0;
  };
  Pedidos listas, logins;
  double conferidas_por_s = 0;
  double repouso_mib = 0;
  double pico_mib = 0;
};
Multidao& multidao() {
  static Multidao m;
  return m;
}

void BM_senhas_de_muitos_enderecos(benchmark::State& st) {
  Servidor s;
  Multidao m;
  const auto duracao = std::chrono::seconds(so_ver_se_roda() ? 2 : 60);
  for (auto _ : st) {
    std::atomic<int> conferidas = 0;
    senhas_observar([&](OperacaoSenha, std::string_view origem) {
      if (origem != "127.0.0.1") ++conferidas;
    });
    m.repouso_mib = residente_mib();
    m.pico_mib = m.repouso_mib;
    std::atomic<bool> parar = false;
    std::vector<std::thread> ataque;
    for (int i = 0; i < 400; ++i) {
      ataque.emplace_back([&, i] {
        const std::string origem = fmt::format("127.0.1.{}", i / 2 + 1);
        Cliente c(s.porta, origem.c_str());
        while (!parar) {
          if (c.chamar(fmt::format("{:016x}", 0xf000 + i), "", "auth_entrar",
                       {{"login", "admin"}, {"senha", "errada"}})
                  .empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          }
        }
      });
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the flood in place
    const int antes = conferidas;
    const auto inicio = std::chrono::steady_clock::now();
    Cliente terminal(s.porta);
    std::string token = s.token;
    const auto medir = [](const std::function<bool()>& pedir, Multidao::Pedidos& p) {
      const auto t0 = std::chrono::steady_clock::now();
      const bool certo = pedir();
      ++p.n;
      p.falhas += !certo;
      p.pior_ms = std::max(
          p.pior_ms,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    };
    for (int i = 0; std::chrono::steady_clock::now() - inicio < duracao; ++i) {
      medir(
          [&] {
            const Json r = json_ler_ou_nulo(terminal.chamar(Servidor::terminal_real(0), token,
                                                            "clientes_listar", {{"busca", ""}}));
            return r.is_object() && r["erro"].is_null() && r["ok"].size() == 50;
          },
          m.listas);
      if (i % 10 == 9) {
        medir(
            [&] {
              const Json r =
                  json_ler_ou_nulo(terminal.chamar(Servidor::terminal_real(0), "", "auth_entrar",
                                                   {{"login", "admin"}, {"senha", "admin123"}}));
              if (!r.is_object() || !r["erro"].is_null() || !r["token"].is_string()) return false;
              token = r["token"];
              return true;
            },
            m.logins);
      }
      m.pico_mib = std::max(m.pico_mib, residente_mib());
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    m.conferidas_por_s =
        (conferidas - antes) /
        std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    parar = true;
    for (auto& t : ataque) t.join();
    senhas_observar(nullptr);
  }
  st.counters["lista_max_ms"] = m.listas.pior_ms;
  st.counters["login_max_ms"] = m.logins.pior_ms;
  multidao() = m;
}
BENCHMARK(BM_senhas_de_muitos_enderecos)->Iterations(1)->Repetitions(1)->UseRealTime();

struct Inundacao {
  int pings = 0;
  double pings_por_segundo = 0;
  int reais_listados = 0;
};
std::map<bool, Inundacao>& inundacoes() {
  static std::map<bool, Inundacao> m;
  return m;
}

// 100,000 pings, each from an id never seen, on one connection; before them, with `sessoes`, one
// user's sessions under 1,024 ids (as his logins from them would leave them) that each pinged once.
void BM_ids_novos(benchmark::State& st, bool sessoes) {
  Servidor s;
  Inundacao r;
  for (auto _ : st) {
    Cliente c(s.porta);
    c.chamar(Servidor::terminal_real(1), "", "auth_entrar",
             {{"login", "admin"}, {"senha", "admin123"}});
    if (sessoes) {
      // One session of each of as many users as the server keeps sessions in all (each user's
      // own are bounded), with the real terminals' sessions among them.
      const uint64_t outras = SessoesServidor::limite_padrao - s.estado->sessoes.travar()->size();
      for (uint64_t i = 0; i < outras; ++i) {
        const std::string id = fmt::format("{:016x}", 0xd000000000000000 + i);
        {
          auto todas = s.estado->sessoes.travar();
          SessaoServidor copia = todas->at(s.token);
          copia.terminal_id = id;
          copia.sessao.id = 1000 + static_cast<int64_t>(i);
          todas->emplace(sessao_token_gerar(), std::move(copia));
        }
        c.chamar(id, "", "ping", Json::object());
      }
    }
    const auto inicio = std::chrono::steady_clock::now();
    const int pings = so_ver_se_roda() ? 1000 : 100000;
    for (int i = 0; i < pings; ++i) {
      c.chamar(fmt::format("{:016x}", 0xe000000000000000 + static_cast<uint64_t>(i)), "", "ping",
               Json::object());
    }
    r.pings = pings;
    r.pings_por_segundo =
        pings / std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    const auto linhas = rede_terminais(*s.estado);
    if (linhas) {
      for (const Json& l : *linhas) {
        if (l["id"] == Servidor::terminal_real(0) || l["id"] == Servidor::terminal_real(1)) {
          ++r.reais_listados;
        }
      }
    }
  }
  st.counters["pings_por_s"] = r.pings_por_segundo;
  inundacoes()[sessoes] = r;
}
BENCHMARK_CAPTURE(BM_ids_novos, sem_sessoes, false)->Iterations(1)->Repetitions(1)->UseRealTime();
BENCHMARK_CAPTURE(BM_ids_novos, com_sessoes_no_limite, true)
    ->Iterations(1)
    ->Repetitions(1)
    ->UseRealTime();

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    for (const auto& [n, l] : listas()) {
      std::printf(
          "clientes_listar de um terminal com %d conexões mandando logins errados (%.0f por "
          "segundo): mediana %.2f ms, máximo %.2f ms, perdidas %d de %d\n",
          n, l.ataque_por_segundo, l.mediana_ms, l.maximo_ms, l.perdidas, l.enviadas);
    }
    if (!listas().empty()) {
      std::printf("(meta: mediana abaixo de 50 ms e nada perdido, com 250 conexões também)\n");
    }
    for (const auto& [n, e] : entradas()) {
      std::printf(
          "login certo de um terminal com %d conexões de outro endereço mandando logins errados "
          "com nomes novos (%.0f respostas por segundo): mediana %.1f ms, máximo %.1f ms, "
          "recusados %d de %d\n",
          n, e.ataque_por_segundo, e.mediana_ms, e.maximo_ms, e.perdidas, e.enviadas);
    }
    if (!entradas().empty()) {
      std::printf("(meta: mediana abaixo de 1 s e nada recusado, com 32, 128 e 250 conexões)\n");
    }
    if (const Multidao& m = multidao(); m.listas.n > 0) {
      std::printf(
          "400 conexões de 200 endereços mandando senhas erradas de admin: um terminal que já "
          "entrou listou %d vezes, %d falharam, a mais lenta em %.1f ms; entrou de novo %d vezes, "
          "%d falharam, a mais lenta em %.1f ms; senhas de admin conferidas %.1f por segundo; "
          "memória do servidor em repouso %.1f MiB, pico %.1f MiB\n",
          m.listas.n, m.listas.falhas, m.listas.pior_ms, m.logins.n, m.logins.falhas,
          m.logins.pior_ms, m.conferidas_por_s, m.repouso_mib, m.pico_mib);
      std::printf(
          "(meta: nenhuma lista nem entrada falha, nenhuma entrada passa de 1 s, até 2 senhas "
          "conferidas por segundo)\n");
    }
    const auto& i = inundacoes();
    const auto sem = i.find(false);
    const auto com = i.find(true);
    if (sem != i.end() && com != i.end()) {
      std::printf(
          "%d pings de ids novos: %.0f por segundo; com %zu ids com sessão %.0f por segundo, "
          "terminais reais na lista depois: %d de 2\n",
          sem->second.pings, sem->second.pings_por_segundo, SessoesServidor::limite_padrao,
          com->second.pings_por_segundo, com->second.reais_listados);
      std::printf(
          "(meta: com as sessões, pelo menos 80%% do ritmo sem elas, e os 2 terminais reais "
          "listados)\n");
    }
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
