// Unlock passwords as stored: the byte layout under the installation's data key, and what a stored
// value that does not open under the key in use answers.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/cripto.hpp"
#include "servicos/cadastros/equipamentos.hpp"

namespace zantu {
namespace {

// Each case where a stored value does not open answers with this same text, and the tests show
// that sealed bytes which open but are not UTF-8 answer with it as well.
constexpr const char* texto_chave_diferente =
    "Não foi possível ler a senha (chave de dados diferente).";

// Each test gets its own temporary folder and state, with an admin and the client "Ana" saved
// first, so equipment can be saved with cliente_id 1 and the first equipment gets id 1.
class SenhaEquipamento : public testing::Test {
 protected:
  teste::PastaTemporaria pasta;
  // Declared after pasta, so the folder exists before the state is prepared inside it.
  std::unique_ptr<AppState> estado = estado_preparar(pasta.caminho());

  void SetUp() override {
    ASSERT_TRUE(chamar("auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
    ASSERT_EQ(*chamar("cliente_salvar", {{"x", {{"nome", "Ana"}}}}), Json(1));
  }

  teste::RespostaValor chamar(std::string_view cmd, const Json& args) {
    return teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
  }

  // Reads the raw column directly, not through the commands, so the test sees the stored base64
  // text rather than the opened password; the database lock is held only for this read.
  std::string guardada(int64_t id) {
    auto banco = estado->banco.travar();
    auto c = banco->preparar("SELECT senha_desbloqueio FROM equipamentos WHERE id = ?1");
    c.com(id).uma_linha();
    return c.texto(0);
  }

  // A copy of the key in use, read under its lock; later writes to the state's key do not change
  // it.
  ChaveDados chave() { return *estado->chave_dados.ler(); }
};

TEST_F(SenhaEquipamento, StoredAsNonceCiphertextAndTagOfTheTrimmedText) {
  // The password "  sénha \t" is trimmed to "sénha", which is 6 bytes because é takes two bytes in
  // UTF-8, so the sealed size is nonce + 6 + tag.
  const Json e = {{"cliente_id", 1}, {"modelo", "X"}, {"senha", "  sénha \t"}};
  ASSERT_EQ(*chamar("equipamento_salvar", {{"e", e}}), Json(1));
  const std::string primeira = guardada(1);
  const auto selado = base64_decodificar(primeira);
  ASSERT_TRUE(selado);
  const std::string clara = "sénha";
  ASSERT_EQ(selado->size(), cifra_nonce_bytes + clara.size() + cifra_tag_bytes);
  EXPECT_EQ(decifrar(chave(), *selado), clara);
  EXPECT_EQ(*chamar("equipamento_ver_senha", {{"id", 1}}), Json(clara));

  // Saving the same password again draws a new nonce, so nothing of the stored text repeats.
  Json atualizar = e;
  atualizar["id"] = 1;
  ASSERT_EQ(*chamar("equipamento_salvar", {{"e", atualizar}}), Json(1));
  const auto segundo = base64_decodificar(guardada(1));
  ASSERT_TRUE(segundo);
  ASSERT_EQ(segundo->size(), selado->size());
  // Compares only the nonce prefix of the two sealed values.
  EXPECT_FALSE(std::equal(selado->begin(), selado->begin() + cifra_nonce_bytes, segundo->begin()));
  EXPECT_NE(*selado, *segundo);
  EXPECT_EQ(decifrar(chave(), *segundo), clara);
}

TEST_F(SenhaEquipamento, AnotherDataKeyCannotReadButTheFlagStays) {
  ASSERT_TRUE(chamar("equipamento_salvar",
                     {{"e", {{"cliente_id", 1}, {"modelo", "X"}, {"senha", "0000"}}}}));
  const ChaveDados original = chave();
  ChaveDados outra = original;
  // Flipping the lowest bit of the first byte gives a key that differs from the original in
  // exactly one bit; the next line makes the state use it for every later call.
  outra[0] ^= 1;
  *estado->chave_dados.escrever() = outra;

  EXPECT_EQ(chamar("equipamento_ver_senha", {{"id", 1}}).error(), texto_chave_diferente);
  const auto lista = chamar("equipamentos_listar", {{"busca", ""}});
  ASSERT_TRUE(lista);
  // The listing reports that a password exists without opening it, so it stays true under the
  // wrong key.
  EXPECT_EQ(lista->at(0).at("tem_senha"), true);
  // Under the new key, a new password is readable while the old one is not.
  ASSERT_TRUE(chamar("equipamento_salvar",
                     {{"e", {{"cliente_id", 1}, {"modelo", "Y"}, {"senha", "1111"}}}}));
  EXPECT_EQ(*chamar("equipamento_ver_senha", {{"id", 2}}), Json("1111"));

  *estado->chave_dados.escrever() = original;
  EXPECT_EQ(*chamar("equipamento_ver_senha", {{"id", 1}}), Json("0000"));
  // With the original key back, the roles swap: id 2 was sealed under the altered key and no
  // longer opens.
  EXPECT_EQ(chamar("equipamento_ver_senha", {{"id", 2}}).error(), texto_chave_diferente);
}

TEST_F(SenhaEquipamento, SealedBytesThatAreNotUtf8AreRefused) {
  ASSERT_TRUE(chamar("equipamento_salvar", {{"e", {{"cliente_id", 1}, {"modelo", "X"}}}}));
  {
    // The bytes are sealed under the correct key, so the seal itself opens, and they are written
    // straight into the column, past equipamento_salvar.
    Bytes selado = cifrar(chave(), "\xff\xfe");
    auto banco = estado->banco.travar();
    banco->preparar("UPDATE equipamentos SET senha_desbloqueio = ?1 WHERE id = 1")
        .com(base64_codificar(selado))
        .executar();
  }
  EXPECT_EQ(chamar("equipamento_ver_senha", {{"id", 1}}).error(), texto_chave_diferente);
}

TEST(SenhaFormato, OnlyCanonicalBase64OfMoreThanANonceOpens) {
  // A fixed key (every byte 7) is enough, since this test uses neither state nor database.
  ChaveDados k;
  k.fill(7);
  const std::string guardada = senha_cifrar(k, "abc");
  EXPECT_EQ(senha_decifrar(k, guardada), "abc");
  for (const std::string& ruim :
       {std::string(), std::string("AAAAAAAAAAAAAAAA"), guardada.substr(0, guardada.size() - 1),
        guardada + "\n", " " + guardada}) {
    EXPECT_FALSE(senha_decifrar(k, ruim)) << ruim;
  }
  // An empty password still carries nonce and tag, and opens to the empty text.
  const std::string vazia = senha_cifrar(k, "");
  EXPECT_EQ(base64_decodificar(vazia)->size(), cifra_nonce_bytes + cifra_tag_bytes);
  EXPECT_EQ(senha_decifrar(k, vazia), "");
}

}  // namespace
}  // namespace zantu
