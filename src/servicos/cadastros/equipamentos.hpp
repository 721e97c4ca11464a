#pragma once
// Equipment types with their default intake check-lists, and customers' equipment with its unlock
// password kept encrypted under the installation's data key.
//
// Stored password (equipamentos.senha_desbloqueio): empty for none, otherwise standard padded
// base64 of nonce (12 random bytes) ‖ ChaCha20-Poly1305 IETF ciphertext of the UTF-8 text ‖ tag (16
// bytes), no associated data. A password in clear never outlives the command that encrypts or
// reveals it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/sessao.hpp"

namespace zantu {

// ---- equipment types --------------------------------------------------------------------------

struct TipoEquipamento {
  std::optional<int64_t> id;  // none: a new type
  std::string nome;           // unique without regard to ASCII case
  std::vector<std::string> checklist_padrao;
};

// `nome` and `checklist_padrao` (an array of texts) are required; `id` may be absent.
TipoEquipamento tipo_equipamento_de_json(const Json& v);
void tipo_equipamento_para_json(EscritorJson& e, const TipoEquipamento& t);

// A stored check-list text read back; anything but a JSON array of strings gives an empty list.
std::vector<std::string> tipo_checklist_ler(std::string_view texto);

// Every type by name, the one named Outro last. No guard.
std::vector<TipoEquipamento> tipos_equipamento_listar(Banco& banco);
// Answers the type's id. "Tipo não encontrado." for an id that matches no type.
int64_t tipo_equipamento_salvar(Banco& banco, const std::optional<Sessao>& sessao,
                                const TipoEquipamento& t);

// ---- equipment --------------------------------------------------------------------------------

// The argument of equipamento_salvar. Its password in clear is wiped when the record goes away.
struct EquipamentoIn {
  std::optional<int64_t> id;  // none: a new piece of equipment
  int64_t cliente_id = 0;
  std::optional<int64_t> tipo_id;
  std::string marca;
  std::string modelo;
  std::string serie_imei;
  std::optional<std::string> senha;  // none keeps the stored password; blank clears it
  std::string acessorios;
  std::string observacoes;

  EquipamentoIn() = default;
  EquipamentoIn(const EquipamentoIn&) = default;
  EquipamentoIn& operator=(const EquipamentoIn&) = default;
  ~EquipamentoIn();
};

// `cliente_id` is required; every other key may be absent.
EquipamentoIn equipamento_in_de_json(const Json& v);

// One row of the list and the equipment of a service-order detail. Never carries the password.
struct Equipamento {
  int64_t id = 0;
  int64_t cliente_id = 0;
  std::string cliente_nome;
  std::optional<int64_t> tipo_id;
  std::optional<std::string> tipo_nome;  // none without a type
  std::string marca;
  std::string modelo;
  std::string serie_imei;
  bool tem_senha = false;
  std::string acessorios;
  std::string observacoes;
  std::string criado_em;
};

// Equipamento's keys; the writer serves the list, the value the order's detail.
void equipamento_para_json(EscritorJson& j, const Equipamento& e);
Json equipamento_para_json(const Equipamento& e);

// Answers the equipment's id. Every check runs before anything is written, and the writes are one
// transaction. "Falha ao criptografar." when the cipher refuses the password.
int64_t equipamento_salvar(Banco& banco, const std::optional<Sessao>& sessao,
                           const ChaveDados& chave, const EquipamentoIn& e);
// Only administrador and tecnico. The empty text when no password is stored; "Não foi possível ler
// a senha (chave de dados diferente)." when the stored value does not open under this key.
std::string equipamento_ver_senha(Banco& banco, const std::optional<Sessao>& sessao,
                                  const ChaveDados& chave, int64_t id);
// One piece of equipment by id, whoever owns it now.
std::optional<Equipamento> equipamento_obter(Banco& banco, int64_t id);
// At most 300, newest first; `cliente_id` none lists every customer's. Each word of the search
// (busca.hpp) in brand and model, serial, customer name or type name; empty matches all. The
// service-order detail calls it with its caller's session, the order's customer and "".
std::vector<Equipamento> equipamentos_listar(Banco& banco, const std::optional<Sessao>& sessao,
                                             std::optional<int64_t> cliente_id,
                                             std::string_view busca);
// An unknown id deletes nothing; equipment named by a service order is refused by the engine.
void equipamento_excluir(Banco& banco, const std::optional<Sessao>& sessao, int64_t id);

// The stored form of a password (see above). Throws Falha("Falha ao criptografar.") when the cipher
// refuses the text.
std::string senha_cifrar(const ChaveDados& chave, std::string_view senha);
// nullopt when the stored text is not canonical base64, is too short, does not verify under this
// key or does not hold UTF-8.
std::optional<std::string> senha_decifrar(const ChaveDados& chave, std::string_view armazenada);

}  // namespace zantu
