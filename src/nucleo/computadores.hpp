#pragma once
// The shop's computers as a server knows them: each computer a login succeeded at holds a key the
// server gave it (32 random bytes, 64 hexadecimal characters on the wire), and the server keeps a
// digest of it in its database (computadores_conhecidos), so that it knows the computer after every
// restart and wherever it is on the network. The digests are also kept in memory, where every
// request is looked up before its body is read. A restore drops them all: the sessions end with the
// data replaced, and the next login of each computer gives it a new key.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nucleo/banco.hpp"

namespace zantu {

// 64 lower-case hexadecimal characters, as the server makes a key.
bool chave_computador_valida(std::string_view chave);

// A known computer as the administrator sees it.
struct ComputadorConhecido {
  int64_t id = 0;
  std::string terminal_id;
  std::string nome;
  std::string ip;
  std::string criado_em;  // local date and time of its first login, "YYYY-MM-DD HH:MM:SS"
  std::string entrou_em;  // of its last login
};

// Who logged in, and from where, as the server records it with the key.
struct EntradaComputador {
  std::string terminal_id;
  std::string nome;
  std::string ip;
  std::string agora;  // local date and time
};

// Under the database lock. A login that came without a valid key gets a new one: the computer's
// earlier keys (same terminal id) are forgotten, and past `maximo` the computer that logged in
// longest ago. Answers the key, to be given to the computer and never kept.
inline constexpr std::size_t computadores_maximo = 256;
std::string computador_registrar(Banco& banco, const EntradaComputador& entrada);
// A known computer logged in again.
void computador_entrou(Banco& banco, int64_t id, const EntradaComputador& entrada);
// The most recent login first.
std::vector<ComputadorConhecido> computadores_listar(Banco& banco);
// False when there was none with that id.
bool computador_esquecer(Banco& banco, int64_t id);
void computadores_esquecer_todos(Banco& banco);

// The digests in memory, as the database holds them.
class ComputadoresConhecidos {
 public:
  // Reads them all again from the database (under its lock).
  void carregar(Banco& banco);
  // The computer that holds this key, as a request carries it; none for any other text.
  std::optional<int64_t> achar(std::string_view chave) const;
  std::size_t size() const { return por_hash_.size(); }

 private:
  std::unordered_map<std::string, int64_t> por_hash_;
};

}  // namespace zantu
