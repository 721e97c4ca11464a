#pragma once
// The logged-in user and the three profiles.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/json.hpp"

namespace zantu {

enum class Perfil { administrador, atendente, tecnico };

std::string_view perfil_texto(Perfil p);
// Reading the stored column: any text other than the first two counts as the least privileged.
Perfil perfil_de_texto(std::string_view texto);
// Reading a JSON argument: exactly one of the three texts.
Perfil ler_perfil(const Json& v);

struct Sessao {
  std::string nome;
  std::string login;
  int64_t id = 0;
  Perfil perfil = Perfil::tecnico;
  bool operator==(const Sessao&) const = default;
};

// {"id","login","nome","perfil"}
Json sessao_para_json(const Sessao& s);

}  // namespace zantu
