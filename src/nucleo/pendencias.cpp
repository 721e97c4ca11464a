/*
 * Settles restores that were cut short and clears the temporary files that backups and restores
 * leave in the backups folder. TravaBackup pairs a process-wide mutex with a folder lock shared
 * across processes. A restore lists its file replacements in a JSON plan saved by plano_gravar and
 * applies them with troca_aplicar. At start, pendencias_resolver reads every plan and, depending
 * on the database's application_id mark, finishes it with trocas_concluir or rolls it back with
 * trocas_desfazer, then clears the mark and removes leftovers.
 */
#include "nucleo/pendencias.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/json.hpp"

namespace zantu {

namespace fs = std::filesystem;

namespace {

// One mutex for the whole process, built on first use: it keeps this process's threads apart,
// while TravaPasta keeps other processes apart.
std::mutex& backup_processo() {
  static std::mutex m;
  return m;
}

bool digitos(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "<prefixo><digits><sufixo>"
bool com_pid(std::string_view nome, std::string_view prefixo, std::string_view sufixo) {
  // At least one digit must sit between prefix and suffix. With "restaurar-" and ".plano",
  // "restaurar-42.plano" matches, but "restaurar-.plano" and "restaurar-4a.plano" do not.
  return nome.size() > prefixo.size() + sufixo.size() && nome.starts_with(prefixo) &&
         nome.ends_with(sufixo) &&
         digitos(nome.substr(prefixo.size(), nome.size() - prefixo.size() - sufixo.size()));
}

const std::vector<std::string> pasta_backups = {"backups"};

bool plano_nome(std::string_view nome) {
  return com_pid(nome, "restaurar-", ".plano");
}

bool sobra_nome(std::string_view nome) {
  // A plan still being written under its .novo name is a leftover, unlike a finished plan.
  if (com_pid(nome, "restaurar-", ".plano.novo")) return true;
  for (const char* prefixo : {"tmp-", "restaurar-"}) {
    for (const char* sufixo : {".db", ".db-wal", ".db-shm", ".db-journal"}) {
      if (com_pid(nome, prefixo, sufixo)) return true;
    }
  }
  return nome.size() > 12 && nome.ends_with(".zip.parcial");
}

std::vector<std::string> com(const std::vector<std::string>& pasta, const std::string& nome) {
  std::vector<std::string> partes = pasta;
  partes.push_back(nome);
  return partes;
}

Json partes_para_json(const std::vector<std::string>& partes) {
  return Json(partes);
}

std::vector<std::string> partes_ler(const Json& v) {
  return ler_lista(v, ler_texto);
}

std::string plano_texto(const PlanoRestauracao& p) {
  Json trocas = Json::array();
  for (const TrocaArquivo& t : p.trocas) {
    trocas.push_back({{"pasta", partes_para_json(t.pasta)},
                      {"nome", t.nome},
                      {"temporario", t.temporario},
                      {"guarda", t.guarda}});
  }
  Json pastas = Json::array();
  for (const auto& pasta : p.pastas_criadas) pastas.push_back(partes_para_json(pasta));
  return Json{{"marca", p.marca},
              {"publicando", p.publicando},
              {"trocas", std::move(trocas)},
              {"pastas_criadas", std::move(pastas)}}
      .dump();
}

// Any exception while reading or parsing answers nullopt, so a damaged plan is handled like one
// that cannot be read.
std::optional<PlanoRestauracao> plano_ler(const fs::path& arquivo) {
  try {
    const Json j = json_ler(arquivo_ler(arquivo));
    const LeitorObjeto o(j);
    PlanoRestauracao p;
    p.marca = ler_inteiro_32_sem_sinal(o.valor("marca"));
    p.publicando = o.booleano("publicando");
    p.trocas = o.com("trocas", [](const Json& v) {
      return ler_lista(v, [](const Json& t) {
        const LeitorObjeto x(t);
        return TrocaArquivo{x.com("pasta", partes_ler), x.texto("nome"), x.texto("temporario"),
                            x.texto("guarda")};
      });
    });
    p.pastas_criadas =
        o.com("pastas_criadas", [](const Json& v) { return ler_lista(v, partes_ler); });
    return p;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void remover_se_existe(const fs::path& base, const std::vector<std::string>& partes) {
  if (arquivo_existe_sem_links(base, partes)) {
    // A missing file is no failure; one that exists but cannot be removed throws Falha.
    if (!arquivo_remover_sem_links(base, partes)) falhar("não foi possível apagar um temporário");
  }
}

void pastas_criadas_remover(const fs::path& base, const PlanoRestauracao& plano) {
  // Newest folder first, so a folder created inside another is removed before its parent; a folder
  // that is not empty stays.
  for (auto it = plano.pastas_criadas.rbegin(); it != plano.pastas_criadas.rend(); ++it) {
    pasta_remover_se_vazia(base, *it);
  }
}

// Runs every step, answering the first failure.
template <class F>
void passo_anotado(std::optional<std::string>& erro, F&& passo) {
  try {
    passo();
  } catch (const Falha& e) {
    // Only Falha is caught: the first message is kept, later ones are dropped, and other
    // exceptions still propagate.
    if (!erro) erro = e.what();
  }
}

}  // namespace

TravaBackup::TravaBackup(std::unique_lock<std::mutex> processo, TravaPasta pasta)
    : processo_(std::move(processo)), pasta_(std::move(pasta)) {}

TravaBackup::TravaBackup(const fs::path& pasta_dados)
    : processo_(backup_processo()), pasta_(TravaPasta::esperar(pasta_dados)) {}

std::optional<TravaBackup> TravaBackup::tentar(const fs::path& pasta_dados) {
  std::unique_lock processo(backup_processo(), std::try_to_lock);
  if (!processo) return std::nullopt;
  // If this throws or answers nullopt, the unique_lock releases the process mutex on the way out.
  auto pasta = TravaPasta::tentar(pasta_dados);
  if (!pasta) return std::nullopt;
  return TravaBackup(std::move(processo), std::move(*pasta));
}

void sobras_remover(const TravaBackup&, const fs::path& pasta_dados) {
  std::error_code ec;
  fs::directory_iterator it(pasta_dados / "backups", ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string nome = it->path().filename().string();
    std::error_code ec_tipo;
    // Only regular files are removed, never links, and a failed removal is ignored.
    if (sobra_nome(nome) && it->symlink_status(ec_tipo).type() == fs::file_type::regular) {
      std::error_code ignorado;
      fs::remove(it->path(), ignorado);
    }
  }
}

fs::path plano_caminho(const fs::path& pasta_dados) {
  return pasta_dados / "backups" / fmt::format("restaurar-{}.plano", processo_id());
}

void plano_gravar(const fs::path& pasta_dados, const PlanoRestauracao& plano) {
  const fs::path destino = plano_caminho(pasta_dados);
  // Written under a side name, flushed, then renamed over the plan, so a crash leaves either the
  // whole old plan or the whole new one; the folder flush makes the rename durable.
  const fs::path novo = destino.string() + ".novo";
  ArquivoAberto f = ArquivoAberto::criar(novo);
  const std::string texto = plano_texto(plano);
  f.escrever(texto.data(), texto.size());
  f.sincronizar();
  f.fechar();
  std::error_code ec;
  fs::rename(novo, destino, ec);
  if (ec) falhar(ec.message());
  pasta_sincronizar_sem_links(pasta_dados, pasta_backups);
}

void plano_remover(const fs::path& pasta_dados) {
  std::error_code ec;
  // fs::remove answers false without an error for a missing file, so removing an absent plan
  // succeeds.
  fs::remove(plano_caminho(pasta_dados), ec);
  if (ec) falhar(ec.message());
  pasta_sincronizar_sem_links(pasta_dados, pasta_backups);
}

void trocas_sincronizar(const fs::path& pasta_dados, const PlanoRestauracao& plano) {
  std::set<std::vector<std::string>> pastas;
  for (const TrocaArquivo& t : plano.trocas) pastas.insert(t.pasta);
  for (const auto& pasta : pastas) pasta_sincronizar_sem_links(pasta_dados, pasta);
}

uint32_t marca_nova() {
  uint32_t m = 0;
  // Draws again until the masked value is nonzero: a draw of 0x80000000 masks to 0 and is redrawn,
  // so the mark always lies in 1 to 0x7fffffff.
  while (m == 0) {
    bytes_aleatorios(reinterpret_cast<unsigned char*>(&m), sizeof m);
    m &= 0x7fffffff;  // application_id is a signed 32-bit number
  }
  return m;
}

uint32_t marca_ler(Banco& banco) {
  auto c = banco.preparar("PRAGMA application_id");
  c.uma_linha();
  return static_cast<uint32_t>(c.inteiro(0));
}

void marca_gravar(Banco& banco, uint32_t marca) {
  // A pragma takes no bound values; the text holds only a number.
  banco.executar_lote(fmt::format("PRAGMA application_id = {}", marca));
}

void troca_aplicar(const fs::path& pasta_dados, const TrocaArquivo& t) {
  // When no file had the name, no guard is made; trocas_desfazer relies on this to tell an added
  // file from a replaced one.
  if (arquivo_existe_sem_links(pasta_dados, com(t.pasta, t.nome))) {
    arquivo_temporario_substituir(pasta_dados, t.pasta, t.nome, t.guarda);
  }
  arquivo_temporario_substituir(pasta_dados, t.pasta, t.temporario, t.nome);
}

std::optional<std::string> trocas_desfazer(const fs::path& pasta_dados,
                                           const PlanoRestauracao& plano) {
  std::optional<std::string> erro;
  // Undone in reverse of the plan's order, and passo_anotado lets every step run even after one
  // fails.
  for (auto it = plano.trocas.rbegin(); it != plano.trocas.rend(); ++it) {
    const TrocaArquivo& t = *it;
    passo_anotado(erro, [&] {
      const auto temporario = com(t.pasta, t.temporario);
      // A temporary file that is still present was never moved into place. It is removed, and any
      // guard is still put back below.
      const bool novo_esperando = arquivo_existe_sem_links(pasta_dados, temporario);
      if (novo_esperando) remover_se_existe(pasta_dados, temporario);
      if (!plano.publicando) return;
      if (arquivo_existe_sem_links(pasta_dados, com(t.pasta, t.guarda))) {
        arquivo_temporario_substituir(pasta_dados, t.pasta, t.guarda, t.nome);
      } else if (!novo_esperando) {
        // Every temporary file existed when publishing began: this one took the name of a file
        // that did not exist before.
        remover_se_existe(pasta_dados, com(t.pasta, t.nome));
      }
    });
  }
  passo_anotado(erro, [&] { trocas_sincronizar(pasta_dados, plano); });
  pastas_criadas_remover(pasta_dados, plano);
  return erro;
}

std::optional<std::string> trocas_concluir(const fs::path& pasta_dados,
                                           const PlanoRestauracao& plano) {
  std::optional<std::string> erro;
  for (const TrocaArquivo& t : plano.trocas) {
    passo_anotado(erro, [&] {
      // A temporary file that is still present is a replacement not made yet; one already gone was
      // moved into place before the interruption.
      if (arquivo_existe_sem_links(pasta_dados, com(t.pasta, t.temporario))) {
        arquivo_temporario_substituir(pasta_dados, t.pasta, t.temporario, t.nome);
      }
    });
  }
  // The guards go only once every new file is in place and on disk.
  passo_anotado(erro, [&] { trocas_sincronizar(pasta_dados, plano); });
  // On any failure the guards stay, so the old files remain and the plan is tried again at the
  // next start.
  if (erro) return erro;
  for (const TrocaArquivo& t : plano.trocas) {
    passo_anotado(erro, [&] { remover_se_existe(pasta_dados, com(t.pasta, t.guarda)); });
  }
  return erro;
}

void pendencias_resolver(const fs::path& pasta_dados, Banco& banco) {
  // A lock that cannot even be tried counts as taken, and nothing is settled this time.
  const auto trava = [&]() -> std::optional<TravaBackup> {
    try {
      return TravaBackup::tentar(pasta_dados);
    } catch (const Falha&) {
      return std::nullopt;
    }
  }();
  if (!trava) return;
  std::vector<fs::path> planos;
  std::error_code ec;
  for (fs::directory_iterator it(pasta_dados / "backups", ec);
       !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (plano_nome(it->path().filename().string())) planos.push_back(it->path());
  }
  try {
    bool restam_planos = false;
    for (const fs::path& arquivo : planos) {
      const auto plano = plano_ler(arquivo);
      // An unreadable plan gets an empty error, so it counts as unsettled and its file stays.
      std::optional<std::string> erro = plano ? std::nullopt : std::optional<std::string>("");
      if (plano) {
        // The overwrite committed only if publishing had begun and the database carries this
        // plan's mark; otherwise the replaced files are put back.
        const bool sobrescrito = plano->publicando && marca_ler(banco) == plano->marca;
        erro = sobrescrito ? trocas_concluir(pasta_dados, *plano)
                           : trocas_desfazer(pasta_dados, *plano);
      }
      std::error_code ignorado;
      if (erro || !fs::remove(arquivo, ignorado)) restam_planos = true;
    }
    // The mark is cleared only once no plan remains, so a plan left for the next start still finds
    // it.
    if (!restam_planos && marca_ler(banco) != 0) marca_gravar(banco, 0);
  } catch (const Falha&) {
    // The database cannot tell now; the plan waits for the next start.
  }
  sobras_remover(*trava, pasta_dados);
}

}  // namespace zantu
