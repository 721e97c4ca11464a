// The answers a server keeps of its terminals' writes, bounded in all: one user logged in under 64
// terminal ids saves the shop's texts (each of the 4,000 characters they hold, so that each answer
// is large) over and over, each write under a key of its own and naming it in doubt, as a terminal
// does. At the end: the table's bytes and the database file's size, against the 256 MiB the table
// may hold. Then the server's clock moves a day ahead and one terminal writes once more: the bound
// by age takes all but each terminal's newest, and the file gives back what the pruning freed.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ambiente.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/datas.hpp"
#include "rede/servidor.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

constexpr int terminais = 64;
constexpr int gravacoes = 3600;
constexpr int gravacoes_dia_depois = 50;

struct Medida {
  double resposta_kib = -1;
  double escrito_mib = 0;
  double tabela_mib = 0;
  double arquivo_antes_mib = 0;
  double arquivo_mib = 0;
  double ms_por_gravacao = 0;
  double dia_depois_ms = 0;  // the slowest write of the day after
  double dia_depois_tabela_mib = 0;
  double dia_depois_arquivo_mib = 0;
  int64_t linhas = 0;
  int falhas = 0;
};
Medida& medida() {
  static Medida m;
  return m;
}

double mib(double bytes) {
  return bytes / (1024.0 * 1024.0);
}

double tabela_mib(AppState& estado) {
  auto banco = estado.banco.travar();
  return mib(static_cast<double>(
      banco->preparar("SELECT bytes FROM respostas_guardadas_total").uma_linha().inteiro(0)));
}

// The database file alone, its write-ahead log copied into it and emptied.
double arquivo_mib(AppState& estado) {
  auto banco = estado.banco.travar();
  banco->executar_lote("PRAGMA wal_checkpoint(TRUNCATE)");
  return mib(static_cast<double>(std::filesystem::file_size(estado.pasta_dados / arquivo_banco)));
}

void BM_guardadas_limite_total(benchmark::State& st) {
  PastaPropria pasta("guardadas");
  std::unique_ptr<AppState> estado = estado_preparar(pasta.pasta);
  servidor_de_bancada(*estado);
  MemoriaRepeticoes memoria;
  std::vector<CabecalhosPedido> cabecalhos;
  for (int t = 0; t < terminais; ++t) {
    CabecalhosPedido cab{"", fmt::format("{:016x}", 0xb000 + t), "PC", "1.0.0"};
    const auto entrou = pedido_remoto_executar(*estado, "127.0.0.1", cab, "auth_entrar",
                                               {{"login", "admin"}, {"senha", "admin123"}});
    if (!entrou || !entrou->token) {
      st.SkipWithError("auth_entrar falhou");
      return;
    }
    cab.token = *entrou->token;
    cabecalhos.push_back(std::move(cab));
  }
  Json textos = chamar_tarefa_local(*estado, "textos_padrao", Json::object()).value().valor();
  std::string longo;
  for (int i = 0; i < 4000; ++i) longo += "€";
  for (auto& [campo, valor] : textos.items()) valor = longo;
  const Json args = {{"t", textos}};

  Medida m;
  m.arquivo_antes_mib = arquivo_mib(*estado);
  for (auto _ : st) {
    const auto inicio = std::chrono::steady_clock::now();
    for (int i = 0; i < gravacoes; ++i) {
      CabecalhosPedido& cab = cabecalhos[i % terminais];
      cab.chave = fmt::format("bench-{:010}", i);
      cab.duvidas = ListaDuvidas{cab.chave};
      const auto r =
          pedido_remoto_executar(*estado, "127.0.0.1", cab, "textos_salvar", args, &memoria);
      if (!r) {
        ++m.falhas;
        continue;
      }
      const std::size_t bytes = r->valor.texto().size();
      if (m.resposta_kib < 0) m.resposta_kib = static_cast<double>(bytes) / 1024.0;
      m.escrito_mib += mib(static_cast<double>(bytes));
    }
    m.ms_por_gravacao =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
            .count() /
        gravacoes;
  }
  m.tabela_mib = tabela_mib(*estado);
  {
    auto banco = estado->banco.travar();
    m.linhas = banco->preparar("SELECT count(*) FROM respostas_guardadas").uma_linha().inteiro(0);
  }
  m.arquivo_mib = arquivo_mib(*estado);

  relogio_fixar(relogio_agora() + std::chrono::hours(25));
  CabecalhosPedido& cab = cabecalhos[0];
  for (int i = 0; i < gravacoes_dia_depois; ++i) {
    cab.chave = fmt::format("bench-dia-{:06}", i);
    cab.duvidas = ListaDuvidas{cab.chave};
    const auto inicio = std::chrono::steady_clock::now();
    if (!pedido_remoto_executar(*estado, "127.0.0.1", cab, "textos_salvar", args, &memoria)) {
      ++m.falhas;
    }
    m.dia_depois_ms = std::max(m.dia_depois_ms, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - inicio)
                                                    .count());
  }
  relogio_fixar(std::nullopt);
  m.dia_depois_tabela_mib = tabela_mib(*estado);
  m.dia_depois_arquivo_mib = arquivo_mib(*estado);
  servidor_parar(*estado);
  st.counters["tabela_mib"] = m.tabela_mib;
  st.counters["arquivo_mib"] = m.arquivo_mib;
  st.counters["ms_por_gravacao"] = m.ms_por_gravacao;
  Medida& guardada = medida();
  if (guardada.resposta_kib < 0 || m.arquivo_mib > guardada.arquivo_mib) guardada = m;
}
BENCHMARK(BM_guardadas_limite_total)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>&) {
    const Medida& m = medida();
    if (m.resposta_kib < 0) return;
    std::printf(
        "respostas guardadas: um usuário em %d terminais, %d gravações de %.0f KiB (%.0f MiB ao "
        "todo, %d falhas), %.2f ms cada: %lld guardadas, tabela %.1f MiB, arquivo do banco %.1f "
        "MiB (%.1f MiB antes)\n",
        terminais, gravacoes, m.resposta_kib, m.escrito_mib, m.falhas, m.ms_por_gravacao,
        static_cast<long long>(m.linhas), m.tabela_mib, m.arquivo_mib, m.arquivo_antes_mib);
    std::printf(
        "(meta: tabela até 256 MiB, e o arquivo não mais que ela, 4 MiB livres e o que havia "
        "antes)\n");
    std::printf(
        "um dia depois, %d gravações de um terminal podam as antigas (a mais lenta %.0f ms): "
        "tabela %.1f MiB, arquivo do banco %.1f MiB\n",
        gravacoes_dia_depois, m.dia_depois_ms, m.dia_depois_tabela_mib, m.dia_depois_arquivo_mib);
    std::printf(
        "(meta: o arquivo devolve o espaço e fica perto da tabela; nenhuma gravação passa de 1 "
        "s)\n");
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
