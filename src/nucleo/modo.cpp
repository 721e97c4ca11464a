/*
 * Converts the mode between enum and text, reads it from the configuration, and caches it per
 * connection and data version.
 */
#include "nucleo/modo.hpp"

#include "nucleo/config.hpp"

namespace zantu {

std::string_view modo_texto(Modo m) {
  switch (m) {
    case Modo::local:
      return "local";
    case Modo::servidor:
      return "servidor";
    case Modo::terminal:
      break;
  }
  // Modo::terminal and any value outside the three enumerators both give "terminal".
  return "terminal";
}

std::optional<Modo> modo_de_texto(std::string_view texto) {
  // Compares against each mode's own text, so the accepted words are exactly the ones modo_texto
  // gives.
  for (Modo m : {Modo::local, Modo::servidor, Modo::terminal}) {
    if (texto == modo_texto(m)) return m;
  }
  return std::nullopt;
}

Modo ler_modo(const Json& v) {
  if (v.is_string()) {
    if (auto m = modo_de_texto(v.get<std::string>())) return *m;
    throw ErroLeitura("modo desconhecido " + v.dump() + ", esperado local, servidor ou terminal");
  }
  throw ErroLeitura("esperado texto, encontrado " + json_tipo(v));
}

std::optional<Modo> modo_obter(Banco& banco) {
  const auto valor = config_obter(banco, "sistema.modo");
  // No stored value and an unknown text both answer nullopt.
  if (!valor) return std::nullopt;
  return modo_de_texto(*valor);
}

std::optional<Modo> ModoLembrado::obter(Banco& banco) {
  // Inside a transaction the mode may be one not yet committed, which no version tells.
  if (banco.em_transacao()) return modo_obter(banco);
  const uint64_t versao = banco.versao_dados();
  // Reads again when the connection differs or the data version moved; otherwise the remembered
  // answer stands, nullopt included.
  if (conexao_ != banco.bruto() || versao_ != versao) {
    modo_ = modo_obter(banco);
    conexao_ = banco.bruto();
    versao_ = versao;
  }
  return modo_;
}

bool admins_ativos_contar(Banco& banco) {
  auto c =
      banco.preparar("SELECT COUNT(*) FROM usuarios WHERE perfil = 'administrador' AND ativo = 1");
  c.uma_linha();
  return c.inteiro(0) > 0;
}

}  // namespace zantu
