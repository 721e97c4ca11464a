// Who the server is: its key pair, the proof a terminal asks for, the password sealed to the key,
// and what a terminal does with a computer that cannot prove it is its server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <mutex>
#include <thread>

#include "apoio_rede.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "rede/conexao.hpp"
#include "rede/identidade.hpp"
#include "rede/protocolo.hpp"

namespace zantu {
namespace {

using teste::contar;
using teste::PastaTemporaria;
using teste::ServidorTeste;
using teste::TerminalTeste;

const Json admin = {{"nome", "Ana"}, {"login", "ana"}, {"senha", "SenhaDaAna-7Q"}};
const Json entrada = {{"login", "ana"}, {"senha", "SenhaDaAna-7Q"}};

TEST(ChavesServidor, MadeOnceKeptPrivateAndProvingOnlyWhatWasAsked) {
  PastaTemporaria pasta;
  const auto chaves = ChavesServidor::carregar(pasta.caminho());
  struct stat st {};
  ASSERT_EQ(::stat((pasta.caminho() / arquivo_identidade_servidor).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ChavesServidor::carregar(pasta.caminho()).publica(), chaves.publica());
  EXPECT_EQ(chaves.publica().size(), 64u);

  const std::string desafio = desafio_novo();
  const std::string assinatura = chaves.assinar(desafio).value();
  EXPECT_TRUE(prova_conferir(chaves.publica(), desafio, assinatura));
  // A signature proves nothing of another number, nor of another key.
  EXPECT_FALSE(prova_conferir(chaves.publica(), desafio_novo(), assinatura));
  PastaTemporaria outra;
  EXPECT_FALSE(
      prova_conferir(ChavesServidor::carregar(outra.caminho()).publica(), desafio, assinatura));
  for (const std::string& ruim :
       std::vector<std::string>{"", "zz", std::string(64, 'G'), desafio + "00"}) {
    EXPECT_FALSE(chaves.assinar(ruim)) << ruim;
    EXPECT_FALSE(prova_conferir(chaves.publica(), ruim, assinatura)) << ruim;
  }

  const std::string selada = senha_selar(chaves.publica(), "SenhaDaAna-7Q").value();
  EXPECT_EQ(selada.find("SenhaDaAna"), std::string::npos);
  EXPECT_EQ(chaves.abrir(selada), "SenhaDaAna-7Q");
  EXPECT_FALSE(ChavesServidor::carregar(outra.caminho()).abrir(selada));
  EXPECT_FALSE(chaves.abrir("nada"));
  EXPECT_FALSE(senha_selar("chave", "x"));

  std::ofstream(pasta.caminho() / arquivo_identidade_servidor, std::ios::trunc) << "quebrado";
  EXPECT_THROW(ChavesServidor::carregar(pasta.caminho()), Falha);
}

// A device on the shop's network answering at the address it listens on: /api/info with what
// `info` gives (the request's headers to hand), /api/chamar recorded and answered as a server
// would ("registrado" for every key asked about).
struct Aparelho {
  httplib::Server http;
  std::thread fio;
  int porta = 0;
  std::mutex mutex;
  std::vector<std::string> recebidos;  // every request's headers and body, as they came

  using Resposta = std::function<void(const httplib::Request&, httplib::Response&)>;
  explicit Aparelho(
      Resposta info, Resposta chamar = [](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"ok":{"servidor":"x","situacao":{}},"erro":null,"token":"t"})",
                        "application/json");
      }) {
    http.Get("/api/info", [this, info](const httplib::Request& req, httplib::Response& res) {
      guardar(req);
      info(req, res);
    });
    http.Post("/api/chamar", [this, chamar](const httplib::Request& req, httplib::Response& res) {
      guardar(req);
      chamar(req, res);
    });
    porta = http.bind_to_any_port("127.0.0.1");
    fio = std::thread([this] { http.listen_after_bind(); });
  }
  ~Aparelho() {
    http.stop();
    fio.join();
  }
  std::string endereco() const { return "127.0.0.1:" + std::to_string(porta); }
  void guardar(const httplib::Request& req) {
    std::string tudo = req.method + " " + req.path + "\n";
    for (const auto& [nome, valor] : req.headers) tudo += nome + ": " + valor + "\n";
    tudo += req.body;
    std::lock_guard trava(mutex);
    recebidos.push_back(std::move(tudo));
  }
  std::vector<std::string> chamadas() {
    std::lock_guard trava(mutex);
    std::vector<std::string> c;
    for (const auto& r : recebidos) {
      if (r.starts_with("POST /api/chamar")) c.push_back(r);
    }
    return c;
  }
};

struct LojaConhecida : testing::Test {
  ServidorTeste servidor;
  TerminalTeste terminal;

  void SetUp() override {
    ASSERT_TRUE(servidor.local("auth_criar_admin", admin));
    ASSERT_TRUE(terminal.direto("rede_conectar", {{"endereco", servidor.endereco()}}));
    ASSERT_TRUE(terminal.chamar("auth_entrar", entrada));
  }
  // A client saved whose answer was lost: the terminal holds it in doubt.
  void duvida_criar() {
    ASSERT_TRUE(teste::valor_de(terminal.chamador.chamar_e_esperar(
        "cliente_salvar", {{"x", {{"nome", "Bia"}}}}, "ClienteNovoClienteNovo-1")));
    const auto arquivo = terminal.pasta.caminho() / "pedidos_pendentes.json";
    Json lista =
        json_ler(arquivo_ler_sem_links(terminal.pasta.caminho(),
                                       std::vector<std::string>{"pedidos_pendentes.json"}, 1 << 20)
                     .value());
    ASSERT_EQ(lista.size(), 1u);
    lista[0]["respondida"] = false;
    std::ofstream(arquivo) << lista.dump();
  }
  void servidor_trocar(const std::string& endereco) {
    auto banco = terminal.estado->banco.travar();
    config_gravar(*banco, "rede.servidor", endereco);
  }
};

// A device that repeats everything the server says before a login, its signature of an earlier
// number too, is another server wherever it is: it gets no doubt's key, no password, no
// question, and nothing it could answer settles the doubt; the real server at a new address
// still settles it.
TEST_F(LojaConhecida, ACopyOfTheServersIdentityProvesNothing) {
  duvida_criar();
  auto cli = servidor.cliente();
  const std::string copia =
      cli.Get("/api/info", {{std::string(cabecalho_desafio), desafio_novo()}})->body;
  ASSERT_NE(copia.find(R"("assinatura")"), std::string::npos) << copia;
  const std::string anuncio = cli.Get("/api/info")->body;
  Aparelho copiador([&](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.has_header(std::string(cabecalho_desafio)) ? copia : anuncio,
                    "application/json");
  });

  // Connected to it by the clerk: refused.
  const auto conectado = terminal.direto("rede_conectar", {{"endereco", copiador.endereco()}});
  ASSERT_FALSE(conectado);
  EXPECT_NE(conectado.error().find("não provou quem é"), std::string::npos) << conectado.error();
  // Found where the server was (the address taken by it): nothing goes to it.
  servidor_trocar(copiador.endereco());
  Chamador reiniciado(*terminal.estado, terminal.pool, encaixes_rede());
  const auto lido = teste::valor_de(reiniciado.chamar_e_esperar("ping", Json::object()));
  ASSERT_FALSE(lido);
  EXPECT_NE(lido.error().find("não provou quem é"), std::string::npos) << lido.error();
  EXPECT_FALSE(teste::valor_de(reiniciado.chamar_e_esperar("auth_entrar", entrada)));
  const auto perguntado = contar(reiniciado);
  EXPECT_TRUE(!perguntado || perguntado->empty()) << perguntado->dump();
  EXPECT_TRUE(copiador.chamadas().empty()) << copiador.chamadas().front();

  // The real server, at a new address.
  ASSERT_TRUE(teste::valor_de([&] {
    Entrega<RespostaChamada> entrega;
    comando_direto(reiniciado, "rede_conectar",
                   {{"endereco", "127.0.0.2:" + std::to_string(servidor.porta)}},
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return entrega.esperar();
  }()));
  ASSERT_TRUE(teste::valor_de(reiniciado.chamar_e_esperar("auth_entrar", entrada)));
  const Json textos = contar(reiniciado).value();
  ASSERT_EQ(textos.size(), 1u) << textos.dump();
  EXPECT_NE(textos[0].get<std::string>().find(" foi registrad"), std::string::npos) << textos;
}

// Another server of this program where the terminal's was (a replaced computer) is told, with its
// company name, before anything is written; the clerk chooses to connect to it, and what was in
// doubt with the old server is told as sent there.
TEST_F(LojaConhecida, AnotherServerWhereTheTerminalsWasIsToldAndChosen) {
  duvida_criar();
  ServidorTeste outro;
  {
    auto banco = outro.estado->banco.travar();
    config_gravar(*banco, "empresa.nome_fantasia", "Oficina do Beto");
  }
  empresa_nome_recarregar(*outro.estado);
  ASSERT_TRUE(outro.local("auth_criar_admin", admin));
  servidor_trocar(outro.endereco());
  Chamador reiniciado(*terminal.estado, terminal.pool, encaixes_rede());
  const auto escrita = teste::valor_de(reiniciado.chamar_e_esperar(
      "cliente_salvar", {{"x", {{"nome", "Caio"}}}}, "ClienteNovoClienteNovo-2"));
  ASSERT_FALSE(escrita);
  EXPECT_TRUE(escrita.error().starts_with("OUTRO_SERVIDOR: ")) << escrita.error();
  EXPECT_NE(escrita.error().find("Oficina do Beto"), std::string::npos) << escrita.error();
  // Refused before it was noted: nothing of it is in doubt.
  const Json notados =
      json_ler(arquivo_ler_sem_links(terminal.pasta.caminho(),
                                     std::vector<std::string>{"pedidos_pendentes.json"}, 1 << 20)
                   .value());
  EXPECT_EQ(notados.size(), 1u) << notados.dump();
  const auto direto = [&](Json args) {
    Entrega<RespostaChamada> entrega;
    comando_direto(reiniciado, "rede_conectar", std::move(args),
                   [&](RespostaChamada r) { entrega.entregar(std::move(r)); });
    return teste::valor_de(entrega.esperar());
  };
  EXPECT_TRUE(direto({{"endereco", outro.endereco()}}).error().starts_with("OUTRO_SERVIDOR: "));
  ASSERT_TRUE(direto({{"endereco", outro.endereco()}, {"novo", true}}));
  ASSERT_TRUE(teste::valor_de(reiniciado.chamar_e_esperar("auth_entrar", entrada)));
  const Json textos = contar(reiniciado).value();
  ASSERT_EQ(textos.size(), 1u) << textos.dump();
  EXPECT_NE(textos[0].get<std::string>().find("foi para outro servidor"), std::string::npos)
      << textos;
}

// What a relay on the wire between the terminal and its server reads of a login: the password
// travels sealed, and the server opens it.
TEST_F(LojaConhecida, TheLoginsPasswordNeverTravelsInTheClear) {
  httplib::Client real = servidor.cliente();
  // The program's own headers, passed on as they came.
  const auto proprios = [](const httplib::Request& req) {
    httplib::Headers h;
    for (const auto& [nome, valor] : req.headers) {
      if (nome.starts_with("x-")) h.emplace(nome, valor);
    }
    return h;
  };
  std::mutex mutex;
  Aparelho fio(
      [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard trava(mutex);
        res.set_content(real.Get("/api/info", proprios(req))->body, "application/json");
      },
      [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard trava(mutex);
        res.set_content(real.Post("/api/chamar", proprios(req), req.body, "application/json")->body,
                        "application/json");
      });
  servidor_trocar(fio.endereco());
  terminal.estado->token_terminal.trocar(std::nullopt);
  const auto entrou = terminal.chamar("auth_entrar", entrada);
  ASSERT_TRUE(entrou) << entrou.error();
  const auto chamadas = fio.chamadas();
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].find("SenhaDaAna"), std::string::npos) << chamadas[0];
  EXPECT_NE(chamadas[0].find(membro_argumentos_selados), std::string::npos) << chamadas[0];
  // A change of password, and a user's record with one, travel sealed as well.
  const auto trocou =
      terminal.chamar("auth_trocar_senha", {{"atual", "SenhaDaAna-7Q"}, {"nova", "NovaDaAna-8R"}});
  ASSERT_TRUE(trocou) << trocou.error();
  terminal.estado->token_terminal.trocar(std::nullopt);
  const auto de_novo =
      terminal.chamar("auth_entrar", {{"login", "ana"}, {"senha", "NovaDaAna-8R"}});
  ASSERT_TRUE(de_novo) << de_novo.error();
  const auto salvou = terminal.chamar("usuario_salvar", {{"u",
                                                          {{"nome", "Bia"},
                                                           {"login", "bia"},
                                                           {"perfil", "atendente"},
                                                           {"ativo", true},
                                                           {"senha", "SenhaDaBia-9S"}}}});
  ASSERT_TRUE(salvou) << salvou.error();
  for (const std::string& chamada : fio.chamadas()) {
    for (const char* senha : {"SenhaDaAna", "NovaDaAna", "SenhaDaBia"}) {
      EXPECT_EQ(chamada.find(senha), std::string::npos) << chamada;
    }
  }
  // Arguments sealed to another key are refused, and count as no guess.
  PastaTemporaria alheia;
  const Json selados = {
      {membro_argumentos_selados, senha_selar(ChavesServidor::carregar(alheia.caminho()).publica(),
                                              R"({"login":"ana","senha":"NovaDaAna-8R"})")
                                      .value()}};
  const auto r = real.Post("/api/chamar", {{"x-terminal", teste::terminal_1}},
                           pedido_para_json("auth_entrar", selados), "application/json");
  EXPECT_NE(r->body.find("lacrada para outro servidor"), std::string::npos) << r->body;
}

// Before it proved who it is, a device gets only /api/info's room in the terminal, whatever it
// sends: the clerk is told at once, and nothing else is asked of it.
TEST(Terminal, ADeviceThatHasNotProvedItselfIsReadWithinAFewKilobytes) {
  struct Caso {
    const char* nome;
    std::size_t bytes;  // 0: never ends
  };
  for (const Caso caso :
       {Caso{"endless", 0}, Caso{"10 MB", 10'000'000}, Caso{"47 MB", 47'000'000}}) {
    SCOPED_TRACE(caso.nome);
    Aparelho aparelho([&](const httplib::Request&, httplib::Response& res) {
      const std::string bloco = "{\"ok\":[" + std::string(64 * 1024, '0');
      if (caso.bytes == 0) {
        res.set_chunked_content_provider("application/json",
                                         [bloco](std::size_t, httplib::DataSink& sink) {
                                           return sink.write(bloco.data(), bloco.size());
                                         });
      } else {
        res.set_content(std::string(caso.bytes, '0'), "application/json");
      }
    });
    TerminalTeste terminal;
    const auto conectado = terminal.direto("rede_conectar", {{"endereco", aparelho.endereco()}});
    ASSERT_FALSE(conectado);
    EXPECT_NE(conectado.error().find("passou de 16 KB"), std::string::npos) << conectado.error();
    terminal.servidor_usar(aparelho.porta);
    const auto lido = terminal.chamar("ping");
    ASSERT_FALSE(lido);
    EXPECT_NE(lido.error().find("passou de 16 KB"), std::string::npos) << lido.error();
    EXPECT_TRUE(aparelho.chamadas().empty());
  }
}

}  // namespace
}  // namespace zantu
