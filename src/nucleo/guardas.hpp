#pragma once
// Permission guards: every service that needs a permission calls one of these first. A caller
// without a session always gets the session text, whatever the command's profile rule.
#include <optional>
#include <string>

#include "nucleo/banco.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

inline constexpr const char* texto_sessao_expirada = "Sessão expirada. Entre novamente.";
inline constexpr const char* texto_so_admin = "Só um administrador pode fazer isso.";
inline constexpr const char* texto_perfil_sem_permissao =
    "Seu perfil não tem permissão para fazer isso.";

std::string sessao_expirada_erro();

const Sessao& sessao_exigir(const std::optional<Sessao>& sessao);
const Sessao& admin_exigir(const std::optional<Sessao>& sessao);
const Sessao& perfil_exigir(const std::optional<Sessao>& sessao, Perfil permitido1,
                            Perfil permitido2);
// An administrator's session, but only once an active administrator exists, so that the first-run
// steps pass before one is created.
void admin_exigir_se_houver(Banco& banco, const std::optional<Sessao>& sessao);

}  // namespace zantu
