// The cost of the command road (JSON text in, worker hop, dispatch, JSON text out) against calling
// the service directly.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <future>
#include <memory>
#include <string_view>

#include "ambiente.hpp"
#include "relatorio.hpp"
#include "servicos/sistema/usuarios.hpp"

namespace zantu::bench {
namespace {

// Base order matters: Comandos(pasta) reads the path that the first base has already set up.
struct Ambiente : PastaPropria, Comandos {
  Ambiente() : PastaPropria("chamar"), Comandos(pasta) {
    chamador->chamar_e_esperar("auth_criar_admin",
                               {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
    // Twenty technician accounts give usuarios_listar rows to serialise.
    for (int i = 0; i < 20; ++i) {
      const Json u = {{"nome", fmt::format("Usuário {}", i)},
                      {"login", fmt::format("u{}", i)},
                      {"perfil", "tecnico"},
                      {"ativo", true},
                      {"senha", "1234"}};
      chamador->chamar_e_esperar("usuario_salvar", {{"u", u}});
    }
  }
};

Ambiente& ambiente() {
  // A function-local static: built by the first benchmark that needs it and shared by the rest of
  // the process.
  static Ambiente a;
  return a;
}

void BM_chamar_ping(benchmark::State& st) {
  auto& a = ambiente();
  // Each iteration takes the full text path: parse, worker hop, dispatch, text answer.
  for (auto _ : st) benchmark::DoNotOptimize(a.chamar_texto(R"({"cmd":"ping","args":{}})"));
}
BENCHMARK(BM_chamar_ping);

void BM_direto_ping(benchmark::State& st) {
  // The baseline only turns a boolean into text.
  for (auto _ : st) benchmark::DoNotOptimize(Json(true).dump());
}
BENCHMARK(BM_direto_ping);

void BM_chamar_usuarios_listar(benchmark::State& st) {
  medir_par(st, ambiente(), R"({"cmd":"usuarios_listar","args":{}})",
            [](Banco& b, const auto& s) { return usuarios_listar(b, s).texto.size(); });
}
BENCHMARK(BM_chamar_usuarios_listar)->UseManualTime();

void BM_tarefa_local_usuarios_listar(benchmark::State& st) {
  auto& a = ambiente();
  for (auto _ : st) {
    // The result is dereferenced without a check.
    auto r = chamar_tarefa_local(*a.estado, "usuarios_listar", json_ler("{}"));
    benchmark::DoNotOptimize(r->texto());
  }
}
BENCHMARK(BM_tarefa_local_usuarios_listar);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    // Keys are benchmark names. The printed units are µs.
    const auto ping = t.find("BM_chamar_ping");
    const auto direto = t.find("BM_direto_ping");
    if (ping != t.end() && direto != t.end()) {
      std::printf("chamar ping                %8.2f µs   direto     %8.2f µs   a mais %8.2f µs\n",
                  ping->second, direto->second, ping->second - direto->second);
    }
    const auto usuarios = t.find("BM_chamar_usuarios_listar");
    // Custom counters are looked up under "name#counter", for example
    // "BM_chamar_usuarios_listar#servico".
    const auto servico = t.find("BM_chamar_usuarios_listar#servico");
    const auto razao = t.find("BM_chamar_usuarios_listar#razao");
    if (usuarios != t.end() && servico != t.end() && razao != t.end()) {
      std::printf(
          "chamar usuarios_listar     %8.2f µs   serviço    %8.2f µs   a mais %8.2f µs   razão "
          "%.2f (meta <= 1.1)\n",
          usuarios->second, servico->second, usuarios->second - servico->second, razao->second);
    }
    // Printed whenever the summary runs, whichever lines came before it.
    std::printf("(meta: o caminho do chamar acrescenta menos de 20 µs a um comando)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
