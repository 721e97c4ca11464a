// A terminal and its server in one process: connecting, logging in, working and logging out with
// the token checked on both sides; sessions the server ends; servers that cannot be reached or
// refuse a request; and the network's direct commands.
#include <curl/curl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <future>
#include <span>
#include <thread>

#include "apoio_rede.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/trabalhadores.hpp"
#include "rede/chave_computador.hpp"
#include "rede/cliente.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

using teste::contar;
using teste::ServidorTeste;
using teste::TerminalTeste;

const Json admin = {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}};

struct Loja : testing::Test {
  ServidorTeste servidor;
  TerminalTeste terminal;

  void SetUp() override {
    ASSERT_TRUE(servidor.local("auth_criar_admin", admin));
    ASSERT_TRUE(terminal.direto("rede_conectar", {{"endereco", servidor.endereco()}}));
  }
  Json terminais_no_servidor() { return rede_terminais(*servidor.estado).value(); }
  std::string terminal_id() {
    auto banco = terminal.estado->banco.travar();
    return config_obter(*banco, "rede.terminal_id").value();
  }
};

TEST_F(Loja, RoundTripWithTheTokenOnBothSides) {
  {
    auto banco = terminal.estado->banco.travar();
    EXPECT_EQ(config_obter(*banco, "rede.servidor"), servidor.endereco());
    EXPECT_EQ(config_obter(*banco, "sistema.modo"), "terminal");
  }
  const std::string id = terminal_id();
  EXPECT_EQ(id.size(), 16u);
  EXPECT_EQ(terminal.chamar("usuarios_listar").error(), texto_sessao_expirada);

  const auto entrou = terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}});
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_EQ((*entrou)["login"], "ana");
  const std::string token = terminal.token();
  ASSERT_EQ(token.size(), 48u);
  {
    auto sessoes = servidor.estado->sessoes.travar();
    ASSERT_EQ(sessoes->size(), 1u);
    EXPECT_EQ(sessoes->at(token).terminal_id, id);
    EXPECT_EQ(sessoes->at(token).sessao.login, "ana");
  }
  const auto lista = terminal.chamar("usuarios_listar");
  ASSERT_TRUE(lista) << lista.error();
  EXPECT_EQ(lista->size(), 1u);

  const Json linhas = terminais_no_servidor();
  ASSERT_EQ(linhas.size(), 1u);
  EXPECT_EQ(linhas[0]["id"], id);
  EXPECT_EQ(linhas[0]["usuario"], "Ana");
  EXPECT_EQ(linhas[0]["ip"], "127.0.0.1");
  EXPECT_EQ(linhas[0]["versao"], "1.0.0");
  EXPECT_EQ(linhas[0]["ativo"], true);

  EXPECT_EQ(*terminal.chamar("auth_sair"), Json(nullptr));
  EXPECT_EQ(terminal.token(), "");
  EXPECT_TRUE(servidor.estado->sessoes.travar()->empty());
  EXPECT_EQ(terminais_no_servidor()[0]["usuario"], nullptr);
  EXPECT_EQ(terminal.chamar("usuarios_listar").error(), texto_sessao_expirada);
  // The terminal's id stays the same from one request to the next.
  EXPECT_EQ(terminal_id(), id);
}

// The terminal keeps the computer key its first login got, readable by its user alone, and sends
// it from then on: the server knows the computer and gives it no other key, also when it restarts.
TEST_F(Loja, TheComputerKeyOfTheFirstLoginIsKeptAndSent) {
  const auto arquivo = terminal.pasta.caminho() / arquivo_chave_computador;
  EXPECT_FALSE(std::filesystem::exists(arquivo));
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const auto chave = chave_computador_ler(terminal.pasta.caminho());
  ASSERT_TRUE(chave);
  EXPECT_TRUE(servidor.estado->computadores.travar()->achar(*chave));
  EXPECT_EQ(std::filesystem::status(arquivo).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_TRUE(terminais_no_servidor()[0]["computador"].is_number_integer());
  {
    // The same port again, where the terminal looks for its server.
    auto banco = servidor.estado->banco.travar();
    config_gravar(*banco, "rede.porta", std::to_string(servidor.porta));
  }
  servidor_parar(*servidor.estado);
  ASSERT_EQ(servidor_iniciar(*servidor.estado, {.porta_descoberta = 0}), servidor.porta);
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  EXPECT_EQ(arquivo_ler(arquivo), *chave);
  EXPECT_EQ(servidor.estado->computadores.travar()->size(), 1u);
}

TEST_F(Loja, SessionsTheServerEndsAreExpiredOnTheTerminal) {
  const Json bia = {{"nome", "Bia"},
                    {"login", "bia"},
                    {"perfil", "atendente"},
                    {"ativo", true},
                    {"senha", "1234"}};
  const int64_t id_bia = servidor.local("usuario_salvar", {{"u", bia}}).value();
  struct Mudanca {
    const char* descricao;
    Json u;
    const char* motivo;  // null: the session holds
  };
  Json mesma = bia;
  mesma["id"] = id_bia;
  mesma["senha"] = "";
  Json desativada = mesma;
  desativada["ativo"] = false;
  Json tecnica = mesma;
  tecnica["perfil"] = "tecnico";
  Json senha_nova = mesma;
  senha_nova["senha"] = "9999";
  const Mudanca mudancas[] = {
      {"saved unchanged", mesma, nullptr},
      {"deactivated", desativada, texto_sessao_usuario_desativado},
      {"profile changed", tecnica, texto_sessao_perfil_alterado},
      {"password changed", senha_nova, texto_sessao_senha_alterada},
  };
  Json original = mesma;
  original["senha"] = "1234";
  // The reason is told whether the terminal finds the session ended or the server's terminal list
  // ended it before the terminal came back.
  for (const bool lista_antes : {false, true}) {
    for (const Mudanca& m : mudancas) {
      ASSERT_TRUE(servidor.local("usuario_salvar", {{"u", original}}));
      ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "bia"}, {"senha", "1234"}}))
          << m.descricao;
      ASSERT_TRUE(terminal.chamar("usuarios_ativos")) << m.descricao;
      ASSERT_TRUE(servidor.local("usuario_salvar", {{"u", m.u}})) << m.descricao;
      if (lista_antes) {
        ASSERT_TRUE(servidor.local("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
        const Json linhas = terminais_no_servidor();
        EXPECT_EQ(linhas[0]["usuario"], m.motivo ? Json(nullptr) : Json("Bia")) << m.descricao;
      }
      if (!m.motivo) {
        EXPECT_TRUE(terminal.chamar("usuarios_ativos")) << m.descricao;
        ASSERT_TRUE(terminal.chamar("auth_sair"));
        continue;
      }
      EXPECT_EQ(terminal.chamar("usuarios_ativos").error(), m.motivo) << m.descricao;
      EXPECT_EQ(terminal.token(), "") << m.descricao;
      EXPECT_EQ(terminal.chamar("usuarios_ativos").error(), texto_sessao_expirada) << m.descricao;
      EXPECT_TRUE(servidor.estado->sessoes.travar()->empty()) << m.descricao;
    }
  }

  // A restore on the server ends every terminal session; the name it announces is the restored
  // company's.
  ASSERT_TRUE(servidor.local("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  {
    auto banco = servidor.estado->banco.travar();
    config_gravar(*banco, "empresa.nome_fantasia", "Loja Antiga");
  }
  const auto copia = servidor.local("backup_fazer");
  ASSERT_TRUE(copia) << copia.error();
  empresa_nome_atualizar("Loja Nova");
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  ASSERT_TRUE(terminal.chamar("usuarios_ativos"));
  const auto restaurado = servidor.local("backup_restaurar", {{"arquivo", (*copia)["caminho"]}});
  ASSERT_TRUE(restaurado) << restaurado.error();
  EXPECT_EQ(terminal.chamar("usuarios_ativos").error(), texto_sessao_desconhecida);
  EXPECT_EQ(empresa_nome_atual(), "Loja Antiga");
}

TEST_F(Loja, ARefusedRequestIsToldAsSuchAndTheTokenSurvivesIt) {
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const std::string token = terminal.token();
  const std::string foto(corpo_pedido_maximo, 'A');
  const auto r = terminal.chamar(
      "os_foto_adicionar", {{"osId", 1}, {"momento", "entrada"}, {"dados", foto}, {"legenda", ""}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("O servidor recusou o pedido por ser grande demais"))
      << r.error();
  EXPECT_EQ(terminal.token(), token);
  EXPECT_TRUE(terminal.chamar("usuarios_ativos"));
}

TEST_F(Loja, AnUnreachableServerKeepsTheTokenButLogoutClearsIt) {
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const std::string token = terminal.token();
  servidor_parar(*servidor.estado);
  const auto r = terminal.chamar("ping");
  // In the shop's words, without the address or the HTTP client's own.
  EXPECT_EQ(r.error(),
            "SERVIDOR_INDISPONIVEL: Servidor indisponível (a conexão foi recusada). Confira se o "
            "computador servidor está ligado e com o Zantu OS aberto.");
  EXPECT_EQ(terminal.token(), token);
  EXPECT_FALSE(terminal.chamar("auth_sair"));
  EXPECT_EQ(terminal.token(), "");
  const auto info = terminal.direto("rede_info_servidor");
  EXPECT_TRUE(info.error().starts_with("SERVIDOR_INDISPONIVEL: ")) << info.error();
}

// The server restarted (its sessions gone) while a write is in doubt: asking about it tells the
// session's end, which clears the token, instead of an empty list after which every call would be
// refused without a word of the session; the doubt stays for the next session to ask about.
TEST_F(Loja, AskingAboutDoubtsTellsASessionTheServerEnded) {
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  PedidosPendentes pendentes;
  const std::string acao = "acao-do-caixa-000001";
  pendentes.anotar(terminal.pasta.caminho(), {acao, "cliente_salvar", servidor.endereco(),
                                              "O pedido", false, data_hora_agora(), true});
  pendentes.concluir(acao);
  servidor.estado->sessoes.travar()->clear();

  const auto r = rede_pendentes(*terminal.estado, pendentes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), texto_sessao_desconhecida);
  EXPECT_EQ(terminal.token(), "");
  EXPECT_EQ(pendentes.listar(terminal.pasta.caminho()).size(), 1u);

  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const auto depois = rede_pendentes(*terminal.estado, pendentes);
  ASSERT_TRUE(depois) << depois.error();
  ASSERT_EQ(depois->size(), 1u);
  EXPECT_EQ((*depois)[0]["chave"], acao);
  // Kept, with what the server said, until the page has shown it.
  const auto guardada = pendentes.listar(terminal.pasta.caminho());
  ASSERT_EQ(guardada.size(), 1u);
  EXPECT_EQ(guardada[0].conferida, Desfecho::nao_registrado);
  pendentes.mostrar(terminal.pasta.caminho(), {acao});
  EXPECT_TRUE(pendentes.listar(terminal.pasta.caminho()).empty());
}

// A sale the server recorded, answered with its number, and the terminal stopped before its page
// showed it: told at the next start with the number the server gave, the server gone meanwhile.
TEST_F(Loja, ASaleAnsweredButNeverShownIsToldWithItsNumberAtTheNextStart) {
  const Json item = {{"tipo", "produto"},        {"nome", "Fone"},         {"preco", 4990},
                     {"controla_estoque", true}, {"comissionavel", false}, {"ativo", true},
                     {"estoque_inicial", 5}};
  const int64_t id = servidor.local("catalogo_salvar", {{"x", item}}).value();
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const Json venda = {
      {"v",
       {{"itens", {{{"catalogo_id", id}, {"descricao", "Fone"}, {"qtd", 1}, {"valor_unit", 4990}}}},
        {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", 4990}}}}}}};
  ASSERT_TRUE(teste::valor_de(
      terminal.chamador.chamar_e_esperar("venda_finalizar", venda, "VendaNoCaixaVendaNoCaixa-1")));
  Chamador reiniciado(*terminal.estado, terminal.pool, encaixes_rede());
  servidor_parar(*servidor.estado);
  const Json textos = contar(reiniciado).value();
  ASSERT_EQ(textos.size(), 1u) << textos.dump();
  EXPECT_TRUE(textos[0].get<std::string>().ends_with(" foi registrada (Venda nº 1).")) << textos;
}

// The same server found at a new address (the same identity in /api/info) takes the doubts noted
// for the old one, those noted before its identity was known too, and tells what it recorded.
TEST_F(Loja, TheSameServerAtANewAddressSettlesTheDoubtsSentToTheOld) {
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const std::string chave = "ClienteNovoClienteNovo-1";
  ASSERT_TRUE(teste::valor_de(
      terminal.chamador.chamar_e_esperar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave)));
  // As if the answer had been lost and the write noted before the server told who it is.
  const auto arquivo = terminal.pasta.caminho() / "pedidos_pendentes.json";
  Json lista =
      json_ler(arquivo_ler_sem_links(terminal.pasta.caminho(),
                                     std::vector<std::string>{"pedidos_pendentes.json"}, 1 << 20)
                   .value());
  ASSERT_EQ(lista.size(), 1u);
  lista[0]["respondida"] = false;
  lista[0]["servidor_id"] = "";
  std::ofstream(arquivo) << lista.dump();

  const std::string novo = "127.0.0.2:" + std::to_string(servidor.porta);
  Chamador reiniciado(*terminal.estado, terminal.pool, encaixes_rede());
  const auto direto = [&](const std::string& nome, Json args) {
    Entrega<RespostaChamada> entrega;
    comando_direto(reiniciado, nome, std::move(args),
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return teste::valor_de(entrega.esperar());
  };
  ASSERT_TRUE(direto("rede_conectar", {{"endereco", novo}}));
  ASSERT_TRUE(teste::valor_de(
      reiniciado.chamar_e_esperar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}})));
  const Json textos = contar(reiniciado).value();
  ASSERT_EQ(textos.size(), 1u) << textos.dump();
  const std::string texto = textos[0];
  EXPECT_NE(texto.find(" foi registrad"), std::string::npos) << texto;
  EXPECT_EQ(texto.find("outro servidor"), std::string::npos) << texto;
}

TEST_F(Loja, DisconnectingKeepsTheAddressAndTheId) {
  ASSERT_TRUE(terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const std::string id = terminal_id();
  EXPECT_EQ(*terminal.direto("rede_desconectar"), Json(nullptr));
  EXPECT_EQ(terminal.token(), "");
  const Json local = terminal.direto("rede_local").value();
  EXPECT_EQ(local["modo"], nullptr);
  EXPECT_EQ(local["servidor"], servidor.endereco());
  EXPECT_EQ(terminal.direto("rede_desconectar").error(), "Este computador não é um terminal.");
  // Without a chosen mode it is not checked for its own data; the id survives.
  ASSERT_TRUE(terminal.direto("rede_conectar", {{"endereco", servidor.endereco()}}));
  EXPECT_EQ(terminal_id(), id);
  const std::string chave = teste::chave_publica(servidor);
  EXPECT_EQ(*terminal.direto("rede_info_servidor"), Json({{"produto", "zevuruz"},
                                                          {"versao", "1.0.0"},
                                                          {"empresa", empresa_nome_atual()},
                                                          {"porta", servidor.porta},
                                                          {"chave", chave}}));
  // Learnt as it connected: its writes are known by it from the first.
  auto banco = terminal.estado->banco.travar();
  EXPECT_EQ(config_obter(*banco, "rede.servidor_chave"), chave);
  EXPECT_EQ(config_obter(*banco, "rede.servidor_identidade"), chave);
}

TEST(Terminal, ConnectingChecksTheServerAndThisComputer) {
  ServidorTeste servidor;
  TerminalTeste terminal;
  // Another web server, and a server of this program that does not count us as local.
  httplib::Server outro;
  outro.Get("/api/info", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_header("x-recusa") ? "null" : "<html>oi</html>", "text/html");
  });
  outro.Get("/nulo/api/info", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(" null\n", "application/json");
  });
  outro.Get("/alheio/api/info", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"produto":"outro","versao":"1","empresa":"","porta":1})",
                    "application/json");
  });
  const int porta_outro = outro.bind_to_any_port("127.0.0.1");
  std::thread t([&] { outro.listen_after_bind(); });
  const std::string outro_end = "127.0.0.1:" + std::to_string(porta_outro);
  const std::string nao_servidor = "Este endereço não é um servidor do Zantu OS.";
  EXPECT_EQ(servidor_info_consultar(outro_end).error(), nao_servidor);
  EXPECT_EQ(servidor_info_consultar(outro_end + "/alheio").error(), nao_servidor);
  EXPECT_EQ(servidor_info_consultar(outro_end + "/nulo").error(),
            "O servidor recusou este computador (fora da rede local).");
  outro.stop();
  t.join();

  EXPECT_EQ(terminal.direto("rede_info_servidor").error(), "Servidor não configurado.");
  EXPECT_EQ(terminal.chamar("ping").value(), true) << "no mode chosen: the command runs here";
  const auto fechado = terminal.direto(
      "rede_conectar", {{"endereco", "127.0.0.1:" + std::to_string(teste::porta_livre())}});
  EXPECT_TRUE(fechado.error().starts_with("SERVIDOR_INDISPONIVEL: ")) << fechado.error();

  // A computer with its own administrator in mode local is refused, and nothing is stored.
  ASSERT_TRUE(terminal.chamar("auth_criar_admin", admin));
  {
    auto banco = terminal.estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "local");
  }
  EXPECT_EQ(terminal.direto("rede_conectar", {{"endereco", servidor.endereco()}}).error(),
            "Este computador já tem dados próprios. Para usá-lo como terminal, peça ajuste ao "
            "suporte.");
  auto banco = terminal.estado->banco.travar();
  EXPECT_FALSE(config_obter(*banco, "rede.servidor"));
  EXPECT_EQ(config_obter(*banco, "sistema.modo"), "local");
}

TEST(Terminal, WithoutAServerAddressNothingIsSent) {
  TerminalTeste terminal;
  {
    auto banco = terminal.estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
    config_gravar(*banco, "rede.servidor", "");
  }
  EXPECT_EQ(terminal.chamar("ping").error(), "Servidor não configurado neste terminal.");
}

TEST(Terminal, AServerThatNeverAnswersIsGivenUpAfterItsDeadline) {
  // Accepts the connection (the backlog does) and never answers.
  const auto mudo = tcp_escutar(0, 4).value();
  const auto r = servidor_info_consultar("127.0.0.1:" + std::to_string(mudo.porta));
  socket_fechar(mudo.descritor);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 5 s). "
            "Confira se o computador servidor está ligado e com o Zantu OS aberto.");
}

TEST(Terminal, FailureTextsInTheShopsWords) {
  using namespace std::chrono_literals;
  struct Caso {
    int codigo;
    int erro_sistema;
    bool enviado;
    std::chrono::milliseconds prazo;
    const char* descricao;
    bool talvez_recebida;
  };
  const Caso casos[] = {
      {CURLE_OPERATION_TIMEDOUT, 0, true, 30000ms, "o servidor não respondeu em 30 s", true},
      {CURLE_OPERATION_TIMEDOUT, 0, true, 120000ms, "o servidor não respondeu em 120 s", true},
      {CURLE_OPERATION_TIMEDOUT, 0, true, 1500ms, "o servidor não respondeu em 1,5 s", true},
      // Timed out with the connection made, before the request went out.
      {CURLE_OPERATION_TIMEDOUT, 0, false, 5000ms, "o servidor não respondeu em 5 s", false},
      {CURLE_COULDNT_CONNECT, ECONNREFUSED, false, 30000ms, "a conexão foi recusada", false},
      {CURLE_COULDNT_CONNECT, EHOSTUNREACH, false, 30000ms,
       "o computador servidor não foi encontrado na rede", false},
      // No computer answered at the address in the time a connection may take.
      {CURLE_COULDNT_CONNECT, ETIMEDOUT, false, 30000ms,
       "o computador servidor não foi encontrado na rede", false},
      {CURLE_COULDNT_CONNECT, ENETUNREACH, false, 30000ms,
       "este computador está sem conexão com a rede", false},
      {CURLE_COULDNT_CONNECT, 0, false, 30000ms, "não foi possível conectar ao servidor", false},
      {CURLE_COULDNT_RESOLVE_HOST, 0, false, 30000ms, "o endereço não foi encontrado na rede",
       false},
      {CURLE_SEND_ERROR, 0, true, 30000ms, "a conexão caiu durante o envio do pedido", true},
      {CURLE_RECV_ERROR, 0, true, 30000ms, "a conexão caiu no meio da resposta", true},
      {CURLE_PARTIAL_FILE, 0, true, 30000ms, "a conexão caiu no meio da resposta", true},
      {CURLE_GOT_NOTHING, 0, true, 30000ms, "o servidor fechou a conexão sem responder", true},
      {CURLE_URL_MALFORMAT, 0, false, 30000ms, "o endereço do servidor não é válido", false},
      {CURLE_UNSUPPORTED_PROTOCOL, 0, false, 30000ms, "o endereço do servidor não é válido", false},
      {CURLE_OUT_OF_MEMORY, 0, false, 30000ms,
       "não foi possível preparar o pedido neste computador", false},
      {CURLE_WEIRD_SERVER_REPLY, 0, true, 30000ms, "a comunicação com o servidor falhou, código 8",
       false},
  };
  const std::string inicio = "SERVIDOR_INDISPONIVEL: Servidor indisponível (";
  const std::string fim =
      "). Confira se o computador servidor está ligado e com o Zantu OS aberto.";
  for (const Caso& c : casos) {
    const FalhaRede falha{c.codigo, c.erro_sistema, c.enviado, c.prazo};
    EXPECT_EQ(falha_talvez_recebida(falha), c.talvez_recebida) << c.descricao;
    EXPECT_EQ(falha_rede_texto(falha, false), inicio + c.descricao + fim);
    EXPECT_EQ(falha_rede_texto(falha, true),
              inicio + c.descricao +
                  "; ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro" +
                  fim);
  }
}

// A server of our own making on loopback: it records each request's command and key, and while
// `calado` it answers only after the terminal's deadline (the request has arrived; its answer
// never does).
struct ServidorFalso {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::optional<std::string>>> recebidos;
  std::vector<std::string> duvidas;  // each request's x-duvidas
  // The answer to the question about pending keys, when set: its "ok" value; held back while
  // `situacao_retida`.
  std::optional<Json> situacao;
  std::atomic<bool> situacao_retida = false;
  std::atomic<bool> calado = false;
  std::atomic<int> calados = 0;  // the next requests answered late, like `calado`
  // While set, a frozen server: every request but the question about pending keys is received
  // and its answer held back.
  std::atomic<bool> congelado = false;
  std::atomic<int> respostas = 0;
  std::unique_ptr<httplib::Server> http;
  std::thread t;
  int porta = 0;

  // The key it proves it is by, the same after every opening.
  teste::ChavesTeste chaves;

  void abrir(int na_porta = 0) {
    http = std::make_unique<httplib::Server>();
    http->Get("/api/info", teste::info_provada(chaves.chaves));
    http->Post("/api/chamar", [this](const httplib::Request& req, httplib::Response& res) {
      const Json pedido = json_ler(req.body);
      std::optional<Json> resposta_situacao;
      {
        std::lock_guard trava(mutex);
        recebidos.emplace_back(pedido["cmd"],
                               req.has_header("x-chave")
                                   ? std::optional<std::string>(req.get_header_value("x-chave"))
                                   : std::nullopt);
        duvidas.push_back(req.get_header_value("x-duvidas"));
        if (pedido["cmd"] == comando_respostas_situacao) resposta_situacao = situacao;
      }
      if (resposta_situacao) {
        while (situacao_retida) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        res.set_content(Json{{"ok", *resposta_situacao},
                             {"erro", nullptr},
                             {"token", nullptr},
                             {"versao", "1.0.0"}}
                            .dump(),
                        "application/json");
        return;
      }
      while (congelado) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (calado || calados.fetch_sub(1) > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
      }
      const int n = ++respostas;
      // What a kept write recorded goes with its answer.
      res.set_content(
          fmt::format(
              R"({{"ok":{},"erro":null,"token":null,"versao":"1.0.0"{}}})", n,
              req.has_header("x-chave") ? fmt::format(R"(,"gravado":"Venda nº {}")", n) : ""),
          "application/json");
    });
    porta = na_porta ? (http->bind_to_port("127.0.0.1", na_porta) ? na_porta : -1)
                     : http->bind_to_any_port("127.0.0.1");
    t = std::thread([this] { http->listen_after_bind(); });
  }
  void fechar() {
    http->stop();
    t.join();
    http.reset();
  }
  ~ServidorFalso() {
    if (http) fechar();
  }
  std::optional<std::string> chave(std::size_t i) {
    std::lock_guard trava(mutex);
    return recebidos.at(i).second;
  }
  std::size_t quantos() {
    std::lock_guard trava(mutex);
    return recebidos.size();
  }
  std::string duvidas_de(std::size_t i) {
    std::lock_guard trava(mutex);
    return duvidas.at(i);
  }
};

// The terminal's data folder, in `servidor` mode's place: a fake server on loopback.
struct TerminalFalso {
  ServidorFalso falso;
  teste::PastaTemporaria pasta;
  std::unique_ptr<AppState> estado;
  PoolTrabalhadores pool{2};
  std::unique_ptr<Chamador> chamador;

  explicit TerminalFalso(OpcoesTerminal opcoes) {
    falso.abrir();
    estado = estado_preparar(pasta.caminho());
    {
      auto banco = estado->banco.travar();
      config_gravar(*banco, "sistema.modo", "terminal");
      config_gravar(*banco, "rede.servidor", "127.0.0.1:" + std::to_string(falso.porta));
    }
    chamador = std::make_unique<Chamador>(*estado, pool, encaixes_rede(opcoes));
  }
  teste::RespostaValor chamar(const std::string& cmd, const Json& args,
                              const std::string& chave = "") {
    return teste::valor_de(chamador->chamar_e_esperar(cmd, args, chave));
  }
  teste::RespostaValor direto(const std::string& nome, Json args) {
    Entrega<RespostaChamada> entrega;
    comando_direto(*chamador, nome, std::move(args),
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return teste::valor_de(entrega.esperar());
  }
  teste::RespostaValor contar(Json args = Json::object(), bool mostrar = true) {
    return teste::contar(*chamador, std::move(args), mostrar);
  }
  // The keys the terminal keeps of its writes whose outcome is unknown, or (`respondidas`) of
  // those answered whose outcome the page has not shown yet.
  std::vector<std::string> pendentes(bool respondidas = false) {
    std::vector<std::string> chaves;
    const std::string texto =
        arquivo_ler_sem_links(pasta.caminho(), std::vector<std::string>{"pedidos_pendentes.json"},
                              1 << 20)
            .value_or("[]");
    for (const Json& p : json_ler(texto)) {
      if (p.value("respondida", false) == respondidas) chaves.push_back(p["chave"]);
    }
    return chaves;
  }
  // The program stops and starts again: what it knew in memory is gone, its data folder stays.
  void reiniciar(OpcoesTerminal opcoes) {
    chamador = std::make_unique<Chamador>(*estado, pool, encaixes_rede(opcoes));
  }
};

const std::string fim_indisponivel =
    "). Confira se o computador servidor está ligado e com o Zantu OS aberto.";
const std::string talvez_registrado =
    "; ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro" +
    fim_indisponivel;

TEST(Terminal, AWriteGoesUnderTheKeyOfTheClerksAction) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 300ms});
  ASSERT_GT(t.falso.porta, 0);
  const Json venda = {
      {"v", {{"itens", {{{"descricao", "Tela"}, {"qtd", 2}, {"valor_unit", 4000}}}}}}};
  const std::string acao = "k7Qm2-Z_9aB3xYp0LrT4-1";

  // A read goes without a key; a write under its action's key, or one of its own (32 lower-case
  // hexadecimal characters, new each time) when none is given.
  ASSERT_TRUE(t.chamar("ping", {}, acao));
  EXPECT_EQ(t.falso.chave(0), std::nullopt);
  ASSERT_TRUE(t.chamar("venda_finalizar", venda, acao));
  EXPECT_EQ(t.falso.chave(1), acao);
  ASSERT_TRUE(t.chamar("venda_finalizar", venda));
  ASSERT_TRUE(t.chamar("venda_finalizar", venda));
  ASSERT_TRUE(t.falso.chave(2));
  EXPECT_EQ(t.falso.chave(2)->size(), 32u);
  EXPECT_NE(t.falso.chave(2), t.falso.chave(3));

  // The server took the sale and did not answer in time: the terminal keeps the key in its data
  // folder until an answer about it comes, the repeat of the action included.
  t.falso.calado = true;
  EXPECT_EQ(t.chamar("venda_finalizar", venda, acao).error(),
            "SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 0,3 s" +
                talvez_registrado);
  EXPECT_EQ(t.pendentes(), std::vector<std::string>{acao});
  // A read that fails says nothing of a recorded request, and a login has its own words.
  EXPECT_EQ(t.chamar("ping", {}).error(),
            "SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 0,3 s" +
                fim_indisponivel);
  EXPECT_EQ(t.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1"}}).error(),
            "SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 0,3 s" +
                fim_indisponivel);
  t.falso.calado = false;
  EXPECT_TRUE(t.chamar("venda_finalizar", venda, acao));
  EXPECT_EQ(t.falso.chave(t.falso.quantos() - 1), acao);
  EXPECT_TRUE(t.pendentes().empty());

  // The server goes away after a doubtful sale: the repeat does not reach it, and still the first
  // may have been recorded; a new action that never left says nothing of one.
  t.falso.calado = true;
  ASSERT_FALSE(t.chamar("venda_finalizar", venda, acao));
  t.falso.calado = false;
  t.falso.fechar();
  EXPECT_EQ(
      t.chamar("venda_finalizar", venda, acao).error(),
      "SERVIDOR_INDISPONIVEL: Servidor indisponível (a conexão foi recusada" + talvez_registrado);
  EXPECT_EQ(
      t.chamar("venda_finalizar", venda, "outra-acao-0123456789").error(),
      "SERVIDOR_INDISPONIVEL: Servidor indisponível (a conexão foi recusada" + fim_indisponivel);
  EXPECT_EQ(t.pendentes(), std::vector<std::string>{acao});
}

// A drop of the network that outlasts one try: the write goes again on a new connection under the
// same key within its deadline, and the clerk gets the answer instead of an error.
TEST(Terminal, AShortDropCostsATryNotTheDeadline) {
  using namespace std::chrono_literals;
  // The deadline is far beyond two tries even on a busy machine: the write answered well before it
  // went again rather than waiting the deadline out.
  TerminalFalso t({.prazo = 60s, .tentativa_escrita = 300ms});
  t.falso.calados = 2;
  const auto inicio = std::chrono::steady_clock::now();
  const auto r = t.chamar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "acao-do-caixa-000001");
  ASSERT_TRUE(r) << r.error();
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 30s);
  ASSERT_EQ(t.falso.quantos(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(t.falso.chave(i), "acao-do-caixa-000001");
  EXPECT_TRUE(t.pendentes().empty());
}

// A terminal that dies while its write is on its way (a power cut, a crash) finds the doubt in its
// data folder at the next start: it is noted before the request leaves. Every request lists the
// keys in doubt, so that the server keeps their answers.
TEST(Terminal, TheDoubtIsNotedBeforeTheRequestLeaves) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 3000ms});
  const std::string acao = "k7Qm2-Z_9aB3xYp0LrT4-1";
  t.falso.calados = 1;
  auto a_caminho = std::async(std::launch::async, [&] {
    return t.chamar("venda_finalizar", {{"v", {{"itens", Json::array()}}}}, acao);
  });
  while (t.falso.quantos() == 0) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(t.pendentes(), std::vector<std::string>{acao});
  EXPECT_EQ(t.falso.duvidas_de(0), acao);
  ASSERT_TRUE(a_caminho.get());
  EXPECT_TRUE(t.pendentes().empty());
  // A read lists what is in doubt: nothing now.
  ASSERT_TRUE(t.chamar("ping", {}));
  EXPECT_EQ(t.falso.duvidas_de(1), duvidas_nenhuma);
}

// An answer stays noted until the page has shown it: a terminal stopped between the answer and the
// screen (a power cut 30 ms after "Finalizar venda") tells it at its next start, once, in the words
// of the answer and asking nobody, and it is never a doubt the server is asked or told about. The
// answers not shown are bounded, and never hold a new write back.
TEST(Terminal, AnAnswerIsKeptUntilThePageHasShownIt) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 3000ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  const Json venda = {
      {"v", {{"itens", {{{"descricao", "Tela"}, {"qtd", 1}, {"valor_unit", 8000}}}}}}};
  const std::string mostrada = "VendaMostradaVendaMostra";
  const std::string perdida = "VendaPerdidaVendaPerdida";
  ASSERT_TRUE(t.chamar("venda_finalizar", venda, mostrada + "-1"));
  ASSERT_TRUE(t.chamar("venda_finalizar", venda, perdida + "-1"));
  EXPECT_TRUE(t.pendentes().empty());
  EXPECT_EQ(t.pendentes(true), (std::vector<std::string>{mostrada + "-1", perdida + "-1"}));
  // While the page is there to show them, nothing is told here; the one it showed is forgotten.
  EXPECT_EQ(t.direto("rede_mostradas", {{"mostradas", {mostrada}}}).value(), nullptr);
  EXPECT_EQ(t.contar().value(), Json::array());
  EXPECT_EQ(t.pendentes(true), std::vector<std::string>{perdida + "-1"});
  ASSERT_TRUE(t.chamar("ping", {}));
  EXPECT_EQ(t.falso.duvidas_de(t.falso.quantos() - 1), duvidas_nenhuma);

  // Started again, with the server gone: the sale is told from its answer.
  t.reiniciar({.prazo = 3000ms});
  t.falso.fechar();
  const Json textos = t.contar().value();
  ASSERT_EQ(textos.size(), 1u) << textos.dump();
  const std::string texto = textos[0];
  EXPECT_TRUE(texto.starts_with("A venda enviada às ")) << texto;
  EXPECT_TRUE(texto.ends_with(" foi registrada (Venda nº 2).")) << texto;
  EXPECT_TRUE(t.pendentes(true).empty());
  EXPECT_EQ(t.contar().value(), Json::array());

  // A page that never says so: the newest answers are kept, as many as a screen could still show.
  t.falso.abrir();
  {
    auto banco = t.estado->banco.travar();
    config_gravar(*banco, "rede.servidor", "127.0.0.1:" + std::to_string(t.falso.porta));
  }
  for (std::size_t i = 0; i <= respondidas_maximo; ++i) {
    ASSERT_TRUE(t.chamar("venda_finalizar", venda, fmt::format("SemTelaSemTelaSemTela-{}", i)));
  }
  const auto guardadas = t.pendentes(true);
  ASSERT_EQ(guardadas.size(), respondidas_maximo);
  EXPECT_EQ(guardadas.front(), "SemTelaSemTelaSemTela-1");
}

// The page loaded again while the program runs on (its process restarted): what was answered to
// the page before and never shown is told at the new page's first question, as after a restart.
// A sale still on its way then is not told while it is; answered to nobody, it is kept and told at
// the next question. What the new page sends is its own screens' to tell.
TEST(Terminal, APageLoadedAgainIsToldWhatThePageBeforeNeverShowed) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 5000ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  t.falso.situacao = Json::object();
  const Json venda = {
      {"v", {{"itens", {{{"descricao", "Tela"}, {"qtd", 1}, {"valor_unit", 8000}}}}}}};
  const auto contadas = [&](bool pagina_nova) {
    return t.contar({{"pagina_nova", pagina_nova}}).value();
  };
  const auto registrada = [](const Json& textos, int numero) {
    return textos.size() == 1 && textos[0].get<std::string>().ends_with(
                                     fmt::format(" foi registrada (Venda nº {}).", numero));
  };
  ASSERT_TRUE(t.chamar("venda_finalizar", venda, "NuncaVistaNuncaVistaNunc-1"));
  EXPECT_EQ(contadas(false), Json::array());

  t.falso.calados = 1;
  const std::size_t recebidos = t.falso.quantos();
  auto a_caminho = std::async(std::launch::async, [&] {
    return t.chamar("venda_finalizar", venda, "ACaminhoACaminhoACaminho-1");
  });
  while (t.falso.quantos() == recebidos) std::this_thread::sleep_for(10ms);
  const Json primeira = contadas(true);
  EXPECT_TRUE(registrada(primeira, 1)) << primeira.dump();
  ASSERT_TRUE(a_caminho.get());
  const Json depois = contadas(false);
  EXPECT_TRUE(registrada(depois, 2)) << depois.dump();

  ASSERT_TRUE(t.chamar("venda_finalizar", venda, "PaginaNovaPaginaNovaPagi-1"));
  EXPECT_EQ(contadas(false), Json::array());
  EXPECT_EQ(t.pendentes(true), std::vector<std::string>{"PaginaNovaPaginaNovaPagi-1"});
}

// A question the page before asked is still running when the page is loaded again: what it tells
// goes to nobody, so it is left for the new page's question, which tells it once.
TEST(Terminal, AQuestionOfThePageBeforeLeavesWhatItToldToTheNewPage) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 20000ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  // Answered before a restart, never shown.
  const Json respondida = {{"chave", "RespondidaRespondidaResp-1"},
                           {"cmd", "venda_finalizar"},
                           {"servidor", "127.0.0.1:" + std::to_string(t.falso.porta)},
                           {"descricao", "A venda de R$ 79,90"},
                           {"feminino", true},
                           {"enviado_em", data_hoje() + " 10:31:05"},
                           {"declarada", true},
                           {"respondida", true},
                           {"gravado", "Venda nº 7"}};
  std::ofstream(t.pasta.caminho() / "pedidos_pendentes.json") << Json::array({respondida}).dump();
  t.falso.situacao = Json::object();
  t.falso.situacao_retida = true;
  const auto pergunta = [&](bool pagina_nova) {
    return std::async(std::launch::async, [&t, pagina_nova] {
      // The page before is gone: it never draws what it was told.
      return t.contar({{"pagina_nova", pagina_nova}}, pagina_nova);
    });
  };
  // The page before asks, and its question waits on the server.
  auto antiga = pergunta(false);
  while (t.falso.quantos() == 0) std::this_thread::sleep_for(10ms);
  auto nova = pergunta(true);
  std::this_thread::sleep_for(300ms);
  t.falso.situacao_retida = false;
  const Json texto = {"A venda de R$ 79,90 enviada às 10:31 foi registrada (Venda nº 7)."};
  EXPECT_EQ(antiga.get().value(), texto);
  EXPECT_EQ(nova.get().value(), texto);
  EXPECT_TRUE(t.pendentes(true).empty());
}

// Commands forwarded to a frozen server, more of them than the terminal has workers, leave the
// workers free: the page's word that it has shown a sale is written while they all wait.
TEST(Terminal, ForwardedCommandsWaitingOnTheServerLeaveTheWorkersFree) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 600s});
  const Json venda = {
      {"v", {{"itens", {{{"descricao", "Tela"}, {"qtd", 1}, {"valor_unit", 8000}}}}}}};
  ASSERT_TRUE(t.chamar("venda_finalizar", venda, "VendaVistaVendaVistaVend-1"));
  ASSERT_EQ(t.pendentes(true), std::vector<std::string>{"VendaVistaVendaVistaVend-1"});
  t.falso.congelado = true;
  const std::size_t antes = t.falso.quantos();
  constexpr std::size_t esperando = 5;  // the pool has 2
  std::vector<std::future<teste::RespostaValor>> a_caminho;
  for (std::size_t i = 0; i < esperando; ++i) {
    a_caminho.push_back(std::async(std::launch::async, [&t] { return t.chamar("ping", {}); }));
  }
  while (t.falso.quantos() < antes + esperando) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(t.direto("rede_mostradas", {{"mostradas", {"VendaVistaVendaVistaVend"}}}).value(),
            nullptr);
  EXPECT_TRUE(t.pendentes(true).empty());
  t.falso.congelado = false;
  for (auto& r : a_caminho) EXPECT_TRUE(r.get());
}

// A failure where nothing could have left is told at once, and leaves no doubt behind; one after a
// try that may have arrived keeps it.
TEST(Terminal, NothingSentNothingInDoubt) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 20000ms});
  t.falso.fechar();
  const auto inicio = std::chrono::steady_clock::now();
  EXPECT_EQ(
      t.chamar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "acao-do-caixa-000001").error(),
      "SERVIDOR_INDISPONIVEL: Servidor indisponível (a conexão foi recusada" + fim_indisponivel);
  EXPECT_LT(std::chrono::steady_clock::now() - inicio, 5000ms);
  EXPECT_TRUE(t.pendentes().empty());
}

// What the server says of each pending write, told once: recorded, not recorded (only of a key
// that was in doubt from its first request, which the server vouches for), or not known. A key a
// screen still holds (it will send it again) and one on its way are left out, and kept.
TEST(Terminal, PendingWritesToldByWhatTheServerCanVouchFor) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 300ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  const std::string servidor = "127.0.0.1:" + std::to_string(t.falso.porta);
  const std::string hoje = data_hoje() + " 10:31:05";
  const std::string base_retida = "RetidaRetidaRetidaRetida";
  const std::vector<PedidoPendente> pedidos = {
      {"registrada-00000001", "venda_finalizar", servidor, "A venda de R$ 79,90", true, hoje, true},
      {"perdida-000000000001", "venda_finalizar", servidor, "A venda de R$ 10,00", true, hoje,
       true},
      {"antiga-000000000001", "venda_finalizar", servidor, "A venda de R$ 5,00", true, hoje, false},
      {"podada-000000000001", "os_criar", servidor, "A abertura da OS", true, hoje, true},
      {base_retida + "-1", "venda_finalizar", servidor, "A venda de R$ 1,00", true, hoje, true},
  };
  Json lista = Json::array();
  for (const PedidoPendente& p : pedidos) {
    lista.push_back({{"chave", p.chave},
                     {"cmd", p.cmd},
                     {"servidor", p.servidor},
                     {"descricao", p.descricao},
                     {"feminino", p.feminino},
                     {"enviado_em", p.enviado_em},
                     {"declarada", p.declarada}});
  }
  // An entry whose key no server would take cannot be asked about: dropped.
  lista.push_back({{"chave", "curta"},
                   {"cmd", "x"},
                   {"servidor", servidor},
                   {"descricao", "O"},
                   {"enviado_em", hoje}});
  {
    std::ofstream arquivo(t.pasta.caminho() / "pedidos_pendentes.json");
    arquivo << lista.dump();
  }
  t.falso.situacao =
      Json{{"registrada-00000001", {{"registrado", true}, {"gravado", "Venda nº 8"}}},
           {"perdida-000000000001", {{"registrado", false}}},
           {"antiga-000000000001", {{"registrado", false}}}};
  const Json textos = t.contar({{"retidas", {base_retida}}}).value();
  EXPECT_EQ(textos, Json({
                        "A venda de R$ 79,90 enviada às 10:31 foi registrada (Venda nº 8).",
                        "A venda de R$ 10,00 enviada às 10:31 não chegou ao servidor e não foi "
                        "registrada.",
                        "A venda de R$ 5,00 enviada às 10:31 não pôde ser conferida no servidor. "
                        "Confira em Vendas.",
                        "A abertura da OS enviada às 10:31 não pôde ser conferida no servidor. "
                        "Confira na lista de OS.",
                    }));
  // Told once; the held one stays, and so did the question leave it out.
  EXPECT_EQ(t.pendentes(), std::vector<std::string>{base_retida + "-1"});
  const std::string perguntadas = t.falso.duvidas_de(t.falso.quantos() - 1);
  EXPECT_EQ(perguntadas.find("curta"), std::string::npos);
}

// What the server settled is kept with its answer until the page has drawn it: told to the same
// page once, never asked nor listed to the server again, and told from the kept answer after a
// restart (the server gone) or to a page loaded again, the same words; forgotten once drawn.
TEST(Terminal, ASettledDoubtIsKeptUntilThePageHasDrawnIt) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 300ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  const std::string servidor = "127.0.0.1:" + std::to_string(t.falso.porta);
  const std::string quando = data_hoje() + " 10:31:05";
  Json lista = Json::array();
  for (const char* chave : {"registrada-00000001", "perdida-000000000001"}) {
    lista.push_back({{"chave", chave},
                     {"cmd", "venda_finalizar"},
                     {"servidor", servidor},
                     {"descricao", "A venda de R$ 79,90"},
                     {"feminino", true},
                     {"enviado_em", quando},
                     {"declarada", true}});
  }
  std::ofstream(t.pasta.caminho() / "pedidos_pendentes.json") << lista.dump();
  t.falso.situacao =
      Json{{"registrada-00000001", {{"registrado", true}, {"gravado", "Venda nº 8"}}},
           {"perdida-000000000001", {{"registrado", false}}}};
  const Json textos = {
      "A venda de R$ 79,90 enviada às 10:31 foi registrada (Venda nº 8).",
      "A venda de R$ 79,90 enviada às 10:31 não chegou ao servidor e não foi registrada."};
  EXPECT_EQ(t.contar({}, false).value(), textos);
  // Not drawn yet: kept, out of the doubts, and not told again to this page.
  EXPECT_TRUE(t.pendentes().empty());
  EXPECT_EQ(t.pendentes(true),
            (std::vector<std::string>{"registrada-00000001", "perdida-000000000001"}));
  EXPECT_EQ(t.contar({}, false).value(), Json::array());
  ASSERT_TRUE(t.chamar("ping", {}));
  EXPECT_EQ(t.falso.duvidas_de(t.falso.quantos() - 1), duvidas_nenhuma);

  // Stopped before the dialog was drawn, started again with the server gone: told from what was
  // kept; and again to a page loaded again before its dialog was drawn.
  t.reiniciar({.prazo = 300ms});
  t.falso.fechar();
  EXPECT_EQ(t.contar({}, false).value(), textos);
  EXPECT_EQ(t.contar({{"pagina_nova", true}}).value(), textos);
  EXPECT_TRUE(t.pendentes(true).empty());
  EXPECT_EQ(t.contar().value(), Json::array());
}

// A doubt settled and not yet shown keeps its place among the doubts: a thousand settled at once
// hold a new write back until the page has drawn them, and none is dropped meanwhile.
TEST(Terminal, SettledDoubtsNotYetShownCountAmongTheDoubts) {
  teste::PastaTemporaria pasta;
  PedidosPendentes pendentes;
  std::vector<PedidosPendentes::Contada> contadas;
  const auto pedido = [](const std::string& chave) {
    return PedidoPendente{chave, "venda_finalizar", "127.0.0.1:7420", "A venda", true, "", true};
  };
  for (std::size_t i = 0; i < pendentes_maximo; ++i) {
    const std::string chave = fmt::format("DuvidaConferida{:06}-1", i);
    ASSERT_EQ(pendentes.anotar(pasta.caminho(), pedido(chave)), Anotacao::nova);
    pendentes.concluir(chave);
    contadas.push_back({chave, Desfecho::nao_registrado, std::nullopt});
  }
  pendentes.contar(pasta.caminho(), contadas, pendentes.pagina());
  EXPECT_EQ(pendentes.anotar(pasta.caminho(), pedido("VendaNovaVendaNovaVenda-1")),
            Anotacao::cheia);
  ASSERT_EQ(pendentes.listar(pasta.caminho()).size(), pendentes_maximo);
  pendentes.mostrar(pasta.caminho(), {"DuvidaConferida000000"});
  EXPECT_EQ(pendentes.anotar(pasta.caminho(), pedido("VendaNovaVendaNovaVenda-1")), Anotacao::nova);
}

// A server of the earlier version names what a kept write recorded "registro": told all the same.
TEST(Terminal, WhatAnEarlierServerRecordedIsToldToo) {
  using namespace std::chrono_literals;
  TerminalFalso t({.prazo = 300ms});
  t.estado->token_terminal.trocar(std::string(48, 'a'));
  const Json pedido = {{"chave", "registrada-00000001"},
                       {"cmd", "venda_finalizar"},
                       {"servidor", "127.0.0.1:" + std::to_string(t.falso.porta)},
                       {"descricao", "A venda de R$ 79,90"},
                       {"feminino", true},
                       {"enviado_em", data_hoje() + " 10:31:05"},
                       {"declarada", true}};
  {
    std::ofstream arquivo(t.pasta.caminho() / "pedidos_pendentes.json");
    arquivo << Json::array({pedido}).dump();
  }
  t.falso.situacao =
      Json{{"registrada-00000001", {{"registrado", true}, {"registro", "Venda nº 8"}}}};
  EXPECT_EQ(t.contar({{"retidas", Json::array()}}).value(),
            Json({"A venda de R$ 79,90 enviada às 10:31 foi registrada (Venda nº 8)."}));
  EXPECT_TRUE(t.pendentes().empty());
}

// A write in doubt is told in the words of its area's row, from its arguments as the page sends
// them (the sale with the total the server would record), and so is where the clerk looks for it;
// a write whose row has none of its own, and a name that is no command, in the general words.
TEST(Terminal, AWriteInDoubtIsToldInItsAreasWords) {
  const Json item = {{"descricao", "Fone"}, {"qtd", 2}, {"valor_unit", 4500}, {"desconto", 500}};
  const auto venda = [&](int64_t desconto) {
    return Json{{"v",
                 {{"itens", {item, {{"descricao", "Capa"}, {"qtd", 1}, {"valor_unit", 990}}}},
                  {"desconto", desconto},
                  {"pagamentos", Json::array()}}}};
  };
  struct Caso {
    std::string cmd;
    Json args;
    std::string texto;
    bool feminino;
    std::string onde;
  };
  const std::string na_os = "Confira na OS.";
  const std::string no_caixa = "Confira no caixa do dia, em Financeiro.";
  const std::string antes = "Confira antes de repetir.";
  const Caso casos[] = {
      {"venda_finalizar", venda(1500), "A venda de R$ 79,90", true, "Confira em Vendas."},
      // One the server would refuse (a discount past its lines), or could not read: no total.
      {"venda_finalizar", venda(9991), "A venda", true, "Confira em Vendas."},
      {"venda_finalizar", {{"v", {{"itens", "Fone"}}}}, "A venda", true, "Confira em Vendas."},
      {"os_recebimento_adicionar",
       {{"osId", 3}, {"r", {{"valor", 5000}}}},
       "O pagamento de R$ 50,00 da OS",
       false,
       na_os},
      {"os_recebimento_adicionar", {{"r", {{"valor", -1}}}}, "O pagamento da OS", false, na_os},
      {"caixa_movimento",
       {{"valor", 123456}},
       "O lançamento de caixa de R$ 1.234,56",
       false,
       no_caixa},
      {"caixa_movimento", {{"valor", "12"}}, "O lançamento de caixa", false, no_caixa},
      {"caixa_movimento_excluir", {{"id", 1}}, "O pedido", false, no_caixa},
      {"os_criar", Json::object(), "A abertura da OS", true, "Confira na lista de OS."},
      {"os_mudar_status", Json::object(), "A mudança de status da OS", true, na_os},
      {"os_item_salvar", Json::object(), "O pedido", false, na_os},
      {"os_config_salvar", Json::object(), "O pedido", false,
       "Confira em Status e garantia, nas Configurações."},
      {"receber_baixar", Json::object(), "A baixa da conta a receber", true,
       "Confira nas contas a receber, em Financeiro."},
      {"pagar_baixar", Json::object(), "A baixa da conta a pagar", true,
       "Confira nas contas a pagar, em Financeiro."},
      {"compra_receber", Json::object(), "O recebimento da compra", false, "Confira em Compras."},
      {"compra_salvar", Json::object(), "O pedido", false, "Confira em Compras."},
      {"cliente_salvar", Json::object(), "O pedido", false, antes},
      {"venda_cancelar", Json::object(), "O pedido", false, antes},
      {"nada_disso", Json::object(), "O pedido", false, antes},
  };
  for (const Caso& c : casos) {
    const DescricaoEscrita d = pedido_descrever(c.cmd, c.args);
    EXPECT_EQ(d.texto, c.texto) << c.cmd << " " << c.args;
    EXPECT_EQ(d.feminino, c.feminino) << c.cmd << " " << c.args;
    EXPECT_EQ(pedido_onde_conferir(c.cmd), c.onde) << c.cmd;
  }
  // Every write of the service-order area (but its opening and its settings), the cash drawer and
  // the purchases is looked up where its area keeps it.
  for (const LinhaComando& l : tabela_comandos()) {
    if (l.efeito != Efeito::escrita) continue;
    const std::string_view nome = l.nome;
    const std::string_view onde = pedido_onde_conferir(nome);
    if (nome.starts_with("os_") && nome != "os_criar" && nome != "os_config_salvar") {
      EXPECT_EQ(onde, na_os) << nome;
    } else if (nome.starts_with("caixa_")) {
      EXPECT_EQ(onde, no_caixa) << nome;
    } else if (nome.starts_with("compra_")) {
      EXPECT_EQ(onde, "Confira em Compras.") << nome;
    }
  }
}

// ---- the direct commands on the server's side ----------------------------------------------

// The program alone keeps a keyed write noted until the page has shown it, with the write's answer
// kept in its own transaction: stopped after the commit, before the screen or even before the note
// of the answer, it tells the write at its next start from its own database, once; a write that
// never committed is told as not recorded; a key repeated runs nothing.
TEST(ProgramaSozinho, AWriteNeverShownIsToldAtTheNextStart) {
  // Alone, and before any mode was chosen (the commands run here then too).
  for (const std::string modo : {"local", ""}) {
    SCOPED_TRACE(modo);
    teste::PastaTemporaria pasta;
    auto estado = estado_preparar(pasta.caminho());
    {
      auto banco = estado->banco.travar();
      config_gravar(*banco, "sistema.modo", modo);
    }
    PoolTrabalhadores pool{2};
    auto chamador = std::make_unique<Chamador>(*estado, pool, encaixes_rede());
    const auto chamar = [&](const std::string& cmd, const Json& args,
                            const std::string& chave = "") {
      return teste::valor_de(chamador->chamar_e_esperar(cmd, args, chave));
    };
    const auto pendentes = [&](Json args = Json::object()) {
      return contar(*chamador, std::move(args)).value();
    };
    ASSERT_TRUE(chamar("auth_criar_admin", admin));
    const Json item = {{"tipo", "produto"},        {"nome", "Fone"},         {"preco", 4990},
                       {"controla_estoque", true}, {"comissionavel", false}, {"ativo", true},
                       {"estoque_inicial", 9}};
    const int64_t id = chamar("catalogo_salvar", {{"x", item}}).value();
    const Json venda = {
        {"v",
         {{"itens",
           {{{"catalogo_id", id}, {"descricao", "Fone"}, {"qtd", 1}, {"valor_unit", 4990}}}},
          {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", 4990}}}}}}};
    const std::string mostrada = "VendaMostradaVendaMostra";
    const std::string perdida = "VendaPerdidaVendaPerdida";
    const std::string sem_nota = "VendaSemNotaVendaSemNota";
    const Json primeira = chamar("venda_finalizar", venda, mostrada + "-1").value();
    ASSERT_TRUE(chamar("venda_finalizar", venda, perdida + "-1"));
    ASSERT_TRUE(chamar("venda_finalizar", venda, sem_nota + "-1"));
    // Shown: forgotten. The others wait while the page could still show them.
    Entrega<RespostaChamada> mostrou;
    comando_direto(*chamador, "rede_mostradas", {{"mostradas", {mostrada}}},
                   [&](RespostaChamada r) { mostrou.entregar(std::move(r)); });
    ASSERT_TRUE(mostrou.esperar());
    EXPECT_EQ(pendentes(), Json::array());

    // Kept in the database, not in a file beside it, the answer's note being the write's own
    // commit. And a write noted that never committed.
    EXPECT_FALSE(std::filesystem::exists(pasta.caminho() / "pedidos_pendentes.json"));
    {
      auto banco = estado->banco.travar();
      ASSERT_EQ(banco->preparar("SELECT COUNT(*) FROM respostas_locais").uma_linha().inteiro(0), 2);
      banco
          ->preparar(
              "INSERT INTO respostas_locais (chave, ordem, cmd, descricao, feminino, enviado_em, "
              "enviado_s) SELECT 'NuncaGravadaNuncaGravada-1', ordem + 10, cmd, descricao, "
              "feminino, enviado_em, enviado_s FROM respostas_locais WHERE chave = ?1")
          .com(sem_nota + "-1")
          .executar();
    }

    chamador = std::make_unique<Chamador>(*estado, pool, encaixes_rede());
    ASSERT_TRUE(chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
    const Json textos = pendentes();
    ASSERT_EQ(textos.size(), 3u) << textos.dump();
    const std::vector<std::string> fins = {" foi registrada (Venda nº 2).",
                                           " foi registrada (Venda nº 3).", " não foi registrada."};
    for (std::size_t i = 0; i < fins.size(); ++i) {
      const std::string texto = textos[i];
      EXPECT_TRUE(texto.starts_with("A venda de R$ 49,90 enviada às ")) << texto;
      EXPECT_TRUE(texto.ends_with(fins[i])) << texto;
    }
    EXPECT_EQ(pendentes(), Json::array());
    // The first sale's key again records nothing.
    EXPECT_EQ(chamar("venda_finalizar", venda, mostrada + "-1").value(), primeira);
    auto banco = estado->banco.travar();
    EXPECT_EQ(banco->preparar("SELECT COUNT(*) FROM vendas").uma_linha().inteiro(0), 3);
    EXPECT_EQ(banco->preparar("SELECT fisico FROM estoque_saldos WHERE catalogo_id = ?1")
                  .com(id)
                  .uma_linha()
                  .inteiro(0),
              6);
  }
}

TEST(ComandosRede, PortAndLocalState) {
  ServidorTeste s(false);
  const Json local = rede_local(*s.estado).value();
  EXPECT_EQ(local["modo"], "servidor");
  EXPECT_EQ(local["porta"], 0);
  EXPECT_EQ(local["rodando"], false);
  EXPECT_EQ(local["versao"], "1.0.0");
  EXPECT_TRUE(local["nome_computador"].is_string());

  EXPECT_EQ(rede_definir_porta(*s.estado, 7500).error(), texto_sessao_expirada);
  ASSERT_TRUE(s.local("auth_criar_admin", admin));
  EXPECT_EQ(rede_definir_porta(*s.estado, 1023).error(), "Use uma porta de 1024 a 65535.");
  for (uint16_t p : {1024, 65535}) EXPECT_TRUE(rede_definir_porta(*s.estado, p));
  // A running server keeps its port; the setting is what is reported.
  s.porta = servidor_iniciar(*s.estado, {.porta_descoberta = 0}).value();
  ASSERT_TRUE(rede_definir_porta(*s.estado, 7500));
  const Json depois = rede_local(*s.estado).value();
  EXPECT_EQ(depois["porta"], 7500);
  EXPECT_EQ(depois["rodando"], true);
  EXPECT_EQ(s.estado->servidor_porta.travar()->porta, s.porta);
  EXPECT_EQ(servidor_iniciar(*s.estado), s.porta);

  // The bridge reads the port before anything else.
  TerminalTeste t;
  EXPECT_TRUE(t.direto("rede_definir_porta", {{"porta", 65536}})
                  .error()
                  .starts_with("Parâmetro \"porta\""));
  EXPECT_TRUE(t.direto("rede_definir_porta", {{"porta", "7500"}})
                  .error()
                  .starts_with("Parâmetro \"porta\""));
}

TEST(ComandosRede, TerminalRowsNewestFirstAndActiveFor180Seconds) {
  SessoesServidor sessoes;
  sessoes.emplace("tok", {Sessao{"Ana", "ana", 1, Perfil::administrador}, "b", ""});
  const TerminalRegistro nove{"PC9", "10.0.0.9", "1.0.0", "2025-03-01 09:00:00", 1000};
  EXPECT_EQ(terminal_linha_montar("a", nove, sessoes, 1179)["ativo"], true);
  EXPECT_EQ(terminal_linha_montar("a", nove, sessoes, 1180)["ativo"], false);
  EXPECT_EQ(terminal_linha_montar("a", nove, sessoes, 900)["ativo"], true);
  EXPECT_EQ(terminal_linha_montar("a", nove, sessoes, 1000)["usuario"], nullptr);
  EXPECT_EQ(terminal_linha_montar("b", nove, sessoes, 1000)["usuario"], "Ana");

  ServidorTeste s(false);
  {
    auto sessoes_servidor = s.estado->sessoes.travar();
    auto terminais = s.estado->terminais.travar();
    terminais->registrar("a", nove, *sessoes_servidor);
    terminais->registrar("b", {"PC10", "10.0.0.10", "1.0.0", "2025-03-01 10:00:00", 4600},
                         *sessoes_servidor);
  }
  EXPECT_EQ(rede_terminais(*s.estado).error(), texto_sessao_expirada);
  ASSERT_TRUE(s.local("auth_criar_admin", admin));
  const Json linhas = rede_terminais(*s.estado).value();
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0]["nome"], "PC10");
  EXPECT_EQ(linhas[1]["nome"], "PC9");
  EXPECT_EQ(linhas[0]["ultimo"], "2025-03-01 10:00:00");
}

TEST(ComandosRede, FirewallRulesThroughPkexecAsArgv) {
  teste::PastaTemporaria pasta;
  const auto bin = pasta.caminho();
  const auto registro = bin / "chamadas.txt";
  auto script = [&](const char* nome, const std::string& corpo) {
    const auto caminho = bin / nome;
    std::ofstream(caminho) << "#!/bin/sh\n" << corpo;
    std::filesystem::permissions(caminho, std::filesystem::perms::owner_all);
  };
  // pkexec runs its argv as given; ufw records each argument on a line of its own.
  script("pkexec", "exec \"$@\"\n");
  script("ufw", "for a in \"$@\"; do echo \"[$a]\" >> '" + registro.string() +
                    "'; done\necho -- >> '" + registro.string() + "'\n");
  ASSERT_TRUE(firewall_abrir(7500, bin.string()));
  std::ifstream lido(registro);
  const std::string texto((std::istreambuf_iterator<char>(lido)), std::istreambuf_iterator<char>());
  EXPECT_EQ(texto,
            "[allow]\n[7500/tcp]\n[comment]\n[Zantu OS]\n--\n"
            "[allow]\n[7421/udp]\n[comment]\n[Zantu OS]\n--\n");

  script("ufw", "exit 1\n");
  EXPECT_EQ(firewall_abrir(7500, bin.string()).error(),
            "O sistema não permitiu alterar o Firewall (permissão negada?).");
  std::filesystem::remove(bin / "pkexec");
  EXPECT_EQ(firewall_abrir(7500, bin.string()).error(),
            "Não foi possível abrir o Firewall: pkexec não encontrado.");
  const auto vazia = bin / "vazia";
  std::filesystem::create_directory(vazia);
  EXPECT_TRUE(
      firewall_abrir(7500, vazia.string()).error().starts_with("Nenhum firewall conhecido"));

  ServidorTeste s(false);
  EXPECT_EQ(rede_firewall(*s.estado).error(), texto_sessao_expirada);
}

}  // namespace
}  // namespace zantu
