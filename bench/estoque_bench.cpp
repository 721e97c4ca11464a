// The catalogue and stock commands on a large shop (20,000 items, 1,000,000 movements), through
// the command road as the screens call them.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/trabalhadores.hpp"
#include "relatorio.hpp"
#include "servicos/estoque/catalogo.hpp"
#include "servicos/estoque/estoque.hpp"

namespace zantu::bench {
namespace {

// A copy of the large shop of its own: the adjustments and counts measured here write, and the
// cached shop the other benchmarks read stays as generated.
struct Loja : PastaPropria, Comandos {
  int64_t item_movimentado = 0;  // a stock-controlled item with a typical history
  std::string codigo;

  Loja() : PastaPropria("estoque", loja_grande_preparar(tamanho_da_execucao())), Comandos(pasta) {
    chamar("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}});
    auto banco = estado->banco.travar();
    // The item with the median number of movements among those that have any.
    auto c = banco->preparar(
        "SELECT catalogo_id FROM (SELECT catalogo_id, COUNT(*) AS n FROM estoque_movimentos "
        "GROUP BY catalogo_id) ORDER BY n LIMIT 1 OFFSET (SELECT COUNT(DISTINCT catalogo_id) / 2 "
        "FROM estoque_movimentos)");
    if (c.passo()) item_movimentado = c.inteiro(0);
    auto d = banco->preparar("SELECT codigo_barras FROM catalogo WHERE id = ?1");
    if (d.com(item_movimentado).passo()) codigo = d.texto(0);
  }
  Json chamar(std::string_view cmd, const Json& args) {
    auto r = chamador->chamar_e_esperar(std::string(cmd), args);
    if (!r) {
      std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(cmd.size()), cmd.data(),
                   r.error().c_str());
      std::abort();
    }
    return std::move(*r).valor();
  }
  // Through chamar against the service alone.
  void medir(benchmark::State& st, const char* cmd, const Json& args, const Servico& servico) {
    medir_par(st, *this, Json{{"cmd", cmd}, {"args", args}}.dump(), servico,
              [&](const Json& ok) { st.counters["linhas"] = static_cast<double>(ok.size()); });
  }
};

Loja& loja() {
  static Loja l;
  return l;
}

// The catalogue's first page with every balance.
void BM_catalogo_listar_sem_filtro(benchmark::State& st) {
  loja().medir(st, "catalogo_listar", {{"f", Json::object()}},
               [](Banco& b, const auto& s) { return catalogo_listar(b, s, {}).texto.size(); });
}
BENCHMARK(BM_catalogo_listar_sem_filtro)->Unit(benchmark::kMillisecond)->UseManualTime();

// A model, as typed at the counter: a handful of rows out of the whole catalogue.
void BM_catalogo_listar_busca(benchmark::State& st) {
  loja().medir(st, "catalogo_listar", {{"f", {{"busca", "K37"}}}}, [](Banco& b, const auto& s) {
    return catalogo_listar(b, s, FiltroCatalogo{.busca = "K37"}).texto.size();
  });
}
BENCHMARK(BM_catalogo_listar_busca)->Unit(benchmark::kMillisecond)->UseManualTime();

// A part name: hundreds of rows, each with its balances.
void BM_catalogo_listar_busca_ampla(benchmark::State& st) {
  loja().medir(st, "catalogo_listar", {{"f", {{"busca", "bateria"}}}}, [](Banco& b, const auto& s) {
    return catalogo_listar(b, s, FiltroCatalogo{.busca = "bateria"}).texto.size();
  });
}
BENCHMARK(BM_catalogo_listar_busca_ampla)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_catalogo_listar_abaixo_minimo(benchmark::State& st) {
  loja().medir(st, "catalogo_listar", {{"f", {{"abaixo_minimo", true}}}},
               [](Banco& b, const auto& s) {
                 return catalogo_listar(b, s, FiltroCatalogo{.abaixo_minimo = true}).texto.size();
               });
}
BENCHMARK(BM_catalogo_listar_abaixo_minimo)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_catalogo_por_codigo(benchmark::State& st) {
  auto& l = loja();
  const Json args = {{"codigo", l.codigo}};
  for (auto _ : st) benchmark::DoNotOptimize(l.chamar("catalogo_por_codigo", args));
}
BENCHMARK(BM_catalogo_por_codigo)->Unit(benchmark::kMicrosecond);

void BM_estoque_resumo(benchmark::State& st) {
  auto& l = loja();
  for (auto _ : st) benchmark::DoNotOptimize(l.chamar("estoque_resumo", Json::object()));
}
BENCHMARK(BM_estoque_resumo)->Unit(benchmark::kMillisecond);

void BM_estoque_movimentos_item(benchmark::State& st) {
  loja().medir(st, "estoque_movimentos", {{"catalogoId", loja().item_movimentado}},
               [](Banco& b, const auto& s) {
                 return estoque_movimentos(b, s, loja().item_movimentado).texto.size();
               });
}
BENCHMARK(BM_estoque_movimentos_item)->Unit(benchmark::kMillisecond)->UseManualTime();

// The newest 500 movements of the whole shop.
void BM_estoque_movimentos_todos(benchmark::State& st) {
  loja().medir(st, "estoque_movimentos", {{"catalogoId", nullptr}}, [](Banco& b, const auto& s) {
    return estoque_movimentos(b, s, std::nullopt).texto.size();
  });
}
BENCHMARK(BM_estoque_movimentos_todos)->Unit(benchmark::kMillisecond)->UseManualTime();

// One movement through the writer (item read, sign rule, balance from the item's own movements,
// insert), inside the command's transaction. Alternating signs keep the balance where it was.
void BM_estoque_ajustar(benchmark::State& st) {
  auto& l = loja();
  int64_t ultimo = 0;
  {
    auto banco = l.estado->banco.travar();
    auto c = banco->preparar("SELECT COALESCE(MAX(id), 0) FROM estoque_movimentos");
    c.uma_linha();
    ultimo = c.inteiro(0);
  }
  int64_t sinal = 1;
  for (auto _ : st) {
    l.chamar("estoque_ajustar",
             {{"catalogoId", l.item_movimentado}, {"qtd", sinal}, {"motivo", "Conferência"}});
    sinal = -sinal;
  }
  // The shop is kept between runs: take the benchmark's own movements out again.
  auto banco = l.estado->banco.travar();
  banco->preparar("DELETE FROM estoque_movimentos WHERE id > ?1").com(ultimo).executar();
}
BENCHMARK(BM_estoque_ajustar)->Unit(benchmark::kMicrosecond);

void BM_estoque_sugestao_compra(benchmark::State& st) {
  loja().medir(st, "estoque_sugestao_compra", Json::object(),
               [](Banco& b, const auto& s) { return estoque_sugestao_compra(b, s).texto.size(); });
}
BENCHMARK(BM_estoque_sugestao_compra)->Unit(benchmark::kMillisecond)->UseManualTime();

// A count opened over every active stock-controlled item (the snapshot of their balances); the
// count is dropped again outside the timing.
void BM_inventario_abrir(benchmark::State& st) {
  auto& l = loja();
  for (auto _ : st) {
    const Json id = l.chamar("inventario_abrir", {{"observacao", "Balanço"}});
    st.PauseTiming();
    l.chamar("inventario_cancelar", {{"id", id}});
    st.ResumeTiming();
  }
}
BENCHMARK(BM_inventario_abrir)->Unit(benchmark::kMillisecond);

// Closing a count in which every line was counted at its current balance: every line is compared
// with the balance now, and nothing needs adjusting.
void BM_inventario_fechar(benchmark::State& st) {
  auto& l = loja();
  for (auto _ : st) {
    st.PauseTiming();
    const Json id = l.chamar("inventario_abrir", {{"observacao", "Balanço"}});
    {
      auto banco = l.estado->banco.travar();
      banco
          ->preparar("UPDATE inventario_itens SET contado = saldo_sistema WHERE inventario_id = ?1")
          .com(id.get<int64_t>())
          .executar();
    }
    st.ResumeTiming();
    benchmark::DoNotOptimize(l.chamar("inventario_fechar", {{"id", id}}));
    st.PauseTiming();
    // The shop is kept between runs: the closed count goes (its lines with it).
    auto banco = l.estado->banco.travar();
    banco->preparar("DELETE FROM inventarios WHERE id = ?1").com(id.get<int64_t>()).executar();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_inventario_fechar)->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    if (tempo_ms(t, "BM_catalogo_listar_busca") < 0) return;
    lista_imprimir(t, "catalogo_listar_busca", 15);
    lista_imprimir(t, "catalogo_listar_busca_ampla", 0);
    lista_imprimir(t, "catalogo_listar_sem_filtro", 25);
    lista_imprimir(t, "catalogo_listar_abaixo_minimo", 30);
    lista_imprimir(t, "estoque_sugestao_compra", 30);
    lista_imprimir(t, "estoque_movimentos_item", 0);
    lista_imprimir(t, "estoque_movimentos_todos", 0);
    std::printf(
        "catálogo por código %.3f ms; resumo do estoque %.2f ms (meta < 30)\n"
        "inventário: abrir %.2f ms, fechar %.2f ms; um ajuste %.3f ms\n",
        tempo_ms(t, "BM_catalogo_por_codigo"), tempo_ms(t, "BM_estoque_resumo"),
        tempo_ms(t, "BM_inventario_abrir"), tempo_ms(t, "BM_inventario_fechar"),
        tempo_ms(t, "BM_estoque_ajustar"));
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
