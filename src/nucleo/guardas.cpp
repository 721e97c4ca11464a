/*
 * Checks a caller's session and profile, failing through falhar with a fixed text. Each profile
 * check first requires a session, so a missing session reports expiry before any profile rule.
 */
#include "nucleo/guardas.hpp"

#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"

namespace zantu {

std::string sessao_expirada_erro() {
  return texto_sessao_expirada;
}

const Sessao& sessao_exigir(const std::optional<Sessao>& sessao) {
  if (!sessao) falhar(sessao_expirada_erro());
  return *sessao;
}

const Sessao& admin_exigir(const std::optional<Sessao>& sessao) {
  const Sessao& s = sessao_exigir(sessao);
  if (s.perfil != Perfil::administrador) falhar(texto_so_admin);
  return s;
}

const Sessao& perfil_exigir(const std::optional<Sessao>& sessao, Perfil permitido1,
                            Perfil permitido2) {
  const Sessao& s = sessao_exigir(sessao);
  if (s.perfil != permitido1 && s.perfil != permitido2) falhar(texto_perfil_sem_permissao);
  return s;
}

void admin_exigir_se_houver(Banco& banco, const std::optional<Sessao>& sessao) {
  // Active administrators are counted on each call; with none, any caller passes, even one without
  // a session.
  if (admins_ativos_contar(banco)) admin_exigir(sessao);
}

}  // namespace zantu
