/*
 * Reads and writes single settings of the config table by key.
 */
#include "nucleo/config.hpp"

namespace zantu {

std::optional<std::string> config_obter(Banco& banco, std::string_view chave) {
  auto c = banco.preparar("SELECT valor FROM config WHERE chave = ?1");
  c.com(chave);
  if (!c.passo()) return std::nullopt;
  return c.texto(0);
}

void config_gravar(Banco& banco, std::string_view chave, std::string_view valor) {
  // This upsert relies on chave being unique in config, since ON CONFLICT needs a unique
  // constraint. Writing a key twice keeps one row with the last value.
  banco
      .preparar(
          "INSERT INTO config (chave, valor) VALUES (?1, ?2) "
          "ON CONFLICT(chave) DO UPDATE SET valor = excluded.valor")
      .com(chave, valor)
      .executar();
}

}  // namespace zantu
