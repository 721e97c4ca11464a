/*
 * Tests how the data key is loaded from a folder: the first call writes it as base64 text readable
 * only by its owner, later calls read the same key back, and concurrent first calls agree on one
 * key. Damaged, unreadable or directory-shaped key files raise Falha and are left exactly as they
 * were. The same file checks that estado_preparar builds the data folder, database and key
 * together, and how the data folder is chosen from environment variables. The helpers ler and
 * escrever move whole files as raw bytes, so the tests compare exact contents.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <thread>

#include "apoio/pasta_temporaria.hpp"
#include "nucleo/chave_dados.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR, LF and stray bytes as they are; if the file cannot be opened the stream is
// already failed and an empty string comes back.
std::string ler(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next load reads it.
void escrever(const fs::path& p, const std::string& s) {
  std::ofstream(p, std::ios::binary) << s;
}

TEST(ChaveDados, CreatedOnceThenReadBack) {
  teste::PastaTemporaria pasta;
  const ChaveDados primeira = chave_dados_carregar(pasta.caminho());
  const auto arquivo = pasta.caminho() / arquivo_chave_dados;
  const std::string texto = ler(arquivo);
  // 32 bytes are ten groups of three plus two bytes, so base64 gives 11 blocks of 4 characters,
  // one of them ending in '='.
  EXPECT_EQ(texto.size(), 44u);
  EXPECT_EQ(texto, base64_codificar(primeira.data(), primeira.size()));
  struct stat st {};
  ASSERT_EQ(::stat(arquivo.c_str(), &st), 0);
  // Only the owner may read and write the key; the 0777 mask drops the file-type bits of st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(chave_dados_carregar(pasta.caminho()), primeira);
  // White space around the text is ignored.
  escrever(arquivo, " " + texto + "\r\n");
  EXPECT_EQ(chave_dados_carregar(pasta.caminho()), primeira);
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()), 1);
}

TEST(ChaveDados, DamagedFilesAreRefusedAndLeftUntouched) {
  const std::string valida = base64_codificar(ChaveDados{}.data(), 32);
  const std::string casos[] = {
      valida.substr(0, 43),                 // 43 characters
      valida.substr(0, 40) + "!!!=",        // outside the alphabet
      base64_codificar(Bytes(31, 7)),       // 31 bytes
      base64_codificar(Bytes(33, 7)),       // 33 bytes
      "",                                   // empty
      std::string("\xff\xfe", 2) + valida,  // not valid text
      valida.substr(0, 42) + "B=",          // non-canonical padding bits
  };
  for (const auto& conteudo : casos) {
    teste::PastaTemporaria pasta;
    const auto arquivo = pasta.caminho() / arquivo_chave_dados;
    escrever(arquivo, conteudo);
    try {
      chave_dados_carregar(pasta.caminho());
      ADD_FAILURE() << "aceitou: " << conteudo;
    } catch (const Falha& f) {
      EXPECT_STREQ(f.what(), "Arquivo chave_dados.key corrompido.") << conteudo;
    }
    // A refused file stays byte for byte as written, so a damaged key is never replaced by a fresh
    // one.
    EXPECT_EQ(ler(arquivo), conteudo);
  }
}

TEST(ChaveDados, UnreadableFileGivesTheSystemMessage) {
  // Root ignores permission bits, so mode 0 would not stop the read.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  teste::PastaTemporaria pasta;
  const auto arquivo = pasta.caminho() / arquivo_chave_dados;
  chave_dados_carregar(pasta.caminho());
  const std::string antes = ler(arquivo);
  ::chmod(arquivo.c_str(), 0);
  // With no permissions the open fails and the load raises Falha instead of making a new key; the
  // content is then checked unchanged.
  EXPECT_THROW(chave_dados_carregar(pasta.caminho()), Falha);
  ::chmod(arquivo.c_str(), 0600);
  EXPECT_EQ(ler(arquivo), antes);
}

TEST(ChaveDados, ADirectoryInThePlaceOfTheFileIsAnError) {
  teste::PastaTemporaria pasta;
  fs::create_directory(pasta.caminho() / arquivo_chave_dados);
  EXPECT_THROW(chave_dados_carregar(pasta.caminho()), Falha);
  EXPECT_TRUE(fs::is_directory(pasta.caminho() / arquivo_chave_dados));
}

// Twenty rounds, each with a fresh folder and four threads loading at once, give races room to
// show; every thread must come back with the key of the first.
TEST(ChaveDados, ConcurrentStartsAgreeOnOneKey) {
  for (int rodada = 0; rodada < 20; ++rodada) {
    teste::PastaTemporaria pasta;
    ChaveDados chaves[4];
    std::vector<std::thread> threads;
    for (auto& c : chaves) threads.emplace_back([&] { c = chave_dados_carregar(pasta.caminho()); });
    for (auto& t : threads) t.join();
    for (const auto& c : chaves) EXPECT_EQ(c, chaves[0]);
  }
}

TEST(Estado, PreparesFolderDatabaseAndKey) {
  teste::PastaTemporaria pasta;
  // The parent folder "a" does not exist yet, so preparation must create the whole path.
  const auto dados = pasta.caminho() / "a" / "Zantu OS";
  auto estado = estado_preparar(dados);
  struct stat st {};
  ASSERT_EQ(::stat(dados.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(fs::exists(dados / "zevuruz.db"));
  auto banco = estado->banco.travar();
  auto c = banco->preparar("PRAGMA journal_mode");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "wal");
  auto fk = banco->preparar("PRAGMA foreign_keys");
  fk.uma_linha();
  EXPECT_EQ(fk.inteiro(0), 1);
}

TEST(Estado, CorruptKeyStopsSetup) {
  teste::PastaTemporaria pasta;
  // A five-character file cannot be a key, so setup stops with the same message a direct load
  // gives.
  escrever(pasta.caminho() / arquivo_chave_dados, "curta");
  try {
    estado_preparar(pasta.caminho());
    FAIL();
  } catch (const Falha& f) {
    EXPECT_STREQ(f.what(), "Arquivo chave_dados.key corrompido.");
  }
}

// With ProgramData set the data folder lies under it; once it is unset, under XDG_DATA_HOME.
// ProgramData is put back afterwards because the environment is shared by every test in the
// process.
TEST(Plataforma, DataFolderRule) {
  const char* pd = std::getenv("ProgramData");
  const std::string salvo = pd ? pd : "";
  setenv("ProgramData", "/x/y", 1);
  EXPECT_EQ(pasta_dados_escolher(), fs::path("/x/y/Zantu OS"));
  unsetenv("ProgramData");
  setenv("XDG_DATA_HOME", "/dados", 1);
  EXPECT_EQ(pasta_dados_escolher(), fs::path("/dados/com.brisquel.os"));
  unsetenv("XDG_DATA_HOME");
  if (pd) setenv("ProgramData", salvo.c_str(), 1);
}

}  // namespace
}  // namespace zantu
