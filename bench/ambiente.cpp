#include "ambiente.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <cstdio>

#include "despacho/diretos.hpp"

namespace zantu::bench {

PastaPropria::PastaPropria(std::string_view nome, const std::filesystem::path& copia_de)
    : pasta(std::filesystem::temp_directory_path() /
            fmt::format("zantu-bench-{}-{}", nome, ::getpid())) {
  std::filesystem::remove_all(pasta);
  if (!copia_de.empty()) {
    std::filesystem::copy(copia_de, pasta, std::filesystem::copy_options::recursive);
  }
}

PastaPropria::~PastaPropria() {
  std::error_code ignorado;
  std::filesystem::remove_all(pasta, ignorado);
}

Comandos::Comandos(const std::filesystem::path& pasta)
    : estado(estado_preparar(pasta)),
      pool(std::make_unique<PoolTrabalhadores>(4)),
      chamador(std::make_unique<Chamador>(*estado, *pool)) {}

Comandos::~Comandos() {
  chamador.reset();
  pool.reset();
  estado.reset();
}

void Comandos::entrar() {
  auto entrou =
      chamador->chamar_e_esperar("auth_entrar", {{"login", "admin"}, {"senha", "admin123"}});
  if (!entrou) std::fprintf(stderr, "auth_entrar: %s\n", entrou.error().c_str());
}

std::string Comandos::chamar_texto(const std::string& corpo) {
  Entrega<std::string> entrega;
  comando_direto(*chamador, "chamar", json_ler(corpo),
                 [&](RespostaChamada r) { entrega.entregar(resposta_ok_erro_texto(r)); });
  return entrega.esperar();
}

void medir_chamada(benchmark::State& st, Comandos& comandos, const std::string& corpo,
                   const std::function<void(const Json&)>& contar) {
  const std::string primeira = comandos.chamar_texto(corpo);
  const Json resposta = json_ler(primeira);
  if (!resposta.contains("ok")) {
    st.SkipWithError(resposta.value("erro", std::string("sem resposta")).c_str());
    return;
  }
  if (contar) contar(resposta["ok"]);
  st.counters["bytes"] = static_cast<double>(primeira.size());
  for (auto _ : st) benchmark::DoNotOptimize(comandos.chamar_texto(corpo));
}

}  // namespace zantu::bench

namespace zantu::bench {

void medir_chamada(benchmark::State& st, Comandos& comandos, std::string_view cmd, const Json& args,
                   const std::function<void(const Json&)>& contar) {
  medir_chamada(st, comandos, Json{{"cmd", cmd}, {"args", args}}.dump(), contar);
}

}  // namespace zantu::bench
