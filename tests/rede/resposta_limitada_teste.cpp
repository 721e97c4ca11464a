// A terminal reads at most a bound of its server's answer, whatever answers at that address: an
// answer longer than it, announced or not, is told as the server's failure and not tried again, an
// error text past its length is unreadable, and the server cuts its own error texts there.
#include <gtest/gtest.h>

#include <atomic>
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
  enum class Modo { anunciada, corrida, erro_longo, erro_no_limite, pequena };
  httplib::Server falso;
  std::atomic<Modo> modo = Modo::pequena;
  std::atomic<int> pedidos = 0;
  const std::size_t grande = 100u * 1024 * 1024;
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
      case Modo::erro_no_limite:
        res.set_content(resposta_com_erro(std::string(erro_texto_maximo - 1, 'e') + "é"),
                        "application/json");
        break;
      case Modo::pequena:
        res.set_content(R"({"ok":true,"erro":null,"token":null,"versao":"1.0.0"})",
                        "application/json");
        break;
    }
  });
  falso.Get("/api/info", [&](const httplib::Request&, httplib::Response& res) {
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
  EXPECT_EQ(erro_de(Modo::erro_longo),
            servidor_indisponivel_erro("a resposta do servidor veio ilegível, HTTP 200"));
  EXPECT_EQ(erro_de(Modo::erro_no_limite), std::string(erro_texto_maximo - 1, 'e') + "é");
  EXPECT_EQ(erro_de(Modo::pequena), "(lido)");
  EXPECT_EQ(servidor_info_consultar("127.0.0.1:" + std::to_string(porta)).error(),
            servidor_indisponivel_erro("a resposta do servidor passou de 16 KB e não foi lida"));
  falso.stop();
  servindo.join();
}

TEST(TerminalResposta, TheReaderNeverHoldsMoreThanItsBound) {
  RespostaLimitada r{.maximo = 100'000};
  std::string bloco(16 * 1024, 'x');
  std::size_t lidos = 0;
  while (resposta_limitada_receber(bloco.data(), 1, bloco.size(), &r) == bloco.size()) {
    lidos += bloco.size();
  }
  EXPECT_TRUE(r.passou);
  EXPECT_EQ(lidos, 6u * bloco.size());
  EXPECT_EQ(r.corpo.size(), lidos);
  EXPECT_LE(r.corpo.capacity(), r.maximo);
  // Up to the bound exactly, it is all read.
  RespostaLimitada justa{.maximo = 3};
  EXPECT_EQ(resposta_limitada_receber(bloco.data(), 1, 3, &justa), 3u);
  EXPECT_FALSE(justa.passou);
  EXPECT_EQ(resposta_limitada_receber(bloco.data(), 1, 1, &justa), 0u);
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
