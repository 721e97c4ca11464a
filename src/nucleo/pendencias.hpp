#pragma once
// What a backup or a restore leaves behind when its process dies in the middle, and how the next
// start puts it right.
//
// Backups and restores of one data folder run one at a time, in this process and in any other
// (TravaBackup); while one runs, its temporary files in `backups` are its own, and when none runs,
// any such file is a leftover (sobras_remover).
//
// A restore writes the files it replaces (the data key, the photos) under temporary names first,
// and lists them in a plan kept in `backups` until it ends. The database carries the plan's mark
// (its application_id) from the moment the overwrite commits until the files are in place. A start
// that finds a plan therefore knows whether the overwrite happened: with the mark it puts the
// remaining files in place, without it it puts back what was there, so the shop is either wholly
// the archive's or wholly as it was.
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "nucleo/banco.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

// One backup or restore of the data folder at a time, across processes. Taken before the database
// lock.
class TravaBackup {
 public:
  // Waits for the lock. Throws Falha with the system's message.
  explicit TravaBackup(const std::filesystem::path& pasta_dados);
  // Takes it only when no backup or restore runs; nullopt otherwise.
  static std::optional<TravaBackup> tentar(const std::filesystem::path& pasta_dados);

 private:
  TravaBackup(std::unique_lock<std::mutex> processo, TravaPasta pasta);
  std::unique_lock<std::mutex> processo_;
  TravaPasta pasta_;
};

// The temporary files of backups and restores in `backups` (tmp-<pid>.db, restaurar-<pid>.db and
// its journals, *.zip.parcial, a plan being written): removed, under the lock, since no backup or
// restore owns them then. Nothing else is touched; plans are left to pendencias_resolver.
void sobras_remover(const TravaBackup& trava, const std::filesystem::path& pasta_dados);

// One file a restore replaces: `temporario` holds the new content in the folder `pasta` (below the
// data folder) until it takes the name `nome`; the file that had that name waits under `guarda`
// while the replacement can still be undone.
struct TrocaArquivo {
  std::vector<std::string> pasta;
  std::string nome;
  std::string temporario;
  std::string guarda;
};

struct PlanoRestauracao {
  uint32_t marca = 0;  // never 0
  // Set, with every temporary file written, right before the database is overwritten. Before that
  // nothing was replaced, so undoing is only removing the temporary files.
  bool publicando = false;
  std::vector<TrocaArquivo> trocas;
  std::vector<std::vector<std::string>> pastas_criadas;  // in the order they were created
};

// backups/restaurar-<pid>.plano
std::filesystem::path plano_caminho(const std::filesystem::path& pasta_dados);
// Writes the plan so that it survives a crash (a new plan replaces the old one whole).
void plano_gravar(const std::filesystem::path& pasta_dados, const PlanoRestauracao& plano);
void plano_remover(const std::filesystem::path& pasta_dados);

// A new mark: a random number that no database of the program carries.
uint32_t marca_nova();
uint32_t marca_ler(Banco& banco);
void marca_gravar(Banco& banco, uint32_t marca);

// Replaces one file: the old one (when there is one) to its guard name, the new one into place.
// Throws Falha with the system's text.
void troca_aplicar(const std::filesystem::path& pasta_dados, const TrocaArquivo& troca);
// Puts back what the plan's replacements replaced and removes what they added, judging by what
// exists, so that it follows any interruption. Goes on past a failure and answers the first one.
std::optional<std::string> trocas_desfazer(const std::filesystem::path& pasta_dados,
                                           const PlanoRestauracao& plano);
// Flushes the names in every folder of the plan's replacements to disk. Throws Falha.
void trocas_sincronizar(const std::filesystem::path& pasta_dados, const PlanoRestauracao& plano);
// Makes the replacements not made yet and removes the guards. Answers the first failure.
std::optional<std::string> trocas_concluir(const std::filesystem::path& pasta_dados,
                                           const PlanoRestauracao& plano);

// At start-up, on the open database and before the data key is read: when no backup or restore
// runs, finishes or undoes what a restore left half done (by its plan and the database's mark),
// clears a mark left behind, and removes the leftovers. A plan that cannot be settled stays for the
// next start.
void pendencias_resolver(const std::filesystem::path& pasta_dados, Banco& banco);

}  // namespace zantu
