// JSON from the network and the data folder that is too deep or too wide: refused with its text
// while it is parsed, by the server, by a terminal reading its server's answer and by the list of
// pending writes, each of which goes on serving.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "apoio_rede.hpp"
#include "despacho/pendentes.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/trabalhadores.hpp"
#include "rede/cliente.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

using teste::ServidorTeste;

// The whole text the server answers a plain ping with; after every refused body a fresh ping must
// get exactly this, which shows the server kept serving.
const std::string ok_ping = R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})";
// The parser's words for nesting past 64 levels; the server, the terminal and resposta_ler each
// put their own prefix before it.
const std::string texto_profundo = "JSON aninhado em mais de 64 níveis";

// Lists `n` deep: a list inside `n - 1` others.
std::string listas(int n) {
  // Brackets only, so listas(3) is "[[[]]]" and the depth equals n.
  return std::string(static_cast<std::size_t>(n), '[') +
         std::string(static_cast<std::size_t>(n), ']');
}

// `n` empty lists in one list.
std::string largo(std::size_t n) {
  // Each empty list costs three bytes with its comma, and the last comma becomes the closing
  // bracket: largo(2) is "[[],[]]".
  std::string texto = "[";
  for (std::size_t i = 0; i < n; ++i) texto += "[],";
  texto.back() = ']';
  return texto;
}

// The request object is itself one level, so ping_com(listas(63)) is 64 deep and
// ping_com(listas(64)) is 65.
std::string ping_com(const std::string& args) {
  return R"({"cmd":"ping","args":)" + args + "}";
}

TEST(ServidorJson, DeepAndWideBodiesAreRefusedWithTheirTextAndTheServerGoesOn) {
  ServidorTeste s;
  auto cliente = s.cliente();
  const httplib::Headers terminal = {{"x-terminal", teste::terminal_1}};
  struct Caso {
    const char* descricao;
    std::string corpo;
    int status;
    std::string resposta;
  };
  // 64 bytes are left for the request's own text so the body stays within corpo_pedido_maximo, as
  // the loop asserts.
  const std::string foto(corpo_pedido_maximo - 64, 'A');
  // The last two bodies are about the same size: about (corpo_pedido_maximo - 64) / 3 empty lists
  // are refused with 413 for what they would take once parsed, while one long string of that size
  // passes, so the bound is on memory, not on bytes.
  const Caso casos[] = {
      {"100,000 levels", ping_com(listas(100'000)), 400, "Corpo JSON inválido: " + texto_profundo},
      {"65 levels with the request's own", ping_com(listas(64)), 400,
       "Corpo JSON inválido: " + texto_profundo},
      {"64 levels with the request's own", ping_com(listas(63)), 200, ok_ping},
      {"empty lists to the body's limit", ping_com(largo((corpo_pedido_maximo - 64) / 3)), 413,
       "JSON grande demais: ocuparia mais de 16 MiB de memória depois de lido"},
      {"a photo to the body's limit", ping_com(R"({"foto":")" + foto + "\"}"), 200, ok_ping},
  };
  for (const Caso& c : casos) {
    ASSERT_LE(c.corpo.size(), corpo_pedido_maximo) << c.descricao;
    const auto r = cliente.Post("/api/chamar", terminal, c.corpo, "application/json");
    ASSERT_TRUE(r) << c.descricao;
    EXPECT_EQ(r->status, c.status) << c.descricao;
    EXPECT_EQ(r->body, c.resposta) << c.descricao;
    const auto depois =
        s.cliente().Post("/api/chamar", terminal, ping_com("{}"), "application/json");
    ASSERT_TRUE(depois) << c.descricao;
    EXPECT_EQ(depois->body, ok_ping) << c.descricao;
  }
  // Once every case is answered, no request memory is still counted, the refused ones included.
  EXPECT_EQ(MemoriaPedido::retida(), 0u);
}

TEST(ServidorJson, RequestsInFlightShareOneBudgetOfMemory) {
  // Each about 12 MiB once parsed, under the bound of one request.
  std::string zeros = "[";
  // 390,000 zeros with their commas make a body of about 780 KB of text.
  for (int i = 0; i < 390'000; ++i) zeros += "0,";
  zeros.back() = ']';
  const std::string corpo = ping_com(zeros);
  std::vector<Pedido> retidos;
  auto primeiro = pedido_ler(corpo);
  ASSERT_TRUE(primeiro);
  // cada is what one such request holds, read from the counter while only it is alive.
  const std::size_t cada = MemoriaPedido::retida();
  ASSERT_GT(cada, pedido_memoria_maxima / 2);
  retidos.push_back(std::move(*primeiro));
  // Parsed requests are kept alive until one more would pass the shared bound, so the next read is
  // the one that must be refused.
  while (MemoriaPedido::retida() + cada <= pedidos_memoria_maxima) {
    auto p = pedido_ler(corpo);
    ASSERT_TRUE(p) << retidos.size();
    retidos.push_back(std::move(*p));
  }
  const auto recusado = pedido_ler(corpo);
  ASSERT_FALSE(recusado);
  EXPECT_EQ(recusado.error().status, 503);
  EXPECT_EQ(recusado.error().texto,
            "Servidor ocupado com outros pedidos grandes: este não foi lido. Tente de novo em "
            "alguns segundos.");
  // The refused one gave back what it had taken, and a small request needs none of the budget.
  EXPECT_LE(MemoriaPedido::retida(), pedidos_memoria_maxima);
  EXPECT_TRUE(pedido_ler(ping_com(R"({"id":1})")));
  retidos.clear();
  // Dropping the held requests returns the counter to zero, and the same large body reads again.
  EXPECT_EQ(MemoriaPedido::retida(), 0u);
  EXPECT_TRUE(pedido_ler(corpo));
}

TEST(TerminalJson, AServersAnswerTooDeepIsToldAndTheNextOneRead) {
  httplib::Server falso;
  const teste::ChavesTeste chaves;
  falso.Get("/api/info", teste::info_provada(chaves.chaves));
  // Written by the test's thread and read by the fake server's handler thread.
  std::atomic<int> profundidade = 0;
  falso.Post("/api/chamar", [&](const httplib::Request&, httplib::Response& res) {
    const int n = profundidade.load();
    // A positive depth nests that many lists as the answer's ok; zero sends true.
    res.set_content(R"({"ok":)" + (n > 0 ? listas(n) : std::string("true")) +
                        R"(,"erro":null,"token":null,"versao":"1.0.0"})",
                    "application/json");
  });
  const int porta = falso.bind_to_any_port("127.0.0.1");
  ASSERT_GT(porta, 0);
  std::thread servindo([&] { falso.listen_after_bind(); });

  teste::PastaTemporaria pasta;
  auto estado = estado_preparar(pasta.caminho());
  {
    auto banco = estado->banco.travar();
    config_gravar(*banco, "sistema.modo", "terminal");
    config_gravar(*banco, "rede.servidor", "127.0.0.1:" + std::to_string(porta));
  }
  PoolTrabalhadores pool{2};
  Chamador chamador(*estado, pool, encaixes_rede());
  const auto chamar = [&] {
    return teste::valor_de(chamador.chamar_e_esperar("ping", Json::object()));
  };
  const std::string ilegivel =
      servidor_indisponivel_erro("a resposta do servidor veio ilegível, HTTP 200");
  // Nothing here may end the test early: the fake server's thread is joined at its end.
  const auto erro = [](const auto& r) { return r ? std::string("(lido)") : r.error(); };
  // 64 fails too because the answer object adds a level; through the Chamador the terminal reports
  // an unreadable answer with HTTP 200, and resposta_ler alone gives its own prefix with the depth
  // text.
  for (const int n : {100'000, 64}) {
    profundidade = n;
    EXPECT_EQ(erro(chamar()), ilegivel) << n;
    EXPECT_EQ(erro(resposta_ler(R"({"ok":)" + listas(n) + R"(,"versao":"1.0.0"})")),
              "resposta ilegível: " + texto_profundo)
        << n;
  }
  // 63 lists plus the answer object make 64, the deepest accepted, and the answer after the
  // refusals is read in full.
  profundidade = 63;
  EXPECT_EQ(chamar(), teste::RespostaValor(json_ler(listas(63))));
  profundidade = 0;
  EXPECT_EQ(chamar(), teste::RespostaValor(true));
  falso.stop();
  servindo.join();
}

TEST(PendentesJson, AFileTooDeepIsDroppedAndWrittenAgain) {
  teste::PastaTemporaria pasta;
  {
    std::ofstream arquivo(pasta.caminho() / std::string(arquivo_pedidos_pendentes));
    // The outer brackets around listas(100'000) make the file 100,001 deep.
    arquivo << "[" << listas(100'000) << "]";
  }
  PedidosPendentes pendentes;
  // listar yields nothing rather than failing, and the file is left holding an empty list, read
  // back here without following links and capped at 1 MiB.
  EXPECT_TRUE(pendentes.listar(pasta.caminho()).empty());
  const std::string nome(arquivo_pedidos_pendentes);
  EXPECT_EQ(arquivo_ler_sem_links(pasta.caminho(), std::span(&nome, 1), 1 << 20), "[]");
}

}  // namespace
}  // namespace zantu
