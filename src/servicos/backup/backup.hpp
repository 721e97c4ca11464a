#pragma once
// Backups of the whole shop: one ZIP archive holds a consistent copy of the database, the data-key
// file, every service-order photo and a small manifest. The writer keeps the fifteen newest
// archives in the data folder's `backups`, copies each new one to an optional extra folder, and
// records the outcome of every attempt under backup.ultimo / backup.ultimo_erro. Restore checks an
// archive before it touches anything, makes a safety backup, then overwrites the live database in
// place.
//
// One backup or restore of the data folder runs at a time, in this process and in any other
// (TravaBackup): their temporary files' names carry only the process id, and each of them first
// removes what an interrupted one left in `backups`.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "despacho/tabela.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/json.hpp"
#include "nucleo/pendencias.hpp"
#include "nucleo/protegido.hpp"
#include "nucleo/sessao.hpp"
#include "nucleo/versao.hpp"

namespace zantu {

inline constexpr const char* versao_programa = versao_zantu.data();
inline constexpr std::size_t backups_mantidos = 15;
inline constexpr std::string_view backup_prefixo = "zevuruz-backup-";

inline constexpr const char* motivo_manual = "manual";
inline constexpr const char* motivo_diario = "automático do dia";
inline constexpr const char* motivo_ao_fechar = "ao fechar";
inline constexpr const char* motivo_antes_de_restaurar = "antes de restaurar";

// What a full disk's text names when a backup finds it (texto_disco_cheio_para).
inline constexpr std::string_view para_backup = "a cópia de segurança";

// One archive file as a folder listing sees it.
struct BackupArquivo {
  std::string nome;
  std::string caminho;
  uint64_t tamanho = 0;
  std::string criado_em;  // rebuilt from the name; empty when the name is too short
};

// backup.json
struct Manifesto {
  int64_t versao_banco = 0;
  std::string versao_programa;
  std::string criado_em;
  std::string motivo;
};

struct BackupInfo {
  std::string pasta;
  std::optional<std::string> pasta_extra;
  std::optional<std::string> ultimo;
  std::optional<std::string> ultimo_erro;
  std::vector<BackupArquivo> arquivos;
};

using ResultadoBackup = std::expected<BackupArquivo, std::string>;

// The newest schema version this program's migrations reach; a database above it comes from a
// newer program.
int64_t versao_esquema_aceita();

// Writes a new archive. Must be called without the database lock: it takes it itself while it
// copies the database (and reads the version and the extra folder) and for its bookkeeping.
ResultadoBackup backup_gravar(Protegido<Banco>& banco, const std::filesystem::path& pasta_dados,
                              std::string_view motivo);

// The writer in two halves, for the restore's safety backup, which is written while the archive
// to restore is checked but must appear only once that archive passed: first the database copy and
// the archive under its partial name (steps 1 to 11), then the archive under its name (rename,
// rotation, extra folder, steps 12 to 15). Dropping it unpublished removes the partial file; the
// database copy stays until it is dropped (a restore puts it back when it cannot finish).
class BackupEmCurso {
 public:
  // Under the caller's backup lock; the database entry is compressed on up to `threads` threads.
  // Throws Falha with the writer's texts.
  BackupEmCurso(const TravaBackup& trava, Protegido<Banco>& banco,
                const std::filesystem::path& pasta_dados, std::string_view motivo,
                std::size_t threads = std::thread::hardware_concurrency());
  ~BackupEmCurso();
  BackupEmCurso(const BackupEmCurso&) = delete;

  // The archive's listing record, and the extra folder's failure (the archive stays published, but
  // the backup fails with it). Throws Falha.
  struct Publicado {
    BackupArquivo arquivo;
    std::optional<std::string> erro_extra;
  };
  Publicado publicar();
  const std::filesystem::path& copia_banco() const { return copia_; }
  const std::string& nome() const { return nome_; }

 private:
  void escrever(Protegido<Banco>& banco, const std::filesystem::path& pasta_dados,
                std::string_view motivo, std::size_t threads);
  std::filesystem::path backups_;
  std::filesystem::path copia_;
  std::string nome_;
  std::filesystem::path parcial_;
  std::optional<std::string> pasta_extra_;
  bool publicado_ = false;
};

// The bookkeeping of one attempt (step 16), and its answer: backup.ultimo and backup.ultimo_erro.
// Takes the database lock itself; its own failures are ignored.
ResultadoBackup backup_registrar(Protegido<Banco>& banco,
                                 std::expected<BackupEmCurso::Publicado, std::string> resultado);

// The archives of a folder, newest first; a missing or unreadable folder gives none.
std::vector<BackupArquivo> backups_listar(const std::filesystem::path& pasta);
std::optional<BackupArquivo> backup_arquivo_ler(const std::filesystem::directory_entry& entrada);
// Keeps the fifteen newest archives of the folder; other files are never touched.
void backups_rotacionar(const std::filesystem::path& pasta);

std::string manifesto_para_json(const Manifesto& m);
// backup.json as restore reads it: all four members with their types, or nothing.
std::optional<Manifesto> manifesto_ler(std::string_view texto);

Json backup_arquivo_para_json(const BackupArquivo& a);
// The command's answer: the archive's object, or its error text thrown as Falha.
Json backup_resultado_para_json(ResultadoBackup resultado);
BackupInfo backup_info(Banco& banco, const std::filesystem::path& pasta_dados);
Json backup_info_para_json(const BackupInfo& info);
void backup_pasta_extra(Banco& banco, const std::optional<Sessao>& sessao,
                        const std::optional<std::string>& pasta);

// Replaces the program's data with an archive's. Must be called without any lock. Answers the new
// data key when the archive brought a different one (it is installed already), or an error text.
// Once the live database has been overwritten, the key is installed and every session (local and
// the server's) is ended even when a later step fails.
std::expected<std::optional<ChaveDados>, std::string> backup_restaurar(
    const ContextoComando& ctx, const std::optional<Sessao>& sessao, std::string_view arquivo);

// Checks an extracted database file (readable, intact, of an accepted version, with the table
// config, and holding every table the migrations create at its version and no table, index,
// trigger or view they do not), then brings it to the current schema and checks it again. Throws
// Falha.
void backup_banco_preparar(const std::filesystem::path& arquivo);

// Tests watch a restore's steps through this: called with each step's name (see restaurar.cpp),
// it may throw Falha to make that step fail. An empty function watches nothing.
void restauracao_observar(std::function<void(std::string_view etapa)> observador);

}  // namespace zantu
