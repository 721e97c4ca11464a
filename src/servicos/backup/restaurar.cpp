// Restore: an archive is outside input, and nothing live changes until all of it passed. Nothing is
// written before the sizes the archive declares are known to fit the disk. While the
// safety backup is written on a thread of its own, the database entry is extracted and checked
// (integrity, version, that it is a shop's, brought to the current schema) on another, and the key
// and the photos are written under temporary names beside their targets, their paths checked in
// full. Only then the safety backup takes its name, the database is overwritten page by page
// through the open connection, and the key and photos take their names. A step after the overwrite
// that fails puts the safety copy of the database and the replaced files back; a plan of the
// replacements in `backups` lets the next start finish or undo what a killed process left half done
// (nucleo/pendencias.hpp).
//
// The steps a watcher sees (restauracao_observar): "banco_extraido", "integridade_conferida",
// "banco_conferido" and "seguranca_escrita" (each on its own thread), "arquivos_preparados",
// "antes_de_sobrescrever", "sobrescrevendo" (each step of the page copy),
// "sobrescrito", "trocando" (before each file takes its name), "trocado", "plano_removido".
#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <map>
#include <set>
#include <thread>

#include "nucleo/chave_dados.hpp"
#include "nucleo/colunas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/pendencias.hpp"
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
    "Este backup foi feito por uma versão mais nova do programa. Atualize o Zantu OS (instale "
    "neste computador o pacote da versão nova) antes de restaurar.";
const std::string texto_nao_e_loja =
    "Este arquivo não é um backup do Zantu OS (o banco não é de uma loja).";
const std::string texto_desfeita = " A restauração foi desfeita: os dados continuam como estavam.";
// What a full disk's text names when a restore finds it (texto_disco_cheio_para).
constexpr std::string_view para_restaurar = "restaurar este backup";
// Room for what the archive's sizes do not tell: the engine's journals while the copy is brought to
// the current schema. The safety backup is not counted: a disk that it fills is told by its own
// text, before the live data change.
constexpr uint64_t margem_espaco = uint64_t{32} << 20;

std::function<void(std::string_view)>& observador() {
  static std::function<void(std::string_view)> f;
  return f;
}

void etapa(std::string_view nome) {
  if (const auto& f = observador()) f(nome);
}

// ---- the archive's names ----------------------------------------------------------------------

// The components of a photo entry's name ("fotos", folders..., file), backslashes read as
// slashes; nothing for any other name, and for a name that could reach outside the photo folder or
// name a folder: an empty, "." or ".." component, a colon (drive letters, alternate streams), an
// absolute path.
std::optional<std::vector<std::string>> foto_partes(std::string nome) {
  std::replace(nome.begin(), nome.end(), '\\', '/');
  if (!nome.starts_with("fotos/")) return std::nullopt;
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  for (;;) {
    const std::size_t barra = nome.find('/', inicio);
    std::string parte =
        nome.substr(inicio, barra == std::string::npos ? std::string::npos : barra - inicio);
    if (parte.empty() || parte == "." || parte == ".." || parte.find(':') != std::string::npos) {
      return std::nullopt;
    }
    partes.push_back(std::move(parte));
    if (barra == std::string::npos) break;
    inicio = barra + 1;
  }
  return partes;
}

std::string juntar(std::span<const std::string> partes) {
  std::string s;
  for (const std::string& p : partes) s += (s.empty() ? "" : "/") + p;
  return s;
}

struct FotoEntrada {
  uint64_t indice;
  std::vector<std::string> partes;
  std::string nome;  // the entry's name, for the texts
};

// The photos the archive holds, one per target (a later entry of the same name wins). Refused: an
// entry marked as a link, and a name that is a file for one entry and a folder for another.
std::vector<FotoEntrada> fotos_listar(const ZipLeitura& zip, uint64_t quantidade) {
  std::vector<FotoEntrada> fotos;
  std::map<std::string, std::size_t> arquivos;  // target → its place in `fotos`
  std::map<std::string, std::string> pastas;    // folder → the first entry below it
  for (uint64_t i = 0; i < quantidade; ++i) {
    std::string nome = zip.nome(i);
    std::string barras = nome;
    std::replace(barras.begin(), barras.end(), '\\', '/');
    if (barras.starts_with("fotos/") && zip.ligacao(i)) {
      falhar(texto_invalido(fmt::format("a entrada {} é uma ligação simbólica.", nome)));
    }
    auto partes = foto_partes(nome);
    if (!partes) continue;
    for (std::size_t k = 1; k < partes->size(); ++k) {
      pastas.emplace(juntar(std::span(*partes).first(k)), nome);
    }
    const std::string alvo = juntar(*partes);
    if (auto it = arquivos.find(alvo); it != arquivos.end()) {
      fotos[it->second] = {i, std::move(*partes), std::move(nome)};
    } else {
      arquivos.emplace(alvo, fotos.size());
      fotos.push_back({i, std::move(*partes), std::move(nome)});
    }
  }
  for (const auto& [alvo, lugar] : arquivos) {
    if (auto it = pastas.find(alvo); it != pastas.end()) {
      falhar(texto_invalido(fmt::format("{} é um arquivo e também uma pasta (entradas {} e {}).",
                                        alvo, fotos[lugar].nome, it->second)));
    }
  }
  return fotos;
}

// Sizes as a shop reads them: "850 KB", "12,5 MB", "3,2 GB".
std::string tamanho_texto(uint64_t bytes) {
  if (bytes < 1'000'000) return fmt::format("{} KB", (bytes + 999) / 1000);
  const bool giga = bytes >= 1'000'000'000;
  std::string s =
      fmt::format("{:.1f} {}", static_cast<double>(bytes) / (giga ? 1e9 : 1e6), giga ? "GB" : "MB");
  std::replace(s.begin(), s.end(), '.', ',');
  return s;
}

// Before anything is written: whether what the archive declares fits the disk. The database entry
// counts three times, less the live database file: the extracted copy, the same pages again in the
// live database's write-ahead log during the overwrite, and the live file grown to the copy's size.
// Then the key and each photo not already in place with that size, and the margin. The folders
// written into are taken as one disk (they nearly always are): the least free space among them
// stands.
void espaco_conferir(const ZipLeitura& zip, const fs::path& pasta_dados, uint64_t indice_banco,
                     const std::vector<FotoEntrada>& fotos) {
  std::error_code ec;
  const uint64_t banco = zip.tamanho_declarado(indice_banco);
  const uint64_t vivo = fs::file_size(pasta_dados / arquivo_banco, ec);
  uint64_t preciso = 2 * banco + (ec || vivo >= banco ? 0 : banco - vivo) + margem_espaco;
  if (const auto i = zip.localizar(arquivo_chave_dados)) preciso += zip.tamanho_declarado(*i);
  for (const FotoEntrada& f : fotos) {
    const uint64_t tamanho = zip.tamanho_declarado(f.indice);
    const auto existente = arquivo_abrir_sem_links(pasta_dados, f.partes);
    if (!existente || existente->tamanho() != tamanho) preciso += tamanho;
  }
  std::optional<uint64_t> livre;
  for (const fs::path& pasta : {pasta_dados, pasta_dados / "backups", pasta_dados / "fotos"}) {
    const fs::space_info espaco = fs::space(pasta, ec);
    if (!ec) livre = std::min(livre.value_or(espaco.available), espaco.available);
  }
  if (livre && preciso > *livre) {
    falhar(texto_disco_cheio_para(fmt::format("{}: ele precisa de {} livres, e há só {}",
                                              para_restaurar, tamanho_texto(preciso),
                                              tamanho_texto(*livre))));
  }
}

// ---- the database copy ------------------------------------------------------------------------

// The schema objects of a database that are not the engine's own, as (type, name, SQL) in order.
struct Objeto {
  std::string tipo, nome, sql;
  auto operator<=>(const Objeto&) const = default;
};
std::vector<Objeto> objetos(Banco& banco) {
  std::vector<Objeto> lista;
  constexpr Colunas colunas{"type", "name", "coalesce(sql, '') AS sql"};
  static const std::string sql = colunas.selecionar(
      "FROM sqlite_master WHERE name NOT LIKE 'sqlite^_%' ESCAPE '^' ORDER BY type, name");
  auto c = banco.preparar(sql);
  while (c.passo()) {
    lista.push_back({c.texto(colunas["type"]), c.texto(colunas["name"]), c.texto(colunas["sql"])});
  }
  return lista;
}

// Whether the copy is a shop's database at `versao`: every table the migrations up to it create,
// and no table, index, trigger or view they do not (triggers and views word for word: they would
// run inside the live database).
bool esquema_da_loja(Banco& copia, int64_t versao) {
  const auto& textos = migracoes_textos();
  const std::vector<std::string_view> ate(
      textos.begin(),
      textos.begin() + std::min<int64_t>(versao, static_cast<int64_t>(textos.size())));
  Banco referencia = Banco::abrir(":memory:");
  migracoes_aplicar(referencia, ate);
  const auto esperados = objetos(referencia);
  const auto presentes = objetos(copia);
  std::set<std::pair<std::string, std::string>> nomes_esperados;
  for (const Objeto& o : esperados) nomes_esperados.emplace(o.tipo, o.nome);
  for (const Objeto& o : presentes) {
    if (!nomes_esperados.contains({o.tipo, o.nome})) return false;
    if ((o.tipo == "trigger" || o.tipo == "view") &&
        !std::binary_search(esperados.begin(), esperados.end(), o)) {
      return false;
    }
  }
  return std::all_of(esperados.begin(), esperados.end(), [&](const Objeto& o) {
    return o.tipo != "table" ||
           std::any_of(presentes.begin(), presentes.end(),
                       [&](const Objeto& p) { return p.tipo == o.tipo && p.nome == o.nome; });
  });
}

// A connection of the check: a large page cache and the file mapped, since every page is read.
Banco conexao_de_conferencia(const fs::path& arquivo) {
  Banco b = Banco::abrir_externo(arquivo);
  b.executar_lote("PRAGMA cache_size = -65536; PRAGMA mmap_size = 4294967296");
  return b;
}

// PRAGMA integrity_check's first row, the work spread over several connections: the structure of
// the whole file (quick_check, which leaves out only the comparison of indexes with their tables)
// on one, and each table with its indexes on the others, the largest first. The file is in
// rollback-journal mode by then, so that readers share it without any of them recovering a
// write-ahead log under the others.
std::string integridade_conferir(const fs::path& arquivo, Banco& copia) {
  std::vector<std::string> tabelas;
  {
    auto c = copia.preparar(
        "SELECT m.name FROM sqlite_master m WHERE m.type = 'table' ORDER BY "
        "(SELECT count(*) FROM sqlite_master i WHERE i.tbl_name = m.name) DESC, m.rootpage");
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
  const std::size_t n = std::min<std::size_t>(
      std::clamp(std::thread::hardware_concurrency(), 1u, 8u), resultados.size());
  std::vector<std::string> falhas(n);
  std::atomic<std::size_t> proximo = 0;
  const auto trabalhar = [&](std::size_t t) {
    try {
      Banco b = conexao_de_conferencia(arquivo);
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
    std::vector<std::jthread> threads;
    for (std::size_t t = 1; t < n; ++t) threads.emplace_back(trabalhar, t);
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

// Copies a database over the live one through the open connection, 100 pages a step; a busy
// answer is retried after 100 ms, the third ends the copy. The engine rolls an unfinished copy
// back, so a failure leaves the live database as it was.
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
  struct Terminar {
    sqlite3_backup* b;
    ~Terminar() {
      if (b) sqlite3_backup_finish(b);
    }
  } terminar{b};
  int ocupado = 0;
  int rc = SQLITE_OK;
  for (;;) {
    rc = sqlite3_backup_step(b, 100);
    if (rc == SQLITE_OK) {
      etapa("sobrescrevendo");
      continue;
    }
    if (rc == SQLITE_BUSY && ++ocupado < 3) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    break;
  }
  const int fim = sqlite3_backup_finish(std::exchange(terminar.b, nullptr));
  if (motor_disco_cheio(vivo.bruto(), rc) || motor_disco_cheio(vivo.bruto(), fim)) {
    throw DiscoCheio();
  }
  if (rc != SQLITE_DONE) falha(fim != SQLITE_OK ? vivo.mensagem_erro() : sqlite3_errstr(rc));
  if (fim != SQLITE_OK) falha(vivo.mensagem_erro());
}

// The extracted database, removed with its journal files: a leftover journal would be played into
// the next extracted copy.
class CopiaExtraida {
 public:
  explicit CopiaExtraida(fs::path caminho) : caminho_(std::move(caminho)) { remover(); }
  CopiaExtraida(const CopiaExtraida&) = delete;
  ~CopiaExtraida() { remover(); }
  const fs::path& caminho() const { return caminho_; }

 private:
  void remover() const {
    std::error_code ec;
    for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) {
      fs::remove(fs::path(caminho_.string() + sufixo), ec);
    }
  }
  fs::path caminho_;
};

// ---- the files put in place -------------------------------------------------------------------

std::string obstaculo_texto(const std::string& entrada, std::span<const std::string> partes,
                            const ObstaculoCaminho& o) {
  const std::string caminho = juntar(partes.first(o.componente + 1));
  const char* o_que = o.tipo == ObstaculoCaminho::Tipo::ligacao   ? "é uma ligação simbólica"
                      : o.tipo == ObstaculoCaminho::Tipo::arquivo ? "é um arquivo, não uma pasta"
                      : o.tipo == ObstaculoCaminho::Tipo::pasta   ? "é uma pasta, não um arquivo"
                                                                  : "não é um arquivo comum";
  return fmt::format(
      "Não é possível restaurar {}: na pasta de dados, {} {}. Corrija isso e tente de novo.",
      entrada, caminho, o_que);
}

// The key and photos of the archive, written under temporary names beside their targets, with the
// plan that lists them. Dropped before the overwrite, it removes what it wrote.
class ArquivosPreparados {
 public:
  ArquivosPreparados(const fs::path& pasta_dados, uint32_t marca) : base_(pasta_dados) {
    plano_.marca = marca;
  }
  ArquivosPreparados(const ArquivosPreparados&) = delete;
  ~ArquivosPreparados() {
    // Once publishing began, the caller settles it (or the next start does, by the plan).
    if (publicando_) return;
    // Nothing replaced yet: the plan goes first, then the temporary files (a crash in between
    // leaves only hidden temporary files behind).
    if (plano_gravado_) {
      try {
        plano_remover(base_);
      } catch (const Falha&) {
      }
    }
    trocas_desfazer(base_, plano_);
  }

  // Checks every target and creates the missing folders; then, with the plan on disk, writes each
  // file.
  void preparar(const ZipLeitura& zip, std::optional<uint64_t> chave,
                const std::vector<FotoEntrada>& fotos) {
    struct Alvo {
      std::vector<std::string> partes;
      const std::string* entrada;
    };
    std::vector<Alvo> alvos;
    const std::string nome_chave = arquivo_chave_dados;
    if (chave) alvos.push_back({{nome_chave}, &nome_chave});
    for (const FotoEntrada& f : fotos) alvos.push_back({f.partes, &f.nome});
    for (const Alvo& a : alvos) {
      if (const auto o = caminho_obstaculo(base_, a.partes)) {
        falhar(obstaculo_texto(*a.entrada, a.partes, *o));
      }
    }
    for (const Alvo& a : alvos) {
      const std::span pasta = std::span(a.partes).first(a.partes.size() - 1);
      const std::size_t criadas = pasta_criar_sem_links_contando(base_, pasta);
      for (std::size_t k = pasta.size() - criadas; k < pasta.size(); ++k) {
        plano_.pastas_criadas.emplace_back(pasta.begin(), pasta.begin() + k + 1);
      }
      plano_.trocas.push_back({std::vector<std::string>(pasta.begin(), pasta.end()),
                               a.partes.back(), nome_temporario_novo(), nome_temporario_novo()});
    }
    plano_gravar(base_, plano_);
    plano_gravado_ = true;

    std::size_t t = 0;
    if (chave) gravar_chave(zip, *chave, plano_.trocas[t++]);
    uint64_t total = 0;
    for (const FotoEntrada& f : fotos) {
      TrocaArquivo& troca = plano_.trocas[t++];
      // A photo the shop already has, byte for byte, stays as it is (photos never change once
      // taken, so a restore rewrites few of them).
      if (igual_ao_existente(zip, f, total)) {
        troca.temporario.clear();
        continue;
      }
      ArquivoAberto arquivo = arquivo_novo_sem_links(base_, troca.pasta, troca.temporario);
      zip.extrair(f.indice, limite_foto, texto_limite(f.nome, limite_foto),
                  [&](const char* p, std::size_t n) {
                    total += n;
                    if (total > limite_total) falhar(texto_limite("(total)", limite_total));
                    arquivo.escrever(p, n);
                  });
      arquivo.sincronizar();
      arquivo.fechar();
    }
    std::erase_if(plano_.trocas, [](const TrocaArquivo& x) { return x.temporario.empty(); });
  }

  // The key the archive brings, when it differs from the file in place.
  const std::optional<ChaveDados>& chave() const { return chave_; }

  // From here on a failure is undone by the caller (the database first, then desfazer()).
  void publicacao_comecar() {
    plano_.publicando = true;
    plano_gravar(base_, plano_);
    publicando_ = true;
  }
  // Puts every file in place; a failure is thrown as it is.
  void publicar() {
    for (const TrocaArquivo& t : plano_.trocas) {
      etapa("trocando");
      try {
        troca_aplicar(base_, t);
      } catch (const Falha& e) {
        falhar(fmt::format("Não foi possível colocar no lugar {}: {}",
                           juntar(std::vector<std::string>(t.pasta.begin(), t.pasta.end())) +
                               (t.pasta.empty() ? "" : "/") + t.nome,
                           e.what()));
      }
    }
    trocas_sincronizar(base_, plano_);
    etapa("trocado");
  }
  // Once the files are in place: the guards go, then the plan (the database's mark still says the
  // overwrite happened, so an interruption only finishes this).
  void concluir() {
    trocas_concluir(base_, plano_);
    plano_remover(base_);
    etapa("plano_removido");
  }
  std::optional<std::string> desfazer() {
    auto erro = trocas_desfazer(base_, plano_);
    if (!erro) {
      try {
        plano_remover(base_);
      } catch (const Falha& e) {
        erro = e.what();
      }
    }
    return erro;
  }

 private:
  // The key is read whole and checked; the same bytes as the file in place replace nothing.
  void gravar_chave(const ZipLeitura& zip, uint64_t indice, TrocaArquivo& troca) {
    std::string bytes =
        zip.ler(indice, limite_chave, texto_limite(arquivo_chave_dados, limite_chave));
    const ChaveDados nova = chave_dados_de_texto(bytes);
    std::optional<std::string> atual;
    try {
      atual = arquivo_ler(base_ / arquivo_chave_dados);
    } catch (const Falha&) {
    }
    if (atual && *atual == bytes) {
      troca.temporario.clear();
    } else {
      chave_ = nova;
      ArquivoAberto arquivo = arquivo_novo_sem_links(base_, troca.pasta, troca.temporario);
      arquivo.escrever(bytes.data(), bytes.size());
      arquivo.sincronizar();
      arquivo.fechar();
    }
    memoria_apagar(bytes);
    if (atual) memoria_apagar(*atual);
  }

  // Whether the photo in place holds exactly the entry's bytes (the entry's checksum verified
  // too).
  bool igual_ao_existente(const ZipLeitura& zip, const FotoEntrada& f, uint64_t& total) const {
    auto existente = arquivo_abrir_sem_links(base_, f.partes);
    if (!existente || existente->tamanho() != zip.tamanho_declarado(f.indice)) return false;
    struct Diferente {};
    std::vector<char> buf;
    uint64_t lidos = 0;
    try {
      zip.extrair(
          f.indice, limite_foto, texto_limite(f.nome, limite_foto),
          [&](const char* p, std::size_t n) {
            buf.resize(n);
            if (existente->ler_em(buf.data(), n, lidos) != n || !std::equal(p, p + n, buf.data())) {
              throw Diferente{};
            }
            lidos += n;
          });
    } catch (const Diferente&) {
      return false;
    }
    if (lidos != existente->tamanho()) return false;
    total += lidos;
    if (total > limite_total) falhar(texto_limite("(total)", limite_total));
    return true;
  }

  const fs::path& base_;
  PlanoRestauracao plano_;
  bool plano_gravado_ = false;
  bool publicando_ = false;
  std::optional<ChaveDados> chave_;
};

void sessoes_encerrar(const ContextoComando& ctx) {
  if (ctx.sessao_local) ctx.sessao_local->trocar(std::nullopt);
  if (ctx.sessoes) ctx.sessoes->travar()->clear();
  // The known computers go with the sessions: a backup's list may name computers forgotten since,
  // or another server's. Each is known again, with a new key, from its next login.
  if (ctx.computadores) {
    try {
      auto banco = ctx.banco.travar();
      computadores_esquecer_todos(*banco);
    } catch (const Falha&) {
      // Forgotten in memory all the same: the rows left are known again at the next start.
    }
    *ctx.computadores->travar() = ComputadoresConhecidos{};
  }
}

// A piece of work on a thread of its own; its failure is kept for the caller as it was thrown.
class Paralelo {
 public:
  template <class F>
  explicit Paralelo(F&& trabalho)
      : thread_([this, trabalho = std::forward<F>(trabalho)]() mutable {
          try {
            trabalho();
          } catch (const std::exception&) {
            erro_ = std::current_exception();
          }
        }) {}
  // Waits for it and answers its failure.
  std::exception_ptr esperar() {
    if (thread_.joinable()) thread_.join();
    return erro_;
  }

 private:
  std::exception_ptr erro_;
  std::jthread thread_;
};

// A sentence that ends with its full stop.
std::string frase(std::string texto) {
  if (!texto.ends_with('.')) texto += '.';
  return texto;
}

struct Desfecho {
  std::optional<std::string> erro;
  bool encerrar_sessoes = false;
  std::optional<ChaveDados> chave_nova;
};

// Under the data-key and database locks: the overwrite, the schema, the files put in place; any
// failure after the overwrite puts the safety copy and the replaced files back.
Desfecho sobrescrever(const ContextoComando& ctx, ArquivosPreparados& arquivos,
                      const fs::path& copia, const BackupEmCurso& seguranca) {
  auto chave_viva = ctx.chave_dados.escrever();
  auto banco = ctx.banco.travar();
  banco->comandos_reiniciar();
  try {
    banco_sobrescrever(*banco, copia);
  } catch (const DiscoCheio&) {
    const auto erro_arquivos = arquivos.desfazer();
    return {texto_disco_cheio_para(para_restaurar) + (erro_arquivos ? "" : texto_desfeita)};
  } catch (const Falha& e) {
    // The engine rolled the copy back: nothing changed.
    const auto erro_arquivos = arquivos.desfazer();
    return {frase(e.what()) + (erro_arquivos ? "" : texto_desfeita)};
  }
  std::optional<std::string> erro;
  try {
    etapa("sobrescrito");
    try {
      migracoes_aplicar(*banco);
    } catch (const Falha& e) {
      falhar(versao_falha_msg(e.what()));
    }
    arquivos.publicar();
  } catch (const Falha& e) {
    erro = frase(e.what());
  }
  if (erro) {
    // Back to the state before: the safety copy of the database (it carries no mark), then the
    // files it replaced.
    banco->comandos_reiniciar();
    try {
      banco_sobrescrever(*banco, seguranca.copia_banco());
    } catch (const Falha& e) {
      return {fmt::format(
                  "{} Não foi possível voltar aos dados de antes ({}): o banco já é o do backup. "
                  "Feche e abra o Zantu OS para concluir a restauração; a cópia de segurança {} "
                  "guarda os dados de antes.",
                  *erro, e.what(), seguranca.nome()),
              true};
    }
    if (auto e = arquivos.desfazer()) {
      return {fmt::format(
          "{} O banco voltou a ser o de antes, mas nem todos os arquivos puderam voltar ({}); "
          "feche e abra o Zantu OS para concluir.",
          *erro, *e)};
    }
    return {*erro + texto_desfeita};
  }
  try {
    arquivos.concluir();
    marca_gravar(*banco, 0);
  } catch (const Falha&) {
    // Everything is in place; what is left is finished at the next start.
  }
  Desfecho d;
  d.encerrar_sessoes = true;
  if (const auto& nova = arquivos.chave()) {
    if (*nova != *chave_viva) d.chave_nova = *nova;
    *chave_viva = *nova;
  }
  return d;
}

std::optional<ChaveDados> restaurar(const ContextoComando& ctx, const TravaBackup& trava,
                                    std::string_view caminho) {
  const fs::path& pasta_dados = ctx.pasta_dados;
  sobras_remover(trava, pasta_dados);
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
  if (const auto& nome = zip->nome_com_nulo()) {
    falhar(
        fmt::format("O arquivo de backup está danificado (a entrada {} tem um caractere nulo "
                    "no nome).",
                    *nome));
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
          fmt::format("Este backup foi feito por uma versão mais nova do programa ({0}). "
                      "Atualize o Zantu OS (instale neste computador o pacote da versão {0} ou "
                      "mais nova) antes de restaurar.",
                      m->versao_programa));
    }
  }

  const auto indice_banco = zip->localizar(arquivo_banco);
  if (!indice_banco) falhar("Este arquivo não é um backup do Zantu OS (falta o banco).");
  const std::vector<FotoEntrada> fotos = fotos_listar(*zip, quantidade);
  espaco_conferir(*zip, pasta_dados, *indice_banco, fotos);
  pasta_privada_criar(pasta_dados / "backups");

  // The safety backup, from the start: it needs nothing of the archive.
  std::optional<BackupEmCurso> seguranca;
  Paralelo escrita_seguranca([&] {
    // Half the cores: the check of the archive's database, the longer piece, needs the others.
    seguranca.emplace(trava, ctx.banco, pasta_dados, motivo_antes_de_restaurar,
                      std::max(1u, std::thread::hardware_concurrency() / 2));
    etapa("seguranca_escrita");
  });

  const CopiaExtraida copia(pasta_dados / "backups" /
                            fmt::format("restaurar-{}.db", processo_id()));
  std::exception_ptr erro_arquivo;
  try {
    ArquivoAberto saida = ArquivoAberto::criar(copia.caminho());
    zip->extrair(*indice_banco, limite_total, texto_limite(arquivo_banco, limite_total),
                 [&](const char* p, std::size_t n) { saida.escrever(p, n); });
    saida.fechar();
    etapa("banco_extraido");
  } catch (const Falha&) {
    erro_arquivo = std::current_exception();
  }

  const uint32_t marca = marca_nova();
  std::optional<Paralelo> conferencia;
  if (!erro_arquivo) {
    conferencia.emplace([&] {
      backup_banco_preparar(copia.caminho());
      Banco b = Banco::abrir_externo(copia.caminho());
      marca_gravar(b, marca);
      etapa("banco_conferido");
    });
  }
  ArquivosPreparados arquivos(pasta_dados, marca);
  std::exception_ptr erro_preparo;
  if (!erro_arquivo) {
    try {
      arquivos.preparar(*zip, zip->localizar(arquivo_chave_dados), fotos);
      etapa("arquivos_preparados");
    } catch (const Falha&) {
      erro_preparo = std::current_exception();
    }
  }
  const auto erro_conferencia = conferencia ? conferencia->esperar() : nullptr;
  const auto erro_seguranca = escrita_seguranca.esperar();
  // The archive's own faults first, in the order they would be met one step after another.
  for (const auto& e : {erro_arquivo, erro_conferencia, erro_preparo}) {
    if (e) std::rethrow_exception(e);
  }
  const auto seguranca_falhou = [&](const std::string& erro) {
    backup_registrar(ctx.banco, std::unexpected(erro));
    falhar(fmt::format("Não foi possível fazer a cópia de segurança antes de restaurar: {}", erro));
  };
  const auto seguranca_sem_espaco = [&] {
    backup_registrar(ctx.banco, std::unexpected(texto_disco_cheio_para(para_backup)));
    falhar(texto_disco_cheio_para("a cópia de segurança antes de restaurar"));
  };
  if (erro_seguranca) {
    try {
      std::rethrow_exception(erro_seguranca);
    } catch (const DiscoCheio&) {
      seguranca_sem_espaco();
    } catch (const std::exception& e) {
      seguranca_falhou(e.what());
    }
  }
  {
    std::expected<BackupEmCurso::Publicado, std::string> publicado;
    try {
      publicado = seguranca->publicar();
    } catch (const DiscoCheio&) {
      seguranca_sem_espaco();
    } catch (const Falha& e) {
      publicado = std::unexpected(e.what());
    }
    if (auto r = backup_registrar(ctx.banco, std::move(publicado)); !r) seguranca_falhou(r.error());
  }

  etapa("antes_de_sobrescrever");
  arquivos.publicacao_comecar();
  const Desfecho d = sobrescrever(ctx, arquivos, copia.caminho(), *seguranca);
  if (d.encerrar_sessoes) sessoes_encerrar(ctx);
  if (d.erro) falhar(*d.erro);
  return d.chave_nova;
}

}  // namespace

void restauracao_observar(std::function<void(std::string_view etapa)> f) {
  observador() = std::move(f);
}

void backup_banco_preparar(const fs::path& arquivo) {
  // Every failure of the engine on this file says that the archive is not a usable backup.
  // A full disk is not the archive's fault.
  const auto motor = [](auto&& passo) {
    try {
      return passo();
    } catch (const DiscoCheio&) {
      throw;
    } catch (const Falha& e) {
      falhar(texto_invalido(e.what()));
    }
  };
  // One connection makes the file a plain rollback-journal database before any other opens it.
  Banco copia = motor([&] {
    Banco b = conexao_de_conferencia(arquivo);
    b.executar_lote("PRAGMA journal_mode = DELETE");
    return b;
  });
  const std::string resultado = motor([&] { return integridade_conferir(arquivo, copia); });
  etapa("integridade_conferida");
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
  const auto esquema_conferir = [&](int64_t v) {
    if (!motor([&] { return esquema_da_loja(copia, v); })) falhar(texto_nao_e_loja);
  };
  esquema_conferir(versao);
  try {
    migracoes_aplicar(copia);
  } catch (const DiscoCheio&) {
    throw;
  } catch (const Falha& e) {
    falhar(fmt::format("Não foi possível atualizar o backup para a versão atual: {}", e.what()));
  }
  esquema_conferir(versao_esquema_aceita());
}

std::expected<std::optional<ChaveDados>, std::string> backup_restaurar(
    const ContextoComando& ctx, const std::optional<Sessao>& sessao, std::string_view arquivo) {
  try {
    {
      auto banco = ctx.banco.travar();
      admin_exigir_se_houver(*banco, sessao);
    }
    const TravaBackup trava(ctx.pasta_dados);
    return restaurar(ctx, trava, arquivo);
  } catch (const DiscoCheio&) {
    return std::unexpected(texto_disco_cheio_para(para_restaurar));
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  } catch (const std::exception& e) {
    return std::unexpected(e.what());
  }
}

}  // namespace zantu
