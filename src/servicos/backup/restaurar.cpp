// Restore: an archive is outside input. Everything is extracted and checked before the live data
// change: the database copy (brought to the current schema), the data key and the photos (written
// under temporary names, renamed only after the overwrite). Only then the safety backup, the
// page-by-page overwrite through the open connection, and the key and photos put in place.
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "nucleo/chave_dados.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/plataforma.hpp"
#include "servicos/backup/backup.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {

namespace fs = std::filesystem;

namespace {

constexpr uint64_t limite_manifesto = 64 * 1024;
constexpr uint64_t limite_chave = 256;
constexpr uint64_t limite_foto = 16 << 20;
constexpr uint64_t limite_entradas = 1'000'000;
constexpr uint64_t limite_total = uint64_t{64} << 30;

constexpr std::string_view prefixo_invalido = "Arquivo de backup inválido: ";

std::string texto_invalido(std::string_view erro) {
  return fmt::format("{}{}", prefixo_invalido, erro);
}

std::string texto_limite(std::string_view nome, uint64_t limite) {
  return texto_invalido(fmt::format("a entrada {} passa de {} bytes.", nome, limite));
}

const std::string texto_versao_nova =
    "Este backup foi feito por uma versão mais nova do programa. Atualize o Zantu OS antes de "
    "restaurar.";

// The components of a photo entry's name ("fotos", folders..., file), backslashes read as
// slashes; nothing for any other name, and for a name that could reach outside the photo folder or
// name a folder: an empty, "." or ".." component, a NUL, a colon (drive letters, alternate
// streams), an absolute path.
std::optional<std::vector<std::string>> foto_partes(std::string nome) {
  std::replace(nome.begin(), nome.end(), '\\', '/');
  if (!nome.starts_with("fotos/")) return std::nullopt;
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t barra = nome.find('/', inicio);
    std::string parte =
        nome.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    if (parte.empty() || parte == "." || parte == ".." ||
        parte.find_first_of(std::string_view(":\0", 2)) != std::string::npos) {
      return std::nullopt;
    }
    partes.push_back(std::move(parte));
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  return partes;
}

// The triggers and views of a database, as (type, name, SQL) in order.
std::vector<std::array<std::string, 3>> objetos(Banco& banco) {
  std::vector<std::array<std::string, 3>> lista;
  auto c = banco.preparar(
      "SELECT type, name, sql FROM sqlite_master WHERE type IN ('trigger', 'view') "
      "ORDER BY type, name");
  while (c.passo()) lista.push_back({c.texto(0), c.texto(1), c.texto(2)});
  return lista;
}

// Whether the copy has exactly the triggers and views that the migrations up to `versao` create:
// any other would run inside the live database.
bool objetos_iguais(Banco& copia, int64_t versao) {
  const auto& textos = migracoes_textos();
  const std::vector<std::string_view> ate(
      textos.begin(),
      textos.begin() + std::min<int64_t>(versao, static_cast<int64_t>(textos.size())));
  Banco referencia = Banco::abrir(":memory:");
  migracoes_aplicar(referencia, ate);
  return objetos(copia) == objetos(referencia);
}

// PRAGMA integrity_check's first row, the work spread over several connections: the structure of
// the whole file (quick_check, which skips only the comparison of indexes with their tables) on
// one, and each table with its indexes on the others. A large shop's file takes seconds to check on
// one core.
std::string integridade_conferir(const fs::path& arquivo, Banco& copia) {
  std::vector<std::string> tabelas;
  {
    auto c = copia.preparar("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
    while (c.passo()) tabelas.push_back(c.texto(0));
  }
  const auto primeira_linha = [](Banco& b, std::string_view sql, std::optional<std::string> arg) {
    auto c = b.preparar(sql);
    if (arg) c.com(*arg);
    c.uma_linha();
    return c.texto(0);
  };
  // Slot 0: the whole file; slot i + 1: table i.
  std::vector<std::string> resultados(tabelas.size() + 1);
  std::vector<std::string> falhas(std::thread::hardware_concurrency() + 1);
  std::atomic<std::size_t> proximo = 0;
  const auto trabalhar = [&](std::size_t t) {
    try {
      Banco b = Banco::abrir_externo(arquivo);
      for (std::size_t i; (i = proximo++) < resultados.size();) {
        resultados[i] =
            i == 0 ? primeira_linha(b, "PRAGMA quick_check", std::nullopt)
                   : primeira_linha(b, "SELECT * FROM pragma_integrity_check(?1)", tabelas[i - 1]);
      }
    } catch (const Falha& e) {
      falhas[t] = e.what();
    }
  };
  {
    const std::size_t n = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < std::min(n, resultados.size()); ++t) {
      threads.emplace_back(trabalhar, t);
    }
    trabalhar(0);
  }
  for (const std::string& f : falhas) {
    if (!f.empty()) falhar(f);
  }
  for (const std::string& r : resultados) {
    if (r != "ok") return r;
  }
  return "ok";
}

// Copies the checked database over the live one through the open connection, 100 pages a step;
// a busy answer is retried after 100 ms, the third ends the copy. The engine rolls an unfinished
// copy back, so a failure leaves the live database as it was.
void banco_sobrescrever(Banco& vivo, const fs::path& origem) {
  const auto falha = [](std::string_view msg) { falhar(restauracao_falha_msg(msg)); };
  std::optional<Banco> aberto;
  try {
    aberto = Banco::abrir_externo(origem);
  } catch (const Falha& e) {
    falha(e.what());
  }
  Banco& fonte = *aberto;
  sqlite3_backup* b = sqlite3_backup_init(vivo.bruto(), "main", fonte.bruto(), "main");
  if (!b) falha(vivo.mensagem_erro());
  int ocupado = 0;
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(b, 100);
    if (rc == SQLITE_OK) continue;
    if (rc == SQLITE_BUSY && ++ocupado < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    break;
  }
  const int fim = sqlite3_backup_finish(b);
  if (rc != SQLITE_DONE) falha(fim != SQLITE_OK ? vivo.mensagem_erro() : sqlite3_errstr(rc));
  if (fim != SQLITE_OK) falha(vivo.mensagem_erro());
}

// Photos written under temporary names in their folders; those not put in place are removed.
class FotosPreparadas {
 public:
  explicit FotosPreparadas(const fs::path& pasta_dados) : base_(pasta_dados) {}
  FotosPreparadas(const FotosPreparadas&) = delete;
  ~FotosPreparadas() {
    for (Foto& f : fotos_) {
      f.pasta.push_back(f.temporario);
      arquivo_remover_sem_links(base_, f.pasta);
    }
  }

  void preparar(const ZipLeitura& zip, uint64_t indice, std::vector<std::string> partes,
                const std::string& nome_entrada, uint64_t& total) {
    Foto f;
    f.nome = std::move(partes.back());
    partes.pop_back();
    f.pasta = std::move(partes);
    pasta_criar_sem_links(base_, f.pasta);
    auto [temporario, arquivo] = arquivo_temporario_criar(base_, f.pasta);
    f.temporario = std::move(temporario);
    fotos_.push_back(f);
    zip.extrair(indice, limite_foto, texto_limite(nome_entrada, limite_foto),
                [&](const char* p, std::size_t n) {
                  total += n;
                  if (total > limite_total) falhar(texto_limite("(total)", limite_total));
                  arquivo.escrever(p, n);
                });
    arquivo.fechar();
  }

  // Puts every photo in place, replacing a file of the same name; goes on past a failure and
  // answers the first one.
  std::optional<std::string> publicar() {
    std::optional<std::string> erro;
    if (!fotos_.empty()) {
      try {
        disco_sincronizar(base_);
      } catch (const Falha& e) {
        erro = e.what();
      }
    }
    while (!fotos_.empty()) {
      Foto& f = fotos_.back();
      try {
        arquivo_temporario_substituir(base_, f.pasta, f.temporario, f.nome);
        fotos_.pop_back();
      } catch (const Falha& e) {
        if (!erro) erro = e.what();
        f.pasta.push_back(f.temporario);
        arquivo_remover_sem_links(base_, f.pasta);
        fotos_.pop_back();
      }
    }
    return erro;
  }

 private:
  struct Foto {
    std::vector<std::string> pasta;
    std::string temporario;
    std::string nome;
  };
  const fs::path& base_;
  std::vector<Foto> fotos_;
};

// The new key file under a temporary name in the data folder, until it is put in place.
struct ChavePreparada {
  const fs::path& base;
  std::optional<std::string> temporario;
  ChaveDados chave{};
  ~ChavePreparada() {
    if (temporario) arquivo_remover_sem_links(base, std::span(&*temporario, 1));
  }
};

void chave_preparar(const ZipLeitura& zip, uint64_t indice, ChavePreparada& preparada) {
  std::string bytes =
      zip.ler(indice, limite_chave, texto_limite(arquivo_chave_dados, limite_chave));
  preparada.chave = chave_dados_de_texto(bytes);
  std::optional<std::string> atual;
  try {
    atual = arquivo_ler(preparada.base / arquivo_chave_dados);
  } catch (const Falha&) {
  }
  if (!atual || *atual != bytes) {
    preparada.temporario = arquivo_temporario_escrever(preparada.base, {}, bytes);
  }
  memoria_apagar(bytes);
  if (atual) memoria_apagar(*atual);
}

class RemoverCopia {
 public:
  explicit RemoverCopia(fs::path caminho) : caminho_(std::move(caminho)) { remover(); }
  RemoverCopia(const RemoverCopia&) = delete;
  ~RemoverCopia() { remover(); }

 private:
  // With its journal files: a leftover journal would be played into the next extracted copy.
  void remover() const {
    std::error_code ec;
    for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) {
      fs::remove(fs::path(caminho_.string() + sufixo), ec);
    }
  }
  fs::path caminho_;
};

void sessoes_encerrar(const ContextoComando& ctx) {
  if (ctx.sessao_local) ctx.sessao_local->trocar(std::nullopt);
  if (ctx.sessoes) ctx.sessoes->travar()->clear();
}

std::optional<ChaveDados> restaurar(const ContextoComando& ctx, const BackupExclusivo& exclusivo,
                                    std::string_view caminho) {
  const fs::path& pasta_dados = ctx.pasta_dados;
  std::optional<ArquivoAberto> arquivo;
  try {
    arquivo = ArquivoAberto::abrir_leitura(fs::path(caminho));
  } catch (const Falha& e) {
    falhar(fmt::format("Não foi possível abrir o arquivo: {}", e.what()));
  }
  std::optional<ZipLeitura> zip;
  try {
    zip.emplace(*arquivo);
  } catch (const Falha& e) {
    falhar(texto_invalido(e.what()));
  }

  const uint64_t quantidade = zip->quantidade();
  if (quantidade > limite_entradas) {
    falhar(texto_invalido(fmt::format("mais de {} entradas.", limite_entradas)));
  }
  uint64_t declarado = 0;
  for (uint64_t i = 0; i < quantidade; ++i) {
    declarado += std::min(zip->tamanho_declarado(i), limite_total + 1);
    if (declarado > limite_total) falhar(texto_limite("(total)", limite_total));
  }

  const int64_t aceita = versao_esquema_aceita();
  if (auto i = zip->localizar("backup.json")) {
    std::optional<Manifesto> m;
    try {
      m = manifesto_ler(
          zip->ler(*i, limite_manifesto, texto_limite("backup.json", limite_manifesto)));
    } catch (const Falha&) {
      // An unreadable manifest only means no early version test.
    }
    if (m && m->versao_banco > aceita) {
      falhar(
          fmt::format("Este backup foi feito por uma versão mais nova do programa ({}). "
                      "Atualize o Zantu OS antes de restaurar.",
                      m->versao_programa));
    }
  }

  const fs::path backups = pasta_dados / "backups";
  pasta_privada_criar(backups);
  const auto indice_banco = zip->localizar(arquivo_banco);
  if (!indice_banco) falhar("Este arquivo não é um backup do Zantu OS (falta o banco).");

  uint64_t total = 0;
  const fs::path copia = backups / fmt::format("restaurar-{}.db", processo_id());
  const RemoverCopia remover_copia(copia);
  {
    ArquivoAberto saida = ArquivoAberto::criar(copia);
    zip->extrair(*indice_banco, limite_total, texto_limite(arquivo_banco, limite_total),
                 [&](const char* p, std::size_t n) {
                   total += n;
                   saida.escrever(p, n);
                 });
    saida.fechar();
  }
  backup_banco_preparar(copia);

  ChavePreparada chave{pasta_dados};
  if (auto i = zip->localizar(arquivo_chave_dados)) chave_preparar(*zip, *i, chave);

  FotosPreparadas fotos(pasta_dados);
  for (uint64_t i = 0; i < quantidade; ++i) {
    const std::string nome = zip->nome(i);
    if (auto partes = foto_partes(nome)) fotos.preparar(*zip, i, std::move(*partes), nome, total);
  }

  if (auto r = backup_gravar(exclusivo, ctx.banco, pasta_dados, motivo_antes_de_restaurar); !r) {
    falhar(fmt::format("Não foi possível fazer a cópia de segurança antes de restaurar: {}",
                       r.error()));
  }

  // From the overwrite on, the data are the archive's whatever fails next: the key goes in with
  // the database, and nobody stays logged in to data that changed under them.
  std::optional<std::string> erro;
  std::optional<ChaveDados> chave_nova;
  {
    auto chave_viva = ctx.chave_dados.escrever();
    auto banco = ctx.banco.travar();
    banco->comandos_reiniciar();
    banco_sobrescrever(*banco, copia);
    try {
      migracoes_aplicar(*banco);
    } catch (const Falha& e) {
      erro = versao_falha_msg(e.what());
    }
    if (chave.temporario) {
      try {
        arquivo_temporario_substituir(pasta_dados, {}, *chave.temporario, arquivo_chave_dados);
        chave.temporario.reset();
        if (chave.chave != *chave_viva) chave_nova = chave.chave;
        *chave_viva = chave.chave;
      } catch (const Falha& e) {
        if (!erro) erro = e.what();
      }
    }
  }
  sessoes_encerrar(ctx);
  if (auto e = fotos.publicar(); e && !erro) erro = std::move(e);
  if (erro) falhar(std::move(*erro));
  return chave_nova;
}

}  // namespace

void backup_banco_preparar(const fs::path& arquivo) {
  // Every failure of the engine on this file says that the archive is not a usable backup.
  const auto motor = [](auto&& passo) {
    try {
      return passo();
    } catch (const Falha& e) {
      falhar(texto_invalido(e.what()));
    }
  };
  Banco copia = motor([&] { return Banco::abrir_externo(arquivo); });
  const std::string resultado = motor([&] { return integridade_conferir(arquivo, copia); });
  if (resultado != "ok") {
    falhar(fmt::format("O banco dentro do backup está danificado ({}).", resultado));
  }
  const auto versao = static_cast<uint32_t>(motor([&] { return versao_esquema_ler(copia); }));
  if (versao > versao_esquema_aceita()) falhar(texto_versao_nova);
  const bool tem_config = motor([&] {
    auto c = copia.preparar("SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE name = 'config')");
    c.uma_linha();
    return c.booleano(0);
  });
  if (!tem_config) falhar("Este arquivo não é um backup do Zantu OS.");
  const auto objetos_conferir = [&](int64_t v) {
    if (!motor([&] { return objetos_iguais(copia, v); })) {
      falhar(texto_invalido("o banco tem gatilhos ou visões que o Zantu OS não cria."));
    }
  };
  objetos_conferir(versao);
  try {
    migracoes_aplicar(copia);
  } catch (const Falha& e) {
    falhar(fmt::format("Não foi possível atualizar o backup para a versão atual: {}", e.what()));
  }
  objetos_conferir(versao_esquema_aceita());
  // A plain rollback-journal file, copied from as it stands.
  motor([&] {
    copia.executar_lote("PRAGMA journal_mode = DELETE");
    return 0;
  });
}

std::expected<std::optional<ChaveDados>, std::string> backup_restaurar(
    const ContextoComando& ctx, const std::optional<Sessao>& sessao, std::string_view arquivo) {
  try {
    {
      auto banco = ctx.banco.travar();
      admin_exigir_se_houver(*banco, sessao);
    }
    const BackupExclusivo exclusivo;
    return restaurar(ctx, exclusivo, arquivo);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  } catch (const std::exception& e) {
    return std::unexpected(e.what());
  }
}

}  // namespace zantu
