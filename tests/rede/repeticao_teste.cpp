// A forwarded write runs once per request key: the answers kept in the database with their writes
// (repeats, the same key with another request, the bounds, what survives the server's sessions),
// the memory of the commands kept in memory (repeats that wait for a run, the bounds), the key on
// the server's route, and which commands count as reads.
#include <arpa/inet.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "apoio_rede.hpp"
#include "despacho/chamar.hpp"
#include "despacho/pendentes.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/migracoes.hpp"
#include "rede/protocolo.hpp"
#include "rede/repeticao.hpp"

namespace zantu {
namespace {

using Relogio = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A command that counts its runs and answers the run's number (and a token on the first).
struct Contador {
  std::atomic<int> vezes = 0;
  std::function<ResultadoRemoto()> sucesso() {
    return [this]() -> ResultadoRemoto {
      const int n = ++vezes;
      return SucessoRemoto{Json(n), n == 1 ? std::optional<std::string>("tok") : std::nullopt};
    };
  }
  std::function<ResultadoRemoto()> erro(std::string texto) {
    return [this, texto]() -> ResultadoRemoto {
      ++vezes;
      return std::unexpected(texto);
    };
  }
};

const std::string chave_a(32, 'a');
const std::string chave_b(32, 'b');
const std::string venda = pedido_impressao("venda_finalizar", {{"v", 1}});

TEST(MemoriaRepeticoes, ARepeatGetsTheKeptAnswerWithoutRunningAgain) {
  MemoriaRepeticoes memoria;
  Contador c;
  const ResultadoRemoto primeira = memoria.uma_vez("t1", chave_a, venda, c.sucesso());
  ASSERT_TRUE(primeira);
  const ResultadoRemoto repetida = memoria.uma_vez("t1", chave_a, venda, c.sucesso());
  ASSERT_TRUE(repetida);
  EXPECT_EQ(c.vezes, 1);
  // The same value and the same token: a repeated login answers the session it made.
  EXPECT_EQ(repetida->valor, Json(1));
  EXPECT_EQ(repetida->token, "tok");

  // An error is an answer too.
  const ResultadoRemoto falhou = memoria.uma_vez("t1", chave_b, venda, c.erro("Estoque acabou."));
  EXPECT_EQ(memoria.uma_vez("t1", chave_b, venda, c.sucesso()).error(), "Estoque acabou.");
  EXPECT_EQ(c.vezes, 2);

  // A key comes back only with its own request; another terminal's keys are its own; no key, no
  // memory.
  EXPECT_EQ(
      memoria.uma_vez("t1", chave_a, pedido_impressao("venda_finalizar", {{"v", 2}}), c.sucesso())
          .error(),
      texto_chave_reusada);
  EXPECT_EQ(
      memoria.uma_vez("t1", chave_a, pedido_impressao("venda_cancelar", {{"v", 1}}), c.sucesso())
          .error(),
      texto_chave_reusada);
  EXPECT_EQ(c.vezes, 2);
  EXPECT_EQ(memoria.uma_vez("t2", chave_a, venda, c.sucesso())->valor, Json(3));
  EXPECT_EQ(memoria.uma_vez("", chave_a, venda, c.sucesso())->valor, Json(4));
  EXPECT_EQ(memoria.uma_vez("t1", "", venda, c.sucesso())->valor, Json(5));
  EXPECT_EQ(memoria.uma_vez("t1", "", venda, c.sucesso())->valor, Json(6));
  EXPECT_EQ(memoria.guardadas(), 4u);
}

TEST(MemoriaRepeticoes, ARepeatDuringTheFirstRunWaitsForItAndNoLockIsHeldMeanwhile) {
  MemoriaRepeticoes memoria;
  std::promise<void> liberar;
  std::shared_future<void> liberado = liberar.get_future().share();
  std::promise<void> comecou;
  std::atomic<int> vezes = 0;
  const auto lenta = [&]() -> ResultadoRemoto {
    ++vezes;
    comecou.set_value();
    liberado.wait();
    return SucessoRemoto{Json("venda 7"), std::nullopt};
  };
  auto primeira =
      std::async(std::launch::async, [&] { return memoria.uma_vez("t1", chave_a, venda, lenta); });
  comecou.get_future().wait();
  auto repetida =
      std::async(std::launch::async, [&] { return memoria.uma_vez("t1", chave_a, venda, lenta); });
  // Other requests go on while the first runs, the memory's counters included.
  Contador c;
  EXPECT_EQ(memoria.uma_vez("t1", chave_b, venda, c.sucesso())->valor, Json(1));
  EXPECT_EQ(memoria.guardadas(), 1u);
  EXPECT_EQ(repetida.wait_for(50ms), std::future_status::timeout);

  liberar.set_value();
  EXPECT_EQ(primeira.get()->valor, Json("venda 7"));
  EXPECT_EQ(repetida.get()->valor, Json("venda 7"));
  EXPECT_EQ(vezes, 1);
}

TEST(MemoriaRepeticoes, KeptAnswersAreBoundedInNumberAgeAndBytes) {
  auto agora = Relogio::time_point{} + 1h;
  const auto relogio = [&] { return agora; };
  const std::string chaves[] = {std::string(16, '1'), std::string(16, '2'), std::string(16, '3'),
                                std::string(16, '4')};
  Contador c;
  const auto kept = [&](MemoriaRepeticoes& m, const char* terminal, const std::string& chave) {
    const int antes = c.vezes;
    m.uma_vez(terminal, chave, venda, c.sucesso());
    return c.vezes == antes;
  };

  // By number, per terminal: the oldest goes first, other terminals keep theirs.
  {
    MemoriaRepeticoes m({.por_terminal = 3}, relogio);
    for (const auto& k : chaves) m.uma_vez("t1", k, venda, c.sucesso());
    m.uma_vez("t2", chaves[0], venda, c.sucesso());
    EXPECT_EQ(m.guardadas(), 4u);
    EXPECT_TRUE(kept(m, "t2", chaves[0]));
    EXPECT_TRUE(kept(m, "t1", chaves[3]));
    EXPECT_TRUE(kept(m, "t1", chaves[1]));
    EXPECT_FALSE(kept(m, "t1", chaves[0]));  // dropped; ran again and is kept anew
  }
  // By age, counted from the end of the run.
  {
    MemoriaRepeticoes m({.idade = 600s}, relogio);
    m.uma_vez("t1", chaves[0], venda, c.sucesso());
    agora += 599s;
    m.uma_vez("t1", chaves[1], venda, c.sucesso());
    EXPECT_TRUE(kept(m, "t1", chaves[0]));
    agora += 1s;
    EXPECT_FALSE(kept(m, "t1", chaves[0]));
    EXPECT_TRUE(kept(m, "t1", chaves[1]));
    agora += 599s;
    EXPECT_EQ(m.guardadas(), 1u) << "only the one kept again";
  }
  // By bytes, of every terminal together: the oldest goes first.
  {
    const auto grande = [&]() -> ResultadoRemoto {
      ++c.vezes;
      return SucessoRemoto{Json(std::string(1000, 'x')), std::nullopt};
    };
    MemoriaRepeticoes m({.bytes = 3000}, relogio);
    m.uma_vez("t1", chaves[0], venda, grande);
    m.uma_vez("t2", chaves[1], venda, grande);
    EXPECT_EQ(m.guardadas(), 2u);
    m.uma_vez("t3", chaves[2], venda, grande);
    EXPECT_EQ(m.guardadas(), 2u);
    EXPECT_LE(m.bytes(), 3000u);
    const int antes = c.vezes;
    m.uma_vez("t3", chaves[2], venda, grande);
    m.uma_vez("t2", chaves[1], venda, grande);
    EXPECT_EQ(c.vezes, antes);
  }
}

TEST(MemoriaRepeticoes, ARunningRequestIsNeverDroppedByTheBounds) {
  MemoriaRepeticoes m({.por_terminal = 1});
  std::promise<void> liberar;
  std::shared_future<void> liberado = liberar.get_future().share();
  std::promise<void> comecou;
  std::atomic<int> vezes = 0;
  auto primeira = std::async(std::launch::async, [&] {
    return m.uma_vez("t1", chave_a, venda, [&]() -> ResultadoRemoto {
      ++vezes;
      comecou.set_value();
      liberado.wait();
      return SucessoRemoto{Json(1), std::nullopt};
    });
  });
  comecou.get_future().wait();
  Contador c;
  for (char k = 'c'; k <= 'f'; ++k) m.uma_vez("t1", std::string(16, k), venda, c.sucesso());
  auto repetida = std::async(std::launch::async, [&] {
    return m.uma_vez("t1", chave_a, venda, [&]() -> ResultadoRemoto {
      ++vezes;
      return SucessoRemoto{Json(2), std::nullopt};
    });
  });
  liberar.set_value();
  EXPECT_EQ(primeira.get()->valor, Json(1));
  EXPECT_EQ(repetida.get()->valor, Json(1));
  EXPECT_EQ(vezes, 1);
}

TEST(MemoriaRepeticoes, KeysAreShortPlainTexts) {
  struct Caso {
    std::string chave;
    bool valida;
  };
  const Caso casos[] = {
      {std::string(32, 'a'), true},
      {"0123456789abcdef", true},
      {"ABCdef-_09ABCdef-_09", true},
      {std::string(64, 'z'), true},
      {std::string(15, 'a'), false},
      {std::string(65, 'a'), false},
      {"", false},
      {"0123456789abcde f", false},
      {"0123456789abcdef\t", false},
      {"0123456789abcdeçf", false},
      {"0123456789abcdef/", false},
      {"0123456789abcdef:", false},
  };
  for (const Caso& c : casos) EXPECT_EQ(chave_pedido_valida(c.chave), c.valida) << c.chave;
}

// ---- the key on the server's route --------------------------------------------------------------

// Terminal ids as the program makes them.
const std::string proprio = "00112233aabbccdd";
const std::string outro = "99887766ffeeddcc";

struct Rota : testing::Test {
  teste::ServidorTeste servidor;
  httplib::Client cli = servidor.cliente();
  std::string token;

  void SetUp() override {
    ASSERT_TRUE(
        servidor.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
    entrar();
  }
  Json postar(const std::string& cmd, const Json& args, const std::string& chave = "",
              const std::string& terminal = proprio,
              const std::optional<std::string>& duvidas = std::nullopt) {
    httplib::Headers h = {{"x-terminal", terminal}, {"x-token", token}};
    if (!chave.empty()) h.emplace("x-chave", chave);
    if (duvidas) h.emplace("x-duvidas", *duvidas);
    const auto r = cli.Post("/api/chamar", h, pedido_para_json(cmd, args), "application/json");
    return r ? json_ler(r->body) : Json("sem resposta");
  }
  int64_t clientes() {
    auto banco = servidor.estado->banco.travar();
    return banco->preparar("SELECT COUNT(*) FROM clientes").uma_linha().inteiro(0);
  }
  int64_t guardadas() {
    auto banco = servidor.estado->banco.travar();
    return banco->preparar("SELECT COUNT(*) FROM respostas_guardadas").uma_linha().inteiro(0);
  }
  void entrar() {
    token.clear();
    const Json r = postar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}});
    token = r["token"].get<std::string>();
  }
};

TEST_F(Rota, AWriteRunsOncePerKeyAndTerminal) {
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const Json primeira = postar("cliente_salvar", cliente, chave_a);
  ASSERT_EQ(primeira["erro"], nullptr) << primeira;
  EXPECT_EQ(postar("cliente_salvar", cliente, chave_a), primeira);
  EXPECT_EQ(clientes(), 1);
  // Another terminal's key, no key, a new key: each one is a new client.
  EXPECT_NE(postar("cliente_salvar", cliente, chave_a, outro)["ok"], primeira["ok"]);
  EXPECT_NE(postar("cliente_salvar", cliente)["ok"], primeira["ok"]);
  EXPECT_NE(postar("cliente_salvar", cliente, chave_b)["ok"], primeira["ok"]);
  EXPECT_EQ(clientes(), 4);

  // A repeated logout answers as the first did, although its token is gone by then.
  EXPECT_EQ(postar("auth_sair", {}, std::string(20, 's'))["erro"], nullptr);
  EXPECT_EQ(postar("auth_sair", {}, std::string(20, 's'))["erro"], nullptr);
  EXPECT_EQ(postar("cliente_salvar", cliente, std::string(20, 'n'))["erro"],
            texto_sessao_desconhecida);
}

// What a server keeps with a write is in its database: the sessions end with its process, the
// kept answers do not. A write that failed kept nothing, and its repeat runs.
TEST_F(Rota, AKeptAnswerOutlivesTheSessionsAndAFailureKeepsNothing) {
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const Json primeira = postar("cliente_salvar", cliente, chave_a);
  ASSERT_EQ(primeira["erro"], nullptr) << primeira;
  EXPECT_EQ(guardadas(), 1);
  servidor.estado->sessoes.travar()->clear();  // as a restart leaves them
  EXPECT_EQ(postar("cliente_salvar", cliente, chave_a)["erro"], texto_sessao_desconhecida);
  entrar();
  EXPECT_EQ(postar("cliente_salvar", cliente, chave_a), primeira);
  EXPECT_EQ(clientes(), 1);

  const Json sem_estoque = {{"tipo", "produto"},        {"nome", "Tela"},         {"preco", 1500},
                            {"controla_estoque", true}, {"comissionavel", false}, {"ativo", true}};
  const int64_t item = servidor.local("catalogo_salvar", {{"x", sem_estoque}}).value();
  const Json venda_item = {
      {"v",
       {{"itens",
         {{{"catalogo_id", item}, {"descricao", "Tela"}, {"qtd", 1}, {"valor_unit", 1500}}}},
        {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", 1500}}}}}}};
  const Json falhou = postar("venda_finalizar", venda_item, chave_b);
  ASSERT_NE(falhou["erro"], nullptr) << falhou;
  EXPECT_EQ(guardadas(), 1);
  ASSERT_TRUE(
      servidor.local("estoque_ajustar", {{"catalogoId", item}, {"qtd", 3}, {"motivo", "Chegou"}}));
  const Json vendeu = postar("venda_finalizar", venda_item, chave_b);
  EXPECT_EQ(vendeu["erro"], nullptr) << vendeu;
  EXPECT_EQ(guardadas(), 2);
}

// The cart edited after a time-out, sent again under its key: when the first run was recorded,
// nothing runs and the clerk is told what was recorded, in the words of its command's row;
// another command under a used key too.
TEST_F(Rota, TheSameKeyWithAnotherRequestRunsNothing) {
  const Json item = {{"tipo", "servico"},         {"nome", "Troca de tela"}, {"preco", 9000},
                     {"controla_estoque", false}, {"comissionavel", false},  {"ativo", true}};
  const int64_t id_item = servidor.local("catalogo_salvar", {{"x", item}}).value();
  const auto venda_de = [&](int qtd) {
    return Json{{"v",
                 {{"itens",
                   {{{"catalogo_id", id_item},
                     {"descricao", "Troca"},
                     {"qtd", qtd},
                     {"valor_unit", 9000}}}},
                  {"pagamentos", {{{"forma_pagamento_id", 1}, {"valor", 9000 * qtd}}}}}}};
  };
  const Json primeira = postar("venda_finalizar", venda_de(1), chave_a);
  ASSERT_EQ(primeira["erro"], nullptr) << primeira;
  int64_t numero = 0;
  {
    auto banco = servidor.estado->banco.travar();
    numero = banco->preparar("SELECT numero FROM vendas").uma_linha().inteiro(0);
  }
  // Behind a prefix the page reads: the id the first request answered.
  const std::string venda_anterior = fmt::format(
      "REGISTRADO_ANTES:{}: A venda anterior já foi registrada (Venda nº {}) antes da alteração. "
      "Confira em Vendas.",
      primeira["ok"].get<int64_t>(), numero);
  EXPECT_EQ(postar("venda_finalizar", venda_de(2), chave_a)["erro"], venda_anterior);
  EXPECT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave_a)["erro"], venda_anterior);
  const Json bia = postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave_b);
  ASSERT_EQ(bia["erro"], nullptr);
  EXPECT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Caio"}}}}, chave_b)["erro"],
            fmt::format("REGISTRADO_ANTES:{}: O pedido anterior já foi registrado antes da "
                        "alteração. Confira antes de repetir.",
                        bia["ok"].get<int64_t>()));
  EXPECT_EQ(clientes(), 1);

  // An order opened, and the same action edited: told by the order's number, where the clerk
  // finds it. What each key recorded reads the same words.
  const Json equipamento = {{"e", {{"cliente_id", bia["ok"]}, {"modelo", "X"}}}};
  const Json aparelho = postar("equipamento_salvar", equipamento, std::string(24, 'e'));
  ASSERT_EQ(aparelho["erro"], nullptr) << aparelho;
  const auto os_de = [&](const char* defeito) {
    return Json{{"n",
                 {{"cliente_id", bia["ok"]},
                  {"equipamento_id", aparelho["ok"]},
                  {"defeito_relatado", defeito}}}};
  };
  const std::string chave_os(24, 'o');
  const Json aberta = postar("os_criar", os_de("Tela"), chave_os);
  ASSERT_EQ(aberta["erro"], nullptr) << aberta;
  EXPECT_EQ(postar("os_criar", os_de("Tela e bateria"), chave_os)["erro"],
            fmt::format("REGISTRADO_ANTES:{}: A OS anterior já foi aberta (OS 000001) antes da "
                        "alteração. Confira na lista de OS.",
                        aberta["ok"].get<int64_t>()));
  EXPECT_EQ(
      postar(comando_respostas_situacao, {{"chaves", {chave_a, chave_b, chave_os}}})["ok"],
      Json({{chave_a, {{"registrado", true}, {"gravado", fmt::format("Venda nº {}", numero)}}},
            {chave_b, {{"registrado", true}, {"gravado", nullptr}}},
            {chave_os, {{"registrado", true}, {"gravado", "OS 000001"}}}}));

  auto banco = servidor.estado->banco.travar();
  EXPECT_EQ(banco->preparar("SELECT COUNT(*) FROM vendas").uma_linha().inteiro(0), 1);
  EXPECT_EQ(banco->preparar("SELECT COUNT(*) FROM ordens_servico").uma_linha().inteiro(0), 1);
}

// Only a session of the terminal itself keeps answers under its id, and a terminal asks what
// became of its own keys only.
TEST_F(Rota, OnlyTheTerminalsOwnSessionKeepsAndReadsItsAnswers) {
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_a)["erro"], nullptr);
  // The same token sent as another terminal: it runs, and nothing is kept for either.
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_b, outro)["erro"], nullptr);
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_b, outro)["erro"], nullptr);
  EXPECT_EQ(clientes(), 3);
  EXPECT_EQ(guardadas(), 1);

  const Json situacao = postar(comando_respostas_situacao, {{"chaves", {chave_a, chave_b}}});
  EXPECT_EQ(situacao["ok"], Json({{chave_a, {{"registrado", true}, {"gravado", nullptr}}}}))
      << situacao;
  EXPECT_EQ(postar(comando_respostas_situacao, {{"chaves", {chave_a}}}, "", outro)["erro"],
            texto_sessao_expirada_remota);
  EXPECT_NE(postar(comando_respostas_situacao, {{"chaves", {"curta"}}})["erro"], nullptr);
  EXPECT_EQ(guardadas(), 1);
}

// The server's clock, fixed for a test and given back after it.
struct RelogioFixo {
  explicit RelogioFixo(Instante instante) { relogio_fixar(instante); }
  ~RelogioFixo() { relogio_fixar(std::nullopt); }
  RelogioFixo(const RelogioFixo&) = delete;
};

// A terminal names its keys in doubt with every request (its write's own key included): the one
// whose answer it lost outlives its next 300 writes and a day, and is told as recorded; a key it
// never managed to send is told as not recorded, to a terminal that asks for that answer.
TEST_F(Rota, ADoubtfulKeyOutlivesItsTerminalsWritesAndADayAndIsToldRecorded) {
  const Instante inicio = relogio_agora();
  RelogioFixo relogio(inicio);
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const Json primeira = postar("cliente_salvar", cliente, chave_a, proprio, chave_a);
  ASSERT_EQ(primeira["erro"], nullptr) << primeira;
  for (int i = 0; i < 300; ++i) {
    const std::string k = fmt::format("chave-{:010}", i);
    ASSERT_EQ(postar("cliente_salvar", cliente, k, proprio, chave_a + "," + k)["erro"], nullptr);
  }
  relogio_fixar(inicio + 25h);
  for (int i = 0; i < 4; ++i) {
    const std::string k = fmt::format("chave-d{:09}", i);
    ASSERT_EQ(postar("cliente_salvar", cliente, k, proprio, chave_a + "," + k)["erro"], nullptr);
  }
  EXPECT_EQ(guardadas(), 5) << "the day's old answers are gone, the doubtful one is not";

  const std::string nunca = std::string(20, 'n');
  const Json situacao =
      postar(comando_respostas_situacao, {{"chaves", {chave_a, nunca}}, {"ausentes", true}}, "",
             proprio, chave_a + "," + nunca);
  EXPECT_EQ(situacao["ok"], Json({{chave_a, {{"registrado", true}, {"gravado", nullptr}}},
                                  {nunca, {{"registrado", false}}}}))
      << situacao;
  EXPECT_EQ(postar("cliente_salvar", cliente, chave_a, proprio, chave_a), primeira);
  EXPECT_EQ(clientes(), 305);
}

// A terminal of the earlier version sends no doubts and no "ausentes": it reads what it read.
TEST_F(Rota, AnOlderTerminalReadsTheSituationAsBefore) {
  ASSERT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave_a)["erro"], nullptr);
  const Json registrada = {{chave_a, {{"registrado", true}, {"gravado", nullptr}}}};
  for (const Json& args : {Json{{"chaves", {chave_a, chave_b}}},
                           Json{{"chaves", {chave_a, chave_b}}, {"ausentes", false}}}) {
    EXPECT_EQ(postar(comando_respostas_situacao, args)["ok"], registrada) << args;
  }
  EXPECT_EQ(postar(comando_respostas_situacao,
                   {{"chaves", {chave_a, chave_b}}, {"ausentes", true}})["ok"][chave_b],
            Json({{"registrado", false}}));
}

// A request on a connection of its own, written in parts: its headers, then its body.
class Conexao {
 public:
  explicit Conexao(uint16_t porta) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in para{};
    para.sin_family = AF_INET;
    para.sin_port = htons(porta);
    para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const timeval espera{30, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &espera, sizeof espera);
    conectada_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&para), sizeof para) == 0;
  }
  ~Conexao() { ::close(fd_); }
  Conexao(const Conexao&) = delete;
  bool enviar(std::string_view texto) {
    return conectada_ && ::write(fd_, texto.data(), texto.size()) == ssize_t(texto.size());
  }
  // What arrives until the text `fim` has come, or the connection ends.
  std::string ler_ate(std::string_view fim) {
    std::string lido;
    char buf[4096];
    while (lido.find(fim) == std::string::npos) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      lido.append(buf, static_cast<std::size_t>(n));
    }
    return lido;
  }

 private:
  int fd_;
  bool conectada_ = false;
};

// "Not recorded" is a promise: a key answered so is marked, and its request that comes later (it
// waited in a socket, it was tried again) is refused and records nothing. A request whose headers
// are in and whose body is not is on its way: a question about its key is told so, and after its
// end what it recorded.
TEST_F(Rota, AKeyToldAbsentIsNeverRecordedAndOneOnItsWayIsToldSo) {
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const Json pergunta = {{"chaves", {chave_a}}, {"ausentes", true}, {"idades", {{chave_a, 5}}}};
  const Json ausente = {{chave_a, {{"registrado", false}}}};
  EXPECT_EQ(postar(comando_respostas_situacao, pergunta)["ok"], ausente);
  for (int vez = 0; vez < 2; ++vez) {
    EXPECT_EQ(postar("cliente_salvar", cliente, chave_a)["erro"], texto_pedido_dado_ausente);
  }
  EXPECT_EQ(clientes(), 0);
  EXPECT_EQ(postar(comando_respostas_situacao, pergunta)["ok"], ausente);

  // The server asks for the body once it has looked at the headers.
  const std::string corpo = pedido_para_json("cliente_salvar", cliente);
  Conexao venda(servidor.porta);
  ASSERT_TRUE(venda.enviar(fmt::format(
      "POST /api/chamar HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nExpect: "
      "100-continue\r\nConnection: close\r\nx-terminal: {}\r\nx-token: {}\r\nx-chave: "
      "{}\r\nContent-Length: {}\r\n\r\n",
      proprio, token, chave_b, corpo.size())));
  ASSERT_TRUE(venda.ler_ate("\r\n\r\n").starts_with("HTTP/1.1 100"));
  const Json sobre_b = {{"chaves", {chave_b}}, {"ausentes", true}};
  EXPECT_EQ(postar(comando_respostas_situacao, sobre_b)["ok"],
            Json({{chave_b, {{"a_caminho", true}}}}));
  ASSERT_TRUE(venda.enviar(corpo));
  EXPECT_NE(venda.ler_ate("\"versao\""), "");
  EXPECT_EQ(postar(comando_respostas_situacao, sobre_b)["ok"][chave_b]["registrado"], true);
  EXPECT_EQ(clientes(), 1);
}

// The doubts count from a session of the terminal itself (or its new login), and a list the
// server cannot read changes nothing while the request runs. What the server remembers of the
// lists it applied is not fooled by a write that applied another one in its own transaction.
TEST_F(Rota, DoubtsCountOnlyFromTheTerminalsOwnSessionAndAMalformedListIsIgnored) {
  const auto em_duvida = [&] {
    std::vector<std::string> v;
    auto banco = servidor.estado->banco.travar();
    auto c = banco->preparar("SELECT chave FROM respostas_guardadas WHERE em_duvida ORDER BY 1");
    while (c.passo()) v.push_back(c.texto(0));
    return v;
  };
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  const Json listar = {{"busca", ""}};
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_a, proprio, chave_a)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_a});
  ASSERT_EQ(postar("clientes_listar", listar, "", outro, "")["erro"], nullptr);
  ASSERT_EQ(postar("clientes_listar", listar, "", proprio, chave_a + ",curta")["erro"], nullptr);
  ASSERT_EQ(postar("clientes_listar", listar)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_a});

  ASSERT_EQ(postar("clientes_listar", listar, "", proprio, chave_a)["erro"], nullptr);
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_b, proprio, chave_b)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_b});
  ASSERT_EQ(postar("clientes_listar", listar, "", proprio, chave_a)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_a});

  // A login: told only once it succeeded.
  token.clear();
  const Json errada = {{"login", "ana"}, {"senha", "errada"}};
  ASSERT_NE(postar("auth_entrar", errada, "", proprio, chave_b)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_a});
  const Json certa = {{"login", "ana"}, {"senha", "1234"}};
  ASSERT_EQ(postar("auth_entrar", certa, "", proprio, chave_b)["erro"], nullptr);
  EXPECT_EQ(em_duvida(), std::vector<std::string>{chave_b});
}

// "Nothing in doubt" has a value of its own ("-"; an empty header does not travel): the doubts
// named before lose their exemption and age as the other answers, while what they recorded is still
// told.
TEST_F(Rota, NothingInDoubtEndsTheExemption) {
  const Instante inicio = relogio_agora();
  RelogioFixo relogio(inicio);
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_a, proprio, chave_a)["erro"], nullptr);
  ASSERT_EQ(postar("clientes_listar", {{"busca", ""}}, "", proprio, "-")["erro"], nullptr);
  relogio_fixar(inicio + 48h);
  ASSERT_EQ(postar("cliente_salvar", cliente, chave_b, proprio, "-")["erro"], nullptr);
  EXPECT_EQ(guardadas(), 1);
  EXPECT_EQ(postar(comando_respostas_situacao, {{"chaves", {chave_a}}, {"ausentes", true}})["ok"],
            Json({{chave_a, {{"registrado", true}, {"gravado", nullptr}}}}));
}

// A list of doubts that is there and empty says the same as "-": none is in doubt any longer.
TEST_F(Rota, AnEmptyListOfDoubtsIsNothingInDoubt) {
  const auto em_duvida = [&] {
    auto banco = servidor.estado->banco.travar();
    return banco->preparar("SELECT COUNT(*) FROM respostas_guardadas WHERE em_duvida")
        .uma_linha()
        .inteiro(0);
  };
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  int i = 0;
  for (const std::string& nenhuma : {std::string(duvidas_nenhuma), std::string()}) {
    const std::string chave = fmt::format("nada-em-duvida-{:04}", i++);
    ASSERT_EQ(postar("cliente_salvar", cliente, chave, proprio, chave)["erro"], nullptr);
    EXPECT_EQ(em_duvida(), 1) << '"' << nenhuma << '"';
    ASSERT_EQ(postar("clientes_listar", {{"busca", ""}}, "", proprio, nenhuma)["erro"], nullptr);
    EXPECT_EQ(em_duvida(), 0) << '"' << nenhuma << '"';
  }
}

// A busy terminal's answers kept while the server's clock was two days ahead: once it is
// corrected, a new answer is still the newest, and its repeat runs nothing.
TEST_F(Rota, AfterTheClockWentAheadAndBackANewAnswerStaysForItsRepeat) {
  const Instante inicio = relogio_agora();
  RelogioFixo relogio(inicio + 48h);
  const Json cliente = {{"x", {{"nome", "Bia"}}}};
  for (int i = 0; i < 260; ++i) {
    ASSERT_EQ(postar("cliente_salvar", cliente, fmt::format("chave-{:010}", i))["erro"], nullptr);
  }
  relogio_fixar(inicio);
  const Json primeira = postar("cliente_salvar", cliente, chave_a);
  ASSERT_EQ(primeira["erro"], nullptr) << primeira;
  EXPECT_EQ(postar("cliente_salvar", cliente, chave_a), primeira);
  EXPECT_EQ(clientes(), 261);
  EXPECT_EQ(guardadas(), 256);
}

// ---- the answers kept in the database -----------------------------------------------------------

const std::string t1 = "0123456789abcdef";
const std::string t2 = "fedcba9876543210";

// One database's kept answers, written as the server writes them: each keyed write in its own
// transaction, under the key chave(i), answering i unless told otherwise.
struct Guardadas : testing::Test {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  LimitesGuardadas limites{.por_terminal = 3, .idade = 100s};

  static std::string chave(int i) { return fmt::format("chave-{:010}", i); }
  GuardaBanco guarda(const std::string& terminal, int i, int64_t agora,
                     std::optional<ListaDuvidas> duvidas = std::nullopt,
                     const std::string& pedido = "") {
    return GuardaBanco(terminal, chave(i), "cliente_salvar",
                       pedido.empty() ? "p" + std::to_string(i) : pedido, agora, limites,
                       {std::move(duvidas)});
  }
  // False when the key's answer was there already, and nothing ran.
  bool guardar(const std::string& terminal, int i, int64_t agora,
               std::optional<ListaDuvidas> duvidas = std::nullopt, Json resposta = nullptr) {
    GuardaBanco g = guarda(terminal, i, agora, std::move(duvidas));
    if (g.anterior(banco)) return false;
    Transacao t(banco);
    g.guardar(banco, ValorResposta(resposta.is_null() ? Json(i) : std::move(resposta)));
    t.confirmar();
    return true;
  }
  // The text a repeat is refused with.
  std::string recusa(GuardaBanco g) {
    try {
      g.anterior(banco);
    } catch (const Falha& f) {
      return f.what();
    }
    return "sem recusa";
  }
  // The keys i kept for the terminal, in the order written.
  std::vector<int> guardadas(const std::string& terminal) {
    std::vector<int> v;
    auto c =
        banco.preparar("SELECT chave FROM respostas_guardadas WHERE terminal = ?1 ORDER BY ordem");
    c.com(terminal);
    while (c.passo()) v.push_back(std::stoi(c.texto(0).substr(6)));
    return v;
  }
  int64_t inteiro(const char* sql) { return banco.preparar(sql).uma_linha().inteiro(0); }
};

// The bound by count keeps a terminal's newest by the order written, and the bound by age spares
// the row being written and a terminal's newest: no clock moved back or forth takes the answer a
// repeat will ask for.
TEST_F(Guardadas, BoundsFollowTheOrderWrittenWhateverTheClockSays) {
  // A clock going backwards: the last three written are the ones kept.
  for (int i = 1; i <= 5; ++i) guardar(t2, i, 2000 - i);
  EXPECT_EQ(guardadas(t2), (std::vector<int>{3, 4, 5}));

  // By age: t1's older answer goes, its newest stays although it is as old.
  guardar(t1, 10, 1000);
  guardar(t1, 11, 1001);
  guardar(t2, 6, 1105);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{11}));
  EXPECT_EQ(guardadas(t2), (std::vector<int>{4, 5, 6}));

  // Two days ahead, then corrected: the new answers are the newest, and answer their repeats.
  for (int i = 7; i <= 9; ++i) guardar(t2, i, 1105 + 2 * 86400);
  EXPECT_TRUE(guardar(t2, 12, 1110));
  EXPECT_FALSE(guardar(t2, 12, 1110));
  EXPECT_EQ(guardadas(t2), (std::vector<int>{8, 9, 12}));
  EXPECT_EQ(guardadas(t1), (std::vector<int>{11}));
}

// A key the terminal names in doubt outlives both bounds while it does; once the terminal stops
// naming it, it is an answer like the others.
TEST_F(Guardadas, ADoubtfulAnswerOutlivesTheBoundsWhileItsTerminalNamesIt) {
  const ListaDuvidas duvida = {chave(0)};
  guardar(t1, 0, 1000, duvida);
  for (int i = 1; i <= 10; ++i) guardar(t1, i, 1000 + i, duvida);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{0, 8, 9, 10}));
  // A day later.
  guardar(t1, 11, 91000, duvida);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{0, 11}));
  // A write that tells nothing of its doubts changes none; the empty list ends them.
  guardar(t1, 12, 91000);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{0, 11, 12}));
  guardar(t1, 13, 91000, ListaDuvidas{});
  EXPECT_EQ(guardadas(t1), (std::vector<int>{11, 12, 13}));
  // Another terminal's list is its own.
  guardar(t1, 14, 91000, ListaDuvidas{chave(14)});
  guardar(t2, 1, 91000, ListaDuvidas{});
  guardar(t1, 15, 91000, ListaDuvidas{chave(14)});
  EXPECT_EQ(guardadas(t1), (std::vector<int>{12, 13, 14, 15}));
}

// Past the bound of the whole table the oldest answers go first, the doubtful ones last; what a
// pruned doubt recorded is still told. The total is kept by the schema, and the freed pages go
// back to the file system.
TEST_F(Guardadas, TheWholeTableIsBoundedOldestFirstAndAPrunedDoubtIsStillToldRecorded) {
  guardadas_espaco_preparar(banco);
  ASSERT_EQ(inteiro("PRAGMA auto_vacuum"), 2);
  limites = {.por_terminal = 100, .bytes_total = 90'000, .esquecidas = 2, .livre_maximo = 0};
  const Json grande(std::string(20'000, 'x'));
  // Doubtful keys of t1, then one answer of each of many terminal ids.
  const ListaDuvidas duvidas = {chave(0), chave(1), chave(2)};
  for (int i = 0; i <= 2; ++i) guardar(t1, i, 1000, duvidas, grande);
  const auto id = [](int n) { return fmt::format("{:016x}", 0xa000 + n); };
  for (int n = 0; n < 20; ++n) guardar(id(n), 100 + n, 1000, std::nullopt, grande);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(guardadas(id(18)), std::vector<int>{});
  EXPECT_EQ(guardadas(id(19)), std::vector<int>{119});
  EXPECT_LE(inteiro("SELECT bytes FROM respostas_guardadas_total"), 90'000);
  EXPECT_EQ(inteiro("SELECT bytes FROM respostas_guardadas_total"),
            inteiro("SELECT sum(tamanho) FROM respostas_guardadas"));
  EXPECT_EQ(inteiro("PRAGMA freelist_count"), 0);
  const int64_t paginas = inteiro("PRAGMA page_count");

  // Doubtful answers alone past the bound: the oldest goes, and is still told as recorded.
  limites.bytes_total = 65'000;
  guardar(id(20), 120, 1000, std::nullopt, grande);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{1, 2}));
  EXPECT_LT(inteiro("PRAGMA page_count"), paginas);
  const std::vector<std::string> perguntadas = {chave(0), chave(1), chave(99)};
  const Json registrada = {{"registrado", true}, {"gravado", nullptr}};
  EXPECT_EQ(respostas_situacao(banco, t1, perguntadas),
            Json({{chave(0), registrada}, {chave(1), registrada}}));
  EXPECT_EQ(
      respostas_situacao(banco, t1, perguntadas, {.ausentes = true, .agora = 1000}),
      Json({{chave(0), registrada}, {chave(1), registrada}, {chave(99), {{"registrado", false}}}}));
  // The pruned doubts are remembered within a bound of their own, the newest kept.
  limites.bytes_total = 0;
  guardar(id(21), 121, 1000);
  EXPECT_EQ(guardadas(t1), std::vector<int>{});
  EXPECT_EQ(inteiro("SELECT count(*) FROM respostas_esquecidas"), 2);
  EXPECT_EQ(
      respostas_situacao(banco, t1, perguntadas, {.ausentes = true, .agora = 1000}),
      Json({{chave(0), registrada}, {chave(1), registrada}, {chave(99), {{"registrado", false}}}}));
  EXPECT_EQ(inteiro("SELECT bytes FROM respostas_guardadas_total"),
            inteiro("SELECT sum(tamanho) FROM respostas_guardadas"));
}

// An answer too large to keep: the request is still known as recorded, and its repeat is told so
// instead of running again.
TEST_F(Guardadas, AnAnswerTooLargeToKeepLeavesTheRequestRecorded) {
  limites.resposta_maxima = 10;
  ASSERT_TRUE(guardar(t1, 1, 1000, std::nullopt, Json(std::string(20, 'x'))));
  EXPECT_EQ(recusa(guarda(t1, 1, 1000)), texto_resposta_nao_guardada);
  EXPECT_EQ(recusa(guarda(t1, 1, 1000, std::nullopt, "outro")),
            "REGISTRADO_ANTES: O pedido anterior já foi registrado antes da alteração. Confira "
            "antes de repetir.");
  EXPECT_EQ(respostas_situacao(banco, t1, {chave(1)}, {.ausentes = true}),
            Json({{chave(1), {{"registrado", true}, {"gravado", nullptr}}}}));
  // One within the size is kept whole.
  ASSERT_TRUE(guardar(t1, 2, 1000, std::nullopt, Json(std::string(8, 'x'))));
  EXPECT_EQ(guarda(t1, 2, 1000).anterior(banco)->texto(), "\"xxxxxxxx\"");
}

// What a write recorded outlives its answer, and its repeat runs nothing. Past the far longer bound
// of those (by count, by age) the server remembers only since the newest it let go: a key sent
// after that may be told as not recorded, one sent before, or by a terminal that tells no ages,
// is left out (unknown). A key on its way is told so; one told absent is marked, and refused.
TEST_F(Guardadas, WhatWasRecordedOutlivesItsAnswerAndBeyondItsBoundIsUnknown) {
  limites.registradas_maximo = 4;
  for (int i = 1; i <= 4; ++i) guardar(t1, i, 1000 + i);
  EXPECT_EQ(guardadas(t1), (std::vector<int>{2, 3, 4}));
  const Json registrada = {{"registrado", true}, {"gravado", nullptr}};
  EXPECT_EQ(respostas_situacao(banco, t1, {chave(1)}), Json({{chave(1), registrada}}));
  EXPECT_EQ(recusa(guarda(t1, 1, 1010)),
            fmt::format("O pedido já foi registrado, mas a resposta dele não está mais guardada "
                        "no servidor. {}",
                        pedido_onde_conferir("cliente_salvar")));
  EXPECT_EQ(inteiro("SELECT count(*) FROM respostas_horizonte WHERE desde IS NULL"), 1);

  guardar(t1, 5, 1005);
  EXPECT_EQ(inteiro("SELECT desde FROM respostas_horizonte"), 1001);
  EXPECT_EQ(inteiro("SELECT min(ordem) FROM respostas_registradas"), 2);
  const int64_t agora = 1001 + 3 * 86400;
  const std::map<std::string, int64_t> idades = {{chave(1), 3 * 86400}, {chave(20), 3600}};
  PedidosEmCurso em_curso;
  em_curso.entrar(t1, chave(22));
  const std::vector<std::string> perguntadas = {chave(1), chave(20), chave(21), chave(22)};
  EXPECT_EQ(respostas_situacao(banco, t1, perguntadas,
                               {.ausentes = true, .agora = agora, .em_curso = &em_curso}),
            Json({{chave(22), {{"a_caminho", true}}}}));
  EXPECT_EQ(respostas_situacao(
                banco, t1, perguntadas,
                {.ausentes = true, .idades = &idades, .agora = agora, .em_curso = &em_curso}),
            Json({{chave(20), {{"registrado", false}}}, {chave(22), {{"a_caminho", true}}}}));
  em_curso.sair(t1, chave(22));
  EXPECT_EQ(recusa(guarda(t1, 20, agora)), texto_pedido_dado_ausente);
  // The mark answers as it did, to any terminal's question.
  EXPECT_EQ(respostas_situacao(banco, t1, {chave(20)}, {.ausentes = true, .agora = agora}),
            Json({{chave(20), {{"registrado", false}}}}));

  // A year later the bound by age lets the rest go.
  guardar(t1, 6, 1005 + 367 * 86400);
  EXPECT_EQ(inteiro("SELECT desde FROM respostas_horizonte"), 1005);
  EXPECT_EQ(inteiro("SELECT count(*) FROM respostas_registradas"), 1);
}

// A file is switched to giving its free pages back when that is cheap (it is small) or worth it
// (much of it is free); the switch writes the whole file again, through the write-ahead log, which
// is emptied after it.
TEST(GuardadasEspaco, AFileIsSwitchedWhenSmallOrMuchOfItIsFree) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  const auto inteiro = [&](const char* sql) { return banco.preparar(sql).uma_linha().inteiro(0); };
  banco.executar_lote(
      "CREATE TABLE enchimento (x); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
      "WHERE i < 5000) INSERT INTO enchimento SELECT randomblob(4000) FROM n;");
  guardadas_espaco_preparar(banco);
  EXPECT_EQ(inteiro("PRAGMA auto_vacuum"), 0);
  banco.executar_lote("DELETE FROM enchimento");
  guardadas_espaco_preparar(banco);
  EXPECT_EQ(inteiro("PRAGMA auto_vacuum"), 2);
  EXPECT_LT(std::filesystem::file_size(pasta.caminho() / arquivo_banco), 4u * 1024 * 1024);
  EXPECT_EQ(std::filesystem::file_size(pasta.caminho() / (std::string(arquivo_banco) + "-wal")),
            0u);
}

TEST(Duvidas, TheHeaderIsTheWholeSetOrIgnored) {
  const std::string a(16, 'a'), b(64, 'b');
  std::string muitas, demais;
  for (int i = 0; i < 64; ++i) muitas += (i ? "," : "") + fmt::format("chave-{:010}", i);
  demais = muitas + ",chave-9999999999";
  struct Caso {
    std::string valor;
    std::optional<ListaDuvidas> lista;
  };
  const Caso casos[] = {
      {"", ListaDuvidas{}},
      {std::string(duvidas_nenhuma), ListaDuvidas{}},
      {a, ListaDuvidas{a}},
      {"-," + a, std::nullopt},
      {b + "," + a + "," + b, ListaDuvidas{a, b}},
      {a + ",", std::nullopt},
      {"," + a, std::nullopt},
      {a + ", " + b, std::nullopt},
      {a + ",curta", std::nullopt},
      {a + "," + std::string(65, 'c'), std::nullopt},
      {demais, std::nullopt},
  };
  for (const Caso& c : casos) EXPECT_EQ(duvidas_ler(c.valor), c.lista) << c.valor;
  EXPECT_EQ(duvidas_ler(muitas)->size(), 64u);
}

// The answers kept before the rows had an order get one by the clock they were kept at, and count
// in the total.
TEST(GuardadasMigracao, KeptAnswersOfAnEarlierVersionTakeTheirOrderFromTheirClock) {
  Banco banco = Banco::abrir(":memory:");
  const auto& textos = migracoes_textos();
  migracoes_aplicar(banco, {textos.begin(), textos.begin() + 12});
  banco.executar_lote(
      "INSERT INTO respostas_guardadas VALUES "
      "('0123456789abcdef', 'chave-0000000002', 'c', 'p', '\"é\"', 20), "
      "('0123456789abcdef', 'chave-0000000001', 'c', 'p', '1', 30), "
      "('fedcba9876543210', 'chave-0000000003', 'c', 'p', '2', 10)");
  migracoes_aplicar(banco);
  std::vector<std::string> ordem;
  auto c = banco.preparar("SELECT chave FROM respostas_guardadas ORDER BY ordem");
  while (c.passo()) ordem.push_back(c.texto(0).substr(6));
  EXPECT_EQ(ordem, (std::vector<std::string>{"0000000003", "0000000002", "0000000001"}));
  EXPECT_EQ(banco.preparar("SELECT bytes FROM respostas_guardadas_total").uma_linha().inteiro(0),
            3 * (16 + 16 + 1 + 1 + 128) + 4 + 1 + 1);
  // What they recorded is remembered from them on; what was pruned before is not known.
  EXPECT_EQ(banco.preparar("SELECT count(*) FROM respostas_registradas").uma_linha().inteiro(0), 3);
  EXPECT_TRUE(
      banco.preparar("SELECT desde FROM respostas_horizonte").uma_linha().inteiro_opcional(0));
  Banco nova = Banco::abrir(":memory:");
  migracoes_aplicar(nova);
  EXPECT_FALSE(
      nova.preparar("SELECT desde FROM respostas_horizonte").uma_linha().inteiro_opcional(0));
}

TEST_F(Rota, AReadIsAnsweredAfreshAndABadKeyIsRefused) {
  EXPECT_EQ(postar("clientes_listar", {{"busca", ""}}, chave_a)["ok"].size(), 0u);
  ASSERT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}})["erro"], nullptr);
  EXPECT_EQ(postar("clientes_listar", {{"busca", ""}}, chave_a)["ok"].size(), 1u);

  for (const std::string chave :
       {"curta", "0123456789abcdef0123456789abcdef!", "çççççççççççççççççççç"}) {
    EXPECT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Caio"}}}}, chave)["erro"],
              texto_chave_invalida)
        << chave;
  }
  EXPECT_EQ(clientes(), 1);
}

// ---- reads and writes
// -----------------------------------------------------------------------------

TEST(Leituras, EveryReadIsACommandAndChangesNoRow) {
  std::vector<std::string_view> leituras;
  for (const LinhaComando& l : tabela_comandos()) {
    if (comando_so_leitura(l.nome)) leituras.push_back(l.nome);
  }
  EXPECT_EQ(leituras.size(), 44u) << "a name of the read list is no command";
  for (const char* escrita : {"venda_finalizar", "auth_entrar", "auth_sair", "backup_fazer",
                              "os_foto_adicionar", "caixa_movimento", "nada"}) {
    EXPECT_FALSE(comando_so_leitura(escrita)) << escrita;
  }

  // Each read, given arguments it accepts, on a shop with a row of each kind it reads, as an
  // administrator: the connection's count of changed rows does not move.
  teste::ServidorTeste s(false);
  ASSERT_TRUE(s.local("auth_criar_admin", {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}}));
  const int64_t cliente = s.local("cliente_salvar", {{"x", {{"nome", "Bia"}}}}).value();
  const Json tela = {{"tipo", "produto"},        {"nome", "Tela"},         {"preco", 1500},
                     {"controla_estoque", true}, {"comissionavel", false}, {"ativo", true},
                     {"estoque_inicial", 5}};
  const int64_t item = s.local("catalogo_salvar", {{"x", tela}}).value();
  const Json hoje = data_hoje();
  const std::map<std::string_view, Json> argumentos = {
      {"caixa_dia", {{"data", hoje}}},
      {"catalogo_listar", {{"f", Json::object()}}},
      {"catalogo_por_codigo", {{"codigo", "x"}}},
      {"cliente_obter", {{"id", cliente}}},
      {"clientes_listar", {{"busca", ""}}},
      {"compra_obter", {{"id", 1}}},
      {"compras_listar", {{"status", ""}}},
      {"equipamento_ver_senha", {{"id", 1}}},
      {"equipamentos_listar", {{"busca", ""}}},
      {"estoque_movimentos", {{"catalogoId", item}}},
      {"fornecedores_listar", {{"busca", ""}}},
      {"inventario_obter", {{"id", 1}}},
      {"os_fotos", {{"id", 1}}},
      {"os_historico", {{"id", 1}}},
      {"os_listar", {{"f", Json::object()}}},
      {"os_obter", {{"id", 1}}},
      {"pagar_listar", {{"f", Json::object()}}},
      {"receber_listar", {{"f", Json::object()}}},
      {"rel_comissoes", {{"inicio", hoje}, {"fim", hoje}}},
      {"rel_compras_fornecedor", {{"inicio", hoje}, {"fim", hoje}}},
      {"rel_faturamento", {{"inicio", hoje}, {"fim", hoje}}},
      {"rel_mais_vendidos", {{"inicio", hoje}, {"fim", hoje}}},
      {"rel_os_status", {{"inicio", hoje}, {"fim", hoje}}},
      {"rel_parados", {{"dias", 1}}},
      {"venda_obter", {{"id", 1}}},
      {"vendas_listar", {{"inicio", hoje}, {"fim", hoje}}},
  };
  const auto alteracoes = [&] {
    auto banco = s.estado->banco.travar();
    return banco->preparar("SELECT total_changes()").uma_linha().inteiro(0);
  };
  for (const std::string_view nome : leituras) {
    const auto a = argumentos.find(nome);
    const int64_t antes = alteracoes();
    const auto r = s.local(std::string(nome), a == argumentos.end() ? Json::object() : a->second);
    EXPECT_EQ(alteracoes(), antes) << nome;
    // An argument error would have stopped before the service; a missing row is an answer.
    if (!r) {
      EXPECT_FALSE(r.error().starts_with("Parâmetro ")) << nome << ": " << r.error();
    }
  }
}

}  // namespace
}  // namespace zantu
