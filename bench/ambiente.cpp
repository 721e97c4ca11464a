/*
 * Builds the benchmarks' shared setup: a temporary data folder per process, a command road made of
 * application state, a pool of four workers and a caller, and helpers that time the road, read
 * resident memory, start a loopback server and seed stock. The road's members are built in
 * declaration order, each from the earlier ones, and torn down one by one. medir_par drives the
 * road through chamar_texto and the bare service on the same pool, so the service side takes the
 * database lock itself.
 */
#include "ambiente.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "despacho/diretos.hpp"
#include "nucleo/config.hpp"
#include "rede/servidor.hpp"

namespace zantu::bench {

// The process id in the name keeps two benchmark processes from sharing a folder: the name
// "chamar" in process 4242 gives <temp>/zantu-bench-chamar-4242.
PastaPropria::PastaPropria(std::string_view nome, const std::filesystem::path& copia_de)
    : pasta(std::filesystem::temp_directory_path() /
            fmt::format("zantu-bench-{}-{}", nome, ::getpid())) {
  // Clears any leftover folder from an earlier process with the same id. The recursive copy then
  // creates the folder, and throws if it fails, since no error_code is passed.
  std::filesystem::remove_all(pasta);
  if (!copia_de.empty()) {
    std::filesystem::copy(copia_de, pasta, std::filesystem::copy_options::recursive);
  }
}

PastaPropria::~PastaPropria() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignorado;
  std::filesystem::remove_all(pasta, ignorado);
}

// The caller is built last because it receives both the state and the pool.
Comandos::Comandos(const std::filesystem::path& pasta)
    : estado(estado_preparar(pasta)),
      pool(std::make_unique<PoolTrabalhadores>(4)),
      chamador(std::make_unique<Chamador>(*estado, *pool)) {}

Comandos::~Comandos() {
  // The caller goes first, then the workers, then the state, the reverse of construction.
  chamador.reset();
  pool.reset();
  estado.reset();
}

void Comandos::entrar() {
  auto entrou =
      chamador->chamar_e_esperar("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}});
  // A failed login is only printed, and the benchmark carries on.
  if (!entrou) std::fprintf(stderr, "auth_entrar: %s\n", entrou.error().c_str());
}

std::string Comandos::chamar_texto(const std::string& corpo) {
  Entrega<std::string> entrega;
  // The lambda captures entrega by reference, which relies on esperar not returning until entregar
  // has run on the worker.
  comando_direto(*chamador, "chamar", json_ler(corpo), [&](RespostaChamada r) {
    entrega.entregar(resposta_ok_erro_texto(std::move(r)));
  });
  return entrega.esperar();
}

namespace {

using Relogio = std::chrono::steady_clock;

double segundos_desde(Relogio::time_point inicio) {
  // For example, 1500 µs on the steady clock gives 0.0015.
  return std::chrono::duration<double>(Relogio::now() - inicio).count();
}

// The first call: its value to `contar`, its bytes counted; false (the benchmark skipped with the
// error's text) when it fails.
bool primeira_chamada(benchmark::State& st, Comandos& comandos, const std::string& corpo,
                      const std::function<void(const Json&)>& contar) {
  const std::string primeira = comandos.chamar_texto(corpo);
  const Json resposta = json_ler(primeira);
  // An answer without "ok" is an error; its "erro" text, or "sem resposta", becomes the skip
  // message.
  if (!resposta.contains("ok")) {
    st.SkipWithError(resposta.value("erro", std::string("sem resposta")).c_str());
    return false;
  }
  if (contar) contar(resposta["ok"]);
  st.counters["bytes"] = static_cast<double>(primeira.size());
  return true;
}

}  // namespace

void medir_par(benchmark::State& st, Comandos& comandos, const std::string& corpo,
               const Servico& servico, const std::function<void(const Json&)>& contar) {
  if (!primeira_chamada(st, comandos, corpo, contar)) return;
  // The session is copied once, outside the timed loop.
  const auto sessao = sessao_local_copiar(*comandos.estado);
  const auto pela_estrada = [&] {
    const auto inicio = Relogio::now();
    benchmark::DoNotOptimize(comandos.chamar_texto(corpo));
    return segundos_desde(inicio);
  };
  const auto so_o_servico = [&] {
    Entrega<double> segundos;
    // Only the span inside the worker is timed, so the queue hop to the pool is left out.
    comandos.pool->enviar([&] {
      const auto inicio = Relogio::now();
      {
        // The lock's scope ends before the time is delivered, so the lock is released inside the
        // timed span.
        auto banco = comandos.estado->banco.travar();
        benchmark::DoNotOptimize(servico(*banco, sessao));
      }
      segundos.entregar(segundos_desde(inicio));
    });
    return segundos.esperar();
  };
  double total_estrada = 0, total_servico = 0;
  bool estrada_primeiro = true;
  for (auto _ : st) {
    double estrada = 0;
    if (estrada_primeiro) {
      estrada = pela_estrada();
      total_servico += so_o_servico();
    } else {
      total_servico += so_o_servico();
      estrada = pela_estrada();
    }
    estrada_primeiro = !estrada_primeiro;
    total_estrada += estrada;
    // Only the road's time is reported as the iteration's time; the service's time is only added
    // to total_servico.
    st.SetIterationTime(estrada);
  }
  // kAvgIterations divides by the iteration count: 0.003 s over 1000 iterations shows 3 µs.
  st.counters["servico"] = benchmark::Counter(total_servico, benchmark::Counter::kAvgIterations);
  // total_servico is zero when the loop ran no iterations.
  if (total_servico > 0) st.counters["razao"] = total_estrada / total_servico;
}

double residente_mib() {
  std::ifstream statm("/proc/self/statm");
  long total = 0, residente = 0;
  // The second field of statm is resident pages. If the file can't be read, both values stay 0 and
  // the result is 0.
  statm >> total >> residente;
  // For example, 25600 pages × 4096 bytes / 1048576 = 100 MiB.
  return static_cast<double>(residente) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

uint16_t servidor_de_bancada(AppState& estado) {
  {
    // The configuration is written under the lock, and the lock is released before the server
    // starts.
    auto banco = estado.banco.travar();
    config_gravar(*banco, "rede.porta", "0");
    config_gravar(*banco, "sistema.modo", "servidor");
  }
  const uint16_t porta = servidor_iniciar(estado, {.porta_descoberta = 0}).value();
  chamar_tarefa_local(estado, "auth_criar_admin",
                      {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
  return porta;
}

Json itens_com_estoque(Banco& banco) {
  Json itens = Json::array();
  // The query takes at most two products, lowest ids first; a shop with none gives an empty array.
  auto c = banco.preparar(
      "SELECT id, nome, preco FROM catalogo WHERE tipo = 'produto' AND controla_estoque = 1 AND "
      "ativo = 1 ORDER BY id LIMIT 2");
  while (c.passo()) {
    itens.push_back({{"catalogo_id", c.inteiro(0)},
                     {"descricao", c.texto(1)},
                     {"qtd", 1},
                     {"valor_unit", 1000}});
    // Adds an entry of 100000000 units for each product while the cursor is still open, so
    // repeated sales never run out of stock.
    banco
        .preparar(
            "INSERT INTO estoque_movimentos (catalogo_id, tipo, qtd, origem, motivo) "
            "VALUES (?1, 'entrada', 100000000, 'ajuste', 'bench')")
        .com(c.inteiro(0))
        .executar();
  }
  return itens;
}

}  // namespace zantu::bench
