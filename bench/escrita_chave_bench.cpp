// A clerk's write with its request key through the program's own road (mode local), side by side
// with the same write without a key: the key keeps the write's outcome in its own transaction, and
// must cost the write no commit of its own.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "ambiente.hpp"
#include "despacho/diretos.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/config.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

// Writes go to a copy: the cached shop stays as generated.
struct AmbienteChave : PastaPropria, Comandos {
  Json venda;
  int64_t vez = 0;
  int64_t chaves = 0;  // each key once in the process, whatever benchmark and repetition

  AmbienteChave()
      : PastaPropria("escrita_chave", loja_grande_preparar(tamanho_da_execucao())),
        Comandos(pasta) {
    entrar();
    Json itens;
    {
      auto banco = estado->banco.travar();
      // Without the table of notes every keyed write would only log its failure to note itself,
      // and the figures would be those of a road that keeps nothing.
      if (banco->preparar("SELECT count(*) FROM sqlite_master WHERE name = 'respostas_locais'")
              .uma_linha()
              .inteiro(0) == 0) {
        std::fprintf(stderr, "escrita_chave: a loja em %s não tem respostas_locais\n",
                     pasta.c_str());
        std::exit(1);
      }
      config_gravar(*banco, "sistema.modo", "local");
      itens = itens_com_estoque(*banco);
    }
    const int64_t total = static_cast<int64_t>(itens.size()) * 1000;
    venda = {{"v",
              {{"itens", itens},
               {"desconto", 0},
               {"pagamentos", Json::array({{{"forma_pagamento_id", 1}, {"valor", total}}})}}}};
  }

  Json cliente() { return {{"x", {{"nome", fmt::format("Cliente da bancada {}", ++vez)}}}}; }
};

AmbienteChave& ambiente() {
  static AmbienteChave a;
  return a;
}

// One write through the road, its time in seconds; a failure ends the benchmark with its text.
std::optional<double> medir(benchmark::State& st, AmbienteChave& a, const std::string& cmd,
                            const Json& args, std::string chave) {
  const auto inicio = std::chrono::steady_clock::now();
  const RespostaChamada r = a.chamador->chamar_e_esperar(cmd, args, std::move(chave));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
  if (r) return s;
  st.SkipWithError(r.error().c_str());
  return std::nullopt;
}

// Each iteration one write with its key and one without, taking turns at going first; the
// benchmark's time is the keyed write's, "servico" the other's mean in seconds and "razao" the
// keyed total over the other's. Each key then marked shown, as the page does, untimed (the time is
// the benchmark's own).
void par_medir(benchmark::State& st, const std::string& cmd,
               const std::function<Json(AmbienteChave&)>& args) {
  auto& a = ambiente();
  double com = 0;
  double sem = 0;
  int64_t n = 0;
  for (auto _ : st) {
    const std::string chave = fmt::format("BancadaChave{:012}", ++a.chaves);
    std::optional<double> s_com;
    std::optional<double> s_sem;
    if (n % 2 == 0) {
      s_com = medir(st, a, cmd, args(a), chave);
      if (s_com) s_sem = medir(st, a, cmd, args(a), "");
    } else {
      s_sem = medir(st, a, cmd, args(a), "");
      if (s_sem) s_com = medir(st, a, cmd, args(a), chave);
    }
    if (!s_com || !s_sem) break;
    st.SetIterationTime(*s_com);
    com += *s_com;
    sem += *s_sem;
    ++n;
    Entrega<RespostaChamada> mostrada;
    comando_direto(*a.chamador, "rede_mostradas", {{"mostradas", {chave}}},
                   [&](RespostaChamada r) { mostrada.entregar(std::move(r)); });
    mostrada.esperar();
  }
  if (n > 0) {
    st.counters["servico"] = sem / static_cast<double>(n);
    st.counters["razao"] = com / sem;
  }
}

void BM_escrita_chave_venda(benchmark::State& st) {
  par_medir(st, "venda_finalizar", [](AmbienteChave& a) { return a.venda; });
}
BENCHMARK(BM_escrita_chave_venda)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_escrita_chave_cliente(benchmark::State& st) {
  par_medir(st, "cliente_salvar", [](AmbienteChave& a) { return a.cliente(); });
}
BENCHMARK(BM_escrita_chave_cliente)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    for (const char* nome : {"venda", "cliente"}) {
      const std::string bm = fmt::format("BM_escrita_chave_{}", nome);
      const double com = tempo_ms(t, bm);
      const auto sem = t.find(bm + "#servico");
      const auto razao = t.find(bm + "#razao");
      if (com < 0 || sem == t.end() || razao == t.end()) continue;
      std::printf("%-8s com chave %8.3f ms   sem chave %8.3f ms   razão %.2f (meta <= 1.2)\n", nome,
                  com, sem->second / 1000, razao->second);
    }
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
