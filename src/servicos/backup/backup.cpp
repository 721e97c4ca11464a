/*
 * Writes, lists, rotates and describes the backup archives, and registers the backup commands.
 * backup_gravar takes the cross-process TravaBackup, removes leftovers and builds a BackupEmCurso.
 * Under the database lock it copies the live database to tmp-<pid>.db through the online-backup
 * interface. Outside the lock it streams that copy, the key file, the photos and a manifest into a
 * ".parcial" ZIP. publicar renames the archive, rotates the folder, copies to the extra folder and
 * reads the record back by listing; backup_registrar then records the outcome in config. The names
 * carry a fixed-width timestamp, so sorting names in descending order lists the newest first.
 */
#include "servicos/backup/backup.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "despacho/argumentos.hpp"
#include "nucleo/chave_dados.hpp"
#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/estado.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/guardas.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"
#include "servicos/backup/zip.hpp"

namespace zantu {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view sufixo_zip = ".zip";
constexpr const char* chave_ultimo = "backup.ultimo";
constexpr const char* chave_ultimo_erro = "backup.ultimo_erro";
constexpr const char* chave_pasta_extra = "backup.pasta_extra";

// An empty view passes; foto_temporaria only calls this on a token already checked to be 12
// characters long.
bool hex_minusculo_valido(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// ".<pid>-<12 hex digits>.tmp": a photo that a crash left half-written.
bool foto_temporaria(std::string_view nome) {
  if (!nome.starts_with('.') || !nome.ends_with(".tmp")) return false;
  // This strips the leading dot and the ".tmp". Example: ".12-0123456789ab.tmp" has 20 characters,
  // and substr(1, 15) gives "12-0123456789ab".
  const std::string_view meio = nome.substr(1, nome.size() - 5);
  const auto traco = meio.find('-');
  // A dash at position 0 means an empty pid, so the name is not a crash leftover.
  if (traco == 0 || traco == std::string_view::npos) return false;
  const std::string_view pid = meio.substr(0, traco);
  const std::string_view token = meio.substr(traco + 1);
  return std::all_of(pid.begin(), pid.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
         token.size() == 12 && hex_minusculo_valido(token);
}

// The extra folder is on a disk of its own (a pen drive, say): a full one is not this computer's.
constexpr std::string_view pasta_extra_sem_espaco =
    "não há espaço livre no disco dela. Libere espaço e tente de novo.";

// Copies the live database into a new file through the online-backup interface, 100 pages a step.
// A busy or locked answer ends the copy at once. Throws DiscoCheio when the copy finds the disk
// full.
void banco_copiar(Banco& vivo, const fs::path& destino) {
  const auto falha = [](std::string_view msg) {
    falhar(fmt::format("Falha na cópia do banco: {}", msg));
  };
  try {
    ArquivoAberto::criar(destino).fechar();  // mode 0600 before the engine opens it
  } catch (const DiscoCheio&) {
    throw;
  } catch (const Falha& e) {
    falha(e.what());
  }
  sqlite3* db = nullptr;
  if (const int rc = sqlite3_open_v2(destino.c_str(), &db,
                                     SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
      rc != SQLITE_OK) {
    // When the open fails it may still return a handle; its extended code is then more precise
    // than rc. The handle is closed before anything is thrown.
    const bool cheio = motor_disco_cheio(db, db ? sqlite3_extended_errcode(db) : rc);
    const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    if (cheio) throw DiscoCheio();
    falha(msg);
  }
  // Closes the destination on every path out, including the throws from falha.
  struct Fechar {
    sqlite3* db;
    ~Fechar() { sqlite3_close_v2(db); }
  } fechar{db};
  // A scratch copy: nothing to protect until the archive holds it.
  sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
               nullptr);
  sqlite3_backup* b = sqlite3_backup_init(db, "main", vivo.bruto(), "main");
  if (!b) falha(sqlite3_errmsg(db));
  int rc = SQLITE_OK;
  // Copies 100 pages per call and loops only while the answer is SQLITE_OK. SQLITE_DONE, busy,
  // locked and errors all leave the loop.
  do {
    rc = sqlite3_backup_step(b, 100);
  } while (rc == SQLITE_OK);
  // finish runs before any check, so the backup object is released whatever the step returned, and
  // its own code is judged too.
  const int fim = sqlite3_backup_finish(b);
  // A full disk is looked for in both codes before any other error, so it is never reported as a
  // plain copy failure.
  if (motor_disco_cheio(db, rc) || motor_disco_cheio(db, fim)) throw DiscoCheio();
  if (rc != SQLITE_DONE) falha(fim != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
  if (fim != SQLITE_OK) falha(sqlite3_errmsg(db));
}

// The photos under `base`/`prefixo`, in the order the system lists them, a sub-folder's files where
// it is met. `pasta` is the real folder; `prefixo` the entry name it stands for (UTF-8).
void zip_pasta_adicionar(ZipEscrita& zip, const fs::path& pasta, const std::string& prefixo,
                         MetodoZip metodo) {
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  // A missing or unreadable photo folder adds nothing; an error partway through the listing ends
  // it silently with what was already added.
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string real = it->path().filename().string();
    if (foto_temporaria(real)) continue;
    // Example: the file a.jpg in the sub-folder x becomes the entry "fotos/x/a.jpg". The real name
    // is repaired to UTF-8 for the entry only.
    const std::string nome = prefixo + "/" + utf8_reparar(real);
    std::error_code ec_tipo;
    // If the type cannot be read, is_directory answers false and the entry is added as a file.
    if (it->is_directory(ec_tipo)) {
      zip_pasta_adicionar(zip, it->path(), nome, metodo);
    } else {
      zip.adicionar_arquivo(nome, it->path(), metodo);
    }
  }
}

// The key file's bytes; nothing when there is none. A file that exists but cannot be read fails the
// backup: an archive without it could not bring the unlock passwords back.
std::optional<std::string> chave_ler(const fs::path& pasta_dados) {
  const fs::path arquivo = pasta_dados / arquivo_chave_dados;
  std::error_code ec;
  // symlink_status does not follow a link. Only a missing file means "no key"; any other state
  // goes to arquivo_ler, whose failure fails the backup.
  const auto estado = fs::symlink_status(arquivo, ec);
  if (ec == std::errc::no_such_file_or_directory || estado.type() == fs::file_type::not_found) {
    return std::nullopt;
  }
  try {
    return arquivo_ler(arquivo);
  } catch (const Falha& e) {
    falhar(fmt::format("Não foi possível ler o arquivo {}: {}", arquivo_chave_dados, e.what()));
  }
}

void arquivo_copiar(const fs::path& origem, const fs::path& pasta, const std::string& nome) {
  std::error_code ec;
  fs::create_directories(pasta, ec);
  if (ec) falhar_sistema(ec);
  // The file is written as "<nome>.parcial" and renamed at the end. A name ending in ".parcial"
  // does not end with ".zip", so listing and rotation never see a half-copied archive.
  const fs::path parcial = pasta / (nome + ".parcial");
  try {
    ArquivoAberto de = ArquivoAberto::abrir_leitura(origem);
    ArquivoAberto para = ArquivoAberto::criar(parcial);
    std::vector<char> buf(1 << 20);
    while (const std::size_t n = de.ler(buf.data(), buf.size())) para.escrever(buf.data(), n);
    // Synced before the rename, so the final name never points at data still in cache.
    para.sincronizar();
    para.fechar();
    fs::rename(parcial, pasta / nome, ec);
    if (ec) falhar_sistema(ec);
  } catch (const Falha&) {
    // The partial file goes away before the failure is passed on; the final name was never
    // created.
    fs::remove(parcial, ec);
    throw;
  }
}

std::string erro_registro(std::string_view erro) {
  return fmt::format("{}: {}", data_hora_formatar(relogio_agora(), "%d/%m/%Y %H:%M"), erro);
}

// The timestamp is fixed width ("zevuruz-backup-AAAA-MM-DD-hhmmss.zip"), so comparing names
// compares instants.
std::string nome_arquivo(Instante instante) {
  return fmt::format("{}{}{}", backup_prefixo, data_hora_formatar(instante, "%Y-%m-%d-%H%M%S"),
                     sufixo_zip);
}

// The archive's instant: now, or the next second when an archive of this second exists already (a
// name is never taken twice). The wait is real; a fixed test clock moves on by a second.
Instante instante_livre(const fs::path& backups) {
  Instante instante = relogio_agora();
  for (;;) {
    std::error_code ec;
    const auto estado = fs::symlink_status(backups / nome_arquivo(instante), ec);
    if (estado.type() == fs::file_type::not_found) return instante;
    const auto agora = std::chrono::system_clock::now();
    // Sleeps until 1 ms past the next whole second of the system clock. Taking the later of the
    // clock and instante + 1 s moves the name forward even when relogio_agora stays fixed.
    std::this_thread::sleep_until(std::chrono::ceil<std::chrono::seconds>(agora) +
                                  std::chrono::milliseconds(1));
    instante = std::max(relogio_agora(), instante + std::chrono::seconds(1));
  }
}

}  // namespace

// The TravaBackup is not used in the body; requiring it makes the caller hold the lock.
BackupEmCurso::BackupEmCurso(const TravaBackup&, Protegido<Banco>& banco,
                             const fs::path& pasta_dados, std::string_view motivo,
                             std::size_t threads)
    : backups_(pasta_dados / "backups") {
  pasta_privada_criar(backups_);
  copia_ = backups_ / fmt::format("tmp-{}.db", processo_id());
  try {
    escrever(banco, pasta_dados, motivo, threads);
  } catch (...) {
    std::error_code ec;
    fs::remove(copia_, ec);
    // parcial_ stays empty until escrever names the archive, so a failure in the database copy has
    // no partial file to remove.
    if (!parcial_.empty()) fs::remove(parcial_, ec);
    throw;
  }
}

void BackupEmCurso::escrever(Protegido<Banco>& banco, const fs::path& pasta_dados,
                             std::string_view motivo, std::size_t threads) {
  Manifesto manifesto;
  {
    // The lock covers only the copy and two config reads; compressing the archive happens after it
    // is released.
    auto b = banco.travar();
    // No statement of the connection may hold a read open while the engine copies it.
    b->comandos_reiniciar();
    banco_copiar(*b, copia_);
    manifesto.versao_banco = versao_esquema_ler(*b);
    pasta_extra_ = config_obter(*b, chave_pasta_extra);
    // backup_pasta_extra stores "" to clear the folder, so an empty value means there is no extra
    // folder.
    if (pasta_extra_ && pasta_extra_->empty()) pasta_extra_.reset();
  }

  // Chosen after the lock is released, since it may sleep a second.
  const Instante instante = instante_livre(backups_);
  nome_ = nome_arquivo(instante);
  manifesto.versao_programa = versao_programa;
  manifesto.criado_em = data_hora_formatar(instante, "%Y-%m-%d %H:%M:%S");
  manifesto.motivo = motivo;

  parcial_ = backups_ / (nome_ + ".parcial");
  ArquivoAberto saida = ArquivoAberto::criar(parcial_);
  ZipEscrita zip(saida, threads);
  // The database goes in first and the manifest last; the photos are stored without compression.
  zip.adicionar_arquivo(arquivo_banco, copia_, MetodoZip::deflate);
  if (auto chave = chave_ler(pasta_dados)) {
    zip.adicionar_bytes(arquivo_chave_dados, std::move(*chave), MetodoZip::deflate);
  }
  zip_pasta_adicionar(zip, pasta_dados / "fotos", "fotos", MetodoZip::armazenado);
  zip.adicionar_bytes("backup.json", manifesto_para_json(manifesto), MetodoZip::deflate);
  zip.concluir();
  saida.fechar();
}

BackupEmCurso::~BackupEmCurso() {
  std::error_code ec;
  // With the journals the engine may have made beside it when it was copied back.
  for (const char* sufixo : {"", "-journal", "-wal", "-shm"}) {
    // Also removes the journals left beside the copy, even after a publish.
    fs::remove(fs::path(copia_.string() + sufixo), ec);
  }
  // After publicar the partial file has taken its final name, so it must not be deleted.
  if (!publicado_ && !parcial_.empty()) fs::remove(parcial_, ec);
}

BackupEmCurso::Publicado BackupEmCurso::publicar() {
  // Never over an existing file: another archive of the same second would be lost.
  arquivo_temporario_publicar(backups_, {}, parcial_.filename().string(), nome_);
  publicado_ = true;
  const fs::path final = backups_ / nome_;

  // Rotation runs after the publish, so the new archive is among the fifteen kept.
  backups_rotacionar(backups_);

  std::optional<std::string> erro_extra;
  if (pasta_extra_) {
    try {
      arquivo_copiar(final, *pasta_extra_, nome_);
      backups_rotacionar(*pasta_extra_);
    } catch (const DiscoCheio&) {
      erro_extra = fmt::format(
          "Backup feito no computador, mas não foi possível copiar para a pasta extra ({}): {}",
          *pasta_extra_, pasta_extra_sem_espaco);
    } catch (const Falha& e) {
      erro_extra = fmt::format(
          "Backup feito no computador, mas não foi possível copiar para a pasta extra ({}): {}",
          *pasta_extra_, e.what());
    }
  }
  // The record is read back through the same listing code, so its size and criado_em match what
  // backups_listar shows. It throws when the name is absent.
  for (BackupArquivo& a : backups_listar(backups_)) {
    if (a.nome == nome_) return {std::move(a), std::move(erro_extra)};
  }
  falhar("Backup não encontrado após gravar.");
}

// On success, backup.ultimo gets the current time and ultimo_erro gets the extra-copy error or "".
// On failure only ultimo_erro changes, so backup.ultimo keeps the last success, which the daily
// check compares with today.
ResultadoBackup backup_registrar(Protegido<Banco>& banco,
                                 std::expected<BackupEmCurso::Publicado, std::string> r) {
  // The local archive counts even when the extra copy failed: the day is done, and the copy's
  // error is what the caller hears.
  try {
    auto b = banco.travar();
    if (r) {
      config_gravar(*b, chave_ultimo, data_hora_agora());
      config_gravar(*b, chave_ultimo_erro, r->erro_extra ? erro_registro(*r->erro_extra) : "");
    } else {
      config_gravar(*b, chave_ultimo_erro, erro_registro(r.error()));
    }
  } catch (const Falha&) {
  }
  // An extra-copy failure turns a published archive into an error answer, after its success was
  // recorded.
  if (!r) return std::unexpected(std::move(r.error()));
  if (r->erro_extra) return std::unexpected(std::move(*r->erro_extra));
  return std::move(r->arquivo);
}

int64_t versao_esquema_aceita() {
  return versao_esquema_atual;
}

ResultadoBackup backup_gravar(Protegido<Banco>& banco, const fs::path& pasta_dados,
                              std::string_view motivo) {
  std::expected<BackupEmCurso::Publicado, std::string> r;
  try {
    // The trava is declared before backup, so the backup's destructor removes its temporary files
    // while the lock is still held.
    const TravaBackup trava(pasta_dados);
    sobras_remover(trava, pasta_dados);
    BackupEmCurso backup(trava, banco, pasta_dados, motivo);
    r = backup.publicar();
  } catch (const DiscoCheio&) {
    // Listed before Falha, so a full disk yields the full-disk text rather than what().
    r = std::unexpected(texto_disco_cheio_para(para_backup));
  } catch (const Falha& f) {
    r = std::unexpected(f.what());
  } catch (const std::exception& e) {
    r = std::unexpected(e.what());
  }
  // The bookkeeping runs after the trava is released and the BackupEmCurso is gone, and it takes
  // the database lock itself.
  return backup_registrar(banco, std::move(r));
}

// ---- listing ----------------------------------------------------------------------------------

std::optional<BackupArquivo> backup_arquivo_ler(const fs::directory_entry& entrada) {
  const std::string nome = utf8_reparar(entrada.path().filename().string());
  // Only names with the prefix and ".zip" count, so ".parcial" files and other files are never
  // listed or rotated.
  if (nome.size() < backup_prefixo.size() || !nome.starts_with(backup_prefixo) ||
      !nome.ends_with(sufixo_zip)) {
    return std::nullopt;
  }
  BackupArquivo a;
  a.nome = nome;
  a.caminho = utf8_reparar(entrada.path().string());
  std::error_code ec;
  const auto tamanho = entrada.file_size(ec);
  // An unreadable size is listed as 0 rather than dropping the archive.
  a.tamanho = ec ? 0 : static_cast<uint64_t>(tamanho);
  const std::string_view resto = std::string_view(nome).substr(backup_prefixo.size());
  // Characters 1-10, 12-13, 14-15 and 16-17 of the rest; only plain ASCII is cut, so that a name
  // with other characters never yields half a character.
  if (resto.size() >= 17 && std::all_of(resto.begin(), resto.begin() + 17, [](char c) {
        return static_cast<unsigned char>(c) < 0x80;
      })) {
    // Example: the rest "AAAA-MM-DD-hhmmss.zip" gives "AAAA-MM-DD hh:mm:ss". A shorter rest leaves
    // criado_em empty.
    a.criado_em = fmt::format("{} {}:{}:{}", resto.substr(0, 10), resto.substr(11, 2),
                              resto.substr(13, 2), resto.substr(15, 2));
  }
  return a;
}

namespace {
std::vector<std::pair<BackupArquivo, fs::path>> listar_com_caminhos(const fs::path& pasta) {
  std::vector<std::pair<BackupArquivo, fs::path>> lista;
  std::error_code ec;
  fs::directory_iterator it(pasta, ec);
  if (ec) return lista;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (auto a = backup_arquivo_ler(*it)) lista.emplace_back(std::move(*a), it->path());
  }
  // Descending by name gives the newest first.
  std::stable_sort(lista.begin(), lista.end(),
                   [](const auto& x, const auto& y) { return x.first.nome > y.first.nome; });
  return lista;
}
}  // namespace

std::vector<BackupArquivo> backups_listar(const fs::path& pasta) {
  std::vector<BackupArquivo> arquivos;
  for (auto& [a, caminho] : listar_com_caminhos(pasta)) arquivos.push_back(std::move(a));
  return arquivos;
}

void backups_rotacionar(const fs::path& pasta) {
  const auto lista = listar_com_caminhos(pasta);
  // Keeps positions 0 to 14. Example: with 17 archives, positions 15 and 16, the two oldest, are
  // removed. Removal errors are ignored.
  for (std::size_t i = backups_mantidos; i < lista.size(); ++i) {
    std::error_code ec;
    fs::remove(lista[i].second, ec);
  }
}

// ---- manifest ---------------------------------------------------------------------------------

std::string manifesto_para_json(const Manifesto& m) {
  // Each string goes through the JSON library's dump, so quotes and control characters are
  // escaped; the version is written as a bare integer.
  const auto texto = [](const std::string& s) { return Json(s).dump(); };
  return fmt::format(
      "{{\n  \"versao_banco\": {},\n  \"versao_programa\": {},\n  \"criado_em\": {},\n"
      "  \"motivo\": {}\n}}",
      m.versao_banco, texto(m.versao_programa), texto(m.criado_em), texto(m.motivo));
}

std::optional<Manifesto> manifesto_ler(std::string_view texto) {
  // Text that is not valid UTF-8 is refused before parsing.
  if (!utf8_valido(texto)) return std::nullopt;
  try {
    const Json j = json_ler(texto);
    if (!j.is_object()) return std::nullopt;
    const Json& v = j.value("versao_banco", Json());
    // Refused: a missing member, a non-integer, and a negative signed value. A zero or positive
    // one passes.
    if (!v.is_number_integer() ||
        (v.is_number_integer() && !v.is_number_unsigned() && v.get<int64_t>() < 0)) {
      return std::nullopt;
    }
    Manifesto m;
    // A version beyond 64 bits is still a newer program's.
    m.versao_banco =
        v.is_number_unsigned() && v.get<uint64_t>() > INT64_MAX ? INT64_MAX : v.get<int64_t>();
    for (auto [chave, destino] :
         {std::pair{"versao_programa", &m.versao_programa}, std::pair{"criado_em", &m.criado_em},
          std::pair{"motivo", &m.motivo}}) {
      const auto it = j.find(chave);
      // Each of the three members must exist as a string; any other members are ignored.
      if (it == j.end() || !it->is_string()) return std::nullopt;
      *destino = it->get<std::string>();
    }
    return m;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// ---- commands ---------------------------------------------------------------------------------

Json backup_arquivo_para_json(const BackupArquivo& a) {
  return {
      {"nome", a.nome}, {"caminho", a.caminho}, {"tamanho", a.tamanho}, {"criado_em", a.criado_em}};
}

Json backup_resultado_para_json(ResultadoBackup resultado) {
  if (!resultado) falhar(std::move(resultado.error()));
  return backup_arquivo_para_json(*resultado);
}

BackupInfo backup_info(Banco& banco, const fs::path& pasta_dados) {
  // An empty config value is reported as absent. backup.ultimo is not filtered, since the daily
  // check treats it by its prefix.
  const auto sem_vazio = [](std::optional<std::string> v) {
    if (v && v->empty()) v.reset();
    return v;
  };
  BackupInfo info;
  const fs::path pasta = pasta_dados / "backups";
  info.pasta = utf8_reparar(pasta.string());
  info.pasta_extra = sem_vazio(config_obter(banco, chave_pasta_extra));
  info.ultimo = config_obter(banco, chave_ultimo);
  info.ultimo_erro = sem_vazio(config_obter(banco, chave_ultimo_erro));
  info.arquivos = backups_listar(pasta);
  return info;
}

Json backup_info_para_json(const BackupInfo& info) {
  Json arquivos = Json::array();
  for (const BackupArquivo& a : info.arquivos) arquivos.push_back(backup_arquivo_para_json(a));
  return {{"pasta", info.pasta},
          {"pasta_extra", opcional_json(info.pasta_extra)},
          {"ultimo", opcional_json(info.ultimo)},
          {"ultimo_erro", opcional_json(info.ultimo_erro)},
          {"arquivos", std::move(arquivos)}};
}

void backup_pasta_extra(Banco& banco, const std::optional<Sessao>& sessao,
                        const std::optional<std::string>& pasta) {
  admin_exigir(sessao);
  // Surrounding spaces are trimmed; a missing or blank path clears the extra folder.
  const std::string caminho = aparar(pasta.value_or(""));
  if (caminho.empty()) {
    config_gravar(banco, chave_pasta_extra, "");
    return;
  }
  // A relative folder would follow whatever the working folder is when a backup runs.
  if (!fs::path(caminho).is_absolute()) falhar("Escolha uma pasta pelo caminho completo.");
  const auto sem_espaco = [] {
    falhar(fmt::format("Não foi possível usar esta pasta: {}", pasta_extra_sem_espaco));
  };
  std::error_code ec;
  fs::create_directories(caminho, ec);
  // A full disk gets its own text, since the extra folder is usually on a removable disk.
  if (ec && erro_disco_cheio(ec.value())) sem_espaco();
  if (ec) falhar(fmt::format("Não foi possível usar esta pasta: {}", ec.message()));
  // The folder is saved only after a small file was written into it, which proves it can be
  // written to.
  const fs::path teste = fs::path(caminho) / ".zevuruz-teste";
  try {
    ArquivoAberto f = ArquivoAberto::criar(teste);
    f.escrever("ok", 2);
    f.fechar();
  } catch (const DiscoCheio&) {
    fs::remove(teste, ec);
    sem_espaco();
  } catch (const Falha& e) {
    falhar(fmt::format("Sem permissão para gravar nesta pasta: {}", e.what()));
  }
  fs::remove(teste, ec);
  config_gravar(banco, chave_pasta_extra, caminho);
}

namespace {

constexpr LinhaComando linhas[] = {
    {"backup_fazer",
     TipoComando::backup_escrita,
     Remoto::recusado_no_primeiro_uso,
     Efeito::escrita,
     {},
     [](const Chamada& c) -> SaidaComando {
       // backup_gravar receives the Protegido<Banco> itself and locks it only where it needs to; a
       // failed backup becomes a Falha through backup_resultado_para_json.
       return saida::Valor{backup_resultado_para_json(
           backup_gravar(c.ctx.banco, c.ctx.pasta_dados, motivo_manual))};
     },
     nullptr,
     Espera::longa},
    {"backup_info",
     TipoComando::ordinario,
     Remoto::atendido,
     Efeito::leitura,
     {},
     [](const Chamada& c) -> SaidaComando {
       return saida::Valor{backup_info_para_json(backup_info(*c.banco, c.ctx.pasta_dados))};
     }},
    {"backup_pasta_extra",
     TipoComando::ordinario,
     Remoto::recusado,
     Efeito::escrita,
     {{"pasta", TipoCampo::texto, Leitura::opcional, comprimento::caminho}},
     [](const Chamada& c) -> SaidaComando {
       const auto pasta = arg_pasta(c.args);
       backup_pasta_extra(*c.banco, c.sessao, pasta);
       return saida::Valor{nullptr};
     }},
    {"backup_restaurar",
     TipoComando::sem_trava,
     Remoto::recusado,
     Efeito::escrita,
     {{"arquivo", TipoCampo::texto, Leitura::obrigatoria, comprimento::caminho}},
     [](const Chamada& c) -> SaidaComando {
       const std::string arquivo = arg_texto(c.args, "arquivo");
       auto r = backup_restaurar(c.ctx, c.sessao, arquivo);
       // The restore's error text is thrown as Falha. On success the answer carries the new data
       // key, or nothing when the key did not change.
       if (!r) falhar(std::move(r.error()));
       return saida::Restaurado{*r};
     }},
};

}  // namespace

// The span views the static table, so it stays valid for the whole program.
std::span<const LinhaComando> linhas_backup() {
  return linhas;
}

}  // namespace zantu
