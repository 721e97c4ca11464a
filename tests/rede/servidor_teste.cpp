// The server as a terminal meets it: the HTTP interface with its refusals in order, the admission
// of callers, the registry and the session tokens, and the start of the server.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "apoio_rede.hpp"
#include "despacho/despachante.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/guardas.hpp"
#include "rede/protocolo.hpp"
#include "servicos/sistema/senhas.hpp"
#include "servicos/sistema/usuarios.hpp"

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace zantu {
namespace {

using teste::ServidorTeste;
using teste::terminal_1;
using teste::terminal_2;

const std::string ok_ping = R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})";

std::string resposta_erro(const std::string& texto) {
  return resposta_para_json(nullptr, texto, std::nullopt);
}

// The status of a request whose headers announce a body that is never sent.
int status_sem_corpo(uint16_t porta, const std::string& tipo, std::size_t tamanho) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in para{};
  para.sin_family = AF_INET;
  para.sin_port = htons(porta);
  para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const timeval espera{2, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
  const std::string pedido = "POST /api/chamar HTTP/1.1\r\nHost: x\r\nx-terminal: " + terminal_1 +
                             "\r\nContent-Type: " + tipo +
                             "\r\nContent-Length: " + std::to_string(tamanho) + "\r\n\r\n";
  int status = -1;
  char buf[256] = {};
  if (::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) == 0 &&
      ::write(fd, pedido.data(), pedido.size()) == static_cast<ssize_t>(pedido.size()) &&
      ::read(fd, buf, sizeof buf - 1) > 0) {
    std::sscanf(buf, "HTTP/1.1 %d", &status);
  }
  ::close(fd);
  return status;
}

TEST(ServidorHttp, RefusalsInTheirOrderAndTheAnswers) {
  ServidorTeste s;
  InfoServidor quem = info_servidor_montar(empresa_nome_atual(), s.porta);
  quem.chave = teste::chave_publica(s);
  const std::string json = "application/json";
  struct Caso {
    const char* descricao;
    std::string metodo, caminho;
    httplib::Headers cabecalhos;
    std::string tipo, corpo;
    int status;
    std::optional<std::string> resposta;  // the exact body, when it matters
  };
  const httplib::Headers terminal = {{"x-terminal", terminal_1}};
  std::string no_limite = R"({"cmd":"ping"})";
  no_limite.resize(corpo_pedido_maximo, ' ');
  const std::vector<Caso> casos = {
      {"no content type, before anything else", "POST", "/api/chamar", terminal, "", "{x", 415, {}},
      {"JSON before the record", "POST", "/api/chamar", terminal, json, "{\"cmd\":", 400, {}},
      {"a body of exactly the cap", "POST", "/api/chamar", terminal, json, no_limite, 200, ok_ping},
      {"no cmd", "POST", "/api/chamar", terminal, json, R"({"args":{}})", 422, {}},
      {"cmd not a text", "POST", "/api/chamar", terminal, json, R"({"cmd":1})", 422, {}},
      {"record before the terminal id", "POST", "/api/chamar", {}, json, R"({"cmd":1})", 422, {}},
      {"a browser page",
       "POST",
       "/api/chamar",
       {{"x-terminal", terminal_1}, {"Origin", "http://x"}},
       json,
       R"({"cmd":"ping"})",
       403,
       {}},
      {"a browser page asking who", "GET", "/api/info", {{"Origin", "null"}}, "", "", 403, {}},
      {"no terminal id",
       "POST",
       "/api/chamar",
       {},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro("Terminal sem identificação.")},
      {"a terminal id that is not plain ASCII",
       "POST",
       "/api/chamar",
       {{"x-terminal", "Balcão"}},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro("Terminal sem identificação.")},
      {"a terminal id the program never makes",
       "POST",
       "/api/chamar",
       {{"x-terminal", "t1"}},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro(texto_terminal_invalido)},
      {"a terminal id in capitals",
       "POST",
       "/api/chamar",
       {{"x-terminal", "00000000000000A1"}},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro(texto_terminal_invalido)},
      {"a terminal id of 8,008 characters",
       "POST",
       "/api/chamar",
       {{"x-terminal", std::string(8008, 'a')}},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro(texto_terminal_invalido)},
      {"ping without args, a +json type, an extra key", "POST", "/api/chamar", terminal,
       "application/vnd.x+json; charset=utf-8", R"({"cmd":"ping","x":5})", 200, ok_ping},
      {"an unknown token, even for ping",
       "POST",
       "/api/chamar",
       {{"x-terminal", terminal_2}, {"x-token", "abc"}},
       json,
       R"({"cmd":"ping"})",
       200,
       resposta_erro(texto_sessao_desconhecida)},
      {"a command's own error", "POST", "/api/chamar", terminal, json,
       R"({"cmd":"usuarios_listar","args":{}})", 200, resposta_erro(texto_sessao_expirada)},
      {"GET on the command route", "GET", "/api/chamar", {}, "", "", 405, {}},
      {"POST on the information route", "POST", "/api/info", {}, json, "{}", 405, {}},
      {"another path", "GET", "/", {}, "", "", 404, {}},
      {"who the server is", "GET", "/api/info", {}, "", "", 200, info_servidor_texto(quem)},
  };
  auto cli = s.cliente();
  for (const Caso& c : casos) {
    httplib::Request req;
    req.method = c.metodo;
    req.path = c.caminho;
    req.headers = c.cabecalhos;
    if (!c.tipo.empty()) req.headers.emplace("Content-Type", c.tipo);
    req.body = c.corpo;
    const auto r = cli.send(req);
    ASSERT_TRUE(r) << c.descricao;
    EXPECT_EQ(r->status, c.status) << c.descricao << ": " << r->body;
    if (c.resposta) {
      EXPECT_EQ(r->body, *c.resposta) << c.descricao;
      EXPECT_EQ(r->get_header_value("Content-Type"), "application/json") << c.descricao;
    }
  }
  // The type is judged before the size, and the size before the body is read.
  EXPECT_EQ(status_sem_corpo(s.porta, "text/plain", corpo_pedido_maximo + 1), 415);
  EXPECT_EQ(status_sem_corpo(s.porta, json, corpo_pedido_maximo + 1), 413);
  // Refused bodies and ids recorded nothing; the admitted requests did, the expired token's too.
  auto terminais = s.estado->terminais.travar();
  EXPECT_EQ(terminais->size(), 2u);
  EXPECT_TRUE(terminais->contains(terminal_1));
  EXPECT_TRUE(terminais->contains(terminal_2));
}

TEST(ServidorHttp, RegistryTakesTheFirstUsableHeaderValues) {
  ServidorTeste s;
  auto cli = s.cliente();
  httplib::Headers h = {{"x-terminal", terminal_1},
                        {"x-terminal", terminal_2},
                        {"x-nome", "Balcão"},
                        {"x-versao", "1.0.0"}};
  ASSERT_EQ(cli.Post("/api/chamar", h, R"({"cmd":"ping"})", "application/json")->body, ok_ping);
  const auto registros = [&] {
    std::vector<std::pair<std::string, TerminalRegistro>> v;
    s.estado->terminais.travar()->para_cada(
        [&](const std::string& id, const TerminalRegistro& r) { v.emplace_back(id, r); });
    return v;
  };
  auto v = registros();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].first, terminal_1);
  EXPECT_EQ(v[0].second.nome, "");
  EXPECT_EQ(v[0].second.ip, "127.0.0.1");
  EXPECT_EQ(v[0].second.versao, "1.0.0");
  // A name or version of any length costs the registry no more than 255 characters.
  h = {{"x-terminal", terminal_1}, {"x-nome", std::string(8000, 'n')}, {"x-versao", "1.0.0"}};
  ASSERT_EQ(cli.Post("/api/chamar", h, R"({"cmd":"ping"})", "application/json")->body, ok_ping);
  v = registros();
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].second.nome, std::string(255, 'n'));
}

// Executions straight through pedido_remoto_executar, as the route runs them.
struct Remoto {
  ServidorTeste& s;
  std::string terminal = terminal_1;
  std::expected<SucessoRemoto, std::string> operator()(const std::string& cmd,
                                                       const Json& args = {},
                                                       const std::string& token = "",
                                                       const std::string& ip = "127.0.0.1") {
    return pedido_remoto_executar(*s.estado, ip, {token, terminal, "PC", "1.0.0"}, cmd, args);
  }
};

TEST(ServidorRemoto, OutsideCallersAreRefusedBeforeAnythingIsRecorded) {
  ServidorTeste s(false);
  Remoto remoto{s};
  for (const char* ip : {"203.0.113.5", "8.8.8.8", "100.64.0.1", "::ffff:198.51.100.1"}) {
    EXPECT_EQ(remoto("ping", {}, "", ip).error(),
              "Acesso recusado: o servidor só atende computadores da rede local.");
  }
  EXPECT_TRUE(s.estado->terminais.travar()->empty());
  for (const char* ip : {"127.0.0.1", "192.168.0.9", "10.2.3.4", "172.20.0.1", "169.254.1.1", "::1",
                         "fe80::2", "::ffff:192.168.1.1"}) {
    EXPECT_TRUE(remoto("ping", {}, "", ip)) << ip;
  }
}

TEST(ServidorRemoto, FirstRunStepsBelongToTheServersOwnComputer) {
  ServidorTeste s(false);
  Remoto remoto{s};
  const Json admin = {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}};
  EXPECT_EQ(remoto("auth_criar_admin", admin).error(), texto_so_servidor);
  EXPECT_EQ(remoto("sistema_definir_modo", {{"modo", "local"}}).error(), texto_so_servidor);
  ASSERT_TRUE(s.local("auth_criar_admin", admin));
  // Once an administrator exists the service answers as it would anywhere.
  EXPECT_EQ(remoto("auth_criar_admin", admin).error(),
            "O administrador já foi criado. Entre com usuário e senha.");
  EXPECT_EQ(remoto("sistema_definir_modo", {{"modo", "local"}}).error(), texto_so_servidor);
}

TEST(ServidorRemoto, TokensAreMadeOnLoginAndDroppedByTheirOwnLogout) {
  ServidorTeste s(false);
  Remoto remoto{s};
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
  const Json credenciais = {{"login", "a"}, {"senha", "1234"}};
  auto r1 = remoto("auth_entrar", credenciais);
  auto r2 = remoto("auth_entrar", credenciais);
  ASSERT_TRUE(r1 && r2);
  EXPECT_EQ(r1->valor.valor()["login"], "a");
  ASSERT_TRUE(r1->token && r2->token);
  EXPECT_NE(*r1->token, *r2->token);
  for (const std::string& t : {*r1->token, *r2->token}) {
    EXPECT_EQ(t.size(), 48u);
    EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos);
  }
  // Every other answer carries no token; both tokens work.
  auto lista = remoto("usuarios_listar", {}, *r1->token);
  ASSERT_TRUE(lista);
  EXPECT_FALSE(lista->token);
  EXPECT_TRUE(remoto("usuarios_listar", {}, *r2->token));
  EXPECT_EQ(s.estado->sessoes.travar()->at(*r1->token).terminal_id, terminal_1);

  // A logout without a token removes nothing; one with a token removes only that one.
  EXPECT_EQ(remoto("auth_sair")->valor, Json(nullptr));
  EXPECT_EQ(s.estado->sessoes.travar()->size(), 2u);
  EXPECT_TRUE(remoto("auth_sair", {}, *r1->token));
  EXPECT_EQ(remoto("ping", {}, *r1->token).error(), texto_sessao_desconhecida);
  EXPECT_TRUE(remoto("ping", {}, *r2->token));
  // Without a token a guarded command gets the guard's own text, without the prefix.
  EXPECT_EQ(remoto("usuarios_listar").error(), texto_sessao_expirada);
  // The server's own session is untouched by all of it.
  EXPECT_EQ(sessao_local_copiar(*s.estado)->login, "a");
}

// The bytes the heap holds in live allocations, however the allocator keeps what was freed.
std::size_t heap_vivo() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#endif
}

TEST(ServidorRemoto, AFloodOfTerminalIdsLeavesTheRegistryAtItsBoundAndTheRealTerminalsListed) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const Json credenciais = {{"login", "ana"}, {"senha", "1234"}};
  // Three terminals of the shop, logged in, and one that logs in while the flood goes on.
  const std::vector<std::string> reais = {"00000000000000c1", "00000000000000c2",
                                          "00000000000000c3"};
  for (const std::string& id : reais) ASSERT_TRUE((Remoto{s, id}("auth_entrar", credenciais)));
  const std::string tardio = "00000000000000c4";
  const auto hex16 = [](uint64_t n) { return fmt::format("{:016x}", n); };
  // Past the bound once, so that what a full registry holds is in place before it is measured.
  Remoto anonimo{s};
  for (uint64_t i = 0; i < RegistroTerminais::limite_padrao; ++i) {
    anonimo.terminal = hex16(0xf000000000000000 + i);
    ASSERT_TRUE(anonimo("ping"));
  }
  const std::size_t antes = heap_vivo();
  std::future<std::expected<SucessoRemoto, std::string>> login;
  for (uint64_t i = 0; i < 100000; ++i) {
    anonimo.terminal = hex16(0xe000000000000000 + i);
    ASSERT_TRUE(anonimo("ping"));
    if (i == 1000) {
      login = std::async(std::launch::async, [&] {
        return Remoto{s, tardio}("auth_entrar", credenciais);
      });
    }
  }
  ASSERT_TRUE(login.get());
  EXPECT_EQ(s.estado->terminais.travar()->size(), RegistroTerminais::limite_padrao);
  const std::size_t depois = heap_vivo();
  EXPECT_LT(depois, antes + 4 * 1024 * 1024) << antes << " -> " << depois;

  const Json linhas = rede_terminais(*s.estado).value();
  EXPECT_EQ(linhas.size(), RegistroTerminais::limite_padrao);
  std::vector<std::string> reais_listados;
  for (const Json& l : linhas) {
    if (!l["usuario"].is_null()) {
      EXPECT_EQ(l["usuario"], "Ana") << l;
      reais_listados.push_back(l["id"]);
    }
  }
  std::sort(reais_listados.begin(), reais_listados.end());
  EXPECT_EQ(reais_listados, (std::vector<std::string>{reais[0], reais[1], reais[2], tardio}));
}

// One user's logins under 1,024 new ids, and then 100,000 requests from ids never seen: the user
// keeps only his newest sessions, another user's terminals keep theirs and stay listed, and a new
// terminal is listed too.
TEST(ServidorRemoto, OneUsersLoginsUnderNewIdsLeaveOtherUsersAndTheListAlone) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  ASSERT_TRUE(s.local("usuario_salvar", {{"u",
                                          {{"nome", "Bia"},
                                           {"login", "bia"},
                                           {"perfil", "atendente"},
                                           {"ativo", true},
                                           {"senha", "bia1"}}}}));
  const Json credenciais = {{"login", "ana"}, {"senha", "1234"}};
  const std::vector<std::string> reais = {"00000000000000c1", "00000000000000c2"};
  std::vector<std::string> tokens_reais;
  for (const std::string& id : reais) {
    const auto r = Remoto{s, id}("auth_entrar", credenciais);
    ASSERT_TRUE(r && r->token);
    tokens_reais.push_back(*r->token);
  }
  // Bia's logins, as many as from 1,024 computers (one real login's session copied under each id,
  // which is what the login would leave, without 1,024 password checks).
  const auto bia =
      Remoto{s, "00000000000000b0"}("auth_entrar", {{"login", "bia"}, {"senha", "bia1"}});
  ASSERT_TRUE(bia && bia->token);
  const SessaoServidor de_bia = s.estado->sessoes.travar()->at(*bia->token);
  const auto hex16 = [](uint64_t n) { return fmt::format("{:016x}", n); };
  Remoto outro{s};
  for (uint64_t i = 0; i < 1024; ++i) {
    outro.terminal = hex16(0xd000000000000000 + i);
    {
      auto sessoes = s.estado->sessoes.travar();
      SessaoServidor copia = de_bia;
      copia.terminal_id = outro.terminal;
      sessoes->emplace(sessao_token_gerar(), std::move(copia));
    }
    ASSERT_TRUE(outro("ping"));
  }
  EXPECT_EQ(s.estado->sessoes.travar()->size(), reais.size() + SessoesServidor::por_usuario_padrao);
  for (std::size_t i = 0; i < reais.size(); ++i) {
    EXPECT_TRUE((Remoto{s, reais[i]}("ping", {}, tokens_reais[i]))) << reais[i];
  }
  for (uint64_t i = 0; i < 100000; ++i) {
    outro.terminal = hex16(0xe000000000000000 + i);
    ASSERT_TRUE(outro("ping"));
  }
  const std::string novo = "00000000000000c3";
  ASSERT_TRUE((Remoto{s, novo}("ping")));
  const Json linhas = rede_terminais(*s.estado).value();
  EXPECT_EQ(linhas.size(), RegistroTerminais::limite_padrao);
  std::vector<std::string> listados;
  for (const Json& l : linhas) {
    if (l["id"].get<std::string>() < "00000000000000d0") listados.push_back(l["id"]);
    if (l["id"] == reais[0] || l["id"] == reais[1]) {
      EXPECT_EQ(l["usuario"], "Ana") << l;
    }
  }
  std::sort(listados.begin(), listados.end());
  EXPECT_EQ(listados, (std::vector<std::string>{reais[0], reais[1], novo}));
}

// A login's password check holds neither the database nor a worker of the server: while 32
// connections' wrong logins wait for their turns (two at a time), another terminal with a session
// lists its clients.
TEST(ServidorSenhas, WrongLoginsWaitTheirTurnWhileAnotherTerminalIsServed) {
  ServidorTeste s;
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  ASSERT_TRUE(s.local("cliente_salvar", {{"x", {{"nome", "Bia"}}}}));
  const auto postar = [&](const std::string& terminal, const std::string& token,
                          const std::string& cmd, const Json& args) {
    auto cli = s.cliente();
    cli.set_read_timeout(std::chrono::seconds(60));
    const auto r = cli.Post("/api/chamar", {{"x-terminal", terminal}, {"x-token", token}},
                            pedido_para_json(cmd, args), "application/json");
    return r ? json_ler(r->body) : Json("sem resposta");
  };
  const Json entrou = postar(terminal_2, "", "auth_entrar", {{"login", "ana"}, {"senha", "1234"}});
  ASSERT_TRUE(entrou["token"].is_string()) << entrou;
  const std::string token = entrou["token"];

  std::mutex m;
  std::condition_variable cv;
  bool soltar = false;
  int na_vez = 0;
  int maximo = 0;
  senhas_observar([&](OperacaoSenha, std::string_view) {
    std::unique_lock trava(m);
    maximo = std::max(maximo, ++na_vez);
    cv.wait(trava, [&] { return soltar; });
    --na_vez;
  });
  constexpr int conexoes = 32;
  std::atomic<int> respondidas = 0;
  std::vector<Json> respostas(conexoes);
  std::vector<std::thread> logins;
  const auto soltar_todas = [&] {
    {
      std::lock_guard trava(m);
      soltar = true;
    }
    cv.notify_all();
    for (auto& t : logins) t.join();
    logins.clear();
    senhas_observar(nullptr);
  };
  const struct Fim {
    std::function<void()> f;
    ~Fim() { f(); }
  } fim{soltar_todas};
  for (int i = 0; i < conexoes; ++i) {
    logins.emplace_back([&, i] {
      const std::string login = i < 4 ? "ana" : fmt::format("intruso{}", i);
      respostas[i] = postar(terminal_1, "", "auth_entrar", {{"login", login}, {"senha", "errada"}});
      ++respondidas;
    });
  }
  const auto ate = [](const std::function<bool()>& condicao) {
    for (int i = 0; i < 30000 && !condicao(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condicao();
  };
  ASSERT_TRUE(ate([&] {
    std::lock_guard trava(m);
    return na_vez == 2 && senhas_esperando() == conexoes - 2;
  }));

  const Json lista = postar(terminal_2, token, "clientes_listar", {{"busca", ""}});
  ASSERT_TRUE(lista.is_object()) << lista;
  EXPECT_EQ(lista["erro"], nullptr) << lista;
  EXPECT_EQ(lista["ok"].size(), 1u) << lista;
  EXPECT_EQ(senhas_esperando(), static_cast<std::size_t>(conexoes - 2));
  EXPECT_EQ(respondidas, 0);

  soltar_todas();
  for (const Json& r : respostas) EXPECT_EQ(r["erro"], "Usuário ou senha incorretos.") << r;
  EXPECT_EQ(maximo, 2);
}

// Per login and source: the sixth failure within five minutes is refused with no check, also
// with the right password, while the same user from another computer logs in.
TEST(ServidorSenhas, FailedLoginsAreHeldBackAtTheirOwnSourceOnly) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  ASSERT_TRUE(s.local("auth_sair"));
  relogio_fixar(relogio_agora());
  std::atomic<int> conferidas = 0;
  senhas_observar([&](OperacaoSenha, std::string_view) { ++conferidas; });
  Remoto remoto{s};
  const Json errada = {{"login", "ana"}, {"senha", "errada"}};
  const Json certa = {{"login", "ana"}, {"senha", "1234"}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(remoto("auth_entrar", errada, "", "192.168.0.66").error(),
              "Usuário ou senha incorretos.");
  }
  EXPECT_EQ(conferidas, 5);
  const std::string espera = "Muitas tentativas erradas. Aguarde 30 segundos e tente de novo.";
  EXPECT_EQ(remoto("auth_entrar", errada, "", "192.168.0.66").error(), espera);
  EXPECT_EQ(remoto("auth_entrar", certa, "", "192.168.0.66").error(), espera);
  EXPECT_EQ(conferidas, 5);
  EXPECT_TRUE((Remoto{s, terminal_2}("auth_entrar", certa, "", "192.168.0.10")));
  EXPECT_TRUE(s.local("auth_entrar", certa)) << "the server's own computer";
  senhas_observar(nullptr);
  relogio_fixar(std::nullopt);
}

// Holds every hash at its turn until let through, one by one or all at once, and notes the source
// of each turn in order.
class Comporta {
 public:
  Comporta() {
    senhas_observar([this](OperacaoSenha, std::string_view origem) {
      std::unique_lock t(m_);
      vezes_.emplace_back(origem);
      ++retidas_;
      cv_.wait(t, [&] { return todas_ || passes_ > 0; });
      if (!todas_) --passes_;
      --retidas_;
    });
  }
  ~Comporta() {
    soltar_todas();
    senhas_observar(nullptr);
  }
  Comporta(const Comporta&) = delete;

  // Until `retidas` hashes are held at their turn and `esperando` wait for one; the queue tells no
  // one when a hash comes to wait, so it is looked at again and again.
  bool ate(int retidas, std::size_t esperando) {
    std::unique_lock t(m_);
    for (int i = 0; i < 60000; ++i) {
      if (retidas_ == retidas && senhas_esperando() == esperando) return true;
      cv_.wait_for(t, std::chrono::milliseconds(1));
    }
    return false;
  }
  void soltar(int n) {
    {
      std::lock_guard t(m_);
      passes_ += n;
    }
    cv_.notify_all();
  }
  void soltar_todas() {
    {
      std::lock_guard t(m_);
      todas_ = true;
    }
    cv_.notify_all();
  }
  std::vector<std::string> vezes() {
    std::lock_guard t(m_);
    return vezes_;
  }
  // Lets every hash through when the scope ends, before the threads declared ahead of it join.
  struct Soltura {
    Comporta& c;
    ~Soltura() { c.soltar_todas(); }
  };

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int retidas_ = 0;
  int passes_ = 0;
  bool todas_ = false;
  std::vector<std::string> vezes_;
};

// The terminals of a load test on one address log in at the same moment with the right password:
// none of them is a failure, so none is held back.
TEST(ServidorSenhas, SixteenRightLoginsAtOnceFromOneAddressAllGetIn) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  constexpr int juntas = 16;
  std::vector<std::expected<SucessoRemoto, std::string>> respostas(juntas);
  {
    Comporta comporta;
    std::vector<std::jthread> logins;
    const Comporta::Soltura soltura{comporta};
    for (int i = 0; i < juntas; ++i) {
      logins.emplace_back([&, i] {
        respostas[i] = Remoto{s, fmt::format("{:016x}", 0xa0 + i)}(
            "auth_entrar", {{"login", "ana"}, {"senha", "1234"}}, "", "192.168.0.20");
      });
    }
    ASSERT_TRUE(comporta.ate(2, juntas - 2));
    comporta.soltar_todas();
  }
  for (const auto& r : respostas) {
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE(r->token);
  }
  EXPECT_EQ(s.estado->sessoes.travar()->size(), static_cast<std::size_t>(juntas));
}

// The checks of one login from computers that never logged in are held, all addresses together, to
// its rate: five at once, then one per moment of the rate as the clock moves, those that would wait
// more than a second refused at once; a computer that logged in before is checked at once
// meanwhile, its right password let in.
TEST(ServidorSenhas, OneLoginsChecksFromManyAddressesAreHeldToItsRate) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const Json certa = {{"login", "ana"}, {"senha", "1234"}};
  const std::string conhecido = "192.168.0.10";
  ASSERT_TRUE((Remoto{s, terminal_2}("auth_entrar", certa, "", conhecido)));
  const auto base = std::chrono::steady_clock::now();
  std::atomic<int64_t> passado_ms = 0;
  senhas_relogio([&] { return base + std::chrono::milliseconds(passado_ms.load()); });
  std::atomic<int> conferidas = 0;
  senhas_observar([&](OperacaoSenha, std::string_view) { ++conferidas; });
  const auto passar = [&](int64_t ms) {
    passado_ms += ms;
    senhas_relogio_mudou();
  };
  std::atomic<int> respondidas = 0;
  const auto ate = [&](int n, std::size_t esperando, int prontas) {
    for (int i = 0; i < 60000; ++i) {
      if (conferidas == n && senhas_esperando() == esperando && respondidas == prontas) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  };
  constexpr int tentativas = 10;
  // Two wait a second at most for their moments, behind the five of the burst.
  constexpr int aguardam = 2;
  constexpr int recusadas = tentativas - senhas_rajada_login - aguardam;
  std::vector<std::expected<SucessoRemoto, std::string>> erradas(tentativas);
  {
    std::vector<std::jthread> threads;
    // Before the threads are joined: those still waiting go on by the real clock.
    const struct Fim {
      ~Fim() {
        senhas_relogio(nullptr);
        senhas_observar(nullptr);
      }
    } fim;
    for (int i = 0; i < tentativas; ++i) {
      threads.emplace_back([&, i] {
        erradas[i] = Remoto{s, fmt::format("{:016x}", 0xc0 + i)}(
            "auth_entrar", {{"login", "ANA"}, {"senha", "errada"}}, "",
            fmt::format("192.168.1.{}", i + 1));
        ++respondidas;
      });
    }
    ASSERT_TRUE(ate(senhas_rajada_login, aguardam, senhas_rajada_login + recusadas));
    const auto entrada = Remoto{s, terminal_2}("auth_entrar", certa, "", conhecido);
    EXPECT_TRUE(entrada) << entrada.error();
    const int certas = 1;
    passar(senhas_intervalo_login.count() - 1);
    EXPECT_TRUE(ate(senhas_rajada_login + certas, aguardam, senhas_rajada_login + recusadas));
    passar(1);
    EXPECT_TRUE(
        ate(senhas_rajada_login + certas + 1, aguardam - 1, senhas_rajada_login + recusadas + 1));
    passar(senhas_intervalo_login.count());
    EXPECT_TRUE(ate(tentativas - recusadas + certas, 0, tentativas));
  }
  EXPECT_EQ(std::count_if(erradas.begin(), erradas.end(),
                          [](const auto& r) { return r.error() == texto_senhas_ritmo; }),
            recusadas);
  EXPECT_EQ(
      std::count_if(erradas.begin(), erradas.end(),
                    [](const auto& r) { return r.error() == "Usuário ou senha incorretos."; }),
      tentativas - recusadas);
}

// Wrong logins under a new name each time pass the count of each login: the source's own count
// holds them back after twenty checks, whatever the name, and no other source.
TEST(ServidorSenhas, WrongLoginsUnderFreshNamesAreHeldBackAtTheirSource) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  relogio_fixar(relogio_agora());
  std::atomic<int> conferidas = 0;
  senhas_observar([&](OperacaoSenha, std::string_view) { ++conferidas; });
  Remoto remoto{s};
  const std::string espera = "Muitas tentativas erradas. Aguarde 30 segundos e tente de novo.";
  int incorretos = 0;
  int retidos = 0;
  for (int i = 0; i < 200; ++i) {
    const auto r =
        remoto("auth_entrar", {{"login", fmt::format("intruso{}", i)}, {"senha", "errada"}}, "",
               "192.168.0.66");
    ASSERT_FALSE(r);
    incorretos += r.error() == "Usuário ou senha incorretos.";
    retidos += r.error() == espera;
  }
  EXPECT_EQ(incorretos, static_cast<int>(TentativasLogin::falhas_maximas_origem));
  EXPECT_EQ(retidos, 200 - incorretos);
  EXPECT_EQ(conferidas, incorretos);
  const Json certa = {{"login", "ana"}, {"senha", "1234"}};
  EXPECT_EQ(remoto("auth_recuperar", {{"login", "ana"}, {"chave", "x"}, {"nova", "n0va"}}, "",
                   "192.168.0.66")
                .error(),
            espera);
  EXPECT_EQ(remoto("auth_entrar", certa, "", "192.168.0.66").error(), espera);
  EXPECT_TRUE((Remoto{s, terminal_2}("auth_entrar", certa, "", "192.168.0.10")));
  senhas_observar(nullptr);
  relogio_fixar(std::nullopt);
}

// The turns go round the sources: however many checks one source has waiting, another computer's
// login waits for at most one of them; and past its share a source's check is refused at once.
TEST(ServidorSenhas, ASourcesQueueNeverStandsInFrontOfAnotherComputersLogin) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const std::string atacante = "192.168.0.66";
  const std::string real = "192.168.0.10";
  constexpr int fila = static_cast<int>(senhas_por_origem);
  std::vector<std::expected<SucessoRemoto, std::string>> erradas(fila);
  std::expected<SucessoRemoto, std::string> entrada;
  {
    Comporta comporta;
    std::vector<std::jthread> threads;
    const Comporta::Soltura soltura{comporta};
    for (int i = 0; i < fila; ++i) {
      threads.emplace_back([&, i] {
        erradas[i] =
            Remoto{s}("auth_entrar", {{"login", fmt::format("intruso{}", i)}, {"senha", "errada"}},
                      "", atacante);
      });
    }
    ASSERT_TRUE(comporta.ate(2, fila - 2));
    EXPECT_EQ(
        Remoto{s}("auth_entrar", {{"login", "mais"}, {"senha", "errada"}}, "", atacante).error(),
        texto_senhas_ocupadas);
    threads.emplace_back([&] {
      entrada =
          Remoto{s, terminal_2}("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}, "", real);
    });
    ASSERT_TRUE(comporta.ate(2, fila - 1));
    comporta.soltar(2);
    ASSERT_TRUE(comporta.ate(2, fila - 3));
    const std::vector<std::string> vezes = comporta.vezes();
    ASSERT_EQ(vezes.size(), 4u);
    // The two turns after the first two: one more of the other source's, and the login's.
    EXPECT_EQ(std::count(vezes.begin(), vezes.begin() + 2, real), 0);
    EXPECT_EQ(std::count(vezes.begin() + 2, vezes.end(), real), 1);
    comporta.soltar_todas();
  }
  ASSERT_TRUE(entrada) << entrada.error();
  for (const auto& r : erradas) EXPECT_EQ(r.error(), "Usuário ou senha incorretos.");
}

// The queue is bounded in all: when it is full, the source with the most waiting gives up its
// newest check for a source that has fewer.
TEST(ServidorSenhas, AFullQueueTakesThePlaceFromTheSourceWithTheMostWaiting) {
  std::mutex m;
  std::condition_variable cv;
  int retidas = 0;
  bool soltar = false;
  // The checks are let through without their hashes, which this test does not need.
  struct SemHash {};
  senhas_observar([&](OperacaoSenha, std::string_view) {
    std::unique_lock t(m);
    ++retidas;
    cv.wait(t, [&] { return soltar; });
    throw SemHash{};
  });
  std::mutex mr;
  std::map<std::string, int> recusadas;
  const auto libertar = [&] {
    {
      std::lock_guard t(m);
      soltar = true;
    }
    cv.notify_all();
  };
  std::vector<std::jthread> threads;
  const struct Fim {
    std::function<void()> f;
    ~Fim() { f(); }
  } fim{[&] {
    libertar();
    for (auto& t : threads) {
      if (t.joinable()) t.join();
    }
    senhas_observar(nullptr);
  }};
  const auto conferir = [&](const std::string& origem) {
    threads.emplace_back([&, origem] {
      try {
        senha_conferir_na_vez(origem, "x", hash_ficticio);
      } catch (const Falha& f) {
        EXPECT_EQ(std::string(f.what()), texto_senhas_ocupadas);
        std::lock_guard t(mr);
        ++recusadas[origem];
      } catch (const SemHash&) {
      }
    });
  };
  const auto ate = [&](std::size_t esperando) {
    for (int i = 0; i < 60000 && senhas_esperando() != esperando; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return senhas_esperando() == esperando;
  };
  const int cheia = static_cast<int>(senhas_esperando_maximo);
  const int por_origem = static_cast<int>(senhas_por_origem);
  for (std::size_t i = 0; i < senhas_vezes; ++i) conferir("10.0.0.0");
  const auto retidas_sao = [&](int n) {
    std::lock_guard t(m);
    return retidas == n;
  };
  for (int i = 0; i < 60000 && !retidas_sao(static_cast<int>(senhas_vezes)); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(retidas_sao(static_cast<int>(senhas_vezes)));
  // Sources of a full share each, up to the bound.
  int esperando = 0;
  for (int o = 1; esperando + por_origem <= cheia - 2; ++o) {
    for (int i = 0; i < por_origem; ++i) conferir(fmt::format("10.0.0.{}", o));
    esperando += por_origem;
    ASSERT_TRUE(ate(esperando));
  }
  while (esperando < cheia) {
    conferir("10.0.1.1");
    ASSERT_TRUE(ate(++esperando));
  }
  conferir("10.0.2.2");  // takes the place of 10.0.0.1's newest
  const auto alguma_recusada = [&] {
    std::lock_guard t(mr);
    return !recusadas.empty();
  };
  for (int i = 0; i < 60000 && !alguma_recusada(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(ate(esperando));
  {
    std::lock_guard t(mr);
    EXPECT_EQ(recusadas, (std::map<std::string, int>{{"10.0.0.1", 1}}));
  }
  libertar();
  for (auto& t : threads) t.join();
  EXPECT_EQ(senhas_esperando(), 0u);
}

// A terminal's new user sent again under its key is answered as the first run was, without
// another hash and without a second user.
TEST(ServidorSenhas, ARepeatedSaveOfAPasswordGetsTheKeptAnswer) {
  ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const auto entrou = Remoto{s}("auth_entrar", {{"login", "ana"}, {"senha", "1234"}});
  ASSERT_TRUE(entrou && entrou->token);
  std::atomic<int> hashes = 0;
  senhas_observar([&](OperacaoSenha, std::string_view) { ++hashes; });
  MemoriaRepeticoes memoria;
  const CabecalhosPedido cab{*entrou->token, terminal_1, "PC", "1.0.0", std::string(20, 'k')};
  const Json novo = {{"u",
                      {{"nome", "Téc"},
                       {"login", "tec"},
                       {"perfil", "tecnico"},
                       {"ativo", true},
                       {"senha", "tec1"}}}};
  std::vector<Json> ids;
  for (int i = 0; i < 2; ++i) {
    const auto r =
        pedido_remoto_executar(*s.estado, "127.0.0.1", cab, "usuario_salvar", novo, &memoria);
    ASSERT_TRUE(r) << i << ": " << r.error();
    ids.push_back(r->valor.valor());
  }
  senhas_observar(nullptr);
  EXPECT_EQ(ids[0], ids[1]);
  EXPECT_EQ(hashes, 1);
  auto banco = s.estado->banco.travar();
  EXPECT_EQ(banco->preparar("SELECT COUNT(*) FROM usuarios").uma_linha().inteiro(0), 2);
}

// A login through the server's HTTP interface from this computer, with the computer key `chave`
// when not empty: its answer's error (empty on success) and the computer key the answer gave.
struct EntradaHttp {
  std::string erro;
  std::string chave;
};
EntradaHttp entrar_http(ServidorTeste& s, const std::string& terminal, const std::string& chave,
                        const std::string& senha = "1234") {
  auto cliente = s.cliente();
  httplib::Headers cabecalhos{{"x-terminal", terminal}};
  if (!chave.empty()) cabecalhos.emplace(std::string(cabecalho_computador), chave);
  const auto r = cliente.Post("/api/chamar", cabecalhos,
                              pedido_para_json("auth_entrar", {{"login", "ana"}, {"senha", senha}}),
                              "application/json");
  if (!r) return {"sem resposta", ""};
  const auto lida = resposta_ler(r->body);
  if (!lida) return {lida.error(), ""};
  return {lida->erro.value_or(""), r->get_header_value(std::string(cabecalho_computador))};
}

// The server stopped and started again on the same data folder, as after the computer was off.
void reiniciar(ServidorTeste& s) {
  servidor_parar(*s.estado);
  s.estado.reset();
  s.estado = estado_preparar(s.pasta.caminho());
  s.porta = servidor_iniciar(*s.estado, {.porta_descoberta = 0}).value();
}

// A computer a login succeeded at gets a key, and is known by it after the server restarts: while
// guesses of its login from other addresses hold every unknown computer to the login's rate, its
// right password is let in at once (and it is given no new key).
TEST(ServidorComputadores, AKnownComputerIsLetInAfterARestartWhileOthersGuessItsLogin) {
  ServidorTeste s;
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const EntradaHttp primeira = entrar_http(s, terminal_1, "");
  ASSERT_EQ(primeira.erro, "");
  ASSERT_TRUE(chave_computador_valida(primeira.chave));
  reiniciar(s);

  const auto base = std::chrono::steady_clock::now();
  senhas_relogio([base] { return base; });
  std::vector<std::jthread> esperando;
  {
    const struct Fim {
      ~Fim() { senhas_relogio(nullptr); }
    } fim;
    const Json errada = {{"login", "ana"}, {"senha", "errada"}};
    for (int i = 0; i < senhas_rajada_login; ++i) {
      EXPECT_EQ((Remoto{s}("auth_entrar", errada, "", fmt::format("192.168.1.{}", i + 1))).error(),
                "Usuário ou senha incorretos.");
    }
    // Two more wait for their moments, which the frozen clock never brings.
    for (int i = 0; i < 2; ++i) {
      esperando.emplace_back([&s, &errada, i] {
        (void)Remoto{s}("auth_entrar", errada, "", fmt::format("192.168.2.{}", i + 1));
      });
    }
    for (int i = 0; i < 10000 && senhas_esperando() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(senhas_esperando(), 2u);
    // This computer without its key is one more unknown computer, held to the rate.
    EXPECT_EQ(entrar_http(s, terminal_1, "").erro, texto_senhas_ritmo);
    std::string outra = primeira.chave;
    outra[5] = outra[5] == '0' ? '1' : '0';
    EXPECT_EQ(entrar_http(s, terminal_1, outra).erro, texto_senhas_ritmo);
    const EntradaHttp conhecida = entrar_http(s, terminal_1, primeira.chave);
    EXPECT_EQ(conhecida.erro, "");
    EXPECT_EQ(conhecida.chave, "");
  }
  esperando.clear();
}

// A known computer's wrong guesses hold back its own login and no other computer's; the
// administrator sees it among the terminals and forgets it, and its key is then worth nothing.
TEST(ServidorComputadores, AKnownComputersGuessesAreItsOwnAndTheAdministratorForgetsIt) {
  ServidorTeste s;
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const std::string chave = entrar_http(s, terminal_1, "").chave;
  ASSERT_TRUE(chave_computador_valida(chave));
  for (std::size_t i = 0; i < TentativasLogin::falhas_maximas; ++i) {
    EXPECT_EQ(entrar_http(s, terminal_1, chave, "errada").erro, "Usuário ou senha incorretos.");
  }
  EXPECT_EQ(entrar_http(s, terminal_1, chave).erro, texto_tentativas(30));
  // The same address without the key is another computer, which logs in and gets a key of its own.
  const EntradaHttp outra = entrar_http(s, terminal_2, "");
  EXPECT_EQ(outra.erro, "");
  EXPECT_TRUE(chave_computador_valida(outra.chave));
  EXPECT_NE(outra.chave, chave);

  ASSERT_TRUE(s.local("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}));
  const auto linhas = rede_terminais(*s.estado);
  ASSERT_TRUE(linhas) << linhas.error();
  std::map<std::string, Json> por_terminal;
  for (const Json& l : *linhas) por_terminal[l["id"].get<std::string>()] = l["computador"];
  ASSERT_EQ(por_terminal.size(), 2u);
  ASSERT_TRUE(por_terminal[terminal_1].is_number_integer());
  ASSERT_TRUE(por_terminal[terminal_2].is_number_integer());
  const int64_t id = por_terminal[terminal_1].get<int64_t>();
  ASSERT_TRUE(rede_computador_esquecer(*s.estado, id));
  EXPECT_EQ(rede_computador_esquecer(*s.estado, id).error(),
            "Este computador já não era conhecido.");
  EXPECT_FALSE(s.estado->computadores.travar()->achar(chave));
  EXPECT_TRUE(s.estado->computadores.travar()->achar(outra.chave));
  const auto depois = rede_terminais(*s.estado);
  ASSERT_TRUE(depois);
  for (const Json& l : *depois) {
    EXPECT_EQ(l["computador"].is_null(), l["id"] == terminal_1) << l.dump();
  }
  // A login that comes with a forgotten key gets a new one.
  EXPECT_TRUE(chave_computador_valida(entrar_http(s, terminal_1, chave).chave));
}

TEST(ServidorInicio, StartsOnceAndAnotherProcessCannotShareThePort) {
  ServidorTeste s;
  EXPECT_EQ(servidor_iniciar(*s.estado), s.porta);
  EXPECT_EQ(s.estado->servidor_porta.travar()->porta, s.porta);
  ASSERT_TRUE(servidor_porta_descoberta(*s.estado));

  ServidorTeste outro(false);
  {
    auto banco = outro.estado->banco.travar();
    config_gravar(*banco, "rede.porta", std::to_string(s.porta));
  }
  const auto r =
      servidor_iniciar(*outro.estado, {.porta_descoberta = *servidor_porta_descoberta(*s.estado)});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Não foi possível abrir a porta " + std::to_string(s.porta) +
                           " (outro programa usando?): Address already in use (os error 98)");
  EXPECT_FALSE(outro.estado->servidor_porta.travar()->porta);

  // A server whose discovery port is taken still serves, without discovery.
  {
    auto banco = outro.estado->banco.travar();
    config_gravar(*banco, "rede.porta", "0");
  }
  ASSERT_TRUE(
      servidor_iniciar(*outro.estado, {.porta_descoberta = *servidor_porta_descoberta(*s.estado)}));
  EXPECT_FALSE(servidor_porta_descoberta(*outro.estado));

  // Stopped, the port is free again and nothing is recorded.
  servidor_parar(*s.estado);
  EXPECT_FALSE(s.estado->servidor_porta.travar()->porta);
  auto de_novo = tcp_escutar(s.porta, 1);
  ASSERT_TRUE(de_novo) << de_novo.error();
  socket_fechar(de_novo->descritor);
}

// The answers a server prunes give their pages back to the disk: a database still small at start
// is switched to it (a large one only when much of it is free, the switch writing the whole file).
TEST(ServidorInicio, TheDatabaseOfASmallShopGivesFreedPagesBack) {
  ServidorTeste s;
  // Switched off the start-up's road, on a thread of the running server.
  const auto modo = [&] {
    auto banco = s.estado->banco.travar();
    return banco->preparar("PRAGMA auto_vacuum").uma_linha().inteiro(0);
  };
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (modo() != 2 && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(modo(), 2);
}

TEST(ServidorInicio, TheAnnouncedNameIsKeptAndRefreshed) {
  ServidorTeste s(false);
  {
    auto banco = s.estado->banco.travar();
    config_gravar(*banco, "empresa.nome_fantasia", "Assistência Zé");
  }
  const std::string chave = teste::chave_publica(s);
  s.porta = servidor_iniciar(*s.estado, {.porta_descoberta = 0}).value();
  auto cli = s.cliente();
  EXPECT_EQ(cli.Get("/api/info")->body,
            R"({"produto":"zevuruz","versao":"1.0.0","empresa":"Assistência Zé","porta":)" +
                std::to_string(s.porta) + R"(,"chave":")" + chave + R"("})");
  // Saving the company record changes what is announced at once...
  const auto salvo = s.local("empresa_salvar", {{"e", {{"nome_fantasia", " Oficina Nova "}}}});
  ASSERT_TRUE(salvo) << salvo.error();
  EXPECT_NE(cli.Get("/api/info")->body.find("\"empresa\":\"Oficina Nova\""), std::string::npos);
  // ...and /api/info does not wait for a command that holds the database.
  auto banco = s.estado->banco.travar();
  empresa_nome_atualizar("Outro Nome");
  EXPECT_NE(cli.Get("/api/info")->body.find("\"empresa\":\"Outro Nome\""), std::string::npos);
}

}  // namespace
}  // namespace zantu
