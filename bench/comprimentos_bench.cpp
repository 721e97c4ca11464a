// The customer list of a shop whose customers all hold their texts at their longest: what a
// clerk (or anyone logged in) can make one answer weigh. Every text of the record as long as its
// declaration allows, in characters of four bytes each.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <cstdio>
#include <string>

#include "ambiente.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/escritor_json.hpp"
#include "relatorio.hpp"
#include "servicos/cadastros/clientes.hpp"

namespace zantu::bench {
namespace {

constexpr int clientes = 100;

// A text of exactly `tamanho` characters, the first ones `inicio`, the rest emoji.
std::string longo(const std::string& inicio, std::size_t tamanho) {
  std::string t = inicio.substr(0, tamanho);
  for (std::size_t i = inicio.size(); i < tamanho; ++i) t += "\U0001F600";
  return t;
}

struct Ambiente : PastaPropria, Comandos {
  Ambiente() : PastaPropria("comprimentos"), Comandos(pasta) {
    chamador->chamar_e_esperar("auth_criar_admin",
                               {{"nome", "Admin"}, {"login", "admin"}, {"senha", "admin123"}});
    const Registro& cliente = *comando_encontrar("cliente_salvar")->argumentos.lista()[0].registro;
    for (int i = 0; i < clientes; ++i) {
      Json x = Json::object();
      for (const Campo& c : cliente.campos) {
        if (c.tipo != TipoCampo::texto || c.maximo == 0) continue;
        // An e-mail holds its signs; the rest is any text.
        const std::string inicio = c.chave == "email" ? fmt::format("c{}@loja.com.br", i)
                                                      : fmt::format("{} {} ", c.chave, i);
        x[std::string(c.chave)] = longo(inicio, c.maximo);
      }
      // What the rules ask: a known type, a valid document or none.
      x["tipo"] = "PF";
      x["cpf_cnpj"] = "";
      auto r = chamador->chamar_e_esperar("cliente_salvar", {{"x", x}});
      if (!r) std::fprintf(stderr, "cliente_salvar: %s\n", r.error().c_str());
    }
  }
};

Ambiente& ambiente() {
  static Ambiente a;
  return a;
}

void BM_clientes_listar_mais_longos(benchmark::State& st) {
  medir_par(
      st, ambiente(), R"({"cmd":"clientes_listar","args":{"busca":""}})",
      [](Banco& banco, const auto& s) {
        EscritorJson e;
        e.lista();
        for (const Cliente& c : clientes_listar(banco, s, "")) cliente_para_json(e, c);
        e.fim_lista();
        return std::move(e).terminar().texto.size();
      },
      [&](const Json& ok) { st.counters["linhas"] = static_cast<double>(ok.size()); });
}
BENCHMARK(BM_clientes_listar_mais_longos)->Unit(benchmark::kMillisecond)->UseManualTime();

const bool resumo = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    if (tempo_ms(t, "BM_clientes_listar_mais_longos") < 0) return;
    lista_imprimir(t, "clientes_listar_mais_longos", 50);
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
