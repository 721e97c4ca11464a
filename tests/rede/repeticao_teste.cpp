// A forwarded write runs once per request key: the answers kept in the database with their writes
// (repeats, the same key with another request, the bounds, what survives the server's sessions),
// the memory of the commands kept in memory (repeats that wait for a run, the bounds), the key on
// the server's route, and which commands count as reads.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "apoio_rede.hpp"
#include "despacho/chamar.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/estado.hpp"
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
              const std::string& terminal = proprio) {
    httplib::Headers h = {{"x-terminal", terminal}, {"x-token", token}};
    if (!chave.empty()) h.emplace("x-chave", chave);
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
// nothing runs and the clerk is told what was recorded; another command under a used key too.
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
  EXPECT_EQ(postar("venda_finalizar", venda_de(2), chave_a)["erro"],
            fmt::format("A venda anterior já foi registrada (Venda nº {}) antes da alteração. "
                        "Confira em Vendas.",
                        numero));
  EXPECT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave_a)["erro"],
            "A venda anterior já foi registrada (Venda nº " + std::to_string(numero) +
                ") antes da alteração. Confira em Vendas.");
  ASSERT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Bia"}}}}, chave_b)["erro"], nullptr);
  EXPECT_EQ(postar("cliente_salvar", {{"x", {{"nome", "Caio"}}}}, chave_b)["erro"],
            "O pedido anterior já foi registrado antes da alteração. Confira antes de repetir.");
  EXPECT_EQ(clientes(), 1);
  auto banco = servidor.estado->banco.travar();
  EXPECT_EQ(banco->preparar("SELECT COUNT(*) FROM vendas").uma_linha().inteiro(0), 1);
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
  EXPECT_EQ(situacao["ok"], Json({{chave_a, {{"registrado", true}, {"registro", nullptr}}}}))
      << situacao;
  EXPECT_EQ(postar(comando_respostas_situacao, {{"chaves", {chave_a}}}, "", outro)["erro"],
            texto_sessao_expirada_remota);
  EXPECT_NE(postar(comando_respostas_situacao, {{"chaves", {"curta"}}})["erro"], nullptr);
  EXPECT_EQ(guardadas(), 1);
}

// Kept per terminal by count, and by age for all: one terminal's flood pushes out only its own.
TEST(GuardaBanco, KeptAnswersAreBoundedPerTerminalAndByAge) {
  teste::PastaTemporaria pasta;
  Banco banco = banco_abrir_e_migrar(pasta.caminho());
  const LimitesGuardadas limites{.por_terminal = 3, .idade = 100s};
  const auto guardar = [&](const std::string& terminal, int i, int64_t agora) {
    GuardaBanco g(terminal, "chave-" + std::to_string(i) + std::string(16, 'x'), "cliente_salvar",
                  "p" + std::to_string(i), agora, limites);
    ASSERT_FALSE(g.anterior(banco));
    g.guardar(banco, ValorResposta(Json(i)));
  };
  const auto contar = [&](const char* terminal) {
    return banco.preparar("SELECT COUNT(*) FROM respostas_guardadas WHERE terminal = ?1")
        .com(std::string(terminal))
        .uma_linha()
        .inteiro(0);
  };
  guardar("0123456789abcdef", 0, 1000);
  for (int i = 1; i <= 10; ++i) guardar("fedcba9876543210", i, 1000 + i);
  EXPECT_EQ(contar("0123456789abcdef"), 1);
  EXPECT_EQ(contar("fedcba9876543210"), 3);
  // The newest are the ones kept, and answer their repeats.
  GuardaBanco ultima("fedcba9876543210", "chave-10" + std::string(16, 'x'), "cliente_salvar", "p10",
                     1010, limites);
  EXPECT_EQ(ultima.anterior(banco)->texto(), "10");
  guardar("fedcba9876543210", 11, 1101);
  EXPECT_EQ(contar("0123456789abcdef"), 0);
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
