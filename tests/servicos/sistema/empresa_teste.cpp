// The company logo at its size limit, to the byte, and a save that fails half-way: the stored
// record is wholly the old one.
#include <gtest/gtest.h>

#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"

namespace zantu {
namespace {

class EmpresaLogo : public testing::Test {
 protected:
  teste::PastaTemporaria temp;
  std::unique_ptr<AppState> estado = estado_preparar(temp.caminho() / "dados");

  teste::RespostaValor salvar(const Json& e) {
    return teste::valor_de(chamar_tarefa_local(*estado, "empresa_salvar", {{"e", e}}));
  }

  static std::string logo(std::size_t tamanho) {
    std::string url = "data:image/png;base64,";
    url.resize(tamanho, 'A');
    return url;
  }
};

TEST_F(EmpresaLogo, AcceptsExactlyTheLimitAndRefusesOneByteMore) {
  const auto limite = salvar({{"nome_fantasia", "Oficina"}, {"logo", logo(1'500'000)}});
  ASSERT_TRUE(limite) << limite.error();
  EXPECT_EQ(limite->at("logo").get<std::string>().size(), 1'500'000u);
  const auto lido = teste::valor_de(chamar_tarefa_local(*estado, "empresa_obter", Json::object()));
  ASSERT_TRUE(lido);
  EXPECT_EQ(*lido, *limite);

  const auto acima = salvar({{"nome_fantasia", "Outra"}, {"logo", logo(1'500'001)}});
  ASSERT_FALSE(acima);
  EXPECT_EQ(acima.error(), "Logotipo muito grande. Use uma imagem menor.");
  // A logo that is too long and not an image at all is refused for what it is first.
  const auto os_dois = salvar({{"nome_fantasia", "Outra"}, {"logo", std::string(1'500'001, 'x')}});
  ASSERT_FALSE(os_dois);
  EXPECT_EQ(os_dois.error(), "Logotipo inválido.");
  EXPECT_EQ(teste::valor_de(chamar_tarefa_local(*estado, "empresa_obter", Json::object())), lido);
}

TEST_F(EmpresaLogo, FailedWriteLeavesTheOldRecordWhole) {
  ASSERT_TRUE(salvar({{"nome_fantasia", "Oficina"}, {"cidade", "Blumenau"}, {"uf", "SC"}}));
  // The engine refuses the write of one field (the last one the save writes).
  estado->banco.travar()->executar_lote(
      "CREATE TRIGGER recusa BEFORE UPDATE ON config WHEN new.chave = 'empresa.logo' "
      "BEGIN SELECT RAISE(ABORT, 'gravação recusada'); END");
  const auto r = salvar({{"nome_fantasia", "Outra"}, {"cidade", "Joinville"}, {"uf", "PR"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "gravação recusada");
  const auto lido = teste::valor_de(chamar_tarefa_local(*estado, "empresa_obter", Json::object()));
  ASSERT_TRUE(lido);
  EXPECT_EQ(lido->at("nome_fantasia"), "Oficina");
  EXPECT_EQ(lido->at("cidade"), "Blumenau");
  EXPECT_EQ(lido->at("uf"), "SC");
}

}  // namespace
}  // namespace zantu
