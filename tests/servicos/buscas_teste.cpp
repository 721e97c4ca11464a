// The shop's database stays writable by the sqlite3 shell (support's repairs): the schema's
// triggers call no function of the program's, and the program's searches find what the shell wrote.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/estado.hpp"

namespace zantu {
namespace {

// Runs the sqlite3 shell over the database with `sql` on its standard input; its exit code.
int shell(const std::filesystem::path& banco, const std::string& sql) {
  const std::string linha = "sqlite3 -bail '" + banco.string() + "' 2>&1";
  FILE* p = ::popen(linha.c_str(), "w");
  if (!p) return -1;
  std::fputs(sql.c_str(), p);
  const int estado = ::pclose(p);
  return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

TEST(BuscasPeloShell, EachSearchedTableWrittenByTheShellIsFoundByTheProgramsSearch) {
  teste::PastaTemporaria pasta;
  auto estado = estado_preparar(pasta.caminho());
  const auto chamar = [&](std::string_view cmd, const Json& args) {
    return teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
  };
  ASSERT_TRUE(chamar("auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
  const auto item = chamar("catalogo_salvar", {{"x",
                                                {{"tipo", "produto"},
                                                 {"nome", "Cabo USB"},
                                                 {"preco", 1000},
                                                 {"controla_estoque", false},
                                                 {"comissionavel", false},
                                                 {"ativo", true}}}});
  ASSERT_TRUE(item) << item.error();

  // Written while the program runs, as a repair is; each write marks its row, and the program's
  // next search fills its copies.
  ASSERT_EQ(
      shell(pasta.caminho() / arquivo_banco,
            "INSERT INTO clientes (nome, telefone) VALUES ('Édson Araújo', '(31) 98888-7777');\n"
            "INSERT INTO tipos_equipamento (nome) VALUES ('Relógio');\n"
            "INSERT INTO equipamentos (cliente_id, tipo_id, marca, modelo, serie_imei) "
            "VALUES (1, (SELECT id FROM tipos_equipamento WHERE nome = 'Relógio'), "
            "'Garmín', 'Forerunner', 'SN-991');\n"
            "UPDATE catalogo SET nome = 'Película de Vidro' WHERE nome = 'Cabo USB';\n"
            "INSERT INTO fornecedores (nome, contato) VALUES ('Peças Norte', 'Joana');\n"),
      0);

  const auto nomes = [](const teste::RespostaValor& r, const char* chave) {
    std::vector<std::string> n;
    if (r && r->is_array()) {
      for (const Json& x : *r) n.push_back(x.value(chave, ""));
    }
    return n;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(nomes(chamar("clientes_listar", {{"busca", "araujo edson"}}), "nome"),
            V{"Édson Araújo"});
  EXPECT_EQ(nomes(chamar("clientes_listar", {{"busca", "98888"}}), "nome"), V{"Édson Araújo"});
  EXPECT_EQ(nomes(chamar("catalogo_listar", {{"f", {{"busca", "pelicula"}}}}), "nome"),
            V{"Película de Vidro"});
  EXPECT_EQ(nomes(chamar("catalogo_listar", {{"f", {{"busca", "cabo"}}}}), "nome"), V{});
  EXPECT_EQ(nomes(chamar("fornecedores_listar", {{"busca", "pecas joana"}}), "nome"),
            V{"Peças Norte"});
  // The equipment by its brand, its serial and its type's name.
  for (const char* busca : {"garmin", "sn-991", "relogio"}) {
    SCOPED_TRACE(busca);
    EXPECT_EQ(
        nomes(chamar("equipamentos_listar", {{"clienteId", nullptr}, {"busca", busca}}), "modelo"),
        V{"Forerunner"});
  }
  // And the copies the program filled are the ones it writes itself.
  auto banco = estado->banco.travar();
  auto c = banco->preparar(
      "SELECT (SELECT COUNT(*) FROM clientes WHERE busca_velha OR nome_ordem <> nomes_chave(nome)) "
      "+ (SELECT COUNT(*) FROM catalogo WHERE busca_velha OR nome_ordem <> nomes_chave(nome))");
  c.uma_linha();
  EXPECT_EQ(c.inteiro(0), 0);
}

}  // namespace
}  // namespace zantu
