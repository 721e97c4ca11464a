// A server whose 100 customers hold every text at its longest, while four terminals (four
// connections of loopback, each logged in under a terminal id of its own, as a terminal sends its
// requests) list them over and over for a few seconds: the time of each list, and the server's
// memory at its peak and 5 s after the terminals stop; then what the hand-back at rest costs the
// next list. The server runs in this process: its memory is the process's resident set, sampled
// every 2 ms, against what it was at rest just before. The terminals' threads are marked as the
// server's workers are (memoria_em_uso), so that at rest their heaps go back too and what stays is
// the server's; at the peak their heaps count.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ambiente.hpp"
#include "conexao.hpp"
#include "despacho/chamar.hpp"
#include "despacho/tabela.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/memoria.hpp"
#include "rede/protocolo.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

// A text of exactly `tamanho` characters: `inicio`, then emoji of four bytes each.
std::string ate_o_maximo(const std::string& inicio, std::size_t tamanho) {
  std::string t = inicio.substr(0, tamanho);
  for (std::size_t i = std::min(inicio.size(), tamanho); i < tamanho; ++i) t += "\U0001F600";
  return t;
}

// A terminal: as the program's own, each request on a connection of its own, opened for it and
// closed after its answer, which is read to the length it announces.
class Terminal {
 public:
  Terminal(uint16_t porta, std::string id) : porta_(porta), id_(std::move(id)) {}

  // The answer's body; empty when the connection failed.
  std::string pedir(const std::string& cmd, const Json& args) const {
    const std::string corpo = pedido_para_json(cmd, args);
    const std::string pedido = fmt::format(
        "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: {}\r\nx-token: {}\r\nContent-Type: "
        "application/json\r\nContent-Length: {}\r\n\r\n{}",
        id_, token_, corpo.size(), corpo);
    const int fd = loopback_conectar(porta_);
    if (fd < 0) return {};
    std::string resposta;
    if (!mandar(fd, pedido) || !receber(fd, resposta)) resposta.clear();
    ::close(fd);
    return resposta;
  }

  bool entrar() {
    const Json r =
        json_ler_ou_nulo(pedir("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}}));
    if (!r.is_object() || !r["token"].is_string()) return false;
    token_ = r["token"];
    return true;
  }

 private:
  static bool mandar(int fd, std::string_view s) {
    while (!s.empty()) {
      const ssize_t n = ::send(fd, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      s.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  static bool receber(int fd, std::string& corpo) {
    char bloco[65536];
    std::string lido;
    std::size_t fim;
    while ((fim = lido.find("\r\n\r\n")) == std::string::npos) {
      const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
      if (n <= 0) return false;
      lido.append(bloco, static_cast<std::size_t>(n));
    }
    std::string cabeca = lido.substr(0, fim);
    std::transform(cabeca.begin(), cabeca.end(), cabeca.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto campo = cabeca.find("content-length:");
    if (campo == std::string::npos) return false;
    const std::size_t tamanho = std::stoul(cabeca.substr(campo + 15));
    corpo = lido.substr(fim + 4);
    while (corpo.size() < tamanho) {
      const ssize_t n = ::recv(fd, bloco, sizeof bloco, 0);
      if (n <= 0) return false;
      corpo.append(bloco, static_cast<std::size_t>(n));
    }
    return true;
  }

  uint16_t porta_;
  std::string id_;
  std::string token_;
};

struct Tempos {
  double minimo = -1;
  double mediana = -1;
  double p99 = -1;
  double pior = -1;
  void medir(std::vector<double> ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    minimo = ms.front();
    mediana = ms[ms.size() / 2];
    p99 = ms[ms.size() * 99 / 100];
    pior = ms.back();
  }
};

struct Listas {
  double repouso_mib = -1;
  double pico_mib = -1;
  double depois_mib = -1;
  Tempos lista;     // the answer received and read by the terminal
  Tempos resposta;  // the answer received
  RepousoMemoria::Contas devolucoes;
  // A single terminal's list just after a hand-back, and the list right after it.
  double apos_devolucao_ms = -1;
  double seguinte_ms = -1;
  std::size_t bytes = 0;
  int listas = 0;
  int falhas = 0;
  std::string falha;  // the first failure's answer
};

Listas& listas() {
  static Listas l;
  return l;
}

void BM_quatro_terminais_listam_os_mais_longos(benchmark::State& st) {
  const bool pequena = tamanho_da_execucao() == Tamanho::pequena();
  PastaPropria pasta("terminais-lista");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  const uint16_t porta = servidor_de_bancada(*estado);
  // Every text of the record as long as its declaration allows.
  const Registro& cliente = *comando_encontrar("cliente_salvar")->argumentos.lista()[0].registro;
  for (int i = 0; i < 100; ++i) {
    Json x = Json::object();
    for (const Campo& c : cliente.campos) {
      if (c.tipo != TipoCampo::texto || c.maximo == 0) continue;
      const std::string inicio = c.chave == "email" ? fmt::format("c{}@loja.com.br", i)
                                                    : fmt::format("{} {} ", c.chave, i);
      x[std::string(c.chave)] = ate_o_maximo(inicio, c.maximo);
    }
    x["tipo"] = "PF";
    x["cpf_cnpj"] = "";
    auto r = chamar_tarefa_local(*estado, "cliente_salvar", {{"x", x}});
    if (!r) std::fprintf(stderr, "cliente_salvar: %s\n", r.error().c_str());
  }
  const Json busca = {{"busca", ""}};
  Listas l;
  for (auto _ : st) {
    std::vector<std::unique_ptr<Terminal>> terminais;
    for (int i = 0; i < 4; ++i) {
      terminais.push_back(std::make_unique<Terminal>(porta, fmt::format("00000000000000d{}", i)));
      if (!terminais.back()->entrar()) std::fprintf(stderr, "terminal %d não entrou\n", i);
      l.bytes = terminais.back()->pedir("clientes_listar", busca).size();
    }
    // Past the second after which the server hands back what the work before freed.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    l.repouso_mib = residente_mib();
    std::atomic<bool> medindo = true;
    std::atomic<double> pico = l.repouso_mib;
    std::thread amostras([&] {
      while (medindo) {
        pico = std::max(pico.load(), residente_mib());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const auto ate = std::chrono::steady_clock::now() + std::chrono::seconds(pequena ? 1 : 5);
    std::vector<std::vector<double>> tempos(terminais.size());
    std::vector<std::vector<double>> respostas(terminais.size());
    std::atomic<int> falhas = 0;
    std::mutex trava;
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < terminais.size(); ++i) {
      threads.emplace_back([&, i] {
        memoria_em_uso();
        while (std::chrono::steady_clock::now() < ate) {
          const auto inicio = std::chrono::steady_clock::now();
          const std::string texto = terminais[i]->pedir("clientes_listar", busca);
          const auto recebida = std::chrono::steady_clock::now();
          const Json r = json_ler_ou_nulo(texto);
          const auto ms = [&](auto fim) {
            return std::chrono::duration<double, std::milli>(fim - inicio).count();
          };
          if (r.is_object() && r["ok"].is_array() && r["ok"].size() == 100) {
            tempos[i].push_back(ms(std::chrono::steady_clock::now()));
            respostas[i].push_back(ms(recebida));
          } else {
            if (falhas++ == 0) {
              std::lock_guard guarda(trava);
              l.falha = texto.empty() ? "(conexão perdida)" : texto.substr(0, 200);
            }
          }
        }
      });
    }
    for (auto& t : threads) t.join();
    terminais.clear();
    medindo = false;
    amostras.join();
    l.pico_mib = pico;
    std::this_thread::sleep_for(std::chrono::milliseconds(pequena ? 200 : 5000));
    l.depois_mib = residente_mib();
    l.devolucoes = memoria_devolucoes();
    const auto juntar = [](const std::vector<std::vector<double>>& por_terminal) {
      std::vector<double> todos;
      for (const auto& t : por_terminal) todos.insert(todos.end(), t.begin(), t.end());
      return todos;
    };
    l.listas = static_cast<int>(juntar(tempos).size());
    l.lista.medir(juntar(tempos));
    l.resposta.medir(juntar(respostas));
    l.falhas = falhas;
    // What the hand-back costs: the memory the next list takes comes fresh from the system.
    Terminal so(porta, "00000000000000e0");
    so.entrar();
    const auto cronometrar = [&] {
      const auto inicio = std::chrono::steady_clock::now();
      so.pedir("clientes_listar", busca);
      return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
          .count();
    };
    std::vector<double> apos, seguinte;
    for (int i = 0; i < (pequena ? 1 : 3); ++i) {
      const uint64_t feitas = memoria_devolucoes().devolucoes;
      cronometrar();
      const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (memoria_devolucoes().devolucoes == feitas &&
             std::chrono::steady_clock::now() < limite) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      apos.push_back(cronometrar());
      seguinte.push_back(cronometrar());
    }
    std::sort(apos.begin(), apos.end());
    std::sort(seguinte.begin(), seguinte.end());
    l.apos_devolucao_ms = apos[apos.size() / 2];
    l.seguinte_ms = seguinte[seguinte.size() / 2];
  }
  servidor_parar(*estado);
  st.counters["mediana_ms"] = l.lista.mediana;
  st.counters["a_mais_mib"] = l.pico_mib - l.repouso_mib;
  listas() = l;
}
BENCHMARK(BM_quatro_terminais_listam_os_mais_longos)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const Listas& l = listas();
    if (l.pico_mib < 0) return;
    std::printf(
        "4 terminais listando sem parar os 100 clientes de textos mais longos (resposta de %zu "
        "bytes): %d listas, %d falhas; recebida e lida: mínimo %.2f ms, mediana %.2f ms, p99 %.2f "
        "ms, pior %.2f ms; só recebida: mediana %.2f ms, p99 %.2f ms, pior %.2f ms; memória do "
        "servidor em repouso %.1f MiB, pico %.1f MiB (%.1f MiB a mais), 5 s depois %.1f MiB "
        "(%.1f MiB a mais)\n",
        l.bytes, l.listas, l.falhas, l.lista.minimo, l.lista.mediana, l.lista.p99, l.lista.pior,
        l.resposta.mediana, l.resposta.p99, l.resposta.pior, l.repouso_mib, l.pico_mib,
        l.pico_mib - l.repouso_mib, l.depois_mib, l.depois_mib - l.repouso_mib);
    std::printf(
        "devolução da memória em repouso: pedida %llu vezes, feita %llu (%llu interrompidas), a "
        "última em %.2f ms; a lista logo depois dela %.2f ms, a seguinte %.2f ms\n",
        static_cast<unsigned long long>(l.devolucoes.pedidas),
        static_cast<unsigned long long>(l.devolucoes.devolucoes),
        static_cast<unsigned long long>(l.devolucoes.interrompidas), l.devolucoes.ultima_ms,
        l.apos_devolucao_ms, l.seguinte_ms);
    if (l.falhas > 0) std::printf("primeira falha: %s\n", l.falha.c_str());
    std::printf(
        "(meta: cada lista em menos de 50 ms e de 4 MB; memória do servidor até 32 MiB acima do "
        "repouso no pico, contadas as dos 4 terminais deste processo, e até 4 MiB acima 5 s "
        "depois)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
