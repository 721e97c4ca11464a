/*
 * Refills the search copies of rows marked busca_velha, table by table. For each table it first
 * asks whether any row is marked. Only then does it run one UPDATE that recomputes that table's
 * copies and clears the marks of those rows. The SQL for every table is built once from copias and
 * reused on later calls.
 */
#include "servicos/buscas.hpp"

#include <array>
#include <iterator>
#include <string>
#include <string_view>

namespace zantu {

namespace {

// One searched table, and the SET list that recomputes its copies.
struct Copias {
  std::string_view tabela;
  std::string_view atribuicoes;  // the copies computed from the row's own columns
};

// As migrations/0015_busca_dobrada.sql first wrote them.
constexpr Copias copias[] = {
    {"clientes",
     "nome_ordem = nomes_chave(nome), busca_nome = dobrar(nome), busca_email = dobrar(email), "
     "busca_telefones = digitos(telefone) || digitos(whatsapp), "
     "busca_documento = alfanumericos(cpf_cnpj)"},
    {"equipamentos", "busca = dobrar(marca || ' ' || modelo) || char(10) || dobrar(serie_imei)"},
    {"tipos_equipamento", "busca = dobrar(nome)"},
    {"catalogo",
     "nome_ordem = nomes_chave(nome), busca = dobrar(nome) || char(10) || dobrar(categoria)"},
    {"fornecedores",
     "busca = dobrar(nome) || char(10) || dobrar(contato) || char(10) || dobrar(cnpj_cpf)"},
};

struct Sql {
  std::string marcada;
  std::string atualizar;
};

// Builds both statements for each table on first use, in the same order as copias.
const Sql& sql_de(std::size_t i) {
  static const auto todos = [] {
    std::array<Sql, std::size(copias)> s;
    for (std::size_t k = 0; k < s.size(); ++k) {
      const std::string tabela(copias[k].tabela);
      s[k].marcada = "SELECT 1 FROM " + tabela + " WHERE busca_velha LIMIT 1";
      s[k].atualizar = "UPDATE " + tabela + " SET " + std::string(copias[k].atribuicoes) +
                       ", busca_velha = 0 WHERE busca_velha";
    }
    return s;
  }();
  return todos[i];
}

}  // namespace

void buscas_atualizar(Banco& banco) {
  for (std::size_t i = 0; i < std::size(copias); ++i) {
    const Sql& sql = sql_de(i);
    bool marcada = false;
    {
      // The query is in its own scope, so its statement is finished before the UPDATE runs.
      auto c = banco.preparar(sql.marcada);
      marcada = c.passo();
    }
    if (marcada) banco.preparar(sql.atualizar).executar();
  }
}

}  // namespace zantu
