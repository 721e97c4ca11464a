// The local road: the dispatcher's outcome applied to the application state, the server hook after
// a change of mode, and commands sent together.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "apoio/pasta_temporaria.hpp"
#include "despacho/chamar.hpp"
#include "despacho/diretos.hpp"
#include "nucleo/config.hpp"
#include "nucleo/guardas.hpp"

namespace zantu {
namespace {

// Each test gets its own folder and state. `pasta` is declared before `estado`, so the folder
// exists when the state is prepared there and outlives it.
class RoadLocal : public testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());
  PoolTrabalhadores pool{4};

  // Blocks until the command's answer arrives.
  RespostaChamada chamar(Chamador& c, const std::string& cmd, Json args = Json::object()) {
    return c.chamar_e_esperar(cmd, std::move(args));
  }
};

// Creating the first administrator logs it in. After logout, a command that needs a session fails
// with texto_sessao_expirada. Logging in as "A" succeeds although the user was created as "a".
TEST_F(RoadLocal, LoginAndLogoutChangeTheSessionOfTheNextCommand) {
  Chamador c(*estado, pool);
  ASSERT_TRUE(chamar(c, "auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
  EXPECT_EQ(sessao_local_copiar(*estado)->login, "a");
  EXPECT_TRUE(chamar(c, "usuarios_listar"));
  EXPECT_EQ(*chamar(c, "auth_sair"), Json(nullptr));
  EXPECT_FALSE(sessao_local_copiar(*estado));
  EXPECT_EQ(chamar(c, "usuarios_listar").error(), texto_sessao_expirada);
  ASSERT_TRUE(chamar(c, "auth_entrar", {{"login", "A"}, {"senha", "1234"}}));
  EXPECT_EQ(sessao_local_copiar(*estado)->perfil, Perfil::administrador);
  // A failed login leaves the session as it was.
  EXPECT_FALSE(chamar(c, "auth_entrar", {{"login", "a"}, {"senha", "x"}}));
  EXPECT_TRUE(sessao_local_copiar(*estado));
}

// A restore always logs the user out. With no key it keeps the current key, and with a key it
// installs that one.
TEST_F(RoadLocal, RestoredKeyIsInstalledAndTheUserLoggedOut) {
  sessao_local_trocar(*estado, Sessao{"A", "a", 1, Perfil::administrador});
  const ChaveDados antiga = *estado->chave_dados.ler();
  saida_aplicar(*estado, saida::Restaurado{std::nullopt});
  EXPECT_FALSE(sessao_local_copiar(*estado));
  EXPECT_EQ(*estado->chave_dados.ler(), antiga);

  ChaveDados nova;
  nova.fill(42);
  sessao_local_trocar(*estado, Sessao{"A", "a", 1, Perfil::administrador});
  saida_aplicar(*estado, saida::Restaurado{nova});
  EXPECT_EQ(*estado->chave_dados.ler(), nova);
  EXPECT_FALSE(sessao_local_copiar(*estado));
}

// Counting starts: a failed start (1) and a successful one (2), and going local starts nothing.
// Choosing server again makes 3, and the ping that follows adds none.
TEST_F(RoadLocal, ChoosingServerStartsItAndReportsItsFailure) {
  EncaixesRede encaixes = encaixes_rede_padrao();
  std::atomic<int> inicios = 0;
  bool falhar_inicio = true;
  encaixes.servidor_iniciar = [&](AppState&) -> std::expected<uint16_t, std::string> {
    ++inicios;
    if (falhar_inicio) return std::unexpected("Não foi possível abrir a porta 7420");
    return 7420;
  };
  Chamador c(*estado, pool, encaixes);
  EXPECT_EQ(chamar(c, "sistema_definir_modo", {{"modo", "servidor"}}).error(),
            "Não foi possível abrir a porta 7420");
  {
    // The mode is stored nevertheless.
    auto banco = estado->banco.travar();
    EXPECT_EQ(config_obter(*banco, "sistema.modo"), std::optional<std::string>("servidor"));
  }
  falhar_inicio = false;
  EXPECT_EQ(*chamar(c, "sistema_definir_modo", {{"modo", "servidor"}}), Json(nullptr));
  EXPECT_EQ(*chamar(c, "sistema_definir_modo", {{"modo", "local"}}), Json(nullptr));
  EXPECT_EQ(inicios, 2);
  // Other commands in server mode run locally and start nothing.
  EXPECT_TRUE(chamar(c, "sistema_definir_modo", {{"modo", "servidor"}}));
  EXPECT_TRUE(chamar(c, "ping"));
  EXPECT_EQ(inicios, 3);
  EXPECT_EQ(sistema_modo_consultar(*estado), 1);
}

// In the default mode ping answers true locally. Once the database says terminal, the hook
// receives the command. A duplicated key is refused before forwarding, so `visto` stays empty.
TEST_F(RoadLocal, TerminalModeForwardsEveryCommand) {
  EncaixesRede encaixes = encaixes_rede_padrao();
  std::string visto;
  encaixes.encaminhar = [&](AppState&, const std::string& cmd, const Json&,
                            const std::string&) -> RespostaChamada {
    visto = cmd;
    return Json("do servidor");
  };
  Chamador c(*estado, pool, encaixes);
  EXPECT_EQ(*chamar(c, "ping"), Json(true));
  {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
  }
  EXPECT_EQ(*chamar(c, "ping"), Json("do servidor"));
  EXPECT_EQ(visto, "ping");
  // A key given twice cannot be written to the server: the terminal refuses that argument itself.
  visto.clear();
  EXPECT_EQ(chamar(c, "os_obter", json_ler_argumentos(R"({"id": 1, "id": 2})")).error(),
            "Parâmetro \"id\" inválido: chave \"id\" repetida");
  EXPECT_EQ(visto, "");
}

// The road remembers the mode between commands; every way the database changes is seen.
TEST_F(RoadLocal, TheModeFollowsEveryChangeOfTheDatabase) {
  // The hook answers "do servidor", so each ping shows whether the road currently sees local or
  // terminal mode.
  EncaixesRede encaixes = encaixes_rede_padrao();
  encaixes.encaminhar = [](AppState&, const std::string&, const Json&,
                           const std::string&) -> RespostaChamada { return Json("do servidor"); };
  Chamador c(*estado, pool, encaixes);
  const auto gravar = [&](const char* modo) {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", modo);
  };
  gravar("local");
  EXPECT_EQ(*chamar(c, "ping"), Json(true));
  gravar("terminal");
  EXPECT_EQ(*chamar(c, "ping"), Json("do servidor"));
  {
    // A change rolled back is no change.
    auto banco = estado->banco.travar();
    banco->executar_lote("BEGIN");
    config_gravar(*banco, "sistema.modo", "local");
    banco->executar_lote("ROLLBACK");
  }
  EXPECT_EQ(*chamar(c, "ping"), Json("do servidor"));

  // A database copied in whole, as a restore does, brings its own mode.
  teste::PastaTemporaria outra;
  {
    // The copy stores local mode. The backup overwrites the live database page by page, with no
    // config write made through it, and the next ping must still answer locally.
    Banco copia = banco_abrir_e_migrar(outra.caminho());
    config_gravar(copia, "sistema.modo", "local");
    auto banco = estado->banco.travar();
    sqlite3_backup* b = sqlite3_backup_init(banco->bruto(), "main", copia.bruto(), "main");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(sqlite3_backup_step(b, -1), SQLITE_DONE);
    EXPECT_EQ(sqlite3_backup_finish(b), SQLITE_OK);
  }
  EXPECT_EQ(*chamar(c, "ping"), Json(true));
}

TEST_F(RoadLocal, CommandsSentTogetherAllComplete) {
  Chamador c(*estado, pool);
  ASSERT_TRUE(chamar(c, "auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
  std::vector<std::future<RespostaChamada>> respostas;
  // Sixteen saves run on their own threads. `c` is shared by reference, and each thread gets its
  // own copy of `u`.
  for (int i = 0; i < 16; ++i) {
    const Json u = {{"nome", "U" + std::to_string(i)},
                    {"login", "u" + std::to_string(i)},
                    {"perfil", "tecnico"},
                    {"ativo", true},
                    {"senha", "1234"}};
    respostas.push_back(std::async(std::launch::async, [&c, u] {
      return c.chamar_e_esperar("usuario_salvar", {{"u", u}});
    }));
  }
  for (auto& r : respostas) EXPECT_TRUE(r.get());
  // 17 is the sixteen new users plus the administrator created first.
  EXPECT_EQ(chamar(c, "usuarios_listar")->valor().size(), 17u);
}

TEST_F(RoadLocal, DirectCommandsCheckTheirOwnArguments) {
  Chamador c(*estado, pool);
  auto direto = [&](std::string_view nome, const Json& args) {
    // comando_direto answers through a callback, and the promise turns that into a value the test
    // waits on. The cases: a non-text cmd, missing args, an array instead of an object, and an
    // unknown name must each fail.
    std::promise<RespostaChamada> p;
    comando_direto(c, nome, args, [&](RespostaChamada r) { p.set_value(std::move(r)); });
    return p.get_future().get();
  };
  EXPECT_EQ(*direto("chamar", {{"cmd", "ping"}, {"args", Json::object()}}), Json(true));
  EXPECT_FALSE(direto("chamar", {{"cmd", 1}, {"args", Json::object()}}));
  EXPECT_FALSE(direto("chamar", {{"cmd", "ping"}}));
  EXPECT_FALSE(direto("chamar", Json::array()));
  EXPECT_FALSE(direto("nao_existe", Json::object()));
}

}  // namespace
}  // namespace zantu
