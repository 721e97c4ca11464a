// The harness as black-box tests see it: a child process on loopback.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/json.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {
namespace {

// Runs the harness binary as a child process with ProgramData pointed at a test folder, and keeps
// the first line the child writes to stdout. A test calls esperar or encerrar to reap the child;
// the destructor kills and reaps any child still running, so a failed ASSERT leaves no process
// behind.
struct Processo {
  pid_t pid = -1;
  FILE* saida = nullptr;
  std::string primeira_linha;

  // If pipe fails, pid stays -1 and saida stays null, so porta() returns -1 and the ASSERT_GT on
  // the port fails. The child sends its stdout into the pipe, sets ProgramData for itself alone,
  // and exits 127 if exec fails.
  Processo(const std::filesystem::path& program_data, const std::string& porta) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::setenv("ProgramData", program_data.c_str(), 1);
      ::execl(ZANTU_PONTE, ZANTU_PONTE, "--porta", porta.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    // The parent's write end is already closed at this point. Otherwise the pipe would stay open
    // after the child dies, and fgets would block forever instead of returning at end of file.
    saida = ::fdopen(fds[0], "r");
    char buf[128] = {};
    // Blocks until the child prints its first line or its stdout closes. An empty primeira_linha
    // is how the failure tests see a child that stopped before announcing a port. A line longer
    // than 127 bytes is cut at the buffer's size.
    if (std::fgets(buf, sizeof buf, saida)) primeira_linha = buf;
  }
  // Reads the port from a line such as "porta 40123\n", giving 40123. Any other text, including an
  // empty line, gives -1.
  int porta() const {
    int p = 0;
    return std::sscanf(primeira_linha.c_str(), "porta %d", &p) == 1 ? p : -1;
  }
  // Returns -1 without signalling when there is no child, which includes a child already reaped by
  // esperar.
  int encerrar(int sinal = SIGTERM) {
    if (pid <= 0) return -1;
    ::kill(pid, sinal);
    return esperar();
  }
  // Clears pid so that the destructor does not signal a reaped pid again. The result follows the
  // shell's convention: a clean exit gives its code, and a kill by signal gives 128 plus the
  // signal, e.g. SIGKILL gives 137.
  int esperar() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // SIGKILL is used because the child may ignore or be slow to handle SIGTERM, and the destructor
  // must not hang.
  ~Processo() {
    if (pid > 0) encerrar(SIGKILL);
    if (saida) std::fclose(saida);
  }
};

// Posts the body to /ponte/<direto> on loopback. A transport failure or any status other than 200
// yields the JSON string "sem resposta", which compares unequal to every object a test expects. A
// 200 reply's body is parsed with json_ler.
Json chamar(int porta, const std::string& corpo, const std::string& direto = "chamar") {
  httplib::Client cli("127.0.0.1", porta);
  auto r = cli.Post(("/ponte/" + direto).c_str(), corpo, "application/json");
  if (!r || r->status != 200) return Json("sem resposta");
  return json_ler(r->body);
}

TEST(Ponte, AnswersCommandsAndEndsCleanlyOnSigterm) {
  teste::PastaTemporaria pasta;
  Processo p(pasta.caminho(), "0");
  // Port "0" lets the child pick a free port, so the test learns it only from the announced line.
  ASSERT_GT(p.porta(), 0) << p.primeira_linha;
  EXPECT_EQ(chamar(p.porta(), R"({"cmd":"ping","args":{}})"), Json({{"ok", true}}));
  // On a fresh data folder no admin exists yet, so admin_ok is false.
  EXPECT_EQ(chamar(p.porta(), R"({"cmd":"sistema_estado","args":{}})")["ok"]["admin_ok"], false);
  EXPECT_EQ(chamar(p.porta(), R"({"cmd":"nada","args":{}})"),
            Json({{"erro", "Comando desconhecido: nada"}}));
  // A body that is not JSON still gets a 200 reply carrying an error, not a dropped connection.
  EXPECT_TRUE(chamar(p.porta(), "{nao json").contains("erro"));
  EXPECT_EQ(chamar(p.porta(), "{}", "nada"),
            Json({{"erro", "Comando da ponte desconhecido: nada"}}));
  // A key given twice inside a record (a list's period filter) is that argument's malformed text.
  EXPECT_EQ(
      chamar(p.porta(),
             R"({"cmd":"pagar_listar","args":{"f":{"situacao":"abertas","situacao":"pagas"}}})"),
      Json({{"erro", "Parâmetro \"f\" inválido: chave \"situacao\" repetida"}}));
  // The session lives in the process between calls.
  chamar(p.porta(), R"({"cmd":"auth_criar_admin","args":{"nome":"A","login":"a","senha":"1234"}})");
  // This call succeeds only because the session opened by auth_criar_admin in the previous request
  // is still held by the process.
  EXPECT_TRUE(chamar(p.porta(), R"({"cmd":"usuarios_listar","args":{}})").contains("ok"));
  // The data folder is the program's own under ProgramData.
  EXPECT_TRUE(std::filesystem::exists(pasta.caminho() / "Zantu OS" / "zevuruz.db"));
  // SIGTERM must end the child with exit code 0, so esperar returns 0 rather than 143.
  EXPECT_EQ(p.encerrar(), 0);
}

// The harness reads its bodies as the window's bridge does: the command first, then the arguments
// it reads, a key given twice refusing only the argument that holds it.
TEST(Ponte, RepeatedKeysRefuseOnlyTheirArgument) {
  teste::PastaTemporaria pasta;
  Processo p(pasta.caminho(), "0");
  ASSERT_GT(p.porta(), 0) << p.primeira_linha;
  struct Caso {
    const char* direto;
    const char* corpo;
    Json esperado;
  };
  // Each case pairs an endpoint and a raw body with the exact reply expected. The raw strings keep
  // repeated keys, which a Json object built in C++ could not hold.
  const Caso casos[] = {
      {"chamar", R"({"cmd":"ping","args":{"a":1,"a":2}})", {{"ok", true}}},
      {"chamar",
       R"({"cmd":"nada","args":{"a":1,"a":2}})",
       {{"erro", "Comando desconhecido: nada"}}},
      {"chamar",
       R"({"cmd":"os_obter","args":{"id":1,"id":2}})",
       {{"erro", "Parâmetro \"id\" inválido: chave \"id\" repetida"}}},
      {"chamar",
       R"({"cmd":"ping","cmd":"ping","args":{}})",
       {{"erro", "Parâmetro \"cmd\" de chamar inválido: chave \"cmd\" repetida"}}},
      {"chamar",
       R"({"cmd":"ping","args":{},"args":{}})",
       {{"erro", "Parâmetro \"args\" de chamar inválido: chave \"args\" repetida"}}},
      {"chamar", R"({"cmd":"ping"})", {{"erro", "Parâmetro \"args\" de chamar inválido: ausente"}}},
      {"chamar",
       R"({"cmd":5,"args":{}})",
       {{"erro", "Parâmetro \"cmd\" de chamar inválido: esperado texto, encontrado inteiro 5"}}},
      // The key of the clerk's action: accepted here, where nothing can time out; refused when it
      // is not the form a server takes.
      {"chamar", R"({"cmd":"ping","args":{},"chave":"Ab3-_xYz0123456789"})", {{"ok", true}}},
      {"chamar", R"({"cmd":"ping","args":{},"chave":null})", {{"ok", true}}},
      {"chamar",
       R"({"cmd":"ping","args":{},"chave":"curta"})",
       {{"erro",
         "Parâmetro \"chave\" de chamar inválido: uma chave de 16 a 64 letras sem acento, "
         "algarismos, \"-\" ou \"_\""}}},
      {"chamar",
       R"({"cmd":"ping","args":{},"chave":"çççççççççççççççççç"})",
       {{"erro",
         "Parâmetro \"chave\" de chamar inválido: uma chave de 16 a 64 letras sem acento, "
         "algarismos, \"-\" ou \"_\""}}},
      {"chamar",
       R"({"cmd":"ping","args":{},"chave":12345678901234567})",
       {{"erro",
         "Parâmetro \"chave\" de chamar inválido: esperado texto, encontrado inteiro "
         "12345678901234567"}}},
      {"rede_pendentes", "{}", {{"ok", Json::array()}}},
      {"rede_pendentes", R"({"retidas":[],"pagina_nova":true})", {{"ok", Json::array()}}},
      {"rede_pendentes",
       R"({"pagina_nova":1})",
       {{"erro",
         "Parâmetro \"pagina_nova\" de rede_pendentes inválido: esperado booleano, encontrado "
         "inteiro 1"}}},
      {"rede_mostradas", R"({"mostradas":["k7Qm2Z9aB3xYp0LrT4wE5uIo"]})", {{"ok", nullptr}}},
      {"rede_mostradas",
       R"({"mostradas":["curta"]})",
       {{"erro",
         "Parâmetro \"mostradas\" de rede_mostradas inválido: uma chave de 16 a 64 letras sem "
         "acento, algarismos, \"-\" ou \"_\""}}},
      {"rede_definir_porta",
       R"({"porta":65536})",
       {{"erro",
         "Parâmetro \"porta\" de rede_definir_porta inválido: inteiro 65536 fora do "
         "intervalo de 0 a 65535"}}},
      {"rede_conectar",
       R"({"endereco":1})",
       {{"erro",
         "Parâmetro \"endereco\" de rede_conectar inválido: esperado texto, encontrado "
         "inteiro 1"}}},
  };
  // The body is streamed after a failure, so a mismatch shows which case broke.
  for (const auto& c : casos)
    EXPECT_EQ(chamar(p.porta(), c.corpo, c.direto), c.esperado) << c.corpo;
  // This computer as the network screens see it on a new data folder.
  const Json local = chamar(p.porta(), "{}", "rede_local")["ok"];
  // A new folder has no mode chosen, the default port 7420, and no server running.
  EXPECT_EQ(local["modo"], nullptr);
  EXPECT_EQ(local["porta"], 7420);
  EXPECT_EQ(local["rodando"], false);
  EXPECT_EQ(local["versao"], "1.0.0");
}

TEST(Ponte, ASecondProcessCannotTakeThePort) {
  teste::PastaTemporaria pasta;
  teste::PastaTemporaria outra;
  Processo primeiro(pasta.caminho(), "0");
  ASSERT_GT(primeiro.porta(), 0);
  // Different folders but the same port isolate the port conflict from the folder lock tested
  // next.
  Processo segundo(outra.caminho(), std::to_string(primeiro.porta()));
  // The second child exits without announcing a port, and esperar reports a non-zero status.
  EXPECT_EQ(segundo.primeira_linha, "");
  EXPECT_NE(segundo.esperar(), 0);
}

// One process per data folder: a second one on the folder stops before it opens anything, and a
// kill -9 of the first leaves the folder free.
TEST(Ponte, ASecondProcessCannotOpenTheFolder) {
  teste::PastaTemporaria pasta;
  Processo primeiro(pasta.caminho(), "0");
  ASSERT_GT(primeiro.porta(), 0);
  Processo segundo(pasta.caminho(), "0");
  EXPECT_EQ(segundo.primeira_linha, "");
  EXPECT_NE(segundo.esperar(), 0);
  // The first process keeps serving after the refused second one.
  EXPECT_EQ(chamar(primeiro.porta(), R"({"cmd":"ping","args":{}})"), Json({{"ok", true}}));
  // SIGKILL gives the first process no chance to clean up. The third start proves the folder is
  // not left held by a dead process.
  primeiro.encerrar(SIGKILL);
  Processo terceiro(pasta.caminho(), "0");
  ASSERT_GT(terceiro.porta(), 0) << terceiro.primeira_linha;
  EXPECT_EQ(chamar(terceiro.porta(), R"({"cmd":"ping","args":{}})"), Json({{"ok", true}}));
  EXPECT_EQ(terceiro.encerrar(), 0);
}

// A data key file that cannot be read as a key makes setup fail before the port line is written.
TEST(Ponte, SetupFailureStopsWithoutAPortLine) {
  teste::PastaTemporaria pasta;
  std::filesystem::create_directories(pasta.caminho() / "Zantu OS");
  std::ofstream(pasta.caminho() / "Zantu OS" / "chave_dados.key") << "estragada";
  Processo p(pasta.caminho(), "0");
  EXPECT_EQ(p.primeira_linha, "");
  EXPECT_NE(p.esperar(), 0);
}

TEST(Ponte, BindsLoopbackOnly) {
  teste::PastaTemporaria pasta;
  Processo p(pasta.caminho(), "0");
  ASSERT_GT(p.porta(), 0);
  // Listening sockets of this process: the port must be bound to 127.0.0.1, never the wildcard.
  std::ifstream tcp("/proc/net/tcp");
  std::string linha;
  char esperado[32];
  std::snprintf(esperado, sizeof esperado, "0100007F:%04X", p.porta());
  char curinga[32];
  std::snprintf(curinga, sizeof curinga, "00000000:%04X", p.porta());
  bool loopback = false, aberto = false;
  while (std::getline(tcp, linha)) {
    if (linha.find(esperado) != std::string::npos) loopback = true;
    if (linha.find(curinga) != std::string::npos) aberto = true;
  }
  EXPECT_TRUE(loopback);
  EXPECT_FALSE(aberto);
}

// Two harness processes on two data folders: a server and a terminal working through it.
TEST(Ponte, ServerAndTerminalInTwoProcesses) {
  teste::PastaTemporaria pasta_servidor, pasta_terminal;
  // Binds port 0 and closes it at once, to get a concrete port number for the server to be told to
  // use.
  const auto livre = tcp_escutar(0, 1).value();
  socket_fechar(livre.descritor);
  const std::string porta = std::to_string(livre.porta);
  const std::string endereco = "127.0.0.1:" + porta;
  const std::string admin =
      R"({"cmd":"auth_criar_admin","args":{"nome":"Ana","login":"ana","senha":"1234"}})";
  const std::string entrar = R"({"cmd":"auth_entrar","args":{"login":"ana","senha":"1234"}})";
  const std::string listar = R"({"cmd":"usuarios_listar","args":{}})";

  auto servidor = std::make_unique<Processo>(pasta_servidor.caminho(), "0");
  ASSERT_GT(servidor->porta(), 0);
  ASSERT_TRUE(chamar(servidor->porta(), admin).contains("ok"));
  // The network port is saved first. Switching the mode to servidor then starts serving on it, as
  // the check that rodando is true shows.
  ASSERT_EQ(chamar(servidor->porta(), R"({"porta":)" + porta + "}", "rede_definir_porta"),
            Json({{"ok", nullptr}}));
  ASSERT_EQ(
      chamar(servidor->porta(), R"({"cmd":"sistema_definir_modo","args":{"modo":"servidor"}})"),
      Json({{"ok", nullptr}}));
  EXPECT_EQ(chamar(servidor->porta(), "{}", "rede_local")["ok"]["rodando"], true);

  Processo terminal(pasta_terminal.caminho(), "0");
  ASSERT_GT(terminal.porta(), 0);
  // The address is given with spaces, a scheme and a trailing slash. The check that follows shows
  // the terminal stores it reduced to host and port.
  const Json info =
      chamar(terminal.porta(), R"({"endereco":" http://)" + endereco + R"(/ "})", "rede_conectar");
  EXPECT_EQ(info["ok"]["produto"], "zevuruz");
  EXPECT_EQ(chamar(terminal.porta(), "{}", "rede_local")["ok"]["servidor"], endereco);
  EXPECT_EQ(chamar(terminal.porta(), entrar)["ok"]["login"], "ana");
  EXPECT_EQ(chamar(terminal.porta(), listar)["ok"].size(), 1u);
  const Json linhas = chamar(servidor->porta(), "{}", "rede_terminais")["ok"];
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["usuario"], "Ana");
  EXPECT_EQ(chamar(terminal.porta(), R"({"cmd":"auth_sair","args":{}})"), Json({{"ok", nullptr}}));
  // After logout the terminal's row stays in the server's list with no user.
  EXPECT_EQ(chamar(servidor->porta(), "{}", "rede_terminais")["ok"][0]["usuario"], nullptr);

  // A restarted server knows no token: the terminal is told once, then logs in again.
  EXPECT_TRUE(chamar(terminal.porta(), entrar).contains("ok"));
  // With the server gone, the terminal's call fails with SERVIDOR_INDISPONIVEL instead of hanging.
  EXPECT_EQ(servidor->encerrar(), 0);
  EXPECT_TRUE(chamar(terminal.porta(), listar)["erro"].get<std::string>().starts_with(
      "SERVIDOR_INDISPONIVEL: "));
  // Started again on the same folder, the server is reachable by the terminal at the same address,
  // so the saved port and mode bring it back up.
  servidor = std::make_unique<Processo>(pasta_servidor.caminho(), "0");
  ASSERT_GT(servidor->porta(), 0);
  // The first refused call carries the long SESSAO_EXPIRADA text. The next one gives only the
  // short message, showing that the terminal dropped its token after being told once.
  EXPECT_EQ(chamar(terminal.porta(), listar),
            Json({{"erro",
                   "SESSAO_EXPIRADA: O servidor não reconhece mais esta sessão (ele pode ter sido "
                   "reiniciado). Entre novamente."}}));
  EXPECT_EQ(chamar(terminal.porta(), listar),
            Json({{"erro", "Sessão expirada. Entre novamente."}}));
  EXPECT_EQ(chamar(terminal.porta(), entrar)["ok"]["login"], "ana");
  EXPECT_EQ(servidor->encerrar(), 0);
  EXPECT_EQ(terminal.encerrar(), 0);
}

}  // namespace
}  // namespace zantu
