// A terminal and its server on different versions of the program, as while a shop updates one
// computer at a time: what the clerk is told of each write, that none runs on a server of another
// version, and that reads and logins go on.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "apoio_rede.hpp"
#include "rede/protocolo.hpp"
#include "rede/versoes.hpp"

namespace zantu {
namespace {

using teste::ServidorTeste;
using teste::terminal_1;

TEST(Versoes, ComparedPartByPart) {
  struct Caso {
    const char *a, *b;
    int esperado;
  };
  for (const Caso& c : std::initializer_list<Caso>{{"1.0.2", "1.0.1", 1},
                                                   {"1.0.10", "1.0.9", 1},
                                                   {"1.0.1", "1.0.1", 0},
                                                   {"01.0", "1.0", 0},
                                                   {"1.1", "1.0.9", 1},
                                                   {"1.0", "1.0.1", -1},
                                                   {"2.0.0", "10.0.0", -1},
                                                   {"1.0.1~rc1", "1.0.1~rc2", -1},
                                                   {"", "1.0.0", -1}}) {
    EXPECT_EQ(versao_comparar(c.a, c.b), c.esperado) << c.a << " x " << c.b;
    EXPECT_EQ(versao_comparar(c.b, c.a), -c.esperado) << c.b << " x " << c.a;
  }
  EXPECT_EQ(versao_da_saida("Zantu OS 1.0.2\n"), "1.0.2");
  EXPECT_EQ(versao_da_saida("Zantu OS 1.0.2 (teste)"), "1.0.2");
  for (const char* sem : {"", "Zantu OS \n", "Outro 1.0.2", "Zantu OS 1.0\"2"}) {
    EXPECT_EQ(versao_da_saida(sem), "") << sem;
  }
}

// A version other than this build's: one behind, one ahead.
const std::string atras = "0.0.1";
const std::string a_frente = std::string(versao_programa) + ".1";

struct VersoesServidor : testing::Test {
  ServidorTeste s{false};
  std::string token;

  void SetUp() override {
    ASSERT_TRUE(
        s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
    // A terminal of another version logs in: a login is no write of the shop's.
    const auto entrou = chamar(atras, "auth_entrar", {{"login", "ana"}, {"senha", "1234"}});
    ASSERT_TRUE(entrou) << entrou.error();
    token = entrou->token.value();
  }
  ResultadoRemoto chamar(const std::string& versao, const std::string& cmd, const Json& args,
                         const std::string& chave = "") {
    return pedido_remoto_executar(
        *s.estado, "127.0.0.1", {token, terminal_1, "Caixa 2", versao, chave}, cmd, args, &memoria);
  }
  int64_t clientes() {
    auto banco = s.estado->banco.travar();
    return banco->preparar("SELECT COUNT(*) FROM clientes").uma_linha().inteiro(0);
  }
  MemoriaRepeticoes memoria;
};

// The server runs no write of a terminal of another version (its command table may lack a field
// the terminal sends, or want one it does not) and says which computer to update; reads go on,
// and the terminals list shows each one's version.
TEST_F(VersoesServidor, AServerRunsNoWriteOfATerminalOfAnotherVersion) {
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  EXPECT_EQ(chamar(atras, "cliente_salvar", cliente, "ChaveDoCaixaAtras-1").error(),
            fmt::format("Nada foi gravado: este computador está com o Zantu OS {} e o servidor da "
                        "rede com o {}. Atualize o Zantu OS deste computador para a versão {} e "
                        "abra o programa de novo; até lá ele só consulta.",
                        atras, versao_programa, versao_programa));
  EXPECT_EQ(chamar(a_frente, "cliente_salvar", cliente, "ChaveDoCaixaFrente-1").error(),
            fmt::format("Nada foi gravado: o servidor da rede está com o Zantu OS {} e este "
                        "computador com o {}. Atualize o Zantu OS do computador servidor para a "
                        "versão {}; até lá este computador só consulta.",
                        versao_programa, a_frente, a_frente));
  EXPECT_EQ(clientes(), 0);
  EXPECT_TRUE(chamar(atras, "clientes_listar", {{"busca", ""}}));
  EXPECT_TRUE(chamar(a_frente, "ping", {}));
  const Json terminais = rede_terminais(*s.estado).value();
  ASSERT_EQ(terminais.size(), 1u);
  EXPECT_EQ(terminais[0]["versao"], a_frente);

  // The same version writes; a key the server already holds (a write recorded before this
  // terminal was updated, tried again after) gets its kept answer, never a refusal that would
  // read as "not recorded".
  const auto gravado =
      chamar(std::string(versao_programa), "cliente_salvar", cliente, "ChaveDoCaixaIgual-1");
  ASSERT_TRUE(gravado) << gravado.error();
  const auto repetido = chamar(a_frente, "cliente_salvar", cliente, "ChaveDoCaixaIgual-1");
  ASSERT_TRUE(repetido) << repetido.error();
  EXPECT_EQ(repetido->valor.valor(), gravado->valor.valor());
  EXPECT_EQ(clientes(), 1);
}

// A server that answers with another version, and runs whatever comes (one older than the check
// above): the terminal sends it no new write and tells the clerk which computer to update.
struct ServidorDeOutraVersao {
  std::atomic<int> recebidos = 0;
  std::string versao;
  teste::ChavesTeste chaves;
  httplib::Server http;
  std::thread t;
  int porta = 0;

  explicit ServidorDeOutraVersao(std::string v) : versao(std::move(v)) {
    http.Post("/api/chamar", [this](const httplib::Request&, httplib::Response& res) {
      const int n = ++recebidos;
      res.set_content(
          fmt::format(R"({{"ok":{},"erro":null,"token":null,"versao":"{}"}})", n, versao_lida()),
          "application/json");
    });
    // It proves the key it holds, as the terminal's own server would.
    http.Get("/api/info", [this](const httplib::Request& req, httplib::Response& res) {
      InfoServidor info = info_servidor_montar("", static_cast<uint16_t>(porta));
      info.versao = versao_lida();
      info.chave = chaves.chaves->publica();
      info.assinatura =
          chaves.chaves->assinar(req.get_header_value(std::string(cabecalho_desafio))).value_or("");
      res.set_content(info_servidor_texto(info), "application/json");
    });
    porta = http.bind_to_any_port("127.0.0.1");
    t = std::thread([this] { http.listen_after_bind(); });
  }
  ~ServidorDeOutraVersao() {
    http.stop();
    t.join();
  }
  std::string versao_lida() {
    std::lock_guard trava(mutex);
    return versao;
  }
  void atualizar(std::string v) {
    std::lock_guard trava(mutex);
    versao = std::move(v);
  }
  std::mutex mutex;
};

TEST(VersoesTerminal, NoNewWriteGoesToAServerOfAnotherVersion) {
  for (const std::string& versao : {atras, a_frente}) {
    ServidorDeOutraVersao servidor(versao);
    teste::TerminalTeste terminal;
    terminal.servidor_usar(servidor.porta);
    // A read goes, and its answer says the server's version.
    ASSERT_TRUE(terminal.chamar("ping"));
    ASSERT_EQ(servidor.recebidos, 1);
    const auto recusada = terminal.chamador.chamar_e_esperar(
        "cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "ChaveDoTerminal-0001");
    const std::string esperado = versao_divergente_texto(versao_programa, versao);
    ASSERT_FALSE(teste::valor_de(recusada)) << versao;
    EXPECT_EQ(teste::valor_de(recusada).error(), esperado);
    EXPECT_EQ(servidor.recebidos, 1) << "a write went to a server of " << versao;
    // Which computer to update, as seen from this terminal.
    EXPECT_NE(esperado.find(versao_comparar(versao, versao_programa) < 0
                                ? "Atualize o Zantu OS do computador servidor"
                                : "Atualize o Zantu OS deste computador"),
              std::string::npos)
        << esperado;
    // Nothing left in doubt: nothing left.
    EXPECT_EQ(terminal.direto("rede_pendentes", {{"retidas", Json::array()}}).value(),
              Json::array());

    // The server updated to this terminal's version: the next write goes at once.
    servidor.atualizar(std::string(versao_programa));
    const auto depois = terminal.chamador.chamar_e_esperar(
        "cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "ChaveDoTerminal-0002");
    EXPECT_TRUE(teste::valor_de(depois)) << versao;
    EXPECT_EQ(servidor.recebidos, 2);
  }
}

// A server ending to open its new version answers every call 503 in its own words (a refusal
// before anything ran, as when it is short of room): the terminal tells the clerk so.
TEST(VersoesTerminal, AServerBeingUpdatedSaysSo) {
  ServidorTeste s;
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  teste::TerminalTeste terminal;
  ASSERT_TRUE(terminal.direto("rede_conectar", {{"endereco", s.endereco()}}));
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  servidor_atualizacao_anunciar(a_frente);
  const auto r = teste::valor_de(terminal.chamador.chamar_e_esperar(
      "cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "ChaveDoTerminal-0001"));
  servidor_atualizacao_anunciar(std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_EQ(terminal.direto("rede_pendentes", {{"retidas", Json::array()}}).value(), Json::array());
  EXPECT_EQ(r.error(), fmt::format("O servidor está sendo atualizado para o Zantu OS {} e não "
                                   "recebeu o pedido: nada foi gravado. Tente de novo em alguns "
                                   "segundos.",
                                   a_frente));
  EXPECT_EQ(servidor_chamadas_em_curso(), 0);
  EXPECT_TRUE(terminal.chamar("ping"));
}

}  // namespace
}  // namespace zantu
