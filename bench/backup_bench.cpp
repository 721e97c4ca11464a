// A backup of the large shop with 1 GB of photos (incompressible files), against `zip -0 -r` of the
// same files (and a flush of its archive to disk, as the writer flushes its own) timed in the same
// run; then a restore of that archive, safety backup included.
#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "gerador/gerador.hpp"
#include "nucleo/estado.hpp"
#include "relatorio.hpp"
#include "servicos/backup/backup.hpp"

namespace zantu::bench {
namespace {

namespace fs = std::filesystem;

// The photos, generated once and kept in the temporary folder: 1024 of 1 MiB beside the large
// shop, 8 of 64 KiB beside the small one.
fs::path fotos_preparar() {
  const bool poucas = tamanho_da_execucao() == Tamanho::pequena();
  const int fotos_pastas = poucas ? 4 : 128;
  const int fotos_por_pasta = poucas ? 2 : 8;
  const std::size_t foto_bytes = poucas ? 1 << 16 : 1 << 20;
  const fs::path pasta =
      fs::temp_directory_path() / (poucas ? "zantu-bench-fotos-512k" : "zantu-bench-fotos-1g");
  const fs::path pronto = pasta / ".pronto-v1";
  if (fs::exists(pronto)) return pasta;
  fs::remove_all(pasta);
  uint64_t x = 0x9E3779B97F4A7C15ull;
  std::string bytes(foto_bytes, '\0');
  for (int p = 0; p < fotos_pastas; ++p) {
    const fs::path os = pasta / fmt::format("os-{:06}", p + 1);
    fs::create_directories(os);
    for (int f = 0; f < fotos_por_pasta; ++f) {
      for (std::size_t i = 0; i < bytes.size(); i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(bytes.data() + i, &x, 8);
      }
      std::ofstream(os / fmt::format("entrada-{:012x}.jpg", p * fotos_por_pasta + f),
                    std::ios::binary)
          .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
  }
  std::ofstream(pronto) << "ok";
  return pasta;
}

// A data folder of its own (the cached shop is never written): the database copied, the photos
// linked.
struct AmbienteBackup {
  fs::path raiz = fs::temp_directory_path() / fmt::format("zantu-bench-backup-{}", ::getpid());
  fs::path dados = raiz / "dados";
  std::unique_ptr<AppState> estado;
  std::string arquivo;

  AmbienteBackup() {
    const fs::path loja = loja_grande_preparar(tamanho_da_execucao());
    const fs::path fotos = fotos_preparar();
    fs::remove_all(raiz);
    fs::create_directories(dados);
    fs::copy_file(loja / arquivo_banco, dados / arquivo_banco);
    // A shop generated without its key gets a new one when the state opens.
    if (fs::exists(loja / "chave_dados.key")) {
      fs::copy_file(loja / "chave_dados.key", dados / "chave_dados.key");
    }
    fs::create_directories(dados / "fotos");
    for (const auto& e : fs::recursive_directory_iterator(fotos)) {
      const fs::path destino = dados / "fotos" / fs::relative(e.path(), fotos);
      if (e.is_directory()) {
        fs::create_directories(destino);
      } else if (e.path().filename().string()[0] != '.') {
        fs::create_hard_link(e.path(), destino);
      }
    }
    estado = estado_preparar(dados);
    // Both sides start from files already in the page cache.
    std::system(fmt::format("cat '{}'/zevuruz.db '{}'/fotos/*/* > /dev/null", dados.string(),
                            dados.string())
                    .c_str());
  }
  ~AmbienteBackup() {
    estado.reset();
    std::error_code ec;
    fs::remove_all(raiz, ec);
  }
};

AmbienteBackup& ambiente() {
  static AmbienteBackup a;
  return a;
}

// The process's CPU time so far (every thread), in ms.
double cpu_ms() {
  rusage r{};
  ::getrusage(RUSAGE_SELF, &r);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(r.ru_utime) + ms(r.ru_stime);
}
std::map<std::string, double>& cpu_gasto() {
  static std::map<std::string, double> m;
  return m;
}

void BM_backup_zip0(benchmark::State& st) {
  AmbienteBackup& a = ambiente();
  const fs::path saida = a.raiz / "zip0.zip";
  const std::string cmd =
      fmt::format("cd '{}' && zip -0 -r -q '{}' zevuruz.db chave_dados.key fotos && sync '{}'",
                  a.dados.string(), saida.string(), saida.string());
  for (auto _ : st) {
    if (std::system(cmd.c_str()) != 0) st.SkipWithError("zip -0 falhou (zip instalado?)");
    st.PauseTiming();
    st.counters["MB"] = static_cast<double>(fs::file_size(saida)) / 1e6;
    fs::remove(saida);
    st.ResumeTiming();
  }
}
BENCHMARK(BM_backup_zip0)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_backup_gravar(benchmark::State& st) {
  AmbienteBackup& a = ambiente();
  for (auto _ : st) {
    const double cpu = cpu_ms();
    const auto r = backup_gravar(a.estado->banco, a.dados, motivo_manual);
    cpu_gasto()["gravar"] = cpu_ms() - cpu;
    if (!r) {
      st.SkipWithError(r.error().c_str());
      return;
    }
    a.arquivo = r->caminho;
    st.counters["MB"] = static_cast<double>(r->tamanho) / 1e6;
  }
}
BENCHMARK(BM_backup_gravar)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// When each step of the last restore was reached, in ms from its start.
std::vector<std::pair<std::string, double>>& etapas_restauracao() {
  static std::vector<std::pair<std::string, double>> v;
  return v;
}

void BM_backup_restaurar(benchmark::State& st) {
  AmbienteBackup& a = ambiente();
  if (a.arquivo.empty()) {
    st.SkipWithError("sem backup para restaurar");
    return;
  }
  AppState& e = *a.estado;
  // The generated shop's first user.
  const Sessao administrador{"Administrador", "admin", 1, Perfil::administrador};
  const ContextoComando ctx{e.banco, e.pasta_dados, e.chave_dados, &e.sessao_local, &e.sessoes};
  for (auto _ : st) {
    std::mutex m;
    const auto inicio = std::chrono::steady_clock::now();
    etapas_restauracao().clear();
    restauracao_observar([&](std::string_view etapa) {
      if (etapa == "sobrescrevendo" || etapa == "trocando") return;
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio)
              .count();
      std::lock_guard trava(m);
      etapas_restauracao().emplace_back(etapa, ms);
    });
    const double cpu = cpu_ms();
    const auto r = backup_restaurar(ctx, administrador, a.arquivo);
    cpu_gasto()["restaurar"] = cpu_ms() - cpu;
    restauracao_observar({});
    if (!r) st.SkipWithError(r.error().c_str());
  }
}
BENCHMARK(BM_backup_restaurar)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

const bool registrado = [] {
  resumo_registrar([](const std::map<std::string, double>& t) {
    const auto ms = [&](const char* nome) {
      const auto it = t.find(nome);
      return it == t.end() ? -1.0 : it->second / 1000.0;
    };
    const double zip0 = ms("BM_backup_zip0/iterations:1/real_time");
    const double gravar = ms("BM_backup_gravar/iterations:1/real_time");
    const double restaurar = ms("BM_backup_restaurar/iterations:1/real_time");
    if (zip0 < 0 || gravar < 0) return;
    std::printf(
        "backup     loja grande + 1 GB de fotos: %.0f ms; zip -0 -r %.0f ms; razão %.2f "
        "(meta <= 1.2)\n",
        gravar, zip0, gravar / zip0);
    if (restaurar >= 0) {
      std::printf("restaurar  %.0f ms; razão sobre o backup %.2f (meta < 2)\n", restaurar,
                  restaurar / gravar);
      std::printf(
          "           tempo de CPU de todas as threads: backup %.0f ms, restaurar %.0f ms\n",
          cpu_gasto()["gravar"], cpu_gasto()["restaurar"]);
      std::printf("           etapas (ms desde o início):");
      for (const auto& [etapa, ms] : etapas_restauracao())
        std::printf(" %s %.0f;", etapa.c_str(), ms);
      std::printf("\n");
    }
  });
  return true;
}();

}  // namespace
}  // namespace zantu::bench
