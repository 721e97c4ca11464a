// A shop upgraded from a version that knew no bounds on its lists, logins and passwords: its
// records, written past today's bounds with SQL as that version stored them, stay usable.
#include <gtest/gtest.h>

#include <string>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/estado.hpp"
#include "servicos/limites.hpp"

namespace zantu {
namespace {

class LojaAtualizada : public testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());

  void SetUp() override {
    ASSERT_TRUE(chamar("auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
  }

  teste::RespostaValor chamar(std::string_view cmd, const Json& args) {
    return teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
  }
  void sql(const std::string& lote) {
    auto banco = estado->banco.travar();
    banco->executar_lote(lote);
  }
};

// The error's text, or a text that says there was none.
std::string erro(const teste::RespostaValor& r) {
  return r ? "(sem erro)" : r.error();
}

// A check-list of `n` lines as the order stores it.
Json checklist(std::size_t n) {
  Json l = Json::array();
  for (std::size_t i = 0; i < n; ++i)
    l.push_back({{"item", "Item " + std::to_string(i)}, {"resp", ""}});
  return l;
}

TEST_F(LojaAtualizada, AnOrderWithTheStoredCheckListOfItsTypeOpensAndSavesItsReport) {
  ASSERT_TRUE(chamar("cliente_salvar", {{"x", {{"nome", "Ana"}}}}));
  Json textos = Json::array();
  for (const Json& i : checklist(150)) textos.push_back(i["item"]);
  sql("INSERT INTO tipos_equipamento (id, nome, checklist_padrao) VALUES (100, 'Console', '" +
      textos.dump() + "')");
  ASSERT_TRUE(chamar("equipamento_salvar",
                     {{"e", {{"cliente_id", 1}, {"tipo_id", 100}, {"modelo", "X"}}}}));
  const Json nova = {
      {"cliente_id", 1}, {"equipamento_id", 1}, {"checklist_entrada", checklist(150)}};
  const auto aberta = chamar("os_criar", {{"n", nova}});
  ASSERT_TRUE(aberta) << aberta.error();

  // An order stored with its 150 lines, as the older version opened it, saves its report with the
  // check-list sent whole; one line more is refused, and so is more than the bound on a new order.
  const Json os = *chamar("os_obter", {{"id", *aberta}});
  Json d = {{"prioridade", "normal"},
            {"defeito_relatado", ""},
            {"obs_entrada", ""},
            {"diagnostico", ""},
            {"laudo", "Trocado o conector."},
            {"garantia_dias", 90},
            {"numero_nota", ""},
            {"desconto", 0},
            {"checklist_entrada", os["checklist_entrada"]}};
  ASSERT_EQ(d["checklist_entrada"].size(), 150u);
  const auto salva = chamar("os_atualizar", {{"id", *aberta}, {"d", d}});
  EXPECT_TRUE(salva) << salva.error();
  d["checklist_entrada"] = checklist(151);
  EXPECT_EQ(erro(chamar("os_atualizar", {{"id", *aberta}, {"d", d}})),
            "O check-list pode ter no máximo 100 itens.");
  Json maior = nova;
  maior["checklist_entrada"] = checklist(151);
  EXPECT_EQ(erro(chamar("os_criar", {{"n", maior}})), "O check-list pode ter no máximo 100 itens.");

  // The type's list is shortened by an administrator, and then holds the bound again.
  EXPECT_TRUE(chamar("tipo_equipamento_salvar",
                     {{"t", {{"id", 100}, {"nome", "Console"}, {"checklist_padrao", textos}}}}));
  textos.erase(textos.begin(), textos.begin() + 50);
  EXPECT_TRUE(chamar("tipo_equipamento_salvar",
                     {{"t", {{"id", 100}, {"nome", "Console"}, {"checklist_padrao", textos}}}}));
  textos.push_back("Nova");
  EXPECT_EQ(erro(chamar("tipo_equipamento_salvar",
                        {{"t", {{"id", 100}, {"nome", "Console"}, {"checklist_padrao", textos}}}})),
            "O check-list pode ter no máximo 100 itens.");
}

TEST_F(LojaAtualizada, APurchaseOfMoreLinesThanTheBoundIsReceivedWhole) {
  constexpr std::size_t linhas = compra_linhas_maximo + 1;
  ASSERT_TRUE(chamar("fornecedor_salvar", {{"f", {{"nome", "Distribuidora"}}}}));
  std::string lote =
      "INSERT INTO catalogo (id, tipo, nome, controla_estoque) VALUES (1, 'produto', 'Cabo', 1);"
      "INSERT INTO compras (id, numero, fornecedor_id, total, status, usuario_id) "
      "VALUES (1, 1, 1, 0, 'enviado', 1);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(linhas) +
      ") INSERT INTO compra_itens (id, compra_id, catalogo_id, qtd_pedida, custo_unit) "
      "SELECT i, 1, 1, 1, 100 FROM n;";
  sql(lote);
  Json itens = Json::array();
  for (std::size_t i = 1; i <= linhas; ++i) itens.push_back({i, 1});
  Json r = {{"itens", itens}, {"data", "2026-12-01"}, {"numero_nota", ""}, {"conta", nullptr}};
  const auto recebida = chamar("compra_receber", {{"id", 1}, {"r", r}});
  ASSERT_TRUE(recebida) << recebida.error();
  const Json compra = *chamar("compra_obter", {{"id", 1}});
  EXPECT_EQ(compra["status"], "recebido");
  // A receipt still names no more lines than its order holds.
  sql("UPDATE compras SET status = 'enviado' WHERE id = 1");
  itens.push_back({1, 0});
  r["itens"] = itens;
  EXPECT_EQ(erro(chamar("compra_receber", {{"id", 1}, {"r", r}})),
            "Um recebimento pode ter no máximo 2000 itens.");
}

TEST_F(LojaAtualizada, AUserStoredBeforeTheBoundsOfLoginAndPasswordLogsIn) {
  const std::string login(130, 'l');
  const std::string senha(300, 's');
  sql("INSERT INTO usuarios (nome, login, senha_hash, perfil) VALUES ('Antigo', '" + login +
      "', '" + senha_hash_gerar(senha) + "', 'administrador')");
  const auto entrou = chamar("auth_entrar", {{"login", login}, {"senha", senha}});
  ASSERT_TRUE(entrou) << entrou.error();
  EXPECT_EQ((*entrou)["nome"], "Antigo");
  // And chooses a password within today's bound, giving the stored one.
  EXPECT_TRUE(chamar("auth_trocar_senha", {{"atual", senha}, {"nova", "nova-senha"}}));
  EXPECT_TRUE(chamar("auth_entrar", {{"login", login}, {"senha", "nova-senha"}}));
  EXPECT_FALSE(chamar("auth_trocar_senha", {{"atual", "nova-senha"}, {"nova", senha}}));
}

}  // namespace
}  // namespace zantu
