/*
 * Checks the session and profile guards by the text each one fails with. A table runs four
 * possible sessions against four guard calls, and a database-backed guard asks for an
 * administrator only once an active one exists. Each guard runs through a helper that turns a
 * return into "ok" and a Falha into its message, so every expected outcome is a plain string.
 */
#include <gtest/gtest.h>

#include "nucleo/banco.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/migracoes.hpp"

namespace zantu {
namespace {

// Any exception other than Falha is not caught here and reaches the test framework, which reports
// the test as failed.
std::string resultado(auto&& guarda) {
  try {
    guarda();
    return "ok";
  } catch (const Falha& f) {
    return f.what();
  }
}

TEST(Guardas, MatrixOfSessionsAndProfiles) {
  const std::optional<Sessao> nenhuma;
  const std::optional<Sessao> admin = Sessao{"A", "a", 1, Perfil::administrador};
  const std::optional<Sessao> atendente = Sessao{"B", "b", 2, Perfil::atendente};
  const std::optional<Sessao> tecnico = Sessao{"C", "c", 3, Perfil::tecnico};
  const std::string exp = texto_sessao_expirada, so_admin = texto_so_admin,
                    perfil = texto_perfil_sem_permissao;
  // The reference points at one of the named optionals above. The four strings are the expected
  // outcomes of the four guard calls in the loop, in the order they are made.
  struct Linha {
    const std::optional<Sessao>& sessao;
    std::string sessao_ok, admin_ok, adm_atend, adm_tec;
  };
  const Linha linhas[] = {
      {nenhuma, exp, exp, exp, exp},
      {admin, "ok", "ok", "ok", "ok"},
      {atendente, "ok", so_admin, "ok", perfil},
      {tecnico, "ok", so_admin, perfil, "ok"},
  };
  for (const auto& l : linhas) {
    EXPECT_EQ(resultado([&] { sessao_exigir(l.sessao); }), l.sessao_ok);
    EXPECT_EQ(resultado([&] { admin_exigir(l.sessao); }), l.admin_ok);
    EXPECT_EQ(resultado([&] { perfil_exigir(l.sessao, Perfil::administrador, Perfil::atendente); }),
              l.adm_atend);
    EXPECT_EQ(resultado([&] { perfil_exigir(l.sessao, Perfil::administrador, Perfil::tecnico); }),
              l.adm_tec);
  }
}

TEST(Guardas, AdminOnlyOnceAnActiveAdministratorExists) {
  Banco b = Banco::abrir(":memory:");
  migracoes_aplicar(b);
  const std::optional<Sessao> nenhuma;
  const std::optional<Sessao> tecnico = Sessao{"C", "c", 3, Perfil::tecnico};
  EXPECT_EQ(resultado([&] { admin_exigir_se_houver(b, nenhuma); }), "ok");
  EXPECT_EQ(resultado([&] { admin_exigir_se_houver(b, tecnico); }), "ok");
  // The administrator is first inserted with ativo = 0, so the guard still lets a missing session
  // through. Only after the UPDATE makes the administrator active does it demand an administrator
  // session.
  b.executar_lote(
      "INSERT INTO usuarios (nome, login, senha_hash, perfil, ativo) "
      "VALUES ('A', 'a', 'x', 'administrador', 0)");
  EXPECT_EQ(resultado([&] { admin_exigir_se_houver(b, nenhuma); }), "ok");
  b.executar_lote("UPDATE usuarios SET ativo = 1");
  EXPECT_EQ(resultado([&] { admin_exigir_se_houver(b, nenhuma); }), texto_sessao_expirada);
  EXPECT_EQ(resultado([&] { admin_exigir_se_houver(b, tecnico); }), texto_so_admin);
}

}  // namespace
}  // namespace zantu
