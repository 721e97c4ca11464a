// Photo files on disk: where they are written and with which bytes, the size limit to the byte,
// stored paths that must never reach outside the photo folder, and a file that always agrees with
// its row.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "apoio/disco_pequeno.hpp"
#include "apoio/pasta_temporaria.hpp"
#include "apoio/resposta.hpp"
#include "despacho/chamar.hpp"
#include "despacho/descricao.hpp"
#include "nucleo/cripto.hpp"
#include "rede/protocolo.hpp"
#include "servicos/os/os_fotos.hpp"

namespace zantu {
namespace {

namespace fs = std::filesystem;

const std::string cabecalho_jpeg = "\xFF\xD8\xFF\xE0";
const std::string cabecalho_png = "\x89PNG\r\n\x1A\n";

std::string url(std::string_view tipo, const std::string& bytes) {
  return "data:image/" + std::string(tipo) + ";base64," +
         base64_codificar(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ler(const fs::path& arquivo) {
  std::ifstream f(arquivo, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

void escrever(const fs::path& arquivo, std::string_view conteudo) {
  std::ofstream f(arquivo, std::ios::binary);
  f << conteudo;
}

// `{prefixo}{12 lower-case hex digits}.{ext}`
bool nome_confere(std::string_view arquivo, std::string_view prefixo, std::string_view ext) {
  if (!arquivo.starts_with(prefixo) || arquivo.size() != prefixo.size() + 12 + 1 + ext.size()) {
    return false;
  }
  const std::string_view token = arquivo.substr(prefixo.size(), 12);
  return std::all_of(token.begin(), token.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
         arquivo.substr(prefixo.size() + 12) == "." + std::string(ext);
}

// Every entry below a folder, relative to it (links are listed, not followed).
std::vector<std::string> conteudo(const fs::path& pasta) {
  std::vector<std::string> nomes;
  if (!fs::exists(pasta)) return nomes;
  for (const auto& e : fs::recursive_directory_iterator(pasta)) {
    nomes.push_back(fs::relative(e.path(), pasta).generic_string());
  }
  std::sort(nomes.begin(), nomes.end());
  return nomes;
}

class FotosNoDisco : public testing::Test {
 protected:
  teste::PastaTemporaria temp;
  const fs::path dados = temp.caminho() / "dados";
  std::unique_ptr<AppState> estado = estado_preparar(dados);

  void SetUp() override {
    ASSERT_TRUE(chamar("auth_criar_admin", {{"nome", "A"}, {"login", "a"}, {"senha", "1234"}}));
    sql("INSERT INTO clientes (id, nome) VALUES (1, 'Maria');"
        "INSERT INTO equipamentos (id, cliente_id, modelo) VALUES (1, 1, 'G5');"
        "INSERT INTO ordens_servico (id, numero, cliente_id, equipamento_id, status_id) "
        "VALUES (1, 42, 1, 1, 2), (2, 43, 1, 1, 2)");
  }

  teste::RespostaValor chamar(std::string_view cmd, const Json& args) {
    return teste::valor_de(chamar_tarefa_local(*estado, cmd, args));
  }

  teste::RespostaValor adicionar(int64_t os_id, const std::string& dados_url,
                                 std::string momento = "entrada") {
    return chamar("os_foto_adicionar",
                  {{"osId", os_id}, {"momento", momento}, {"dados", dados_url}, {"legenda", ""}});
  }

  void sql(const std::string& texto) {
    auto banco = estado->banco.travar();
    banco->executar_lote(texto);
  }

  std::string arquivo_da_foto(int64_t id) {
    auto banco = estado->banco.travar();
    auto c = banco->preparar("SELECT arquivo FROM os_fotos WHERE id = ?1");
    c.com(id).uma_linha();
    return c.texto(0);
  }

  int64_t contar(const std::string& tabela) {
    auto banco = estado->banco.travar();
    auto c = banco->preparar("SELECT count(*) FROM " + tabela);
    c.uma_linha();
    return c.inteiro(0);
  }

  // The `dados` of the photos of an order, by id.
  std::vector<std::string> lidos(int64_t os_id) {
    const auto r = chamar("os_fotos", {{"id", os_id}});
    EXPECT_TRUE(r) << r.error();
    std::vector<std::string> saida;
    if (r) {
      for (const Json& f : *r) saida.push_back(f.at("dados").get<std::string>());
    }
    return saida;
  }
};

TEST_F(FotosNoDisco, FileHoldsExactlyTheDecodedBytesUnderTheOrdersFolder) {
  const std::string jpeg = cabecalho_jpeg + std::string("\0\x01\x02\xFF", 4);
  const std::string png = cabecalho_png + "IHDR";
  ASSERT_EQ(*adicionar(1, url("jpeg", jpeg)), Json(1));
  ASSERT_EQ(*adicionar(1, url("png", png), "saida"), Json(2));

  const std::string a = arquivo_da_foto(1);
  const std::string b = arquivo_da_foto(2);
  EXPECT_TRUE(nome_confere(a, "fotos/os-000042/entrada-", "jpg")) << a;
  EXPECT_TRUE(nome_confere(b, "fotos/os-000042/saida-", "png")) << b;
  EXPECT_EQ(ler(dados / a), jpeg);
  EXPECT_EQ(ler(dados / b), png);
  // Nothing else in the folder: no temporary file stays behind.
  EXPECT_EQ(conteudo(dados / "fotos"),
            (std::vector<std::string>{"os-000042", a.substr(6), b.substr(6)}));
  EXPECT_EQ(lidos(1), (std::vector<std::string>{url("jpeg", jpeg), url("png", png)}));

  // Deleting removes the file; the folder stays.
  ASSERT_EQ(*chamar("os_foto_excluir", {{"id", 1}}), Json(nullptr));
  EXPECT_FALSE(fs::exists(dados / a));
  EXPECT_EQ(conteudo(dados / "fotos"), (std::vector<std::string>{"os-000042", b.substr(6)}));
}

TEST_F(FotosNoDisco, SizeLimitIsEightMillionDecodedBytes) {
  std::string bytes = cabecalho_jpeg;
  bytes.resize(foto_bytes_maximo, '\x5A');
  ASSERT_EQ(*adicionar(1, url("jpeg", bytes)), Json(1));
  EXPECT_EQ(fs::file_size(dados / arquivo_da_foto(1)), foto_bytes_maximo);
  EXPECT_EQ(lidos(1), std::vector<std::string>{url("jpeg", bytes)});

  bytes.push_back('\x5A');
  EXPECT_EQ(adicionar(1, url("jpeg", bytes)).error(), "Foto muito grande.");
  EXPECT_EQ(contar("os_fotos"), 1);
  EXPECT_EQ(conteudo(dados / "fotos").size(), 2u);
}

TEST_F(FotosNoDisco, MissingFileReadsEmptyAndItsRowStillDeletes) {
  ASSERT_EQ(*adicionar(1, url("jpeg", cabecalho_jpeg)), Json(1));
  fs::remove(dados / arquivo_da_foto(1));
  EXPECT_EQ(lidos(1), std::vector<std::string>{""});
  EXPECT_EQ(*chamar("os_foto_excluir", {{"id", 1}}), Json(nullptr));
  EXPECT_EQ(contar("os_fotos"), 0);
}

// A restored or copied database may hold any text in os_fotos.arquivo: none may read or delete a
// file outside the photo folder, through "..", an absolute path or a symbolic link.
TEST_F(FotosNoDisco, StoredPathsNeverReachOutsideThePhotoFolder) {
  const fs::path fora = temp.caminho() / "fora";
  fs::create_directories(fora);
  const std::string segredo = cabecalho_jpeg + "segredo";
  escrever(fora / "entrada-0123456789ab.jpg", segredo);
  escrever(dados / "entrada-0123456789ab.jpg", segredo);

  // A real photo makes the folder of order 42; then links planted inside the photo folder: a file
  // link with a valid name, and a folder link in place of another order's folder.
  ASSERT_EQ(*adicionar(1, url("jpeg", cabecalho_jpeg)), Json(1));
  fs::create_symlink(fora / "entrada-0123456789ab.jpg",
                     dados / "fotos/os-000042/entrada-0123456789ab.jpg");
  fs::create_symlink(fora, dados / "fotos/os-000099");

  const std::vector<std::string> caminhos = {
      "../fora/entrada-0123456789ab.jpg",
      "fotos/../entrada-0123456789ab.jpg",
      "fotos/os-000042/../../entrada-0123456789ab.jpg",
      (fora / "entrada-0123456789ab.jpg").string(),
      "/" + (fora / "entrada-0123456789ab.jpg").string(),
      "fotos/os-000042/entrada-0123456789ab.jpg",  // the file link
      "fotos/os-000099/entrada-0123456789ab.jpg",  // through the folder link
  };
  int64_t id = 100;
  for (const std::string& c : caminhos) {
    auto banco = estado->banco.travar();
    banco
        ->preparar(
            "INSERT INTO os_fotos (id, os_id, momento, arquivo) VALUES (?1, 2, 'entrada', ?2)")
        .com(id++, c)
        .executar();
  }
  EXPECT_EQ(lidos(2), std::vector<std::string>(caminhos.size(), ""));
  for (int64_t i = 100; i < id; ++i) {
    EXPECT_EQ(*chamar("os_foto_excluir", {{"id", i}}), Json(nullptr)) << i;
  }
  EXPECT_EQ(contar("os_fotos WHERE os_id = 2"), 0);
  EXPECT_EQ(ler(fora / "entrada-0123456789ab.jpg"), segredo);
  EXPECT_EQ(ler(dados / "entrada-0123456789ab.jpg"), segredo);
  EXPECT_TRUE(fs::is_symlink(dados / "fotos/os-000042/entrada-0123456789ab.jpg"));

  // Writing never goes through a link either: an order whose folder is a link gets an error and
  // nothing is written where the link points.
  sql("INSERT INTO ordens_servico (id, numero, cliente_id, equipamento_id, status_id) "
      "VALUES (3, 99, 1, 1, 2)");
  EXPECT_FALSE(adicionar(3, url("jpeg", cabecalho_jpeg)));
  EXPECT_EQ(conteudo(fora), std::vector<std::string>{"entrada-0123456789ab.jpg"});
  EXPECT_EQ(contar("os_fotos WHERE os_id = 3"), 0);
}

// The file appears under its name only once its row and history line are written; when either
// cannot be written, no file stays, not even a temporary one.
TEST_F(FotosNoDisco, FileAndRowAgreeWhenTheRowCannotBeWritten) {
  sql("CREATE TRIGGER recusar_foto BEFORE INSERT ON os_fotos BEGIN "
      "SELECT RAISE(ABORT, 'foto recusada'); END");
  EXPECT_EQ(adicionar(1, url("jpeg", cabecalho_jpeg)).error(), "foto recusada");
  EXPECT_EQ(conteudo(dados / "fotos"), std::vector<std::string>{"os-000042"});
  sql("DROP TRIGGER recusar_foto");

  sql("CREATE TRIGGER recusar_historico BEFORE INSERT ON os_historico BEGIN "
      "SELECT RAISE(ABORT, 'histórico recusado'); END");
  EXPECT_EQ(adicionar(1, url("jpeg", cabecalho_jpeg)).error(), "histórico recusado");
  EXPECT_EQ(contar("os_fotos"), 0);
  EXPECT_EQ(conteudo(dados / "fotos"), std::vector<std::string>{"os-000042"});

  // A delete whose history line fails keeps both the row and the file.
  sql("DROP TRIGGER recusar_historico");
  ASSERT_EQ(*adicionar(1, url("jpeg", cabecalho_jpeg)), Json(1));
  sql("CREATE TRIGGER recusar_historico BEFORE INSERT ON os_historico BEGIN "
      "SELECT RAISE(ABORT, 'histórico recusado'); END");
  EXPECT_EQ(chamar("os_foto_excluir", {{"id", 1}}).error(), "histórico recusado");
  EXPECT_EQ(contar("os_fotos"), 1);
  EXPECT_TRUE(fs::exists(dados / arquivo_da_foto(1)));
}

TEST(FotoArquivoPartes, OnlyTheLayoutOfPhotoFiles) {
  using Partes = std::optional<std::vector<std::string>>;
  EXPECT_EQ(foto_arquivo_partes("fotos/os-000042/entrada-0a1b2c3d4e5f.jpg"),
            Partes({"fotos", "os-000042", "entrada-0a1b2c3d4e5f.jpg"}));
  EXPECT_EQ(foto_arquivo_partes("fotos/os-1234567/saida-0a1b2c3d4e5f.png"),
            Partes({"fotos", "os-1234567", "saida-0a1b2c3d4e5f.png"}));
  for (const char* invalido :
       {"", "fotos", "fotos/", "fotos/os-000042/", "fotos/os-00042/entrada-0a1b2c3d4e5f.jpg",
        "fotos/os-0000a2/entrada-0a1b2c3d4e5f.jpg", "fotos//entrada-0a1b2c3d4e5f.jpg",
        "fotos/os-000042/entrada-0a1b2c3d4e5.jpg", "fotos/os-000042/entrada-0a1b2c3d4e5ff.jpg",
        "fotos/os-000042/entrada_0a1b2c3d4e5f.jpg", "fotos/os-000042/Entrada-0a1b2c3d4e5f.jpg",
        "fotos/os-000042/entrada-0a1b2c3d4e5f.jpeg", "fotos/os-000042/entrada-0a1b2c3d4e5f.jpg/",
        "fotos/os-000042/entrada-0a1b2c3d4e5f", "./fotos/os-000042/entrada-0a1b2c3d4e5f.jpg",
        "fotos/os-000042/./entrada-0a1b2c3d4e5f.jpg", "Fotos/os-000042/entrada-0a1b2c3d4e5f.jpg",
        "fotos/os-000042/entrada-0a1b2c3d4e5f.jpg\n"}) {
    EXPECT_EQ(foto_arquivo_partes(invalido), std::nullopt) << invalido;
  }
  EXPECT_EQ(foto_arquivo_partes(std::string_view("fotos/os-000042/entrada-0a1b2c3d4e5f.jpg\0", 41)),
            std::nullopt);
}

// A photo that finds the disk full is told so and leaves neither its row nor its file; the photos
// already taken stay, and with room again the same photo is kept.
TEST_F(FotosNoDisco, AFullDiskKeepsNothingOfTheNewPhoto) {
  ZANTU_EM_DISCO_PEQUENO(64 << 20);
  const std::string jpeg = cabecalho_jpeg + std::string(300'000, 'j');
  ASSERT_TRUE(adicionar(1, url("jpeg", jpeg)));
  const auto antes = conteudo(dados / "fotos");

  teste::disco_encher(100'000);
  const auto r = adicionar(1, url("jpeg", jpeg), "saida");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Não há espaço livre no disco deste computador para guardar a foto. Libere espaço e "
            "tente de novo.");
  EXPECT_EQ(conteudo(dados / "fotos"), antes);
  EXPECT_EQ(contar("os_fotos"), 1);
  EXPECT_EQ(lidos(1), std::vector<std::string>{url("jpeg", jpeg)});

  teste::disco_esvaziar();
  EXPECT_TRUE(adicionar(1, url("jpeg", jpeg), "saida"));
}

// The images of one answer stop at its budget: each photo comes whole while what is left holds its
// data URL, and one that would pass it comes empty, as an unreadable file does, without its file
// being read; a smaller photo after it still comes whole.
TEST_F(FotosNoDisco, ImagesPastTheAnswersBudgetComeEmptyAndTheOthersWhole) {
  const std::string pequena = cabecalho_jpeg + "abcdefgh";
  const std::string grande = cabecalho_jpeg + std::string(3000, 'g');
  const std::string png = cabecalho_png + "IHDRx";
  const std::string ultima = cabecalho_jpeg + "z";
  for (const std::string& u : {url("jpeg", pequena), url("jpeg", grande), url("jpeg", pequena),
                               url("png", png), url("jpeg", ultima)}) {
    ASSERT_TRUE(adicionar(1, u));
  }
  const std::size_t orcamento =
      url("jpeg", pequena).size() * 2 + url("png", png).size();  // all but the large and the last
  ASSERT_LT(orcamento, url("jpeg", grande).size());

  const Sessao sessao{"A", "a", 1, Perfil::administrador};
  const Json fotos = [&] {
    auto banco = estado->banco.travar();
    return json_ler(os_fotos(*banco, sessao, dados, 1, orcamento).texto);
  }();
  std::vector<std::string> vindos;
  for (const Json& f : fotos) vindos.push_back(f.at("dados").get<std::string>());
  EXPECT_EQ(vindos, (std::vector<std::string>{url("jpeg", pequena), "", url("jpeg", pequena),
                                              url("png", png), ""}));
  // The lines of the photos left out are whole but for their image.
  EXPECT_EQ(fotos.at(1).at("id"), 2);
  EXPECT_EQ(fotos.at(1).at("momento"), "entrada");

  // The command's own budget holds them all.
  EXPECT_EQ(lidos(1),
            (std::vector<std::string>{url("jpeg", pequena), url("jpeg", grande),
                                      url("jpeg", pequena), url("png", png), url("jpeg", ultima)}));
}

// An order keeps at most its number of photos: one more is refused before its file is written.
TEST_F(FotosNoDisco, AnOrderKeepsAtMostItsNumberOfPhotos) {
  sql(
      fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                  "INSERT INTO os_fotos (os_id, momento, arquivo) SELECT 1, 'entrada', 'x' FROM n",
                  fotos_por_os_maximo - 1));
  const std::string jpeg = cabecalho_jpeg + "1";
  ASSERT_TRUE(adicionar(1, url("jpeg", jpeg)));
  const auto antes = conteudo(dados / "fotos");
  EXPECT_EQ(
      adicionar(1, url("jpeg", jpeg), "saida").error(),
      fmt::format("Esta OS já tem {} fotos, o máximo. Exclua alguma antes de adicionar outra.",
                  fotos_por_os_maximo));
  EXPECT_EQ(contar("os_fotos"), static_cast<int64_t>(fotos_por_os_maximo));
  EXPECT_EQ(conteudo(dados / "fotos"), antes);
  // Another order still takes its photos.
  EXPECT_TRUE(adicionar(2, url("jpeg", jpeg)));
}

// The most an order's list can take: its most photos, each line at its longest (the largest ids,
// a caption of the most characters, each one written as an escape of six bytes), with images up
// to the budget, is within what a server answers.
TEST_F(FotosNoDisco, TheLongestListOfPhotosIsWithinAServersAnswer) {
  sql(
      fmt::format("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < {}) "
                  "INSERT INTO os_fotos (id, os_id, momento, arquivo, legenda, criado_em) "
                  "SELECT 9000000000000000000 + i, 1, 'entrada', 'x', "
                  "replace(hex(zeroblob({})), '00', char(1)), '2026-12-31 23:59:59' FROM n",
                  fotos_por_os_maximo, comprimento::linha));
  const Sessao sessao{"A", "a", 1, Perfil::administrador};
  auto banco = estado->banco.travar();
  const std::string linhas = os_fotos(*banco, sessao, dados, 1).texto;
  EXPECT_EQ(json_ler(linhas).size(), fotos_por_os_maximo);
  // What the server writes of a command's value (its answer's envelope aside).
  EXPECT_LE(linhas.size() + fotos_resposta_dados_maximo, resposta_chamar_maxima - 4096)
      << linhas.size() << " bytes de linhas sem imagem";
}

}  // namespace
}  // namespace zantu
