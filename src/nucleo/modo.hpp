#pragma once
// The computer's mode, stored under sistema.modo, and whether an active administrator exists.
#include <cstdint>
#include <optional>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"

namespace zantu {

enum class Modo { local, servidor, terminal };

std::string_view modo_texto(Modo m);
// Exactly "local", "servidor" or "terminal"; anything else is no mode chosen.
std::optional<Modo> modo_de_texto(std::string_view texto);
// A JSON argument: exactly one of the three texts.
Modo ler_modo(const Json& v);

// Under the caller's database lock.
std::optional<Modo> modo_obter(Banco& banco);
bool admins_ativos_contar(Banco& banco);

// modo_obter with a memory, for what every command asks first: the mode is read again only when
// the database changed since the last read (Banco::versao_dados) or the connection is another.
// Under the caller's database lock, always the same lock for one memory.
class ModoLembrado {
 public:
  std::optional<Modo> obter(Banco& banco);

 private:
  const sqlite3* conexao_ = nullptr;
  uint64_t versao_ = 0;
  std::optional<Modo> modo_;
};

}  // namespace zantu
