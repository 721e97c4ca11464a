// The service-order list on the large shop (100,000 orders), through the command road: no filter,
// one status, and the free search by a customer's name and by phone digits, which look at every
// order because few of them match.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "relatorio.hpp"

namespace zantu::bench {
namespace {

struct AmbienteOs : Comandos {
  std::string busca_nome;
  std::string busca_digitos;

  // Listing writes nothing, so the cached shop is opened as it is.
  AmbienteOs() : Comandos(loja_grande_preparar(Tamanho{})) {
    entrar();

    // A first name and surname as typed at the counter, and eight digits of a WhatsApp number
    // with its hyphen: both match a handful of customers.
    auto banco = estado->banco.travar();
    auto c = banco->preparar(
        "SELECT substr(nome, 1, instr(substr(nome, instr(nome, ' ') + 1), ' ') + instr(nome, ' ') "
        "- 1), substr(whatsapp, 6) FROM clientes WHERE tipo = 'PF' AND whatsapp <> '' "
        "ORDER BY id LIMIT 1 OFFSET 12345");
    if (c.passo()) {
      busca_nome = c.texto(0);
      busca_digitos = c.texto(1);
    }
  }
  void medir(benchmark::State& st, const Json& filtro) {
    medir_chamada(st, *this, Json{{"cmd", "os_listar"}, {"args", {{"f", filtro}}}}.dump(),
                  [&](const Json& ok) { st.counters["linhas"] = static_cast<double>(ok.size()); });
  }
};

AmbienteOs& ambiente() {
  static AmbienteOs a;
  return a;
}

void BM_os_listar_sem_filtro(benchmark::State& st) {
  ambiente().medir(st, Json::object());
}
BENCHMARK(BM_os_listar_sem_filtro)->Unit(benchmark::kMillisecond);

// "Em diagnóstico" holds a few hundred orders: fewer than the cap, so every order is looked at.
void BM_os_listar_status(benchmark::State& st) {
  ambiente().medir(st, {{"status_id", 2}});
}
BENCHMARK(BM_os_listar_status)->Unit(benchmark::kMillisecond);

void BM_os_listar_abertas(benchmark::State& st) {
  ambiente().medir(st, {{"abertas", true}});
}
BENCHMARK(BM_os_listar_abertas)->Unit(benchmark::kMillisecond);

void BM_os_listar_busca_nome(benchmark::State& st) {
  ambiente().medir(st, {{"busca", ambiente().busca_nome}});
}
BENCHMARK(BM_os_listar_busca_nome)->Unit(benchmark::kMillisecond);

void BM_os_listar_busca_digitos(benchmark::State& st) {
  ambiente().medir(st, {{"busca", ambiente().busca_digitos}});
}
BENCHMARK(BM_os_listar_busca_digitos)->Unit(benchmark::kMillisecond);

// A surname shared by thousands of customers: the list walks the orders and stops at the cap.
void BM_os_listar_busca_ampla(benchmark::State& st) {
  ambiente().medir(st, {{"busca", "Silva"}});
}
BENCHMARK(BM_os_listar_busca_ampla)->Unit(benchmark::kMillisecond);

// A customer's page.
void BM_os_listar_cliente(benchmark::State& st) {
  ambiente().medir(st, {{"cliente_id", 12345}});
}
BENCHMARK(BM_os_listar_cliente)->Unit(benchmark::kMillisecond);

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    const auto ms = [&](const char* nome) {
      const auto it = t.find(nome);
      return it == t.end() ? -1.0 : it->second / 1000.0;
    };
    if (ms("BM_os_listar_sem_filtro") < 0) return;
    std::printf(
        "os_listar  sem filtro %.2f ms (meta < 20)   status %.2f ms   abertas %.2f ms   "
        "cliente %.2f ms\n",
        ms("BM_os_listar_sem_filtro"), ms("BM_os_listar_status"), ms("BM_os_listar_abertas"),
        ms("BM_os_listar_cliente"));
    std::printf("os_listar  busca: nome %.2f ms   dígitos %.2f ms   ampla %.2f ms (meta < 60)\n",
                ms("BM_os_listar_busca_nome"), ms("BM_os_listar_busca_digitos"),
                ms("BM_os_listar_busca_ampla"));
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
