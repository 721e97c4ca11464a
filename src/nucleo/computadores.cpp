/*
 * Registers, updates, lists and forgets the rows of computadores_conhecidos, and keeps an
 * in-memory map from key digest to row id. A key is 32 random bytes written as 64 lower-case hex
 * characters. Only its BLAKE2b digest (crypto_generichash) is stored, so the clear key exists only
 * in what computador_registrar answers. ComputadoresConhecidos::achar hashes a presented key the
 * same way to find its row. The map changes only in carregar, so it shows the table as of its last
 * call.
 */
#include "nucleo/computadores.hpp"

#include <sodium.h>

#include <algorithm>

#include "nucleo/colunas.hpp"
#include "nucleo/cripto.hpp"

namespace zantu {

namespace {

constexpr std::size_t chave_bytes = 32;

// The key has all the entropy of its 32 random bytes: a plain digest keeps it from anyone who reads
// the database, with no cost to spend against guessing.
std::string chave_hash(std::string_view chave) {
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(chave.data()),
                     chave.size(), nullptr, 0);
  return hex_minusculo(digest, sizeof digest);
}

}  // namespace

bool chave_computador_valida(std::string_view chave) {
  // Upper-case hex is refused, so a key that differs only in case finds no row.
  return chave.size() == 2 * chave_bytes && std::all_of(chave.begin(), chave.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string computador_registrar(Banco& banco, const EntradaComputador& entrada) {
  unsigned char bytes[chave_bytes];
  bytes_aleatorios(bytes, sizeof bytes);
  std::string chave = hex_minusculo(bytes, sizeof bytes);
  // The raw bytes are wiped at once; only the hex text goes on, as the answer.
  sodium_memzero(bytes, sizeof bytes);
  // Both deletions and the insert run inside one transaction, which is committed only at
  // confirmar.
  Transacao t(banco);
  {
    auto c = banco.preparar("DELETE FROM computadores_conhecidos WHERE terminal_id = ?1");
    c.com(entrada.terminal_id).executar();
  }
  {
    auto c = banco.preparar(
        "DELETE FROM computadores_conhecidos WHERE id IN (SELECT id FROM computadores_conhecidos "
        "ORDER BY entrou_em DESC, id DESC LIMIT -1 OFFSET ?1)");
    // This keeps the newest computadores_maximo - 1 rows by last login, with the higher id
    // breaking ties, and deletes the rest to leave room for the insert. With 256, OFFSET 255 and
    // LIMIT -1 (no limit in SQLite) select every row past the 255th.
    c.com(static_cast<int64_t>(computadores_maximo - 1)).executar();
  }
  auto c = banco.preparar(
      "INSERT INTO computadores_conhecidos (chave_hash, terminal_id, nome, ip, criado_em, "
      "entrou_em) VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
  // ?5 fills both criado_em and entrou_em, so a new computer's first and last logins are the same
  // instant.
  c.com(chave_hash(chave), entrada.terminal_id, entrada.nome, entrada.ip, entrada.agora).executar();
  t.confirmar();
  return chave;
}

void computador_entrou(Banco& banco, int64_t id, const EntradaComputador& entrada) {
  auto c = banco.preparar(
      "UPDATE computadores_conhecidos SET terminal_id = ?2, nome = ?3, ip = ?4, entrou_em = ?5 "
      "WHERE id = ?1");
  c.com(id, entrada.terminal_id, entrada.nome, entrada.ip, entrada.agora).executar();
}

std::vector<ComputadorConhecido> computadores_listar(Banco& banco) {
  constexpr Colunas colunas{"id", "terminal_id", "nome", "ip", "criado_em", "entrou_em"};
  static const std::string sql =
      colunas.selecionar("FROM computadores_conhecidos ORDER BY entrou_em DESC, id DESC");
  auto c = banco.preparar(sql);
  std::vector<ComputadorConhecido> lista;
  while (c.passo()) {
    lista.push_back({c.inteiro(colunas["id"]), c.texto(colunas["terminal_id"]),
                     c.texto(colunas["nome"]), c.texto(colunas["ip"]),
                     c.texto(colunas["criado_em"]), c.texto(colunas["entrou_em"])});
  }
  return lista;
}

bool computador_esquecer(Banco& banco, int64_t id) {
  auto c = banco.preparar("DELETE FROM computadores_conhecidos WHERE id = ?1");
  // True only when the delete removed a row.
  return c.com(id).executar() > 0;
}

void computadores_esquecer_todos(Banco& banco) {
  banco.executar_lote("DELETE FROM computadores_conhecidos");
}

void ComputadoresConhecidos::carregar(Banco& banco) {
  // The map is built apart and moved in at the end, so a read that stops with an exception leaves
  // the previous map in place.
  std::unordered_map<std::string, int64_t> lidos;
  auto c = banco.preparar("SELECT chave_hash, id FROM computadores_conhecidos");
  while (c.passo()) lidos.emplace(c.texto(0), c.inteiro(1));
  por_hash_ = std::move(lidos);
}

std::optional<int64_t> ComputadoresConhecidos::achar(std::string_view chave) const {
  // A malformed key or an empty map answers none without computing a digest.
  if (!chave_computador_valida(chave) || por_hash_.empty()) return std::nullopt;
  const auto it = por_hash_.find(chave_hash(chave));
  if (it == por_hash_.end()) return std::nullopt;
  return it->second;
}

}  // namespace zantu
