// A terminal back from a long outage tells the clerk what became of its writes in doubt: 100 and
// 1,000 (the most it keeps) noted in its pending file, asked of its server over loopback 64 at a
// time and told in one answer, each kept with its outcome until the page has drawn it (then
// forgotten, outside the time measured).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ambiente.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/datas.hpp"
#include "rede/conexao.hpp"
#include "rede/duvidas.hpp"
#include "rede/encaminhar.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

// The fastest telling of each number of doubts, in milliseconds.
std::map<int64_t, double>& mais_rapidas() {
  static std::map<int64_t, double> m;
  return m;
}

// The pending file as an outage leaves it: `n` sales sent to `servidor`, none answered.
void duvidas_gravar(const std::filesystem::path& pasta, const std::string& servidor, int64_t n,
                    int64_t rodada) {
  const int64_t agora = std::chrono::system_clock::to_time_t(relogio_agora());
  Json lista = Json::array();
  for (int64_t i = 0; i < n; ++i) {
    lista.push_back({{"chave", fmt::format("DuvidaDaBancada{:06}x{:06}-1", rodada, i)},
                     {"cmd", "venda_finalizar"},
                     {"servidor", servidor},
                     {"descricao", "A venda de R$ 79,90"},
                     {"feminino", true},
                     {"enviado_em", data_hora_agora()},
                     {"declarada", true},
                     {"servidor_id", ""},
                     {"enviado_s", agora},
                     {"respondida", false},
                     {"gravado", nullptr}});
  }
  std::ofstream(pasta / arquivo_pedidos_pendentes) << lista.dump();
}

void BM_duvidas_contar(benchmark::State& st) {
  const int64_t n = st.range(0);
  PastaPropria pasta_servidor("duvidas-servidor");
  PastaPropria pasta_terminal("duvidas-terminal");
  std::unique_ptr<AppState> servidor = estado_preparar(pasta_servidor.pasta);
  const uint16_t porta = servidor_de_bancada(*servidor);
  std::unique_ptr<AppState> terminal = estado_preparar(pasta_terminal.pasta);
  const std::string endereco = fmt::format("127.0.0.1:{}", porta);
  {
    PedidosPendentes pendentes;
    if (!rede_conectar(*terminal, pendentes, endereco) ||
        !encaminhar(*terminal, pendentes, "auth_entrar",
                    {{"login", "admin"}, {"senha", "admin123"}}, "")) {
      st.SkipWithError("o terminal não entrou no servidor");
      servidor_parar(*servidor);
      return;
    }
  }
  int64_t rodada = 0;
  for (auto _ : st) {
    st.PauseTiming();
    duvidas_gravar(terminal->pasta_dados, endereco, n, ++rodada);
    // The program just started: it has read nothing of the file yet.
    PedidosPendentes pendentes;
    st.ResumeTiming();
    const auto inicio = std::chrono::steady_clock::now();
    const auto textos = rede_pendentes(*terminal, pendentes);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
            .count();
    st.PauseTiming();
    std::vector<std::string> chaves;
    if (textos) {
      for (const Json& c : *textos) chaves.push_back(c.value("chave", ""));
    }
    pendentes.mostrar(terminal->pasta_dados, chaves);
    if (!textos || textos->size() != static_cast<std::size_t>(n) ||
        !pendentes.listar(terminal->pasta_dados).empty()) {
      const std::string erro = textos ? fmt::format("{} de {} contadas", textos->size(), n)
                                      : "rede_pendentes: " + textos.error();
      // Skipped while paused: the loop ends here.
      st.SkipWithError(erro.c_str());
      break;
    }
    const auto [it, novo] = mais_rapidas().emplace(n, ms);
    if (!novo && ms < it->second) it->second = ms;
    st.ResumeTiming();
  }
  servidor_parar(*servidor);
}
BENCHMARK(BM_duvidas_contar)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const auto& m = mais_rapidas();
    if (!m.contains(100) || !m.contains(1000)) return;
    const double cem = m.at(100);
    const double mil = m.at(1000);
    std::printf(
        "dúvidas de um terminal contadas depois de uma queda: 100 em %.0f ms, 1.000 em %.0f ms "
        "(%.1f vezes)\n",
        cem, mil, mil / cem);
    std::printf(
        "(meta: 1.000 em menos de meio segundo, perto de 10 vezes 100: nada cresce com o "
        "quadrado)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
