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

struct Ambiente : PastaPropria, Comandos {
  Ambiente() : PastaPropria("chamar"), Comandos(pasta) {
    chamador->chamar_e_esperar("auth_criar_admin",
                               {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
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
  static Ambiente a;
  return a;
}

void BM_chamar_ping(benchmark::State& st) {
  auto& a = ambiente();
  for (auto _ : st) benchmark::DoNotOptimize(a.chamar_texto(R"({"cmd":"ping","args":{}})"));
}
BENCHMARK(BM_chamar_ping);

void BM_direto_ping(benchmark::State& st) {
  for (auto _ : st) benchmark::DoNotOptimize(Json(true).dump());
}
BENCHMARK(BM_direto_ping);

void BM_chamar_usuarios_listar(benchmark::State& st) {
  auto& a = ambiente();
  for (auto _ : st) {
    benchmark::DoNotOptimize(a.chamar_texto(R"({"cmd":"usuarios_listar","args":{}})"));
  }
}
BENCHMARK(BM_chamar_usuarios_listar);

void BM_tarefa_local_usuarios_listar(benchmark::State& st) {
  auto& a = ambiente();
  for (auto _ : st) {
    auto r = chamar_tarefa_local(*a.estado, "usuarios_listar", json_ler("{}"));
    benchmark::DoNotOptimize(r->texto());
  }
}
BENCHMARK(BM_tarefa_local_usuarios_listar);

void BM_direto_usuarios_listar(benchmark::State& st) {
  auto& a = ambiente();
  const auto sessao = sessao_local_copiar(*a.estado);
  for (auto _ : st) {
    auto banco = a.estado->banco.travar();
    benchmark::DoNotOptimize(usuarios_listar(*banco, sessao).texto);
  }
}
BENCHMARK(BM_direto_usuarios_listar);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    for (const char* cmd : {"ping", "usuarios_listar"}) {
      const auto via = t.find(fmt::format("BM_chamar_{}", cmd));
      const auto direto = t.find(fmt::format("BM_direto_{}", cmd));
      if (via == t.end() || direto == t.end()) continue;
      // The ratio's aim is that of a list; a ping is all road.
      std::printf("chamar %-16s %8.2f µs   direto %8.2f µs   a mais %8.2f µs   razão %.2f%s\n", cmd,
                  via->second, direto->second, via->second - direto->second,
                  via->second / direto->second,
                  std::string_view(cmd) == "ping" ? "" : " (meta <= 1.1)");
    }
    std::printf("(meta: o caminho do chamar acrescenta menos de 20 µs a um comando)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
