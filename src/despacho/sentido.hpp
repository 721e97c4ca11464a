#pragma once
// What a write means to the shop, in the clerk's words. A terminal that cannot know whether its
// server recorded a write tells the clerk which one it was and where to look; a server that
// refuses an edited request under the key of one it recorded tells what that one recorded. The
// words belong to the area that owns the command, beside its row; the network only puts them in
// its sentences, and says what an area leaves out in general words ("O pedido", "Confira antes de
// repetir.").
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"

namespace zantu {

struct DescricaoEscrita {
  std::string texto;      // "A venda de R$ 79,90", "A abertura da OS"
  bool feminino = false;  // the agreement of its noun
};

struct SentidoEscrita {
  // The write, from its arguments as the caller sent them, before anything checked them: whatever
  // they hold, it answers (without throwing) at least the write's name.
  DescricaoEscrita (*descrever)(const Json& args) = nullptr;
  // Where the clerk looks for what it recorded: "Confira em Vendas.".
  std::string_view onde_conferir = {};
  // What its kept answer recorded, as the clerk finds it ("Venda nº 8"); none when the answer names
  // nothing that is there. Runs on the server, under the database lock.
  std::optional<std::string> (*gravado)(Banco& banco, const Json& resposta) = nullptr;
  // The earlier request of an edited one, once it recorded `gravado`: "A venda anterior já foi
  // registrada"; the network adds what it recorded and onde_conferir.
  std::string_view anterior = {};
};

// A text given as a template argument: descricao_fixa<"A abertura da OS", true>.
template <std::size_t N>
struct TextoFixo {
  char texto[N];
  constexpr TextoFixo(const char (&s)[N]) { std::copy_n(s, N, texto); }
};

// The description of a write that reads the same whatever its arguments.
template <TextoFixo texto, bool feminino = false>
DescricaoEscrita descricao_fixa(const Json&) {
  return {texto.texto, feminino};
}

// "<nome> de R$ 50,00<resto>" when the value is known and not negative, else "<nome><resto>".
DescricaoEscrita descricao_com_valor(std::string_view nome, std::optional<int64_t> valor,
                                     std::string_view resto = {}, bool feminino = false);

// The integer that `sql` selects for the id a write answered (its ?1), as in "SELECT numero FROM
// vendas WHERE id = ?1"; none when the answer is no id or no row has it.
std::optional<int64_t> inteiro_do_id(Banco& banco, const char* sql, const Json& resposta);

// The integer found by following the keys from `v` (each step an object holding the key), or none.
std::optional<int64_t> inteiro_em(const Json& v, std::initializer_list<std::string_view> chaves);

}  // namespace zantu
