// A terminal reads at most a bound of its server's answer, whatever answers at that address: an
// answer longer than it, announced or not, is told as the server's failure and not tried again, an
// error text past its length is told as such, and the server cuts its own error texts there. An
// answer within the bound, announced or not, is read whole, in room that never doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>

#include "apoio_rede.hpp"
#include "rede/cliente.hpp"
#include "rede/protocolo.hpp"
#include "rede/resposta_limitada.hpp"

namespace zantu {
namespace {

std::string resposta_com_erro(const std::string& erro) {
  return R"({"ok":null,"erro":)" + Json(erro).dump() + R"(,"token":null,"versao":"1.0.0"})";
}

TEST(TerminalResposta, AnAnswerPastItsBoundIsNotReadNorTriedAgain) {
  enum class Modo {
    anunciada,
    corrida,
    erro_longo,
    erro_um_a_mais,
    erro_no_limite,
    pequena,
    grande,
    grande_corrida,
    livre
  };
  httplib::Server falso;
  std::string corpo_livre;  // the body of Modo::livre, set before the mode
  std::atomic<Modo> modo = Modo::pequena;
  std::atomic<int> pedidos = 0;
  const std::size_t grande = 100u * 1024 * 1024;
  // A valid answer of several blocks, its bytes in an order a wrong join would break.
  std::string texto_grande;
  for (int i = 0; texto_grande.size() < 3 * RespostaLimitada::bloco + 1000; ++i) {
    texto_grande += std::to_string(i) + ' ';
  }
  const std::string resposta_grande =
      R"({"ok":)" + Json(texto_grande).dump() + R"(,"erro":null,"token":null,"versao":"1.0.0"})";
  falso.Post("/api/chamar", [&](const httplib::Request&, httplib::Response& res) {
    ++pedidos;
    switch (modo.load()) {
      case Modo::anunciada:
        res.set_content(std::string(grande, ' '), "application/json");
        break;
      case Modo::corrida:
        // No length: sent in chunks until the terminal stops reading.
        res.set_chunked_content_provider("application/json", [](std::size_t, httplib::DataSink& s) {
          static const std::string bloco(64 * 1024, ' ');
          return s.write(bloco.data(), bloco.size());
        });
        break;
      case Modo::erro_longo:
        res.set_content(resposta_com_erro(std::string(10'000'000, 'e')), "application/json");
        break;
      case Modo::erro_um_a_mais:
        res.set_content(resposta_com_erro(std::string(erro_texto_maximo + 1, 'e')),
                        "application/json");
        break;
      case Modo::erro_no_limite:
        res.set_content(resposta_com_erro(std::string(erro_texto_maximo - 1, 'e') + "é"),
                        "application/json");
        break;
      case Modo::pequena:
        res.set_content(R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})",
                        "application/json");
        break;
      case Modo::grande:
        res.set_content(resposta_grande, "application/json");
        break;
      case Modo::livre:
        res.set_content(corpo_livre, "application/json");
        break;
      case Modo::grande_corrida:
        // No length, in pieces of odd sizes.
        res.set_chunked_content_provider(
            "application/json", [&](std::size_t inicio, httplib::DataSink& s) {
              const std::size_t n = std::min<std::size_t>(40'000, resposta_grande.size() - inicio);
              if (n == 0) {
                s.done();
                return true;
              }
              return s.write(resposta_grande.data() + inicio, n);
            });
        break;
    }
  });
  // A server that proves who it is, and tells more than it may to a mere question.
  const teste::ChavesTeste chaves;
  const auto provada = teste::info_provada(chaves.chaves);
  falso.Get("/api/info", [&](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header(std::string(cabecalho_desafio))) return provada(req, res);
    res.set_content(std::string(resposta_info_maxima + 1, ' '), "application/json");
  });
  const int porta = falso.bind_to_any_port("127.0.0.1");
  ASSERT_GT(porta, 0);
  std::thread servindo([&] { falso.listen_after_bind(); });

  teste::TerminalTeste terminal;
  terminal.servidor_usar(porta);
  // Nothing here may end the test early: the fake server's thread is joined at its end.
  const auto erro_de = [&](Modo m) {
    modo = m;
    pedidos = 0;
    const auto r = terminal.chamar("ping");
    return r ? std::string("(lido)") : r.error();
  };
  const std::string grande_demais =
      servidor_indisponivel_erro("a resposta do servidor passou de 48 MB e não foi lida");
  for (const Modo m : {Modo::anunciada, Modo::corrida}) {
    EXPECT_EQ(erro_de(m), grande_demais) << static_cast<int>(m);
    EXPECT_EQ(pedidos, 1) << static_cast<int>(m);
  }
  // Longer than any the server writes: told as such, not as an unreadable answer.
  const std::string erro_longo = servidor_indisponivel_erro(
      "o texto de erro da resposta do servidor passou de 500 caracteres e não foi mostrado");
  EXPECT_EQ(erro_de(Modo::erro_longo), erro_longo);
  EXPECT_EQ(erro_de(Modo::erro_um_a_mais), erro_longo);
  EXPECT_EQ(erro_de(Modo::erro_no_limite), std::string(erro_texto_maximo - 1, 'e') + "é");
  EXPECT_EQ(erro_de(Modo::pequena), "(lido)");
  for (const Modo m : {Modo::grande, Modo::grande_corrida}) {
    modo = m;
    // The page gets the bytes of `ok` as they came.
    RespostaChamada r = terminal.chamador.chamar_e_esperar("ping", Json::object());
    EXPECT_EQ(r ? std::move(*r).texto() : r.error(), Json(texto_grande).dump())
        << static_cast<int>(m);
  }
  // Checked whole, and the page gets the bytes of `ok` as they came, or the clerk a refusal.
  const std::string ilegivel =
      servidor_indisponivel_erro("a resposta do servidor veio ilegível, HTTP 200");
  const std::pair<std::string, std::string> respostas[] = {
      {" {\"versao\":\"1.0.0\", \"ok\" : {\"b\":\"\\u00e9\",\"a\":[1, 2.50]} }",
       "{\"b\":\"\\u00e9\",\"a\":[1, 2.50]}"},
      {R"({"ok":null,"erro":"Cliente não encontrado.","token":null,"versao":"1.0.0"})",
       "Cliente não encontrado."},
      {R"({"versao":"1.0.0"})", "null"},
      {std::string(R"({"ok":["a)") + "\xff" + R"("],"versao":"1.0.0"})", ilegivel},
      {R"({"ok":{"a":"\ud800"},"versao":"1.0.0"})", ilegivel},
      {R"({"ok":[1e999],"versao":"1.0.0"})", ilegivel},
      {R"({"ok":)" + std::string(64, '[') + std::string(64, ']') + R"(,"versao":"1.0.0"})",
       ilegivel},
      {R"({"ok":1,"ok":2,"versao":"1.0.0"})", ilegivel},
  };
  for (const auto& [corpo, esperado] : respostas) {
    corpo_livre = corpo;
    modo = Modo::livre;
    RespostaChamada r = terminal.chamador.chamar_e_esperar("ping", Json::object());
    EXPECT_EQ(r ? std::move(*r).texto() : r.error(), esperado) << corpo;
  }
  EXPECT_EQ(servidor_info_consultar("127.0.0.1:" + std::to_string(porta)).error(),
            servidor_indisponivel_erro("a resposta do servidor passou de 16 KB e não foi lida"));
  falso.stop();
  servindo.join();
}

TEST(TerminalResposta, TheReaderHoldsWhatCameAndNeverPastItsBound) {
  std::string dados;
  for (int i = 0; dados.size() < 3 * RespostaLimitada::bloco; ++i) dados += std::to_string(i);
  // Each piece taken; what the reader then holds is what came and room for at most one block more
  // (no more than its bound), or the announced length exactly.
  const auto entregar = [&](RespostaLimitada& r, std::size_t pedaco, std::size_t anunciado = 0) {
    std::size_t lidos = 0;
    while (lidos < dados.size()) {
      const std::size_t n = std::min(pedaco, dados.size() - lidos);
      if (!r.receber(std::string_view(dados).substr(lidos, n))) break;
      lidos += n;
      if (anunciado > 0) {
        EXPECT_EQ(r.reservado(), anunciado);
      } else {
        // (A last block of a few bytes has the room a text holds inside itself.)
        EXPECT_LE(r.reservado(), std::min(r.tamanho() + RespostaLimitada::bloco, r.maximo()) +
                                     std::string().capacity());
      }
    }
    return lidos;
  };
  // No length: blocks, joined whole and in order.
  RespostaLimitada corrida(dados.size());
  EXPECT_EQ(entregar(corrida, 16 * 1024 + 7), dados.size());
  EXPECT_FALSE(corrida.passou());
  EXPECT_EQ(std::move(corrida).concluir(), dados);
  // Its length announced: that room, from the first byte to the last.
  RespostaLimitada anunciada(dados.size());
  anunciada.anunciar(dados.size());
  EXPECT_EQ(entregar(anunciada, 16 * 1024, dados.size()), dados.size());
  EXPECT_EQ(std::move(anunciada).concluir(), dados);
  // Past the bound: nothing of the bytes that pass it.
  RespostaLimitada curta(100'000);
  const std::size_t bloco_lido = 16 * 1024;
  EXPECT_EQ(entregar(curta, bloco_lido), 6 * bloco_lido);
  EXPECT_TRUE(curta.passou());
  EXPECT_LE(curta.reservado(), 100'000u);
  EXPECT_EQ(std::move(curta).concluir(), dados.substr(0, 6 * bloco_lido));
  // Up to the bound exactly, it is all read.
  RespostaLimitada justa(3);
  EXPECT_TRUE(justa.receber("abc"));
  EXPECT_FALSE(justa.passou());
  EXPECT_FALSE(justa.receber("d"));
  EXPECT_EQ(std::move(justa).concluir(), "abc");
}

// The server's own error texts never pass what a terminal reads: a longer one is cut there.
TEST(Protocolo, AnErrorTextIsCutAtItsLength) {
  const std::string longo(erro_texto_maximo + 10, 'a');
  const auto lida = resposta_ler(resposta_para_json(nullptr, longo, std::nullopt));
  ASSERT_TRUE(lida) << lida.error();
  EXPECT_EQ(*lida->erro, std::string(erro_texto_maximo - 1, 'a') + "…");
  const std::string no_limite = std::string(erro_texto_maximo - 1, 'a') + "ã";
  EXPECT_EQ(resposta_ler(resposta_para_json(nullptr, no_limite, std::nullopt))->erro, no_limite);
}

}  // namespace
}  // namespace zantu
