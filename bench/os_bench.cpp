// The service-order list on the large shop (100,000 orders), through the command road: no filter,
// one status, and the free search by a customer's name and by phone digits, which look at every
// order because few of them match; and the customer list (30,000 customers) searched by name. Every
// name search folds each name it reads (accents and case count for nothing).
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <memory>

#include "ambiente.hpp"
#include "gerador/gerador.hpp"
#include "nucleo/escritor_json.hpp"
#include "relatorio.hpp"
#include "servicos/cadastros/clientes.hpp"
#include "servicos/os/os_lista.hpp"

namespace zantu::bench {
namespace {

struct AmbienteOs : Comandos {
  std::string busca_nome;
  std::string busca_digitos;

  // Listing writes nothing, so the cached shop is opened as it is.
  AmbienteOs() : Comandos(loja_grande_preparar(tamanho_da_execucao())) {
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
  // Through chamar against the service alone.
  void medir(benchmark::State& st, const Json& filtro, const FiltroOs& f) {
    medir_par(
        st, *this, Json{{"cmd", "os_listar"}, {"args", {{"f", filtro}}}}.dump(),
        [&f](Banco& b, const auto& s) { return os_listar(b, s, f).texto.size(); },
        [&](const Json& ok) { st.counters["linhas"] = static_cast<double>(ok.size()); });
  }
};

AmbienteOs& ambiente() {
  static AmbienteOs a;
  return a;
}

// Each filter through chamar against the service alone.
#define OS_LISTAR(nome, json, filtro)    \
  void BM_##nome(benchmark::State& st) { \
    ambiente().medir(st, json, filtro);  \
  }                                      \
  BENCHMARK(BM_##nome)->Unit(benchmark::kMillisecond)->UseManualTime();

OS_LISTAR(os_listar_sem_filtro, Json::object(), FiltroOs{})
// "Em diagnóstico" holds a few hundred orders: fewer than the cap, so every order is looked at.
OS_LISTAR(os_listar_status, (Json{{"status_id", 2}}), FiltroOs{.status_id = 2})
OS_LISTAR(os_listar_abertas, (Json{{"abertas", true}}), FiltroOs{.abertas = true})
OS_LISTAR(os_listar_busca_nome, (Json{{"busca", ambiente().busca_nome}}),
          FiltroOs{.busca = ambiente().busca_nome})
OS_LISTAR(os_listar_busca_digitos, (Json{{"busca", ambiente().busca_digitos}}),
          FiltroOs{.busca = ambiente().busca_digitos})
// A surname shared by thousands of customers: the list walks the orders and stops at the cap.
OS_LISTAR(os_listar_busca_ampla, (Json{{"busca", "Silva"}}), FiltroOs{.busca = "Silva"})
// A customer's page.
OS_LISTAR(os_listar_cliente, (Json{{"cliente_id", 12345}}), FiltroOs{.cliente_id = 12345})
// A first name typed without its accent and in capitals, as a clerk does: hundreds of customers.
OS_LISTAR(os_listar_busca_sem_acento, (Json{{"busca", "JOAO"}}), FiltroOs{.busca = "JOAO"})

#undef OS_LISTAR

// The customer list searched as the clients screen and the order's client picker do.
#define CLIENTES_LISTAR(nome, busca)                                                       \
  void BM_##nome(benchmark::State& st) {                                                   \
    const std::string b = busca;                                                           \
    medir_par(                                                                             \
        st, ambiente(), Json{{"cmd", "clientes_listar"}, {"args", {{"busca", b}}}}.dump(), \
        [&b](Banco& banco, const auto& s) {                                                \
          EscritorJson e;                                                                  \
          e.lista();                                                                       \
          for (const Cliente& c : clientes_listar(banco, s, b)) cliente_para_json(e, c);   \
          e.fim_lista();                                                                   \
          return std::move(e).terminar().texto.size();                                     \
        },                                                                                 \
        [&](const Json& ok) { st.counters["linhas"] = static_cast<double>(ok.size()); });  \
  }                                                                                        \
  BENCHMARK(BM_##nome)->Unit(benchmark::kMillisecond)->UseManualTime();

CLIENTES_LISTAR(clientes_listar_busca_nome, ambiente().busca_nome)
CLIENTES_LISTAR(clientes_listar_busca_sem_acento, "JOAO")
// The first 200 by name of thousands.
CLIENTES_LISTAR(clientes_listar_busca_ampla, "Silva")

#undef CLIENTES_LISTAR

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    if (tempo_ms(t, "BM_os_listar_sem_filtro") < 0) return;
    lista_imprimir(t, "os_listar_sem_filtro", 20);
    lista_imprimir(t, "os_listar_status", 0);
    lista_imprimir(t, "os_listar_abertas", 0);
    lista_imprimir(t, "os_listar_cliente", 0);
    lista_imprimir(t, "os_listar_busca_nome", 60);
    lista_imprimir(t, "os_listar_busca_digitos", 60);
    lista_imprimir(t, "os_listar_busca_ampla", 60);
    lista_imprimir(t, "os_listar_busca_sem_acento", 60);
    lista_imprimir(t, "clientes_listar_busca_nome", 0);
    lista_imprimir(t, "clientes_listar_busca_sem_acento", 0);
    lista_imprimir(t, "clientes_listar_busca_ampla", 0);
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
