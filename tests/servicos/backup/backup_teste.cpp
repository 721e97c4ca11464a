// The archive writer: entries, methods, time stamps, the large-file field and the manifest's bytes;
// rotation; the bookkeeping of each outcome; overlapping backups; the listing of odd names.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <thread>

#include "apoio/disco_pequeno.hpp"
#include "apoio_backup.hpp"
#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "servicos/backup/backup.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {
namespace {

using namespace teste;

// Builds an Instante from a local calendar time through std::mktime. tm_isdst = -1 lets mktime
// decide daylight saving itself, so the hour read back in local time is h: 18:15:02 shows up as
// 181502 in the archive name and as 18:15:02 in criado_em.
Instante instante(int ano, int mes, int dia, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = ano - 1900;
  tm.tm_mon = mes - 1;
  tm.tm_mday = dia;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Fixes the program's clock for as long as the object lives. The destructor hands the clock back
// with std::nullopt, so an assertion that leaves the scope early still does not carry the fixed
// time into later tests.
struct RelogioFixo {
  explicit RelogioFixo(Instante i) { relogio_fixar(i); }
  ~RelogioFixo() { relogio_fixar(std::nullopt); }
};

// Holds the database lock only for this one read and releases it on return, so a test can call
// gravar, which locks the same database, right after.
std::optional<std::string> config(LojaTeste& loja, const char* chave) {
  auto b = loja.estado->banco.travar();
  return config_obter(*b, chave);
}

// Reads one entry of the archive whole. The entry must exist, since the result of localizar is
// dereferenced; 1 << 30 bytes is the size cap passed to ler.
std::string entrada_conteudo(const fs::path& zip, const std::string& nome) {
  ArquivoAberto a = ArquivoAberto::abrir_leitura(zip);
  ZipLeitura z(a);
  return z.ler(*z.localizar(nome), 1 << 30, "grande");
}

// Each test gets a fresh LojaTeste, and gravar writes into that shop's folder with the manual
// reason unless another is given.
class Gravador : public testing::Test {
 protected:
  LojaTeste loja;
  ResultadoBackup gravar(std::string_view motivo = motivo_manual) {
    return backup_gravar(loja.estado->banco, loja.pasta, motivo);
  }
};

TEST_F(Gravador, EntriesInOrderWithTheirMethodsFixedTimeAndLargeFileField) {
  escrever(loja.pasta / "fotos" / "os-000012" / "entrada-0123456789ab.jpg", std::string(5000, 'x'));
  // A photo a crash left half-written is not a photo.
  escrever(loja.pasta / "fotos" / "os-000012" / ".4242-0123456789ab.tmp", "metade");
  // With the clock fixed at 2024-03-05 18:15:02, the archive name, criado_em and the manifest all
  // carry that moment, so they can be compared as exact text.
  const RelogioFixo relogio(instante(2024, 3, 5, 18, 15, 2));

  const auto r = gravar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->nome, "zevuruz-backup-2024-03-05-181502.zip");
  EXPECT_EQ(r->criado_em, "2024-03-05 18:15:02");
  EXPECT_EQ(fs::path(r->caminho), loja.backups() / r->nome);
  const std::string bytes = ler(r->caminho);
  // tamanho must be the byte count of the file as written to disk.
  EXPECT_EQ(r->tamanho, bytes.size());

  const auto entradas = entradas_zip(bytes);
  std::vector<std::string> nomes;
  for (const auto& e : entradas) nomes.push_back(e.nome);
  // The order is database, key, photos, and the manifest last; the half-written .tmp photo seeded
  // above is absent.
  EXPECT_EQ(nomes,
            (std::vector<std::string>{"zevuruz.db", "chave_dados.key",
                                      "fotos/os-000012/entrada-0123456789ab.jpg", "backup.json"}));
  // In the ZIP format, 8 is deflate and 0 is stored. The photo is stored even though 5000 repeated
  // 'x' would compress well, so the method follows the kind of entry, not how well it compresses.
  const std::vector<uint16_t> metodos = {8, 8, 0, 8};
  for (std::size_t i = 0; i < entradas.size(); ++i) {
    const EntradaZip& e = entradas[i];
    EXPECT_EQ(e.metodo, metodos[i]) << e.nome;
    // Every entry carries the same date and time fields whatever the clock says, so only the
    // manifest records when the backup was made.
    EXPECT_EQ(e.data, 0x0021) << e.nome;
    EXPECT_EQ(e.hora, 0x0000) << e.nome;
    // Bit 0 of the general-purpose flags marks an encrypted entry; no entry may have it.
    EXPECT_EQ(e.flags & 1, 0) << e.nome << " cifrada";
    EXPECT_TRUE(e.comentario.empty()) << e.nome;
    // The ZIP64 extended information (id 1) with both 64-bit sizes, in every local header.
    ASSERT_EQ(e.extra_local.size(), 20u) << e.nome;
    EXPECT_EQ(u16(e.extra_local, 0), 1) << e.nome;
    EXPECT_EQ(u16(e.extra_local, 2), 16) << e.nome;
  }

  // The manifest is compared byte for byte: two-space indent, keys in this order, the schema
  // version the program accepts, and no newline after the closing brace.
  EXPECT_EQ(entrada_conteudo(r->caminho, "backup.json"),
            "{\n  \"versao_banco\": " + std::to_string(versao_esquema_aceita()) +
                ",\n  \"versao_programa\": \"1.0.0\",\n  \"criado_em\": \"2024-03-05 18:15:02\",\n"
                "  \"motivo\": \"manual\"\n}");
  EXPECT_EQ(entrada_conteudo(r->caminho, "chave_dados.key"), ler(loja.pasta / "chave_dados.key"));
  EXPECT_EQ(entrada_conteudo(r->caminho, "fotos/os-000012/entrada-0123456789ab.jpg"),
            std::string(5000, 'x'));

  // The database entry is a whole database of the live schema.
  const fs::path extraido = loja.temp.caminho() / "extraido.db";
  // The entry is written out to a file so that Banco can open it as a database.
  escrever(extraido, entrada_conteudo(r->caminho, "zevuruz.db"));
  Banco copia = Banco::abrir(extraido);
  auto c = copia.preparar("PRAGMA user_version");
  c.uma_linha();
  // user_version must equal the accepted schema version, so the copy is of the live schema and not
  // of an older or empty database.
  EXPECT_EQ(c.inteiro(0), versao_esquema_aceita());

  // Nothing but the archive stays in the folder, and it is private.
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>{r->nome});
  // The archive is 0600 and the folder is 0700: only the owner can read either.
  EXPECT_EQ(fs::status(r->caminho).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(loja.backups()).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(Gravador, OtherToolsReadTheArchive) {
  escrever(loja.pasta / "fotos" / "os-000001" / "saida-00112233aabb.png", std::string(70000, 'p'));
  const auto r = gravar(motivo_diario);
  ASSERT_TRUE(r) << r.error();
  // Each outside check runs only when its tool is installed. command -v exits with 0 when it finds
  // the tool; an absent tool skips its check instead of failing the test.
  if (std::system("command -v unzip > /dev/null") == 0) {
    // unzip -t tests every entry of the archive, -q keeps it quiet, and only its exit status is
    // looked at.
    EXPECT_EQ(std::system(("unzip -tq '" + r->caminho + "' > /dev/null").c_str()), 0);
  }
  if (std::system("command -v python3 > /dev/null") == 0) {
    const std::string script =
        "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
        "sys.exit(z.testzip() is not None or "
        "'autom\\u00e1tico do dia' not in z.read('backup.json').decode())";
    EXPECT_EQ(std::system(("python3 -c \"" + script + "\" '" + r->caminho + "'").c_str()), 0);
  }
}

TEST_F(Gravador, WithoutPhotosOrKeyOnlyTheDatabaseAndTheManifest) {
  // With the key file removed and no photo added, only the two entries every archive has remain.
  fs::remove(loja.pasta / "chave_dados.key");
  const auto r = gravar();
  ASSERT_TRUE(r) << r.error();
  std::vector<std::string> nomes;
  for (const auto& e : entradas_zip(ler(r->caminho))) nomes.push_back(e.nome);
  EXPECT_EQ(nomes, (std::vector<std::string>{"zevuruz.db", "backup.json"}));
}

TEST_F(Gravador, KeyFileThatCannotBeReadFailsTheBackup) {
  fs::remove(loja.pasta / "chave_dados.key");
  // A directory where the key file should be makes reading it fail, and that must fail the whole
  // backup rather than leave the key out.
  fs::create_directories(loja.pasta / "chave_dados.key");
  const auto r = gravar();
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("Não foi possível ler o arquivo chave_dados.key: "))
      << r.error();
  // No archive of the failed attempt is left to be listed.
  EXPECT_TRUE(backups_listar(loja.backups()).empty());
}

TEST_F(Gravador, BookkeepingOfEachOutcome) {
  // Seeds a known earlier value, so the failing attempt below can be seen not to move it.
  config_gravar(*loja.estado->banco.travar(), "backup.ultimo", "2024-03-04 10:00:00");
  {
    // The backups folder cannot be created: nothing recorded as done.
    const RelogioFixo relogio(instante(2024, 3, 5, 18, 15, 2));
    // A plain file at the backups path makes the folder impossible to create.
    escrever(loja.backups(), "um arquivo no lugar da pasta");
    const auto r = gravar();
    ASSERT_FALSE(r);
    EXPECT_EQ(config(loja, "backup.ultimo"), "2024-03-04 10:00:00");
    // The error is kept with the time of the attempt, without seconds, as dd/mm/yyyy hh:mm.
    // 18:15:02 on 2024-03-05 becomes "05/03/2024 18:15: ", followed by the same text gravar
    // returned.
    EXPECT_EQ(config(loja, "backup.ultimo_erro"), "05/03/2024 18:15: " + r.error());
    // Removing the file lets the next attempt create the folder.
    fs::remove(loja.backups());
  }
  {
    const RelogioFixo relogio(instante(2024, 3, 5, 18, 16, 0));
    const auto r = gravar();
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(config(loja, "backup.ultimo"), "2024-03-05 18:16:00");
    // A success clears the last error to an empty string rather than leaving the old one.
    EXPECT_EQ(config(loja, "backup.ultimo_erro"), "");
  }
  {
    // An extra folder that cannot be reached: the local archive counts (the day is done), the
    // copy's error is answered and kept.
    const RelogioFixo relogio(instante(2024, 3, 6, 9, 0, 0));
    // A file named pendrive makes any folder below it unreachable.
    escrever(loja.temp.caminho() / "pendrive", "não é uma pasta");
    const std::string extra = (loja.temp.caminho() / "pendrive" / "backups").string();
    config_gravar(*loja.estado->banco.travar(), "backup.pasta_extra", extra);
    const auto r = gravar();
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with(
        "Backup feito no computador, mas não foi possível copiar para a pasta extra (" + extra +
        "): "))
        << r.error();
    EXPECT_EQ(config(loja, "backup.ultimo"), "2024-03-06 09:00:00");
    EXPECT_EQ(config(loja, "backup.ultimo_erro"), "06/03/2024 09:00: " + r.error());
    // front() of the listing is the newest archive, the one this attempt wrote.
    EXPECT_EQ(backups_listar(loja.backups()).front().nome, "zevuruz-backup-2024-03-06-090000.zip");
  }
  {
    // A reachable extra folder gets the copy and its own rotation.
    const fs::path extra = loja.temp.caminho() / "nuvem" / "zantu";
    config_gravar(*loja.estado->banco.travar(), "backup.pasta_extra", extra.string());
    const auto r = gravar();
    ASSERT_TRUE(r) << r.error();
    // The extra folder holds only this archive, not the earlier ones still kept locally.
    EXPECT_EQ(arvore(extra), std::vector<std::string>{r->nome});
    EXPECT_EQ(ler(extra / r->nome), ler(r->caminho));
  }
}

// A backup that finds the disk full, at the database copy or while the archive is written, is told
// so and leaves nothing in `backups`; with room again it is made.
TEST_F(Gravador, AFullDiskIsToldAndLeavesNothingBehind) {
  // Runs the rest of the test under the small-disk support, with 64 << 20 = 67108864 bytes.
  ZANTU_EM_DISCO_PEQUENO(64 << 20);
  // A 2 MiB photo (2 << 20 bytes), stored uncompressed, is what the archive cannot fit in the
  // second case.
  escrever(loja.pasta / "fotos" / "os-000001" / "entrada-0123456789ab.jpg",
           std::string(2 << 20, 'x'));
  const uint64_t banco = loja.banco_bytes().size();
  // No room at all; room for the database copy but not for the archive with the photo.
  for (const uint64_t livre : {uint64_t{0}, banco + (512 << 10)}) {
    disco_encher(livre);
    const auto r = gravar();
    ASSERT_FALSE(r) << livre;
    EXPECT_EQ(r.error(),
              "Não há espaço livre no disco deste computador para a cópia de segurança. Libere "
              "espaço e tente de novo.")
        << livre;
    // Neither the database copy nor a partial archive remains.
    EXPECT_TRUE(arvore(loja.backups()).empty()) << livre;
    // Frees the space again, so each case starts from the same disk.
    disco_esvaziar();
  }
  const auto r = gravar();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>{r->nome});
}

TEST_F(Gravador, RotationKeepsTheFifteenNewestAndNothingElse) {
  fs::create_directories(loja.backups());
  // Fifteen archives, dated 2024-01-01 to 2024-01-15. With the new one there are 16, one over what
  // rotation keeps.
  for (int dia = 1; dia <= 15; ++dia) {
    escrever(loja.backups() / fmt::format("zevuruz-backup-2024-01-{:02}-120000.zip", dia), "z");
  }
  // None of these is a backup archive by name. tmp-x.db and restaurar-.db lack the digits of a
  // leftover name such as tmp-4242.db, so both rotation and the leftover cleanup must keep them.
  const std::vector<const char*> outros = {"notas.txt", "zevuruz-backup-copia.zip.txt", "tmp-x.db",
                                           "restaurar-.db", ".zevuruz-teste"};
  for (const char* outro : outros) escrever(loja.backups() / outro, "x");
  const auto r = gravar();
  ASSERT_TRUE(r) << r.error();
  const auto lista = backups_listar(loja.backups());
  ASSERT_EQ(lista.size(), 15u);
  EXPECT_EQ(lista.front().nome, r->nome);
  // The oldest kept is the 2nd of January: the new archive took the place of the 1st, which is
  // deleted.
  EXPECT_EQ(lista.back().nome, "zevuruz-backup-2024-01-02-120000.zip");
  EXPECT_FALSE(fs::exists(loja.backups() / "zevuruz-backup-2024-01-01-120000.zip"));
  for (const char* outro : outros) EXPECT_TRUE(fs::exists(loja.backups() / outro)) << outro;
}

// What an interrupted backup or restore leaves in backups is removed before the next one, and at
// start-up; nothing else is.
TEST_F(Gravador, LeftoversOfInterruptedWorkAreRemovedBeforeEachBackupAndAtStartUp) {
  // These are the names interrupted work leaves: a temporary database with its side file, a
  // restore copy with its side files and plan, and a partial archive.
  const std::vector<std::string> sobras = {"tmp-4242.db",
                                           "tmp-4242.db-wal",
                                           "restaurar-4242.db",
                                           "restaurar-4242.db-wal",
                                           "restaurar-4242.db-shm",
                                           "restaurar-4242.db-journal",
                                           "restaurar-4242.plano.novo",
                                           "zevuruz-backup-2024-01-01-120000.zip.parcial"};
  // Near misses that must stay: another extension, a non-numeric part after restaurar-, and a
  // finished archive without .parcial.
  const std::vector<std::string> alheios = {"notas.txt", "tmp-4242.txt", "restaurar-abc.db",
                                            "zevuruz-backup-2024-01-01-120000.zip"};
  const auto semear = [&] {
    for (const auto& nome : sobras) escrever(loja.backups() / nome, "sobra");
    for (const auto& nome : alheios) escrever(loja.backups() / nome, "do usuário");
  };
  const auto conferir = [&](const char* quando) {
    for (const auto& nome : sobras)
      EXPECT_FALSE(fs::exists(loja.backups() / nome)) << quando << nome;
    for (const auto& nome : alheios)
      EXPECT_TRUE(fs::exists(loja.backups() / nome)) << quando << nome;
  };
  semear();
  ASSERT_TRUE(gravar());
  conferir("antes do backup: ");

  semear();
  // The old state is dropped first, so it has closed the database before estado_preparar opens the
  // folder again.
  loja.estado.reset();
  // The start-up alone, with no backup, must remove the leftovers.
  loja.estado = estado_preparar(loja.pasta);
  conferir("ao iniciar: ");
}

// A name already taken is never replaced: the second backup of a second waits for the next one.
TEST_F(Gravador, TwoBackupsOfOneSecondGetTwoNames) {
  // Both backups run inside the fixed second 18:15:02.
  const RelogioFixo relogio(instante(2024, 3, 5, 18, 15, 2));
  const auto primeiro = gravar();
  const auto segundo = gravar(motivo_antes_de_restaurar);
  ASSERT_TRUE(primeiro) << primeiro.error();
  ASSERT_TRUE(segundo) << segundo.error();
  EXPECT_EQ(primeiro->nome, "zevuruz-backup-2024-03-05-181502.zip");
  // The second takes the next second, 181503, instead of replacing the first, and its criado_em
  // follows the name.
  EXPECT_EQ(segundo->nome, "zevuruz-backup-2024-03-05-181503.zip");
  EXPECT_EQ(segundo->criado_em, "2024-03-05 18:15:03");
  // The first archive still holds its own manual manifest, not the second one's reason.
  EXPECT_NE(entrada_conteudo(primeiro->caminho, "backup.json").find("\"manual\""),
            std::string::npos);
}

TEST_F(Gravador, BackupsStartedTogetherAreAllValid) {
  // A 300000-byte photo makes each archive take longer, so the four writers overlap.
  escrever(loja.pasta / "fotos" / "os-000002" / "entrada-aaaaaaaaaaaa.jpg",
           std::string(300000, 'f'));
  std::vector<ResultadoBackup> resultados(4);
  {
    // std::jthread joins on destruction, so leaving this block waits for all four backups before
    // any result is checked.
    std::vector<std::jthread> threads;
    const char* motivos[] = {motivo_manual, motivo_diario, motivo_ao_fechar, motivo_manual};
    for (std::size_t i = 0; i < resultados.size(); ++i) {
      // Each thread writes only its own slot of resultados, and i is captured by value so the loop
      // variable is not shared.
      threads.emplace_back([&, i] { resultados[i] = gravar(motivos[i]); });
    }
  }
  std::set<std::string> nomes;
  for (const auto& r : resultados) {
    ASSERT_TRUE(r) << r.error();
    nomes.insert(r->nome);
    ArquivoAberto a = ArquivoAberto::abrir_leitura(r->caminho);
    ZipLeitura z(a);
    // Four entries: database, key, photo and manifest.
    ASSERT_EQ(z.quantidade(), 4u);
    // Reading every entry in full shows that no archive was mixed with another's bytes.
    for (uint64_t i = 0; i < z.quantidade(); ++i) z.ler(i, 1 << 30, "grande");
  }
  EXPECT_EQ(nomes.size(), resultados.size()) << "each backup keeps its own archive";
  // The folder listing must equal the set of names in its sorted order, so no temporary or partial
  // file of any writer remains.
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>(nomes.begin(), nomes.end()));
}

TEST(BackupListagem, NamesOddOrShortAreListedWithoutFailing) {
  PastaTemporaria temp;
  for (const char* nome :
       {"zevuruz-backup-.zip", "zevuruz-backup-copia.zip", "zevuruz-backup-2024-03-05-181502.zip",
        "zevuruz-backup-2024-03-05-181502.zip.parcial", "zevuruz-backup-ção-03-05-181502.zip",
        "Zevuruz-backup-2024-03-05-181502.zip", "outro.zip"}) {
    escrever(temp.caminho() / nome, "abc");
  }
  const auto lista = backups_listar(temp.caminho());
  std::vector<std::pair<std::string, std::string>> vistos;
  for (const auto& a : lista) vistos.emplace_back(a.nome, a.criado_em);
  // Only names that begin with zevuruz-backup- in lower case and end in .zip are listed. They come
  // in descending byte order of the name: after the common prefix, UTF-8 'ç' sorts above 'c', 'c'
  // above '2', and '2' above '.'. Only the name with a readable date gets a criado_em; the rest
  // get an empty string.
  EXPECT_EQ(vistos, (std::vector<std::pair<std::string, std::string>>{
                        {"zevuruz-backup-ção-03-05-181502.zip", ""},
                        {"zevuruz-backup-copia.zip", ""},
                        {"zevuruz-backup-2024-03-05-181502.zip", "2024-03-05 18:15:02"},
                        {"zevuruz-backup-.zip", ""}}));
  // tamanho is the file's size, 3 for "abc".
  EXPECT_EQ(lista.front().tamanho, 3u);
  // A folder that does not exist lists as empty instead of failing.
  EXPECT_TRUE(backups_listar(temp.caminho() / "nao-existe").empty());
}

TEST(BackupPastaExtra, StoredTrimmedAfterATestFileThatDoesNotStay) {
  LojaTeste loja;
  const Sessao admin{"Adm", "adm", 1, Perfil::administrador};
  const fs::path extra = loja.temp.caminho() / "pen drive" / "zantu";
  // The lock is held for the rest of the test, so every call below uses this one connection.
  auto banco = loja.estado->banco.travar();
  // The spaces and newline around the path are trimmed, while the space inside "pen drive" is
  // kept.
  backup_pasta_extra(*banco, admin, "  " + extra.string() + " \n");
  EXPECT_EQ(config_obter(*banco, "backup.pasta_extra"), extra.string());
  // The folder is created, and the test file written into it is removed, so it ends empty.
  EXPECT_TRUE(fs::is_directory(extra));
  EXPECT_TRUE(arvore(extra).empty());
}

TEST(BackupPastaExtra, ARelativeFolderIsRefusedAndTheSettingKept) {
  LojaTeste loja;
  const Sessao admin{"Adm", "adm", 1, Perfil::administrador};
  auto banco = loja.estado->banco.travar();
  config_gravar(*banco, "backup.pasta_extra", "/media/pen");
  // Each of these counts as relative, "~/pen" included, since no home expansion is done.
  for (const char* relativa : {"backups", "./copias", "../fora", "~/pen"}) {
    try {
      backup_pasta_extra(*banco, admin, std::string(relativa));
      // Reached only when no Falha was thrown.
      ADD_FAILURE() << relativa;
    } catch (const Falha& e) {
      EXPECT_STREQ(e.what(), "Escolha uma pasta pelo caminho completo.") << relativa;
    }
    // Checked relative to the working directory, where nothing may have been created for the
    // refused name.
    EXPECT_FALSE(fs::exists(relativa)) << relativa;
  }
  EXPECT_EQ(config_obter(*banco, "backup.pasta_extra"), "/media/pen");
}

}  // namespace
}  // namespace zantu
