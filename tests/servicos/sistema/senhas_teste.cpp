// Password hashes and checks hold no lock: what a command read before its hash it checks again
// after it. An unknown login costs a check as a known one does, in a login and in a recovery, and
// failed logins are held back without one, counted only once their check failed.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "servicos/sistema/senhas.hpp"
#include "servicos/sistema/usuarios.hpp"

namespace zantu {
namespace {

using teste::RespostaValor;

// A data folder on the local road, and what the hashes did.
struct Loja {
  teste::PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());
  std::atomic<int> conferidas = 0;

  Loja() {
    senhas_observar([this](OperacaoSenha o, std::string_view) {
      if (o == OperacaoSenha::conferir) ++conferidas;
    });
  }
  ~Loja() {
    senhas_observar(nullptr);
    relogio_fixar(std::nullopt);
  }
  RespostaValor chamar(const std::string& cmd, const Json& args) {
    return teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
  }
  void sql(const std::string& texto) {
    auto banco = estado->banco.travar();
    banco->executar_lote(texto);
  }
  std::string uma(const std::string& consulta) {
    auto banco = estado->banco.travar();
    return banco->preparar(consulta).uma_linha().texto(0);
  }
};

const Json ana = {{"nome", "Ana"}, {"login", "ana"}, {"senha", "1234"}};

RespostaValor erro(std::string texto) {
  return std::unexpected(std::move(texto));
}

TEST(Senhas, AnUnknownLoginCostsACheckAsAKnownOneDoes) {
  Loja loja;
  ASSERT_TRUE(loja.chamar("auth_criar_admin", ana));
  const std::string incorretos = "Usuário ou senha incorretos.";
  struct Caso {
    Json args;
    bool entra;
  };
  for (const Caso& c : std::vector<Caso>{{{{"login", "ana"}, {"senha", "errada"}}, false},
                                         {{{"login", "ninguem"}, {"senha", "1234"}}, false},
                                         {{{"login", " ANA "}, {"senha", "1234"}}, true}}) {
    loja.conferidas = 0;
    const RespostaValor r = loja.chamar("auth_entrar", c.args);
    EXPECT_EQ(r.has_value(), c.entra) << c.args;
    if (!c.entra) {
      EXPECT_EQ(r, erro(incorretos)) << c.args;
    }
    EXPECT_EQ(loja.conferidas, 1) << c.args;
  }
}

TEST(Senhas, TheSixthFailureWithinFiveMinutesIsRefusedWithoutACheck) {
  Loja loja;
  ASSERT_TRUE(loja.chamar("auth_criar_admin", ana));
  relogio_fixar(relogio_agora());
  const Json errada = {{"login", "ana"}, {"senha", "errada"}};
  const Json certa = {{"login", "ana"}, {"senha", "1234"}};
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(loja.chamar("auth_entrar", errada), erro("Usuário ou senha incorretos.")) << i;
  }
  loja.conferidas = 0;
  const std::string espera = "Muitas tentativas erradas. Aguarde 30 segundos e tente de novo.";
  EXPECT_EQ(loja.chamar("auth_entrar", errada), erro(espera));
  EXPECT_EQ(loja.chamar("auth_entrar", certa), erro(espera)) << "the same computer waits too";
  EXPECT_EQ(loja.conferidas, 0);
  relogio_fixar(relogio_agora() + std::chrono::seconds(30));
  EXPECT_TRUE(loja.chamar("auth_entrar", certa));
  // The success cleared the count.
  EXPECT_EQ(loja.chamar("auth_entrar", errada), erro("Usuário ou senha incorretos."));
}

// Every login a recovery cannot open costs one check and gets one text, whatever it is; and a
// recovery is held back as a login is.
TEST(Senhas, ARecoveryTellsNoLoginApart) {
  Loja loja;
  ASSERT_TRUE(loja.chamar("auth_criar_admin", ana));
  for (const auto& [login, perfil] : std::vector<std::pair<std::string, std::string>>{
           {"at", "atendente"}, {"tec", "tecnico"}, {"adm2", "administrador"}}) {
    ASSERT_TRUE(loja.chamar("usuario_salvar", {{"u",
                                                {{"nome", login},
                                                 {"login", login},
                                                 {"perfil", perfil},
                                                 {"ativo", true},
                                                 {"senha", "abcd"}}}}));
  }
  ASSERT_TRUE(loja.chamar("usuario_salvar", {{"u",
                                              {{"nome", "Ex"},
                                               {"login", "ex"},
                                               {"perfil", "administrador"},
                                               {"ativo", false},
                                               {"senha", "abcd"}}}}));
  const std::string incorretos = "Usuário ou chave incorretos.";
  // Unknown, an attendant, a technician, an administrator without a key, a deactivated one, and
  // the first administrator with a wrong key.
  for (const char* login : {"ninguem", "at", "tec", "adm2", "ex", "ana"}) {
    loja.conferidas = 0;
    EXPECT_EQ(
        loja.chamar("auth_recuperar",
                    {{"login", login}, {"chave", "AAAAA-AAAAA-AAAAA-AAAAA"}, {"nova", "n0va"}}),
        erro(incorretos))
        << login;
    EXPECT_EQ(loja.conferidas, 1) << login;
  }

  relogio_fixar(relogio_agora());
  const Json errada = {{"login", "ana"}, {"chave", "x"}, {"nova", "n0va"}};
  for (int i = 0; i < 4; ++i) ASSERT_EQ(loja.chamar("auth_recuperar", errada), erro(incorretos));
  loja.conferidas = 0;
  const std::string espera = "Muitas tentativas erradas. Aguarde 30 segundos e tente de novo.";
  EXPECT_EQ(loja.chamar("auth_recuperar", errada), erro(espera)) << "five failures with the first";
  EXPECT_EQ(loja.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}), erro(espera))
      << "the login is held back too";
  EXPECT_EQ(loja.conferidas, 0);
}

// Attempts sent together pass the count before any of them fails: six wrong passwords at once are
// all checked, and the seventh, after their failures, is held back, even with the right password.
TEST(Senhas, AnAttemptCountsAsAFailureOnlyOnceItsCheckFailed) {
  Loja loja;
  ASSERT_TRUE(loja.chamar("auth_criar_admin", ana));
  relogio_fixar(relogio_agora());
  std::mutex m;
  std::condition_variable cv;
  int retidas = 0;
  bool soltar = false;
  senhas_observar([&](OperacaoSenha, std::string_view) {
    std::unique_lock t(m);
    ++retidas;
    cv.notify_all();
    cv.wait(t, [&] { return soltar; });
  });
  constexpr int juntas = 6;
  std::vector<RespostaValor> respostas(juntas);
  std::vector<std::thread> threads;
  for (int i = 0; i < juntas; ++i) {
    threads.emplace_back([&, i] {
      respostas[i] = loja.chamar("auth_entrar", {{"login", "ana"}, {"senha", "errada"}});
    });
  }
  {
    std::unique_lock t(m);
    // The queue tells no one when a hash comes to wait: looked at again and again.
    while (!(retidas == 2 && senhas_esperando() == juntas - 2)) {
      cv.wait_for(t, std::chrono::milliseconds(1));
    }
    soltar = true;
  }
  cv.notify_all();
  for (auto& t : threads) t.join();
  senhas_observar(nullptr);
  for (const RespostaValor& r : respostas) EXPECT_EQ(r, erro("Usuário ou senha incorretos."));
  // The fifth began a wait of 30 s, and the sixth doubled it.
  EXPECT_EQ(loja.chamar("auth_entrar", {{"login", "ana"}, {"senha", "1234"}}),
            erro("Muitas tentativas erradas. Aguarde 60 segundos e tente de novo."));
}

// What may change while a command hashes: the command meets it under the lock after the hash.
TEST(Senhas, WhatChangedDuringTheHashIsCheckedAgainBeforeTheWrite) {
  struct Caso {
    const char* descricao;
    std::function<void(Loja&)> preparar;
    std::string cmd;
    Json args;
    std::string durante;  // SQL run in the first hash's turn
    RespostaValor esperado;
    std::string consulta = {};  // what is left, afterwards
    std::string resta = {};
  };
  const auto admin = [](Loja& l) { ASSERT_TRUE(l.chamar("auth_criar_admin", ana)); };
  const auto com_tecnico = [](Loja& l) {
    ASSERT_TRUE(l.chamar("auth_criar_admin", ana));
    ASSERT_TRUE(l.chamar("usuario_salvar", {{"u",
                                             {{"nome", "Téc"},
                                              {"login", "tec"},
                                              {"perfil", "tecnico"},
                                              {"ativo", true},
                                              {"senha", "tec1"}}}}));
  };
  const std::vector<Caso> casos = {
      {"a login whose password changed meanwhile",
       admin,
       "auth_entrar",
       {{"login", "ana"}, {"senha", "1234"}},
       "UPDATE usuarios SET senha_hash = 'x'",
       erro("Usuário ou senha incorretos.")},
      {"a login whose user was deactivated meanwhile",
       admin,
       "auth_entrar",
       {{"login", "ana"}, {"senha", "1234"}},
       "UPDATE usuarios SET ativo = 0",
       erro("Este usuário está desativado. Fale com o administrador.")},
      {"a login whose user got another profile meanwhile",
       com_tecnico,
       "auth_entrar",
       {{"login", "tec"}, {"senha", "tec1"}},
       "UPDATE usuarios SET perfil = 'atendente' WHERE login = 'tec'",
       Json{{"id", 2}, {"login", "tec"}, {"nome", "Téc"}, {"perfil", "atendente"}}},
      {"a change of one's password while it changed otherwise",
       admin,
       "auth_trocar_senha",
       {{"atual", "1234"}, {"nova", "nova1"}},
       "UPDATE usuarios SET senha_hash = 'x'",
       erro("Senha atual incorreta."),
       "SELECT senha_hash FROM usuarios",
       "x"},
      {"a first administrator while another was made", [](Loja&) {}, "auth_criar_admin", ana,
       "INSERT INTO usuarios (nome, login, senha_hash, perfil) "
       "VALUES ('Bia', 'bia', 'x', 'administrador')",
       erro("O administrador já foi criado. Entre com usuário e senha."),
       "SELECT COUNT(*) FROM usuarios", "1"},
      {"a new user whose login was taken meanwhile",
       admin,
       "usuario_salvar",
       {{"u",
         {{"nome", "Caio"},
          {"login", "caio"},
          {"perfil", "tecnico"},
          {"ativo", true},
          {"senha", "caio1"}}}},
       "INSERT INTO usuarios (nome, login, senha_hash, perfil) "
       "VALUES ('Outro', 'CAIO', 'x', 'tecnico')",
       erro("Já existe um usuário com esse nome de acesso."),
       "SELECT COUNT(*) FROM usuarios",
       "2"},
      {"a recovery while the administrator was demoted",
       [&](Loja& l) {
         admin(l);
         l.sql("UPDATE usuarios SET recuperacao_hash = '" +
               senha_hash_gerar(chave_normalizar("AAAAA-BBBBB-CCCCC-DDDDD")) + "'");
       },
       "auth_recuperar",
       {{"login", "ana"}, {"chave", "aaaaabbbbbcccccddddd"}, {"nova", "nova1"}},
       "UPDATE usuarios SET perfil = 'atendente'",
       erro("Usuário ou chave incorretos.")},
  };
  for (const Caso& c : casos) {
    Loja loja;
    c.preparar(loja);
    bool feito = false;
    senhas_observar([&](OperacaoSenha, std::string_view) {
      if (!std::exchange(feito, true)) loja.sql(c.durante);  // the lock is free meanwhile
    });
    EXPECT_EQ(loja.chamar(c.cmd, c.args), c.esperado) << c.descricao;
    EXPECT_TRUE(feito) << c.descricao;
    if (!c.consulta.empty()) {
      EXPECT_EQ(loja.uma(c.consulta), c.resta) << c.descricao;
    }
  }
}

TEST(Senhas, TheWaitIsToldInWholeSeconds) {
  EXPECT_EQ(texto_tentativas(1), "Muitas tentativas erradas. Aguarde 1 segundo e tente de novo.");
  EXPECT_EQ(texto_tentativas(2), "Muitas tentativas erradas. Aguarde 2 segundos e tente de novo.");
}

}  // namespace
}  // namespace zantu
