/*
 * Converts profiles between the enum and their texts, and a session to JSON. ler_perfil accepts
 * only the three texts perfil_texto produces and throws ErroLeitura otherwise.
 */
#include "nucleo/sessao.hpp"

namespace zantu {

std::string_view perfil_texto(Perfil p) {
  switch (p) {
    case Perfil::administrador:
      return "administrador";
    case Perfil::atendente:
      return "atendente";
    case Perfil::tecnico:
      // tecnico breaks out to the return below, which also serves any value outside the
      // enumerators.
      break;
  }
  return "tecnico";
}

Perfil perfil_de_texto(std::string_view texto) {
  if (texto == "administrador") return Perfil::administrador;
  if (texto == "atendente") return Perfil::atendente;
  return Perfil::tecnico;
}

Perfil ler_perfil(const Json& v) {
  const std::string t = ler_texto(v);
  for (Perfil p : {Perfil::administrador, Perfil::atendente, Perfil::tecnico}) {
    if (t == perfil_texto(p)) return p;
  }
  throw ErroLeitura("perfil desconhecido \"" + t +
                    "\", esperado administrador, atendente ou tecnico");
}

Json sessao_para_json(const Sessao& s) {
  return Json{
      {"id", s.id}, {"login", s.login}, {"nome", s.nome}, {"perfil", perfil_texto(s.perfil)}};
}

}  // namespace zantu
