// Restore: every refusal leaves the live database byte for byte, the key and the sessions as they
// were; hostile entry names never write outside the photo folder; a successful restore of an older
// archive ends at the current schema with the archive's key, photos in place and nobody logged in.
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "apoio/disco_pequeno.hpp"
#include "apoio_backup.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/chave_dados.hpp"
#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/pendencias.hpp"
#include "servicos/backup/backup.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {
namespace {

using namespace teste;

// One entry of a test archive: its name inside the archive, its bytes, and its ZIP method, which
// is deflate unless a case asks for stored.
struct Entrada {
  std::string nome;
  std::string bytes;
  MetodoZip metodo = MetodoZip::deflate;
};

// Writes the entries in the order given. concluir must come before fechar, since it finishes the
// archive's structure in the open file.
void gravar_zip(const fs::path& caminho, const std::vector<Entrada>& entradas) {
  ArquivoAberto f = ArquivoAberto::criar(caminho);
  ZipEscrita z(f);
  for (const Entrada& e : entradas) z.adicionar_bytes(e.nome, e.bytes, e.metodo);
  z.concluir();
  f.fechar();
}

// The central-directory record of the entry `nome` in the archive's bytes.
std::size_t registro_central(const std::string& d, const std::string& nome) {
  // Walks every central-directory signature, resuming 4 bytes past each one so the same signature
  // is not found again.
  for (std::size_t p = d.find("PK\x01\x02"); p != std::string::npos;
       p = d.find("PK\x01\x02", p + 4)) {
    // In a central record the name starts at offset 46, and its length sits at offset 28. Checking
    // the length too keeps "fotos/os-000001" from matching the record of "fotos/os-000001/a.jpg",
    // whose name begins the same way.
    if (d.compare(p + 46, nome.size(), nome) == 0 && u16(d, p + 28) == nome.size()) return p;
  }
  // ADD_FAILURE marks the test failed but lets it go on, so 0 is returned just to keep going.
  ADD_FAILURE() << "sem registro central para " << nome;
  return 0;
}

// Marks the entry as a symbolic link, as a Unix zip tool records one.
void marcar_ligacao(const fs::path& arquivo, const std::string& nome) {
  std::string d = ler(arquivo);
  const std::size_t p = registro_central(d, nome);
  d[p + 5] = 3;  // made on Unix
  // A link's mode goes in the high 16 bits of the external attributes, hence the shift.
  const uint32_t atributos = 0120777u << 16;
  // The four bytes of the external attributes, at offset 38 of the record, are written low byte
  // first.
  for (int i = 0; i < 4; ++i) d[p + 38 + i] = static_cast<char>(atributos >> (8 * i));
  escrever(arquivo, d);
}

// A database file at schema version `versao`, with `sql` run on it afterwards.
std::string banco_bytes(const fs::path& pasta, int64_t versao, std::string_view sql = "") {
  // A random byte in the file name keeps two calls from writing to the same file.
  const fs::path arquivo = pasta / fmt::format("banco-{}.db", bytes_aleatorios(1)[0]);
  {
    Banco b = Banco::abrir(arquivo);
    const auto& textos = migracoes_textos();
    // Applies only the first versao migration scripts, capped at how many exist. Version 0 gives a
    // database with none of the shop's tables; 5 gives the schema as it stood after the fifth.
    migracoes_aplicar(b,
                      {textos.begin(), textos.begin() + std::min<int64_t>(versao, textos.size())});
    // The extra SQL runs after the migrations, on that schema.
    if (!sql.empty()) b.executar_lote(sql);
  }
  // The Banco has gone out of scope by now, so the file is read only after it is released.
  std::string bytes = ler(arquivo);
  // Only the bytes are returned; the file does not stay.
  fs::remove(arquivo);
  return bytes;
}

std::string chave_texto() {
  // A fresh random 32-byte key as base64 text, so each call gives a key unlike the shop's.
  const Bytes b = bytes_aleatorios(32);
  return base64_codificar(b);
}

// The administrator session that every restore in this file acts as.
const Sessao admin{"Adm", "adm", 1, Perfil::administrador};

// Each test starts from a shop with one user, the customer "Cliente de hoje", a local session, one
// server session and one photo. A refusal can then show all of them unchanged, and a success can
// show them replaced.
class Restauracao : public testing::Test {
 public:
  LojaTeste loja;
  // A folder outside the data folder. Hostile entry names aim at it, and it must stay empty.
  fs::path fora = loja.temp.caminho() / "fora";

  void SetUp() override {
    fs::create_directories(fora);
    auto b = loja.estado->banco.travar();
    b->executar_lote(
        "INSERT INTO usuarios (id, nome, login, senha_hash, perfil) VALUES "
        "(1, 'Adm', 'adm', 'x', 'administrador');"
        "INSERT INTO clientes (id, nome) VALUES (1, 'Cliente de hoje')");
    loja.estado->sessao_local.trocar(admin);
    loja.estado->sessoes.travar()->emplace("token", SessaoServidor{admin, "t1"});
    escrever(loja.pasta / "fotos" / "os-000001" / "entrada-000000000001.jpg", "foto de hoje");
  }

  // Calls backup_restaurar with a context built from the shop's live state. On success the value
  // is an optional key, which the tests below find empty when the archive carries the shop's own
  // key.
  std::expected<std::optional<ChaveDados>, std::string> restaurar(const fs::path& arquivo) {
    AppState& e = *loja.estado;
    const ContextoComando ctx{
        e.banco, e.pasta_dados,  e.chave_dados, &e.sessao_local, &e.sessoes, nullptr,
        {},      &e.computadores};
    return backup_restaurar(ctx, admin, arquivo.string());
  }

  // Every call writes the same entrada.zip, replacing the archive from the previous call.
  fs::path arquivo(const std::vector<Entrada>& entradas) {
    const fs::path caminho = loja.temp.caminho() / "entrada.zip";
    gravar_zip(caminho, entradas);
    return caminho;
  }

  // Database bytes at the schema version the program accepts, with sql run afterwards.
  std::string banco_valido(std::string_view sql = "") {
    return banco_bytes(loja.temp.caminho(), versao_esquema_aceita(), sql);
  }
};

// ---- refusals ---------------------------------------------------------------------------------

struct Recusa {
  // The case's label, added to every failure message.
  const char* caso;
  // Builds the input file. It runs before the shop is captured, so anything it creates in the shop
  // counts as the state before the restore.
  std::function<fs::path(Restauracao&)> arquivo;
  std::string erro;  // the whole text, or its beginning when `prefixo`
  bool prefixo = false;
  bool sem_pasta_backups = false;  // refused before the backups folder exists
};

class RecusaRestauracao : public Restauracao, public testing::WithParamInterface<Recusa> {};

const std::string texto_versao_nova =
    "Este backup foi feito por uma versão mais nova do programa. Atualize o Zantu OS (instale "
    "neste computador o pacote da versão nova) antes de restaurar.";
const std::string texto_nao_e_loja =
    "Este arquivo não é um backup do Zantu OS (o banco não é de uma loja).";

std::vector<Recusa> recusas() {
  // The accepted version is captured so that a case can claim one version above it.
  const auto aceita = versao_esquema_aceita();
  return {
      {"arquivo que não existe", [](Restauracao& t) { return t.fora / "nao-existe.zip"; },
       "Não foi possível abrir o arquivo: ", true, true},
      {"uma pasta", [](Restauracao& t) { return t.fora; },
       "Não foi possível abrir o arquivo: ", true, true},
      {"bytes que não são ZIP",
       [](Restauracao& t) {
         // 3000 bytes of 'L' have no ZIP structure at all.
         escrever(t.fora / "lixo.zip", std::string(3000, 'L'));
         return t.fora / "lixo.zip";
       },
       "Arquivo de backup inválido: ", true, true},
      {"manifesto de uma versão mais nova",
       [aceita](Restauracao& t) {
         // Only the manifest declares the newer version and names program 2.1.0, which the message
         // repeats; the database inside is valid.
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"backup.json", fmt::format(R"({{"versao_banco": {}, "versao_programa":
                            "2.1.0", "criado_em": "x", "motivo": "manual"}})",
                                                       aceita + 1)}});
       },
       "Este backup foi feito por uma versão mais nova do programa (2.1.0). Atualize o Zantu OS "
       "(instale neste computador o pacote da versão 2.1.0 ou mais nova) antes de restaurar.",
       false, true},
      {"sem o banco",
       [](Restauracao& t) {
         // A manifest with no database entry.
         return t.arquivo({{"backup.json", "{}"}});
       },
       "Este arquivo não é um backup do Zantu OS (falta o banco)."},
      {"banco de uma versão mais nova, sem manifesto",
       [aceita](Restauracao& t) {
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido(fmt::format("PRAGMA user_version = {}", aceita + 1))}});
       },
       texto_versao_nova},
      {"versão negativa conta como mais nova",
       [](Restauracao& t) {
         // A user_version of -1 is below every real version, yet it must be refused as newer.
         return t.arquivo({{"zevuruz.db", t.banco_valido("PRAGMA user_version = -1")}});
       },
       texto_versao_nova},
      {"outro banco SQLite",
       [](Restauracao& t) {
         // Schema version 0, with only a table the shop never has.
         return t.arquivo(
             {{"zevuruz.db", banco_bytes(t.loja.temp.caminho(), 0, "CREATE TABLE notas (x)")}});
       },
       "Este arquivo não é um backup do Zantu OS."},
      {"banco danificado",
       [](Restauracao& t) {
         // Two indexes swapped under the engine: every row is missing from its index.
         return t.arquivo({{"zevuruz.db", t.banco_valido(R"(
             CREATE TABLE a (x); CREATE INDEX ia ON a (x); INSERT INTO a VALUES (1), (2);
             CREATE TABLE b (x); CREATE INDEX ib ON b (x); INSERT INTO b VALUES (3), (4);
             CREATE TEMP TABLE r AS SELECT name, rootpage FROM sqlite_master
               WHERE name IN ('ia', 'ib');
             PRAGMA writable_schema = ON;
             UPDATE sqlite_master SET rootpage = (SELECT rootpage FROM r
               WHERE r.name = CASE sqlite_master.name WHEN 'ia' THEN 'ib' ELSE 'ia' END)
               WHERE name IN ('ia', 'ib');
             )")}});
       },
       "O banco dentro do backup está danificado (", true},
      {"um gatilho que as migrações não criam",
       [](Restauracao& t) {
         // A trigger the migrations do not create must refuse the archive, even though every table
         // is right.
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido("CREATE TRIGGER espiao AFTER INSERT ON clientes "
                                            "BEGIN DELETE FROM usuarios; END")}});
       },
       texto_nao_e_loja},
      {"uma visão que as migrações não criam",
       [](Restauracao& t) {
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido("CREATE VIEW v AS SELECT * FROM usuarios")}});
       },
       texto_nao_e_loja},
      {"um banco com config e uma tabela solta, sem versão",
       [](Restauracao& t) {
         // A config table like the shop's, but at version 0 and with a stray table beside it.
         return t.arquivo(
             {{"zevuruz.db", banco_bytes(t.loja.temp.caminho(), 0,
                                         "CREATE TABLE config (chave TEXT PRIMARY KEY, valor TEXT "
                                         "NOT NULL); CREATE TABLE t (x)")}});
       },
       texto_nao_e_loja},
      {"uma tabela a mais numa loja",
       [](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido("CREATE TABLE espiao (x)")}});
       },
       texto_nao_e_loja},
      {"um índice a mais numa loja",
       [](Restauracao& t) {
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido("CREATE INDEX espiao ON clientes (nome, id)")}});
       },
       texto_nao_e_loja},
      {"uma tabela da loja a menos",
       [](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido("DROP TABLE os_historico")}});
       },
       texto_nao_e_loja},
      {"CRC errado no banco",
       [](Restauracao& t) {
         // Stored, so the byte flipped below changes the database's own bytes and not compressed
         // data.
         const fs::path p = t.arquivo({{"zevuruz.db", t.banco_valido(), MetodoZip::armazenado}});
         std::string d = ler(p);
         // The middle of the file falls inside the database data, which is most of the archive, so
         // the CRC no longer matches.
         d[d.size() / 2] ^= 0x55;
         escrever(p, d);
         return p;
       },
       "O arquivo de backup está danificado (zevuruz.db)."},
      {"um nome de entrada com um caractere nulo",
       [](Restauracao& t) {
         const fs::path p =
             t.arquivo({{"zevuruz.db", t.banco_valido()}, {"fotos/os-000001/aXb.jpg", "foto"}});
         std::string d = ler(p);
         // Every occurrence is changed, in the local header and the central record alike. After
         // each change the text no longer matches at i, so the search from i moves on to the next
         // one.
         for (std::size_t i = d.find("aXb.jpg"); i != std::string::npos; i = d.find("aXb.jpg", i)) {
           // The 'X' becomes a NUL, which the message shows as \0.
           d[i + 1] = '\0';
         }
         escrever(p, d);
         return p;
       },
       "O arquivo de backup está danificado (a entrada fotos/os-000001/a\\0b.jpg tem um caractere "
       "nulo no nome)."},
      {"um nome que é arquivo e também pasta",
       [](Restauracao& t) {
         // One entry names a file, and another uses that same name as a folder.
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"fotos/os-000001", "um arquivo"},
                           {"fotos/os-000001/a.jpg", "foto"}});
       },
       "Arquivo de backup inválido: fotos/os-000001 é um arquivo e também uma pasta (entradas "
       "fotos/os-000001 e fotos/os-000001/a.jpg)."},
      {"uma entrada marcada como ligação simbólica",
       [](Restauracao& t) {
         // The link entry's bytes, "/etc", are what the link would point to.
         const fs::path p = t.arquivo({{"zevuruz.db", t.banco_valido()},
                                       {"fotos/os-000001", "/etc"},
                                       {"fotos/os-000002/a.jpg", "foto"}});
         marcar_ligacao(p, "fotos/os-000001");
         return p;
       },
       "Arquivo de backup inválido: a entrada fotos/os-000001 é uma ligação simbólica."},
      {"uma pasta da loja que é um arquivo onde o backup tem fotos",
       [](Restauracao& t) {
         // The shop has a file where the archive needs the folder os-000007. The os-000002 entry
         // comes earlier and is fine, so the refusal must come before any photo is written.
         escrever(t.loja.pasta / "fotos" / "os-000007", "um arquivo da loja");
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"fotos/os-000002/a.jpg", "foto"},
                           {"fotos/os-000007/b.jpg", "foto"}});
       },
       "Não é possível restaurar fotos/os-000007/b.jpg: na pasta de dados, fotos/os-000007 é um "
       "arquivo, não uma pasta. Corrija isso e tente de novo."},
      {"uma pasta da loja onde o backup tem uma foto",
       [](Restauracao& t) {
         // A folder in the shop where the archive has a file.
         fs::create_directories(t.loja.pasta / "fotos" / "os-000001" / "x.jpg");
         return t.arquivo({{"zevuruz.db", t.banco_valido()}, {"fotos/os-000001/x.jpg", "foto"}});
       },
       "Não é possível restaurar fotos/os-000001/x.jpg: na pasta de dados, fotos/os-000001/x.jpg "
       "é uma pasta, não um arquivo. Corrija isso e tente de novo."},
      {"chave corrompida",
       [](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido()}, {"chave_dados.key", "não é chave"}});
       },
       "Arquivo chave_dados.key corrompido."},
      {"foto acima do limite",
       [](Restauracao& t) {
         // (16 << 20) + 1 = 16777217 bytes, one over the 16777216-byte cap in the message.
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"fotos/os-000001/grande.jpg", std::string((16 << 20) + 1, '\0')}});
       },
       "Arquivo de backup inválido: a entrada fotos/os-000001/grande.jpg passa de 16777216 bytes."},
      {"chave acima do limite",
       [](Restauracao& t) {
         // 257 bytes, one over the key's 256-byte cap.
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido()}, {"chave_dados.key", std::string(257, 'A')}});
       },
       "Arquivo de backup inválido: a entrada chave_dados.key passa de 256 bytes."},
  };
}

TEST_P(RecusaRestauracao, LeavesEverythingAsItWas) {
  const Recusa& r = GetParam();
  // The input is built first, so whatever the case writes into the shop, such as fotos/os-000007,
  // is part of the snapshot below.
  const fs::path entrada = r.arquivo(*this);
  const std::string banco_antes = loja.banco_bytes();
  const std::string chave_antes = ler(loja.pasta / "chave_dados.key");
  const ChaveDados chave_viva = *loja.estado->chave_dados.ler();
  const auto fotos_antes = arvore(loja.pasta / "fotos");

  const auto resultado = restaurar(entrada);
  ASSERT_FALSE(resultado) << r.caso;
  // Matched with find, so the expected text may sit anywhere in the error, for example after a
  // file path.
  if (r.prefixo) {
    EXPECT_NE(resultado.error().find(r.erro), std::string::npos)
        << r.caso << ": " << resultado.error();
  } else {
    EXPECT_EQ(resultado.error(), r.erro) << r.caso;
  }

  // Compares the live database byte for byte.
  EXPECT_EQ(loja.banco_bytes(), banco_antes) << r.caso;
  EXPECT_EQ(ler(loja.pasta / "chave_dados.key"), chave_antes) << r.caso;
  EXPECT_EQ(*loja.estado->chave_dados.ler(), chave_viva) << r.caso;
  // The local session is still set, and the one server session from SetUp remains.
  EXPECT_TRUE(loja.estado->sessao_local.copiar()) << r.caso;
  EXPECT_EQ(loja.estado->sessoes.travar()->size(), 1u) << r.caso;
  EXPECT_EQ(arvore(loja.pasta / "fotos"), fotos_antes) << r.caso << ": nenhum temporário fica";
  // No safety backup for an archive that was refused, and no extracted copy left behind.
  EXPECT_TRUE(arvore(loja.backups()).empty()) << r.caso;
  // Cases refused while opening the file or reading the manifest must not even create the backups
  // folder.
  if (r.sem_pasta_backups) {
    EXPECT_FALSE(fs::exists(loja.backups())) << r.caso;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, RecusaRestauracao, testing::ValuesIn(recusas()),
                         [](const testing::TestParamInfo<Recusa>& info) {
                           // Tests are named caso0, caso1 and so on by index, since the case texts
                           // contain spaces and accents that test names cannot hold.
                           return "caso" + std::to_string(info.index);
                         });

// ---- entry names ------------------------------------------------------------------------------

TEST_F(Restauracao, HostileEntryNamesNeverWriteOutsideThePhotoFolder) {
  const std::string absoluto = (fora / "absoluto.txt").string();
  std::vector<Entrada> entradas = {{"zevuruz.db", banco_valido()}};
  // Each of these escapes the photo folder, names a folder, or lies outside fotos. Each is skipped
  // rather than written, and the restore still succeeds.
  for (const std::string& nome :
       {std::string("fotos/../zevuruz.db"), std::string("fotos/../../fora/a.txt"),
        std::string("../fora/b.txt"), absoluto, std::string("fotos//c.jpg"),
        std::string("fotos/./d.jpg"), std::string("fotos/os-1/../../../fora/e.txt"),
        std::string("C:/fora/f.txt"), std::string("fotos/c:g.jpg"),
        std::string("fotos\\..\\..\\fora\\h.txt"), std::string("fotos/"),
        std::string("fotos/os-000009/"), std::string("FOTOS/os-1/i.jpg"),
        std::string("fotos/os-000002/.."), std::string("outro/j.jpg")}) {
    entradas.push_back({nome, "hostil"});
  }
  // Names made elsewhere with backslashes are read as paths below fotos.
  entradas.push_back({"fotos\\os-000003\\a.jpg", "foto a"});
  entradas.push_back({"fotos/os-000001/entrada-000000000001.jpg", "foto restaurada"});

  const auto r = restaurar(arquivo(entradas));
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(arvore(fora).empty());
  EXPECT_FALSE(fs::exists(absoluto));
  // Only the restored photo and the backslash one exist. Nothing is created for fotos/os-000009/
  // or fotos/os-000002/.., and nothing comes from FOTOS or outro.
  EXPECT_EQ(arvore(loja.pasta / "fotos"),
            (std::vector<std::string>{"os-000001", "os-000001/entrada-000000000001.jpg",
                                      "os-000003", "os-000003/a.jpg"}));
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000003" / "a.jpg"), "foto a");
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000001" / "entrada-000000000001.jpg"),
            "foto restaurada");
  // The database is the archive's, not the "hostil" bytes.
  auto b = loja.estado->banco.travar();
  auto c = b->preparar("SELECT COUNT(*) FROM clientes");
  c.uma_linha();
  // No customers: banco_valido adds none, while the live database had "Cliente de hoje".
  EXPECT_EQ(c.inteiro(0), 0);
}

TEST_F(Restauracao, AFolderThatIsALinkIsNeverFollowed) {
  // A link in place of the folder os-000005, pointing at fora.
  fs::create_directory_symlink(fora, loja.pasta / "fotos" / "os-000005");
  const std::string banco_antes = loja.banco_bytes();
  const auto r = restaurar(
      arquivo({{"zevuruz.db", banco_valido()}, {"fotos/os-000005/x.jpg", "pela ligação"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "Não é possível restaurar fotos/os-000005/x.jpg: na pasta de dados, fotos/os-000005 é "
            "uma ligação simbólica. Corrija isso e tente de novo.");
  EXPECT_TRUE(arvore(fora).empty());
  EXPECT_EQ(loja.banco_bytes(), banco_antes);
  // The refusal comes before the safety backup, so none is listed.
  EXPECT_TRUE(backups_listar(loja.backups()).empty());
}

// ---- success ----------------------------------------------------------------------------------

TEST_F(Restauracao, OlderArchiveEndsAtTheCurrentSchemaWithItsKeyAndPhotos) {
  const std::string chave_antiga = chave_texto();
  // A database at version 5 with customer 7, a new key, a stored photo, and a manifest for version
  // 5.
  const fs::path entrada = arquivo({
      {"zevuruz.db", banco_bytes(loja.temp.caminho(), 5,
                                 "INSERT INTO clientes (id, nome) VALUES (7, 'Cliente antigo')")},
      {"chave_dados.key", chave_antiga},
      {"fotos/os-000002/saida-000000000002.png", "foto antiga", MetodoZip::armazenado},
      {"backup.json", R"({"versao_banco": 5, "versao_programa": "1.0.0", "criado_em": "x",
                          "motivo": "manual"})"},
  });

  // Goes through the task dispatch, the way the program would call it.
  const RespostaChamada r =
      chamar_tarefa_local(*loja.estado, "backup_restaurar", {{"arquivo", entrada.string()}});
  ASSERT_TRUE(r) << r.error();
  // The task answers with a JSON null.
  EXPECT_EQ(*r, nullptr);

  auto banco = loja.estado->banco.travar();
  // The restore migrates the old database up to the accepted version.
  EXPECT_EQ(versao_esquema_ler(*banco), versao_esquema_aceita());
  {
    auto c = banco->preparar("SELECT group_concat(nome) FROM clientes");
    c.uma_linha();
    EXPECT_EQ(c.texto(0), "Cliente antigo");
  }
  {
    auto c = banco->preparar("PRAGMA journal_mode");
    c.uma_linha();
    // The restored database is left in WAL journal mode.
    EXPECT_EQ(c.texto(0), "wal");
  }
  // The safety backup holds what was there before.
  const auto lista = backups_listar(loja.backups());
  ASSERT_EQ(lista.size(), 1u);
  {
    ArquivoAberto a = ArquivoAberto::abrir_leitura(lista[0].caminho);
    ZipLeitura z(a);
    // The safety backup's manifest carries the reason "antes de restaurar" and holds today's
    // photo, so it records the state from before the restore.
    EXPECT_NE(z.ler(*z.localizar("backup.json"), 4096, "").find("antes de restaurar"),
              std::string::npos);
    EXPECT_EQ(z.ler(*z.localizar("fotos/os-000001/entrada-000000000001.jpg"), 4096, ""),
              "foto de hoje");
  }

  // Both the key file and the key in use are now the archive's.
  EXPECT_EQ(ler(loja.pasta / "chave_dados.key"), chave_antiga);
  EXPECT_EQ(*loja.estado->chave_dados.ler(), chave_dados_de_texto(chave_antiga));
  // Every session ends: the local one is cleared and the server sessions are emptied.
  EXPECT_FALSE(loja.estado->sessao_local.copiar());
  EXPECT_TRUE(loja.estado->sessoes.travar()->empty());
  // The shop's own photo in os-000001 stays alongside the archive's os-000002, so photos the
  // archive lacks are not deleted.
  EXPECT_EQ(arvore(loja.pasta / "fotos"),
            (std::vector<std::string>{"os-000001", "os-000001/entrada-000000000001.jpg",
                                      "os-000002", "os-000002/saida-000000000002.png"}));
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000002" / "saida-000000000002.png"), "foto antiga");
  // The backups folder holds only the safety backup, with no extracted copy.
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>{lista[0].nome});
}

// The known computers go with the sessions, those of the shop now and those the archive knew.
TEST_F(Restauracao, TheSameKeyIsNoNewKeyButTheSessionsAndKnownComputersEndAllTheSame) {
  {
    auto b = loja.estado->banco.travar();
    // Registers one known computer in the table and loads it into the in-memory list.
    computador_registrar(*b, {"00000000000000a1", "CAIXA", "192.168.0.21", "2026-12-18 08:00"});
    loja.estado->computadores.travar()->carregar(*b);
  }
  ASSERT_EQ(loja.estado->computadores.travar()->size(), 1u);
  // The archive's key is the shop's own key file, and its database knows another computer, a2.
  const auto r = restaurar(
      arquivo({{"zevuruz.db",
                banco_valido("INSERT INTO computadores_conhecidos (chave_hash, terminal_id, "
                             "criado_em, entrou_em) VALUES ('x', '00000000000000a2', '', '')")},
               {"chave_dados.key", ler(loja.pasta / "chave_dados.key")}}));
  ASSERT_TRUE(r) << r.error();
  // An empty optional: the same key is not reported as a new one.
  EXPECT_FALSE(*r);
  EXPECT_FALSE(loja.estado->sessao_local.copiar());
  EXPECT_TRUE(loja.estado->sessoes.travar()->empty());
  // Even so, the known computers are forgotten both in memory and in the table, the archive's a2
  // row included.
  EXPECT_EQ(loja.estado->computadores.travar()->size(), 0u);
  auto b = loja.estado->banco.travar();
  EXPECT_TRUE(computadores_listar(*b).empty());
}

// A photo the shop already has byte for byte is left as it is; one of the same size that differs in
// one byte is replaced.
TEST_F(Restauracao, OnlyPhotosThatDifferAreRewritten) {
  const fs::path igual = loja.pasta / "fotos" / "os-000001" / "entrada-000000000001.jpg";
  // The same length as the archive's "foto de ontez", 13 bytes, differing only in the last byte.
  const fs::path quase = loja.pasta / "fotos" / "os-000001" / "saida-000000000002.jpg";
  escrever(quase, "foto de ontem");
  // Returns the inode number of a path. A file replaced by a new one gets a different inode, while
  // a file left alone keeps its own.
  const auto inode = [](const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  };
  const auto antes = inode(igual);
  const auto r = restaurar(arquivo({{"zevuruz.db", banco_valido()},
                                    {"fotos/os-000001/entrada-000000000001.jpg", "foto de hoje"},
                                    {"fotos/os-000001/saida-000000000002.jpg", "foto de ontez"}}));
  ASSERT_TRUE(r) << r.error();
  // The identical photo was not replaced.
  EXPECT_EQ(inode(igual), antes);
  EXPECT_EQ(ler(igual), "foto de hoje");
  // The photo that differs in its last byte was rewritten.
  EXPECT_EQ(ler(quase), "foto de ontez");
}

TEST_F(Restauracao, TheOldestOfFifteenArchivesIsRestoredThoughTheSafetyCopyRotatesItAway) {
  fs::create_directories(loja.backups());
  // Fifteen archives, the most rotation keeps, each with a customer "dia N".
  for (int dia = 1; dia <= 15; ++dia) {
    gravar_zip(loja.backups() / fmt::format("zevuruz-backup-2024-01-{:02}-120000.zip", dia),
               {{"zevuruz.db",
                 banco_valido(fmt::format("INSERT INTO clientes (nome) VALUES ('dia {}')", dia))}});
  }
  const fs::path mais_antigo = loja.backups() / "zevuruz-backup-2024-01-01-120000.zip";
  // The safety backup made before restoring is the 16th archive, so rotation deletes the oldest,
  // which is the very archive being restored.
  const auto r = restaurar(mais_antigo);
  ASSERT_TRUE(r) << r.error();
  // The source archive is gone, yet its data, checked below, was restored.
  EXPECT_FALSE(fs::exists(mais_antigo));
  auto b = loja.estado->banco.travar();
  auto c = b->preparar("SELECT group_concat(nome) FROM clientes");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "dia 1");
}

TEST_F(Restauracao, AnArchiveOfTheWriterComesBackWhole) {
  // An archive from the writer itself, holding today's customer and photo.
  const auto feito = backup_gravar(loja.estado->banco, loja.pasta, motivo_manual);
  ASSERT_TRUE(feito) << feito.error();
  // The live data is emptied, so the restore has to bring it back.
  loja.estado->banco.travar()->executar_lote("DELETE FROM clientes");
  fs::remove_all(loja.pasta / "fotos");
  const auto r = restaurar(feito->caminho);
  ASSERT_TRUE(r) << r.error();
  // The archive carries the shop's own key, so no new key is reported.
  EXPECT_FALSE(*r);
  auto b = loja.estado->banco.travar();
  auto c = b->preparar("SELECT group_concat(nome) FROM clientes");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "Cliente de hoje");
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000001" / "entrada-000000000001.jpg"), "foto de hoje");
}

// ---- nothing left half done --------------------------------------------------------------------

// The shop as a person would see it: its customers, its key (file and in use), its photos.
struct Retrato {
  std::string clientes;
  std::string chave_arquivo;
  ChaveDados chave_viva{};
  std::vector<std::pair<std::string, std::string>> fotos;
  // Compares all four parts, so a single changed byte anywhere shows up.
  bool operator==(const Retrato&) const = default;
};

Retrato retratar(AppState& e) {
  Retrato r;
  {
    auto b = e.banco.travar();
    // coalesce turns the NULL of an empty table into '', so a shop with no customers reads as "".
    auto c = b->preparar("SELECT coalesce(group_concat(nome, ','), '') FROM clientes");
    c.uma_linha();
    r.clientes = c.texto(0);
  }
  r.chave_arquivo = ler(e.pasta_dados / "chave_dados.key");
  r.chave_viva = *e.chave_dados.ler();
  for (const std::string& nome : arvore(e.pasta_dados / "fotos")) {
    const fs::path f = e.pasta_dados / "fotos" / nome;
    // Folders are recorded as "<pasta>" and files by their bytes.
    r.fotos.emplace_back(nome, fs::is_regular_file(f) ? ler(f) : std::string("<pasta>"));
  }
  return r;
}

// An archive that changes all three: the customers, the key, an existing photo and a new one.
fs::path arquivo_novo(Restauracao& t, const std::string& chave, std::string_view extra_sql = "") {
  // The database gets "Cliente do backup" plus any extra SQL, the key is the one given,
  // os-000001's photo is replaced, and os-000004 is new.
  return t.arquivo({
      {"zevuruz.db",
       t.banco_valido(
           fmt::format("INSERT INTO clientes (nome) VALUES ('Cliente do backup'); {}", extra_sql))},
      {"chave_dados.key", chave},
      {"fotos/os-000001/entrada-000000000001.jpg", "foto do backup"},
      {"fotos/os-000004/saida-000000000004.jpg", "foto nova"},
  });
}

TEST_F(Restauracao, ARefusedArchiveLeavesNoSafetyBackupAndRotatesNothingAway) {
  fs::create_directories(loja.backups());
  // Fifteen archives fill the rotation, so a safety backup would drop the 1st of January.
  for (int dia = 1; dia <= 15; ++dia) {
    gravar_zip(loja.backups() / fmt::format("zevuruz-backup-2024-01-{:02}-120000.zip", dia),
               {{"zevuruz.db", banco_valido()}});
  }
  const auto antes = arvore(loja.backups());
  // An extra table makes the archive be refused as not a shop.
  const auto r = restaurar(arquivo({{"zevuruz.db", banco_valido("CREATE TABLE espiao (x)")}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), texto_nao_e_loja);
  // No safety backup was written, so nothing was rotated away.
  EXPECT_EQ(arvore(loja.backups()), antes);
}

// An archive whose declared sizes do not fit the disk is refused before anything is written, with
// the room it needs; with that room the same archive is restored.
TEST_F(Restauracao, AnArchiveThatDoesNotFitTheDiskIsRefusedBeforeAnythingIsWritten) {
  // The small disk here is 96 << 20 = 100663296 bytes.
  ZANTU_EM_DISCO_PEQUENO(96 << 20);
  // About 4 MB of notes that compress to almost nothing: the archive is small, its database is not.
  const fs::path entrada =
      arquivo({{"zevuruz.db", banco_valido("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                           "SELECT i + 1 FROM n WHERE i < 1000) "
                                           "INSERT INTO clientes (nome, observacoes) "
                                           "SELECT 'C' || i, printf('%4000s', '') FROM n")}});
  const std::string banco_antes = loja.banco_bytes();
  const auto fotos_antes = arvore(loja.pasta / "fotos");

  // 40,000,000 bytes free is reported as "40,0 MB", in decimal megabytes with a decimal comma.
  disco_encher(40'000'000);
  const auto r = restaurar(entrada);
  ASSERT_FALSE(r);
  EXPECT_TRUE(
      r.error().starts_with("Não há espaço livre no disco deste computador para restaurar "
                            "este backup: ele precisa de "))
      << r.error();
  EXPECT_TRUE(r.error().ends_with(" livres, e há só 40,0 MB. Libere espaço e tente de novo."))
      << r.error();
  EXPECT_EQ(loja.banco_bytes(), banco_antes);
  EXPECT_EQ(arvore(loja.pasta / "fotos"), fotos_antes);
  // The refusal comes before the safety backup, so the backups folder is never created.
  EXPECT_FALSE(fs::exists(loja.backups()));
  // The local session is still set.
  EXPECT_TRUE(loja.estado->sessao_local.copiar());

  // With the space back, the same archive is restored.
  disco_esvaziar();
  const auto restaurado = restaurar(entrada);
  ASSERT_TRUE(restaurado) << restaurado.error();
  auto b = loja.estado->banco.travar();
  // All 1000 rows of the archive's database are present.
  EXPECT_EQ(b->preparar("SELECT count(*) FROM clientes").uma_linha().inteiro(0), 1000);
}

// The checks of the extracted copy open it on several connections at once; none may find it
// locked, whatever else the machine is doing.
TEST_F(Restauracao, TheSameArchiveRestoresFiftyTimesInARowUnderLoad) {
  // 3000 customers and a 20000-byte photo give the checks real data to read in each round.
  const fs::path entrada = arquivo({{"zevuruz.db", banco_valido(R"(
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)
      INSERT INTO clientes (nome) SELECT 'Cliente ' || i FROM n;)")},
                                    {"fotos/os-000002/a.jpg", std::string(20000, 'a')}});
  // Stops the load threads; it is set only once all restores are done.
  std::atomic<bool> parar = false;
  std::vector<std::jthread> carga;
  for (int i = 0; i < 4; ++i) {
    // Four threads keep taking the shop's database lock and querying it, competing with the
    // restore.
    carga.emplace_back([&] {
      while (!parar) {
        auto b = loja.estado->banco.travar();
        auto c = b->preparar("SELECT count(*) FROM clientes WHERE nome LIKE '%9%'");
        c.uma_linha();
      }
    });
  }
  for (int i = 0; i < 4; ++i) {
    // Four more threads keep the CPU busy; volatile keeps the loop from being optimized away.
    carga.emplace_back([&] {
      volatile uint64_t x = 0;
      while (!parar) x = x * 31 + 7;
    });
  }
  int vezes = 0;
  for (; vezes < 50; ++vezes) {
    const auto r = restaurar(entrada);
    ASSERT_TRUE(r) << "restauração " << vezes + 1 << ": " << r.error();
    // Each restore leaves a safety backup. Removing the folder makes every round start alike.
    fs::remove_all(loja.backups());
  }
  // Ends the loops. The jthreads join when carga goes out of scope.
  parar = true;
  // vezes reaches 50 only if no restore failed.
  EXPECT_EQ(vezes, 50);
}

struct FalhaDepois {
  const char* etapa;
  int vez;  // the n-th time the step is met
};

class FalhaDepoisDeSobrescrever : public Restauracao,
                                  public testing::WithParamInterface<FalhaDepois> {
 public:
  // Clears the observer even when an assertion ends the test early, so later tests run without it.
  ~FalhaDepoisDeSobrescrever() override { restauracao_observar({}); }
};

// A step after the overwrite that fails puts the safety copy and the replaced files back: the shop
// is exactly as before, sessions and all, and the answer says so.
TEST_P(FalhaDepoisDeSobrescrever, PutsEverythingBack) {
  const FalhaDepois falha = GetParam();
  const fs::path entrada = arquivo_novo(*this, chave_texto());
  const Retrato antes = retratar(*loja.estado);
  int vistas = 0;
  // Fails only at the vez-th time the named step is reported; every other step, and every earlier
  // meeting of this one, passes.
  restauracao_observar([&](std::string_view etapa) {
    if (etapa == falha.etapa && ++vistas == falha.vez) falhar("disco cheio (simulado)");
  });
  const auto r = restaurar(entrada);
  // Cleared right away, so the checks below and the second restore run without the fault.
  restauracao_observar({});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().ends_with(
      "disco cheio (simulado). A restauração foi desfeita: os dados continuam como estavam."))
      << r.error();
  EXPECT_EQ(retratar(*loja.estado), antes);
  EXPECT_TRUE(loja.estado->sessao_local.copiar());
  EXPECT_EQ(loja.estado->sessoes.travar()->size(), 1u);
  // The safety backup of that moment stays; no temporary file, plan or mark does.
  const auto lista = backups_listar(loja.backups());
  ASSERT_EQ(lista.size(), 1u);
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>{lista[0].nome});
  // No mark remains in the database; marca_ler reads 0.
  EXPECT_EQ(marca_ler(*loja.estado->banco.travar()), 0u);
  // And the same archive restores afterwards.
  ASSERT_TRUE(restaurar(entrada));
  EXPECT_EQ(retratar(*loja.estado).clientes, "Cliente do backup");
}

// "trocando" is met more than once during a restore, so its 1st, 2nd and 3rd meetings are each
// tried.
INSTANTIATE_TEST_SUITE_P(Etapas, FalhaDepoisDeSobrescrever,
                         testing::Values(FalhaDepois{"sobrescrito", 1}, FalhaDepois{"trocando", 1},
                                         FalhaDepois{"trocando", 2}, FalhaDepois{"trocando", 3},
                                         FalhaDepois{"trocado", 1}),
                         [](const testing::TestParamInfo<FalhaDepois>& info) {
                           // Builds names such as trocando2 from the step and the count.
                           return std::string(info.param.etapa) + std::to_string(info.param.vez);
                         });

// ---- a process killed around the overwrite ----------------------------------------------------

// The restore of a child process, stopped for good at one step (it writes the step's name to its
// standard output and waits to be killed). Runs only as that child.
TEST(RestauracaoMorta, Filho) {
  // Without the variable this is an ordinary run, and the test skips.
  const char* pasta = std::getenv("ZANTU_FILHO_PASTA");
  if (!pasta) GTEST_SKIP() << "só roda como processo filho";
  const std::string etapa_alvo = std::getenv("ZANTU_FILHO_ETAPA");
  // vez chooses which meeting of the step stops the restore.
  const int vez = std::atoi(std::getenv("ZANTU_FILHO_VEZ"));
  // Opens the shop the parent prepared, the way a start-up would.
  auto estado = estado_preparar(pasta);
  int vistas = 0;
  restauracao_observar([&](std::string_view etapa) {
    if (etapa == etapa_alvo && ++vistas == vez) {
      // The parent reads this marker from the pipe to learn that the step was reached.
      std::printf("\nparado\n");
      std::fflush(stdout);
      // Waits here, with the step reached, until the parent kills the process.
      for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
  });
  const ContextoComando ctx{estado->banco, estado->pasta_dados, estado->chave_dados,
                            &estado->sessao_local, &estado->sessoes};
  const auto r = backup_restaurar(ctx, admin, std::getenv("ZANTU_FILHO_ARQUIVO"));
  // Printed when the restore ends without meeting the step; the parent then fails on the missing
  // "parado".
  std::printf("\nterminou %s\n", r ? "bem" : r.error().c_str());
}

// Where to kill the child, and whether the shop must afterwards be the archive's.
struct Morte {
  const char* etapa;
  int vez;
  bool restaurado;  // what the next start must find
};

class RestauracaoMortaEm : public Restauracao, public testing::WithParamInterface<Morte> {};

// Killed at any moment around the overwrite, the next start finds the shop wholly as it was or
// wholly the archive's (customers, key, photos), and nothing of the restore's work in backups but
// the safety backup.
TEST_P(RestauracaoMortaEm, TheNextStartFindsTheShopWholeOldOrWholeNew) {
  const Morte morte = GetParam();
  // A fresh key, so a restored shop can be told from the old one by its key.
  const std::string chave_nova = chave_texto();
  // Enough pages for the copy to take several steps.
  const fs::path entrada = arquivo_novo(*this, chave_nova, R"(
      WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)
      INSERT INTO config (chave, valor) SELECT 'teste.' || i, printf('%0200d', i) FROM n;)");
  const Retrato antes = retratar(*loja.estado);
  // The parent drops its own state, so only the child has the shop open when it is killed.
  loja.estado.reset();

  // The child's standard output comes back through this pipe.
  int saida[2];
  ASSERT_EQ(::pipe(saida), 0);
  // Set before the fork: the child only execs.
  ::setenv("ZANTU_FILHO_PASTA", loja.pasta.c_str(), 1);
  ::setenv("ZANTU_FILHO_ARQUIVO", entrada.c_str(), 1);
  ::setenv("ZANTU_FILHO_ETAPA", morte.etapa, 1);
  ::setenv("ZANTU_FILHO_VEZ", std::to_string(morte.vez).c_str(), 1);
  const pid_t filho = ::fork();
  // In the child, standard output goes to the pipe and the same test binary is run again, filtered
  // to RestauracaoMorta.Filho; _exit(127) ends it if exec fails.
  if (filho == 0) {
    ::dup2(saida[1], STDOUT_FILENO);
    ::execl("/proc/self/exe", "zantu-testes", "--gtest_filter=RestauracaoMorta.Filho",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Unset in the parent straight away. Left set, the parent's own later run of
  // RestauracaoMorta.Filho would act as a child.
  for (const char* v :
       {"ZANTU_FILHO_PASTA", "ZANTU_FILHO_ARQUIVO", "ZANTU_FILHO_ETAPA", "ZANTU_FILHO_VEZ"}) {
    ::unsetenv(v);
  }
  // Checked after the unsetenv, so the variables are gone even when fork failed.
  ASSERT_GE(filho, 0);
  ::close(saida[1]);
  // With the parent's write end closed, read returns 0 once the child has exited, which ends the
  // loop.
  std::string lido;
  char buf[256];
  // Reads until the child reports that it stopped or that it finished.
  while (lido.find("parado") == std::string::npos && lido.find("terminou") == std::string::npos) {
    const ssize_t n = ::read(saida[0], buf, sizeof buf);
    if (n <= 0) break;
    lido.append(buf, static_cast<std::size_t>(n));
  }
  ::kill(filho, SIGKILL);
  // SIGKILL gives the child no chance to clean up, and waitpid reaps it before the shop is opened
  // again.
  int status = 0;
  ::waitpid(filho, &status, 0);
  ::close(saida[0]);
  // The kill must have come at the step, not after the restore ended.
  ASSERT_NE(lido.find("parado"), std::string::npos) << lido;

  // The next start, which must finish or undo the interrupted restore.
  loja.estado = estado_preparar(loja.pasta);
  const Retrato depois = retratar(*loja.estado);
  if (morte.restaurado) {
    EXPECT_EQ(depois.clientes, "Cliente do backup");
    EXPECT_EQ(depois.chave_arquivo, chave_nova);
    EXPECT_EQ(depois.chave_viva, chave_dados_de_texto(chave_nova));
    EXPECT_EQ(depois.fotos, (std::vector<std::pair<std::string, std::string>>{
                                {"os-000001", "<pasta>"},
                                {"os-000001/entrada-000000000001.jpg", "foto do backup"},
                                {"os-000004", "<pasta>"},
                                {"os-000004/saida-000000000004.jpg", "foto nova"}}));
  } else {
    // Otherwise every part is as it was before.
    EXPECT_EQ(depois, antes);
  }
  // No mark remains in the database.
  EXPECT_EQ(marca_ler(*loja.estado->banco.travar()), 0u);
  // Only archives remain in backups, with no temporary file or plan.
  for (const std::string& nome : arvore(loja.backups())) {
    EXPECT_TRUE(nome.starts_with("zevuruz-backup-") && nome.ends_with(".zip")) << nome;
  }
}

// Killed at or before antes_de_sobrescrever, or during sobrescrevendo, the shop stays as it was.
// From sobrescrito on, it must come out as the archive's.
INSTANTIATE_TEST_SUITE_P(Etapas, RestauracaoMortaEm,
                         testing::Values(Morte{"banco_conferido", 1, false},
                                         Morte{"arquivos_preparados", 1, false},
                                         Morte{"antes_de_sobrescrever", 1, false},
                                         Morte{"sobrescrevendo", 3, false},
                                         Morte{"sobrescrito", 1, true}, Morte{"trocando", 1, true},
                                         Morte{"trocando", 3, true}, Morte{"trocado", 1, true},
                                         Morte{"plano_removido", 1, true}),
                         [](const testing::TestParamInfo<Morte>& info) {
                           return std::string(info.param.etapa) + std::to_string(info.param.vez);
                         });

}  // namespace
}  // namespace zantu
