// Restore: every refusal leaves the live database byte for byte, the key and the sessions as they
// were; hostile entry names never write outside the photo folder; a successful restore of an older
// archive ends at the current schema with the archive's key, photos in place and nobody logged in.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "apoio_backup.hpp"
#include "despacho/chamar.hpp"
#include "nucleo/chave_dados.hpp"
#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/migracoes.hpp"
#include "servicos/backup/backup.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {
namespace {

using namespace teste;

struct Entrada {
  std::string nome;
  std::string bytes;
  MetodoZip metodo = MetodoZip::deflate;
};

void zip_escrever(const fs::path& caminho, const std::vector<Entrada>& entradas) {
  ArquivoAberto f = ArquivoAberto::criar(caminho);
  ZipEscrita z(f);
  for (const Entrada& e : entradas) z.adicionar_bytes(e.nome, e.bytes, e.metodo);
  z.concluir();
  f.fechar();
}

// A database file at schema version `versao`, with `sql` run on it afterwards.
std::string banco_bytes(const fs::path& pasta, int64_t versao, std::string_view sql = "") {
  const fs::path arquivo = pasta / fmt::format("banco-{}.db", bytes_aleatorios(1)[0]);
  {
    Banco b = Banco::abrir(arquivo);
    const auto& textos = migracoes_textos();
    migracoes_aplicar(b,
                      {textos.begin(), textos.begin() + std::min<int64_t>(versao, textos.size())});
    if (!sql.empty()) b.executar_lote(sql);
  }
  std::string bytes = ler(arquivo);
  fs::remove(arquivo);
  return bytes;
}

std::string chave_texto() {
  const Bytes b = bytes_aleatorios(32);
  return base64_codificar(b);
}

const Sessao admin{"Adm", "adm", 1, Perfil::administrador};

class Restauracao : public testing::Test {
 public:
  LojaTeste loja;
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

  std::expected<std::optional<ChaveDados>, std::string> restaurar(const fs::path& arquivo) {
    AppState& e = *loja.estado;
    const ContextoComando ctx{e.banco, e.pasta_dados, e.chave_dados, &e.sessao_local, &e.sessoes};
    return backup_restaurar(ctx, admin, arquivo.string());
  }

  fs::path arquivo(const std::vector<Entrada>& entradas) {
    const fs::path caminho = loja.temp.caminho() / "entrada.zip";
    zip_escrever(caminho, entradas);
    return caminho;
  }

  std::string banco_valido(std::string_view sql = "") {
    return banco_bytes(loja.temp.caminho(), versao_esquema_aceita(), sql);
  }
};

// ---- refusals ---------------------------------------------------------------------------------

struct Recusa {
  const char* caso;
  std::function<fs::path(Restauracao&)> arquivo;
  std::string erro;  // the whole text, or its beginning when `prefixo`
  bool prefixo = false;
  bool sem_pasta_backups = false;  // refused before the backups folder exists
};

class RecusaRestauracao : public Restauracao, public testing::WithParamInterface<Recusa> {};

const std::string texto_versao_nova =
    "Este backup foi feito por uma versão mais nova do programa. Atualize o Zantu OS antes de "
    "restaurar.";

std::vector<Recusa> recusas() {
  const auto aceita = versao_esquema_aceita();
  return {
      {"arquivo que não existe", [](Restauracao& t) { return t.fora / "nao-existe.zip"; },
       "Não foi possível abrir o arquivo: ", true, true},
      {"uma pasta", [](Restauracao& t) { return t.fora; },
       "Não foi possível abrir o arquivo: ", true, true},
      {"bytes que não são ZIP",
       [](Restauracao& t) {
         escrever(t.fora / "lixo.zip", std::string(3000, 'L'));
         return t.fora / "lixo.zip";
       },
       "Arquivo de backup inválido: ", true, true},
      {"manifesto de uma versão mais nova",
       [aceita](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"backup.json", fmt::format(R"({{"versao_banco": {}, "versao_programa":
                            "2.1.0", "criado_em": "x", "motivo": "manual"}})",
                                                       aceita + 1)}});
       },
       "Este backup foi feito por uma versão mais nova do programa (2.1.0). Atualize o Zantu OS "
       "antes de restaurar.",
       false, true},
      {"sem o banco",
       [](Restauracao& t) {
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
         return t.arquivo({{"zevuruz.db", t.banco_valido("PRAGMA user_version = -1")}});
       },
       texto_versao_nova},
      {"outro banco SQLite",
       [](Restauracao& t) {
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
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido("CREATE TRIGGER espiao AFTER INSERT ON clientes "
                                            "BEGIN DELETE FROM usuarios; END")}});
       },
       "Arquivo de backup inválido: o banco tem gatilhos ou visões que o Zantu OS não cria."},
      {"uma visão que as migrações não criam",
       [](Restauracao& t) {
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido("CREATE VIEW v AS SELECT * FROM usuarios")}});
       },
       "Arquivo de backup inválido: o banco tem gatilhos ou visões que o Zantu OS não cria."},
      {"CRC errado no banco",
       [](Restauracao& t) {
         const fs::path p = t.arquivo({{"zevuruz.db", t.banco_valido(), MetodoZip::armazenado}});
         std::string d = ler(p);
         d[d.size() / 2] ^= 0x55;
         escrever(p, d);
         return p;
       },
       "CRC", true},
      {"chave corrompida",
       [](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido()}, {"chave_dados.key", "não é chave"}});
       },
       "Arquivo chave_dados.key corrompido."},
      {"foto acima do limite",
       [](Restauracao& t) {
         return t.arquivo({{"zevuruz.db", t.banco_valido()},
                           {"fotos/os-000001/grande.jpg", std::string((16 << 20) + 1, '\0')}});
       },
       "Arquivo de backup inválido: a entrada fotos/os-000001/grande.jpg passa de 16777216 bytes."},
      {"chave acima do limite",
       [](Restauracao& t) {
         return t.arquivo(
             {{"zevuruz.db", t.banco_valido()}, {"chave_dados.key", std::string(257, 'A')}});
       },
       "Arquivo de backup inválido: a entrada chave_dados.key passa de 256 bytes."},
  };
}

TEST_P(RecusaRestauracao, LeavesEverythingAsItWas) {
  const Recusa& r = GetParam();
  const fs::path entrada = r.arquivo(*this);
  const std::string banco_antes = loja.banco_bytes();
  const std::string chave_antes = ler(loja.pasta / "chave_dados.key");
  const ChaveDados chave_viva = *loja.estado->chave_dados.ler();
  const auto fotos_antes = arvore(loja.pasta / "fotos");

  const auto resultado = restaurar(entrada);
  ASSERT_FALSE(resultado) << r.caso;
  if (r.prefixo) {
    EXPECT_NE(resultado.error().find(r.erro), std::string::npos)
        << r.caso << ": " << resultado.error();
  } else {
    EXPECT_EQ(resultado.error(), r.erro) << r.caso;
  }

  EXPECT_EQ(loja.banco_bytes(), banco_antes) << r.caso;
  EXPECT_EQ(ler(loja.pasta / "chave_dados.key"), chave_antes) << r.caso;
  EXPECT_EQ(*loja.estado->chave_dados.ler(), chave_viva) << r.caso;
  EXPECT_TRUE(loja.estado->sessao_local.copiar()) << r.caso;
  EXPECT_EQ(loja.estado->sessoes.travar()->size(), 1u) << r.caso;
  EXPECT_EQ(arvore(loja.pasta / "fotos"), fotos_antes) << r.caso << ": nenhum temporário fica";
  // No safety backup for an archive that was refused, and no extracted copy left behind.
  EXPECT_TRUE(arvore(loja.backups()).empty()) << r.caso;
  if (r.sem_pasta_backups) {
    EXPECT_FALSE(fs::exists(loja.backups())) << r.caso;
  }
}

INSTANTIATE_TEST_SUITE_P(Casos, RecusaRestauracao, testing::ValuesIn(recusas()),
                         [](const testing::TestParamInfo<Recusa>& info) {
                           return "caso" + std::to_string(info.index);
                         });

// ---- entry names ------------------------------------------------------------------------------

TEST_F(Restauracao, HostileEntryNamesNeverWriteOutsideThePhotoFolder) {
  const std::string absoluto = (fora / "absoluto.txt").string();
  std::vector<Entrada> entradas = {{"zevuruz.db", banco_valido()}};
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
  EXPECT_EQ(c.inteiro(0), 0);
}

TEST_F(Restauracao, AFolderThatIsALinkIsNeverFollowed) {
  fs::create_directory_symlink(fora, loja.pasta / "fotos" / "os-000005");
  const std::string banco_antes = loja.banco_bytes();
  const auto r = restaurar(
      arquivo({{"zevuruz.db", banco_valido()}, {"fotos/os-000005/x.jpg", "pela ligação"}}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(arvore(fora).empty());
  EXPECT_EQ(loja.banco_bytes(), banco_antes);
}

// ---- success ----------------------------------------------------------------------------------

TEST_F(Restauracao, OlderArchiveEndsAtTheCurrentSchemaWithItsKeyAndPhotos) {
  const std::string chave_antiga = chave_texto();
  const fs::path entrada = arquivo({
      {"zevuruz.db", banco_bytes(loja.temp.caminho(), 5,
                                 "INSERT INTO clientes (id, nome) VALUES (7, 'Cliente antigo')")},
      {"chave_dados.key", chave_antiga},
      {"fotos/os-000002/saida-000000000002.png", "foto antiga", MetodoZip::armazenado},
      {"backup.json", R"({"versao_banco": 5, "versao_programa": "1.0.0", "criado_em": "x",
                          "motivo": "manual"})"},
  });

  const RespostaChamada r =
      chamar_tarefa_local(*loja.estado, "backup_restaurar", {{"arquivo", entrada.string()}});
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, nullptr);

  auto banco = loja.estado->banco.travar();
  EXPECT_EQ(versao_esquema_ler(*banco), versao_esquema_aceita());
  {
    auto c = banco->preparar("SELECT group_concat(nome) FROM clientes");
    c.uma_linha();
    EXPECT_EQ(c.texto(0), "Cliente antigo");
  }
  {
    auto c = banco->preparar("PRAGMA journal_mode");
    c.uma_linha();
    EXPECT_EQ(c.texto(0), "wal");
  }
  // The safety backup holds what was there before.
  const auto lista = backups_listar(loja.backups());
  ASSERT_EQ(lista.size(), 1u);
  {
    ArquivoAberto a = ArquivoAberto::abrir_leitura(lista[0].caminho);
    ZipLeitura z(a);
    EXPECT_NE(z.ler(*z.localizar("backup.json"), 4096, "").find("antes de restaurar"),
              std::string::npos);
    EXPECT_EQ(z.ler(*z.localizar("fotos/os-000001/entrada-000000000001.jpg"), 4096, ""),
              "foto de hoje");
  }

  EXPECT_EQ(ler(loja.pasta / "chave_dados.key"), chave_antiga);
  EXPECT_EQ(*loja.estado->chave_dados.ler(), chave_dados_de_texto(chave_antiga));
  EXPECT_FALSE(loja.estado->sessao_local.copiar());
  EXPECT_TRUE(loja.estado->sessoes.travar()->empty());
  EXPECT_EQ(arvore(loja.pasta / "fotos"),
            (std::vector<std::string>{"os-000001", "os-000001/entrada-000000000001.jpg",
                                      "os-000002", "os-000002/saida-000000000002.png"}));
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000002" / "saida-000000000002.png"), "foto antiga");
  EXPECT_EQ(arvore(loja.backups()), std::vector<std::string>{lista[0].nome});
}

TEST_F(Restauracao, TheSameKeyIsNoNewKeyButTheSessionsEndAllTheSame) {
  const auto r = restaurar(arquivo(
      {{"zevuruz.db", banco_valido()}, {"chave_dados.key", ler(loja.pasta / "chave_dados.key")}}));
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(*r);
  EXPECT_FALSE(loja.estado->sessao_local.copiar());
  EXPECT_TRUE(loja.estado->sessoes.travar()->empty());
}

TEST_F(Restauracao, TheOldestOfFifteenArchivesIsRestoredThoughTheSafetyCopyRotatesItAway) {
  fs::create_directories(loja.backups());
  for (int dia = 1; dia <= 15; ++dia) {
    zip_escrever(loja.backups() / fmt::format("zevuruz-backup-2024-01-{:02}-120000.zip", dia),
                 {{"zevuruz.db", banco_valido(fmt::format(
                                     "INSERT INTO clientes (nome) VALUES ('dia {}')", dia))}});
  }
  const fs::path mais_antigo = loja.backups() / "zevuruz-backup-2024-01-01-120000.zip";
  const auto r = restaurar(mais_antigo);
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(fs::exists(mais_antigo));
  auto b = loja.estado->banco.travar();
  auto c = b->preparar("SELECT group_concat(nome) FROM clientes");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "dia 1");
}

TEST_F(Restauracao, AnArchiveOfTheWriterComesBackWhole) {
  const auto feito = backup_gravar(loja.estado->banco, loja.pasta, motivo_manual);
  ASSERT_TRUE(feito) << feito.error();
  loja.estado->banco.travar()->executar_lote("DELETE FROM clientes");
  fs::remove_all(loja.pasta / "fotos");
  const auto r = restaurar(feito->caminho);
  ASSERT_TRUE(r) << r.error();
  EXPECT_FALSE(*r);
  auto b = loja.estado->banco.travar();
  auto c = b->preparar("SELECT group_concat(nome) FROM clientes");
  c.uma_linha();
  EXPECT_EQ(c.texto(0), "Cliente de hoje");
  EXPECT_EQ(ler(loja.pasta / "fotos" / "os-000001" / "entrada-000000000001.jpg"), "foto de hoje");
}

}  // namespace
}  // namespace zantu
