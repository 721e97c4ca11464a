// The bridge's direct commands leave the caller's thread (the window's, in the program) at once:
// each one's work, which reads shared state, the terminal registry included, runs on a worker.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/diretos.hpp"
#include "nucleo/config.hpp"

namespace zantu {
namespace {

TEST(Diretos, EveryDirectCommandRunsOnAWorkerNeverOnTheCallersThread) {
  teste::PastaTemporaria pasta;
  auto estado = estado_preparar(pasta.caminho());
  {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");  // chamar goes to the forwarding hook
  }
  // Written by whichever worker runs a hook and read here only after the future returns, so the
  // promise orders the write before the read.
  std::thread::id onde;
  const auto registrar = [&] {
    onde = std::this_thread::get_id();
    return RespostaChamada(Json(true));
  };
  EncaixesRede g;
  // Every hook answers through registrar, so any command, whichever hook it reaches, records its
  // thread and succeeds with true.
  g.encaminhar = [&](AppState&, const std::string&, const Json&, const std::string&) {
    return registrar();
  };
  // The six hooks that share the Comando signature are set through pointers to members; the three
  // with other signatures follow one by one.
  for (EncaixesRede::Comando EncaixesRede::*c :
       {&EncaixesRede::rede_local, &EncaixesRede::rede_descobrir, &EncaixesRede::rede_info_servidor,
        &EncaixesRede::rede_firewall, &EncaixesRede::rede_terminais,
        &EncaixesRede::rede_desconectar}) {
    g.*c = [&](AppState&) { return registrar(); };
  }
  g.rede_pendentes = [&](AppState&, const std::vector<std::string>&, bool) { return registrar(); };
  g.rede_conectar = [&](AppState&, const std::string&, bool) { return registrar(); };
  g.rede_definir_porta = [&](AppState&, uint16_t) { return registrar(); };
  PoolTrabalhadores pool(2);
  // The hooks are moved into the Chamador, so g is not used after this.
  Chamador chamador(*estado, pool, std::move(g));

  // rede_pendentes appears twice: once with no arguments and once with held items and pagina_nova.
  const std::vector<std::pair<const char*, Json>> comandos = {
      {"chamar", {{"cmd", "ping"}, {"args", Json::object()}}},
      {"rede_conectar", {{"endereco", "127.0.0.1"}}},
      {"rede_definir_porta", {{"porta", 7500}}},
      {"rede_descobrir", Json::object()},
      {"rede_desconectar", Json::object()},
      {"rede_firewall", Json::object()},
      {"rede_info_servidor", Json::object()},
      {"rede_local", Json::object()},
      {"rede_terminais", Json::object()},
      {"rede_pendentes", Json::object()},
      {"rede_pendentes", {{"retidas", {"k7Qm2Z9aB3xYp0LrT4wE5uIo"}}, {"pagina_nova", true}}},
  };
  for (const auto& [nome, args] : comandos) {
    // Reset so that a command that never reaches its hook leaves the empty id, which the check
    // below catches.
    onde = {};
    std::promise<RespostaChamada> p;
    comando_direto(chamador, nome, args, [&](RespostaChamada r) { p.set_value(std::move(r)); });
    // Blocks until the callback, which may run on a worker, hands the answer over.
    const RespostaChamada r = p.get_future().get();
    ASSERT_TRUE(r) << nome << ": " << r.error();
    EXPECT_NE(onde, std::thread::id()) << nome << " did not run its hook";
    // A hook that ran on this thread means comando_direto did the work inline.
    EXPECT_NE(onde, std::this_thread::get_id()) << nome << " ran on the caller's thread";
  }
}

}  // namespace
}  // namespace zantu
