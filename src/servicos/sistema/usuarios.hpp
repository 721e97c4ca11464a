#pragma once
// Users of the program, their password hashes and the rule that an active administrator always
// remains; login, the first administrator and recovery with its one-time key.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "despacho/tabela.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/protegido.hpp"
#include "nucleo/sessao.hpp"
#include "nucleo/tentativas.hpp"

namespace zantu {

struct UsuarioIn {
  std::optional<int64_t> id;
  std::string nome;
  std::string login;
  Perfil perfil = Perfil::tecnico;
  bool ativo = true;
  double comissao_padrao_pct = 0;
  std::string senha;
};

UsuarioIn usuario_in_de_json(const Json& v);

TextoJson usuarios_ativos(Banco& banco, const std::optional<Sessao>& sessao);
TextoJson usuarios_listar(Banco& banco, const std::optional<Sessao>& sessao);

// The commands that hash or check a password or the recovery key take the database in steps
// (EtapasBanco): they read under the lock, hash with none, and under the lock again check what may
// have changed meanwhile before they write. Their hashes wait in the turns of `origem`
// (senhas.hpp).

// The user's id (or the answer a repeat of the same request already kept).
ValorResposta usuario_salvar(EtapasBanco& banco, std::string_view origem,
                             const std::optional<Sessao>& sessao, const UsuarioIn& u);

// At least four scalar values; not trimmed.
void senha_validar(std::string_view senha);
// Whether a user other than `id` has this login (ignoring ASCII case).
bool login_buscar(Banco& banco, std::string_view login, std::optional<int64_t> id);

// "Muitas tentativas erradas. Aguarde N segundos e tente de novo."
std::string texto_tentativas(int64_t segundos);

// With `tentativas`, failed checks are counted for the login at `origem`, and attempts past
// their bound (TentativasLogin) are refused without a check.
Sessao auth_entrar(EtapasBanco& banco, Protegido<TentativasLogin>* tentativas,
                   std::string_view origem, std::string_view login, std::string_view senha);
ValorResposta auth_trocar_senha(EtapasBanco& banco, std::string_view origem, const Sessao& sessao,
                                std::string_view atual, std::string_view nova);

struct AdminCriado {
  Sessao sessao;
  std::string chave_recuperacao;
};
AdminCriado auth_criar_admin(EtapasBanco& banco, std::string_view origem, std::string_view nome,
                             std::string_view login, std::string_view senha);
// Held back as a login is, with the same check and the same answer for every login it cannot
// recover (unknown, deactivated, not an administrator, no key), so that it tells no login apart.
ValorResposta auth_recuperar(EtapasBanco& banco, Protegido<TentativasLogin>* tentativas,
                             std::string_view origem, std::string_view login,
                             std::string_view chave, std::string_view nova);

// 20 characters of "ABCDEFGHJKLMNPQRSTUVWXYZ23456789" in four groups of five joined by "-".
std::string chave_recuperacao_gerar();
// Only ASCII letters (upper-cased) and digits, in order.
std::string chave_normalizar(std::string_view chave);

}  // namespace zantu
