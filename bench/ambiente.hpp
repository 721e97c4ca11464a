#pragma once
// The command road over one data folder, as the benchmarks drive it: the application state, four
// workers and the caller, ended in the reverse order.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "despacho/chamar.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/trabalhadores.hpp"

namespace zantu::bench {

// A data folder of the benchmark's own (a copy of `copia_de` when given), emptied before use and
// removed at the end: listed as a base before Comandos, it outlives the road over it.
struct PastaPropria {
  std::filesystem::path pasta;

  explicit PastaPropria(std::string_view nome, const std::filesystem::path& copia_de = {});
  ~PastaPropria();
  PastaPropria(const PastaPropria&) = delete;
  PastaPropria& operator=(const PastaPropria&) = delete;
};

// This process's resident memory, in MiB: the memory of a server or terminal that runs in it.
double residente_mib();

// The computer of `estado` made a server on a free port of the loopback (discovery on another),
// with the administrator "admin" (password "admin123"); answers the port.
uint16_t servidor_de_bancada(AppState& estado);

struct Comandos {
  std::unique_ptr<AppState> estado;
  std::unique_ptr<PoolTrabalhadores> pool;
  std::unique_ptr<Chamador> chamador;

  explicit Comandos(const std::filesystem::path& pasta);
  ~Comandos();
  Comandos(const Comandos&) = delete;
  Comandos& operator=(const Comandos&) = delete;

  // Logs in as the generated shop's administrator; a failure is written to standard error.
  void entrar();

  // The whole road as the bridge runs it: the page's JSON text in, the answer's text out. As the
  // bridge does, the worker writes the answer's text around the value; only the text crosses
  // threads.
  std::string chamar_texto(const std::string& corpo);
};

// Two stock-controlled products of the shop, as a sale's items (one of each at R$ 10,00), with
// stock for every iteration added directly: only the sale itself is measured.
Json itens_com_estoque(Banco& banco);

// A service alone, as the dispatcher runs it under the database lock with this computer's
// session; gives the size of the answer's text it wrote.
using Servico = std::function<std::size_t(Banco&, const std::optional<Sessao>&)>;

// Runs `corpo` once through the road, hands its value to `contar` for the counters and counts its
// bytes (an error answer skips the benchmark with its text), then measures the road against the
// service alone, in pairs: each iteration times one call through the road and one run of the
// service on a worker (the hop to the worker untimed), the two taking turns at going first, so that
// both meet the same machine at the same moment and run on the same kind of thread. The benchmark's
// time is the road's (register it with UseManualTime); the counter "servico" is the service's mean
// time in seconds, and "razao" the road's total time over the service's.
void medir_par(benchmark::State& st, Comandos& comandos, const std::string& corpo,
               const Servico& servico, const std::function<void(const Json&)>& contar = {});

}  // namespace zantu::bench
