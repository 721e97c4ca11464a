/*
 * Keeps the command table in one function-local static vector, which tabela_instalar fills by
 * sorting the rows by name and aborting on a repeated name. Every lookup binary-searches that
 * sorted vector, so comando_encontrar serves the effect, secret and words queries alike. Before
 * installation the vector is empty and every lookup finds nothing.
 */
#include "despacho/tabela.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zantu {

namespace {

// A function-local static is built on first call, so the table exists before any use, whatever
// order other statics start in.
std::vector<LinhaComando>& tabela() {
  static std::vector<LinhaComando> linhas;
  return linhas;
}

}  // namespace

void tabela_instalar(std::vector<LinhaComando> linhas) {
  std::sort(linhas.begin(), linhas.end(),
            [](const LinhaComando& a, const LinhaComando& b) { return a.nome < b.nome; });
  // After sorting, equal names sit side by side, so comparing each row with the one before finds
  // any duplicate: rows b, a, b sort to a, b, b and stop at i = 2.
  for (std::size_t i = 1; i < linhas.size(); ++i) {
    if (linhas[i - 1].nome == linhas[i].nome) {
      std::fprintf(stderr, "comando duplicado na tabela: %.*s\n",
                   static_cast<int>(linhas[i].nome.size()), linhas[i].nome.data());
      std::abort();
    }
  }
  tabela() = std::move(linhas);
}

std::span<const LinhaComando> tabela_comandos() {
  return tabela();
}

const LinhaComando* comando_encontrar(std::string_view nome) {
  const auto tabela = tabela_comandos();
  // lower_bound depends on the order tabela_instalar set. A name past every row gives end, and a
  // name between two rows gives a row with another name, hence the check below.
  auto it = std::lower_bound(tabela.begin(), tabela.end(), nome,
                             [](const LinhaComando& l, std::string_view n) { return l.nome < n; });
  if (it == tabela.end() || it->nome != nome) return nullptr;
  return &*it;
}

Efeito comando_efeito(std::string_view nome) {
  const LinhaComando* linha = comando_encontrar(nome);
  // A name with no row counts as a write, never as a read.
  return linha ? linha->efeito : Efeito::escrita;
}

bool comando_so_leitura(std::string_view nome) {
  return comando_efeito(nome) == Efeito::leitura;
}

namespace {

// The names a secret the clerk types takes in the arguments: a password (a user's, a device's
// unlock code), the current and the new one of a change, a recovery key.
bool campo_secreto(const Campo& c) {
  return c.tipo == TipoCampo::texto &&
         (c.chave == "senha" || c.chave == "atual" || c.chave == "nova" || c.chave == "chave");
}

bool campos_tem_segredo(std::span<const Campo> campos) {
  return std::any_of(campos.begin(), campos.end(), [](const Campo& c) {
    // Recurses into a record field's own fields, so a secret nested at any depth marks the
    // command. A non-text field keyed senha does not count, since campo_secreto requires a text.
    return campo_secreto(c) || (c.registro && campos_tem_segredo(c.registro->campos));
  });
}

}  // namespace

bool comando_le_segredo(std::string_view nome) {
  const LinhaComando* linha = comando_encontrar(nome);
  return linha && campos_tem_segredo(linha->argumentos.lista());
}

const SentidoEscrita* comando_sentido(std::string_view nome) {
  const LinhaComando* linha = comando_encontrar(nome);
  return linha ? linha->sentido : nullptr;
}

}  // namespace zantu
