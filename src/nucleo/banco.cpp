/*
 * Implements the SQLite layer. Banco owns a connection and an LRU cache of idle prepared
 * statements, which it lends as Comando objects that go back reset and unbound when destroyed.
 * Every connection it opens gets the folding, name-key and search functions and the pt_BR
 * collation, read-only ones lent through LeitorEmprestado included. Each of those is served by a
 * Leitor thread that runs one task at a time. Engine failures end in falhar_com_erro, which throws
 * DiscoCheio on a full disk and Falha otherwise, and Transacao opens BEGIN IMMEDIATE or, when
 * nested, a savepoint.
 */
#include "nucleo/banco.hpp"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <utility>

#include "nucleo/busca.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

bool motor_disco_cheio(sqlite3* db, int codigo) {
  // The low byte of an extended code is its primary code, so every SQLITE_IOERR variant reaches
  // the IOERR case, and only then is the system errno asked.
  switch (codigo & 0xff) {
    case SQLITE_FULL:
      return true;
    case SQLITE_IOERR:
      return db && erro_disco_cheio(sqlite3_system_errno(db));
    default:
      return false;
  }
}

// ---- Comando ----------------------------------------------------------------------------------

Comando::Comando(Banco& banco, sqlite3_stmt* stmt, std::string sql)
    : banco_(&banco), stmt_(stmt), sql_(std::move(sql)) {}

// The moved-from Comando keeps banco_ but has a null stmt_, so its destructor gives nothing back.
Comando::Comando(Comando&& outro) noexcept
    : banco_(outro.banco_),
      stmt_(std::exchange(outro.stmt_, nullptr)),
      sql_(std::move(outro.sql_)) {}

Comando::~Comando() {
  // Hands the statement back to the cache instead of finalizing it, with its SQL text as the key.
  if (stmt_) banco_->devolver(std::move(sql_), stmt_);
}

namespace {
void conferir_vinculo(const Banco& banco, int rc) {
  if (rc != SQLITE_OK) banco.falhar_com_erro();
}
}  // namespace

Comando& Comando::vincular(int posicao, int64_t v) {
  conferir_vinculo(*banco_, sqlite3_bind_int64(stmt_, posicao, v));
  return *this;
}

Comando& Comando::vincular(int posicao, double v) {
  conferir_vinculo(*banco_, sqlite3_bind_double(stmt_, posicao, v));
  return *this;
}

Comando& Comando::vincular(int posicao, std::string_view v) {
  // SQLITE_TRANSIENT makes the engine copy the bytes, so the viewed text may end before the
  // statement steps.
  conferir_vinculo(*banco_, sqlite3_bind_text64(stmt_, posicao, v.data(), v.size(),
                                                SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

Comando& Comando::vincular(int posicao, std::nullopt_t) {
  conferir_vinculo(*banco_, sqlite3_bind_null(stmt_, posicao));
  return *this;
}

bool Comando::passo() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Any code other than ROW or DONE throws, and falhar_com_erro is noreturn, so control never
  // falls off the end.
  banco_->falhar_com_erro();
}

int64_t Comando::executar() {
  while (passo()) {
  }
  // sqlite3_changes64 counts the rows of the connection's last completed INSERT, UPDATE or DELETE.
  return banco_->alteracoes();
}

Comando& Comando::uma_linha() {
  if (!passo()) falhar("Query returned no rows");
  return *this;
}

bool Comando::nulo(int coluna) const {
  return sqlite3_column_type(stmt_, coluna) == SQLITE_NULL;
}
int64_t Comando::inteiro(int coluna) const {
  return sqlite3_column_int64(stmt_, coluna);
}
double Comando::real(int coluna) const {
  return sqlite3_column_double(stmt_, coluna);
}

std::string Comando::texto(int coluna) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, coluna));
  // A null pointer reads as an empty string, so SQL NULL and empty text look alike here;
  // texto_opcional tells them apart.
  if (!p) return {};
  return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, coluna)));
}

std::string_view Comando::vista(int coluna) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, coluna));
  if (!p) return {};
  return std::string_view(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, coluna)));
}

std::optional<std::string_view> Comando::vista_opcional(int coluna) const {
  if (nulo(coluna)) return std::nullopt;
  return vista(coluna);
}

std::optional<int64_t> Comando::inteiro_opcional(int coluna) const {
  if (nulo(coluna)) return std::nullopt;
  return inteiro(coluna);
}

std::optional<std::string> Comando::texto_opcional(int coluna) const {
  if (nulo(coluna)) return std::nullopt;
  return texto(coluna);
}

// ---- Banco ------------------------------------------------------------------------------------

// A read-only connection and the thread that runs its tasks, one at a time.
class Leitor {
 public:
  // The thread starts here and waits until enviar hands it a task or the destructor sets parar_.
  explicit Leitor(Banco conexao) : conexao_(std::move(conexao)), fio_([this] { trabalhar(); }) {}
  ~Leitor() {
    {
      std::lock_guard trava(mutex_);
      // Set under the mutex so the worker cannot miss it between its check and its wait. A task
      // still pending is run before the worker finds the slot empty and returns, and join waits
      // for that.
      parar_ = true;
    }
    cv_.notify_all();
    fio_.join();
  }

  void enviar(std::function<void()> tarefa) {
    {
      std::lock_guard trava(mutex_);
      // The single slot stays set until the worker clears it after running the task, and that
      // clearing is what esperar waits for.
      tarefa_ = std::move(tarefa);
    }
    cv_.notify_all();
  }
  // Until the task given is done.
  void esperar() {
    std::unique_lock trava(mutex_);
    cv_.wait(trava, [this] { return !tarefa_; });
  }

  Banco conexao_;

 private:
  void trabalhar() {
    std::unique_lock trava(mutex_);
    for (;;) {
      cv_.wait(trava, [this] { return parar_ || tarefa_; });
      // Woken with no task means parar_ was set, so the loop ends.
      if (!tarefa_) return;
      // The mutex is not held during the task, so esperar can block on the condition without
      // holding up the worker.
      trava.unlock();
      // A packaged task: its failure is kept in its future, never thrown here.
      tarefa_();
      trava.lock();
      // Clearing the slot and notifying wakes esperar.
      tarefa_ = nullptr;
      cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::function<void()> tarefa_;
  bool parar_ = false;
  std::thread fio_;  // last: it starts once everything above exists
};

namespace {

std::string_view valor_texto(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  if (!p) return {};
  return std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(v)));
}

// A function of one text that answers another, or a blob (NULL for NULL): the folded copies and
// the keys of names the schema keeps beside its rows are written through these.
template <std::string (*F)(std::string_view), bool blob = false>
void texto_sql(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  try {
    // A bad_alloc from F becomes the engine's out-of-memory result, since a C++ exception must not
    // cross SQLite's C frames.
    const std::string r = F(valor_texto(argv[0]));
    if constexpr (blob) {
      sqlite3_result_blob64(ctx, r.data(), r.size(), SQLITE_TRANSIENT);
    } else {
      sqlite3_result_text64(ctx, r.data(), r.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// The search of argument 0, read once for each statement that calls a search function with it.
const Busca* busca_do_argumento(sqlite3_context* ctx, sqlite3_value* v) {
  // Auxdata slot 0 keeps the parsed Busca while argument 0 stays the same within the statement, so
  // a search over many rows parses its query once.
  if (const auto* guardada = static_cast<const Busca*>(sqlite3_get_auxdata(ctx, 0))) {
    return guardada;
  }
  auto busca = std::make_unique<Busca>(valor_texto(v));
  const Busca* b = busca.get();
  // Ownership passes to the engine, which calls the deleter whenever it drops the value; release
  // comes first so that the unique_ptr does not delete it too.
  sqlite3_set_auxdata(ctx, 0, busca.release(), [](void* p) { delete static_cast<Busca*>(p); });
  // The engine may drop it at once (and did, when this is null): asked again, it reads it anew.
  return static_cast<const Busca*>(sqlite3_get_auxdata(ctx, 0)) == b ? b : nullptr;
}

// The search functions, on a row's folded texts (NULL ones are left out):
//   busca_confere(busca, texto, ...): 1 when every word of `busca` is found (Busca::confere);
//   busca_confere_numeros(busca, minimo, numeros, texto, ...): the same with the row's numbers;
//   busca_achadas(busca, minimo, numeros, texto, ...): the mask of the words found.
enum class Resposta { confere, confere_numeros, achadas };
template <Resposta R>
void busca_sql(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  try {
    std::optional<Busca> lida;
    const Busca* b = busca_do_argumento(ctx, argv[0]);
    // When the engine kept nothing, a copy parsed for this row alone serves.
    if (!b) b = &lida.emplace(valor_texto(argv[0]));
    int primeiro = 1;
    std::size_t minimo = 0;
    std::string_view numeros;
    if constexpr (R != Resposta::confere) {
      if (argc < 3) {
        sqlite3_result_error(ctx, "busca: faltam argumentos", -1);
        return;
      }
      // A negative minimum is clamped to 0, so -2 becomes 0.
      minimo = static_cast<std::size_t>(std::max<sqlite3_int64>(0, sqlite3_value_int64(argv[1])));
      numeros = valor_texto(argv[2]);
      primeiro = 3;
    }
    std::array<std::string_view, 8> textos;
    std::size_t n = 0;
    // busca_confere's texts start at argument 1, the other forms' at 3, after minimo and numeros.
    // With busca_confere_numeros('x', 2, '123', a, NULL, b) the list is {a, b}, and no more than
    // eight non-NULL texts are taken.
    for (int i = primeiro; i < argc && n < textos.size(); ++i) {
      if (sqlite3_value_type(argv[i]) != SQLITE_NULL) textos[n++] = valor_texto(argv[i]);
    }
    const std::span<const std::string_view> lista(textos.data(), n);
    if constexpr (R == Resposta::achadas) {
      // The mask is widened to the engine's 64-bit integer.
      sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(b->achadas(lista, numeros, minimo)));
    } else {
      sqlite3_result_int(ctx, b->confere(lista, numeros, minimo));
    }
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(ctx);
  }
}

// Both sides arrive as UTF-8 bytes with their lengths, and the sign of nomes_comparar's answer
// gives the order.
int nomes_sql(void*, int na, const void* a, int nb, const void* b) {
  return nomes_comparar(
      std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
      std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}

// The functions and collations every connection's statements may call. The functions are
// innocuous: the schema's triggers call them too.
int funcoes_registrar(sqlite3* db) {
  // DETERMINISTIC lets the planner reuse results and use the functions in indexes. INNOCUOUS lets
  // triggers and views call them even on a connection that does not trust its schema, as
  // abrir_externo sets.
  constexpr int opcoes = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
  const struct {
    const char* nome;
    int argumentos;
    void (*f)(sqlite3_context*, int, sqlite3_value**);
  } funcoes[] = {
      {"dobrar", 1, texto_sql<dobrar>},
      {"nomes_chave", 1, texto_sql<nomes_chave, true>},
      {"digitos", 1, texto_sql<digitos_de>},
      {"alfanumericos", 1, texto_sql<alfanumericos_de>},
      {"busca_confere", -1, busca_sql<Resposta::confere>},
      {"busca_confere_numeros", -1, busca_sql<Resposta::confere_numeros>},
      {"busca_achadas", -1, busca_sql<Resposta::achadas>},
  };
  // The first registration that fails stops the loop, and its code is the answer, which the
  // openers check.
  for (const auto& f : funcoes) {
    if (const int rc = sqlite3_create_function_v2(db, f.nome, f.argumentos, opcoes, nullptr, f.f,
                                                  nullptr, nullptr, nullptr);
        rc != SQLITE_OK) {
      return rc;
    }
  }
  // Names in the order Portuguese puts them: ORDER BY nome COLLATE pt_BR.
  return sqlite3_create_collation_v2(db, "pt_BR", SQLITE_UTF8, nullptr, nomes_sql, nullptr);
}

[[noreturn]] void abertura_falhar(sqlite3* db, int rc) {
  // With no handle, the raw rc serves for both the full-disk test and the message.
  const bool cheio = motor_disco_cheio(db, db ? sqlite3_extended_errcode(db) : rc);
  // The message is copied into a string before the close frees the handle that owns it.
  std::string msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  sqlite3_close_v2(db);
  if (cheio) throw DiscoCheio();
  falhar(std::move(msg));
}
}  // namespace

Banco Banco::abrir(const std::filesystem::path& arquivo) {
  sqlite3* db = nullptr;
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(arquivo.string().c_str(), &db, flags, nullptr);
  // sqlite3_open_v2 may hand back a handle even when it fails, and abertura_falhar reads its
  // message and then closes it.
  if (rc != SQLITE_OK) abertura_falhar(db, rc);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (const int r = funcoes_registrar(db); r != SQLITE_OK) abertura_falhar(db, r);
  return Banco(db);
}

Banco Banco::abrir_externo(const std::filesystem::path& arquivo) {
  sqlite3* db = nullptr;
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(arquivo.string().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) abertura_falhar(db, rc);
  // Wrapped at once, so if the configuration below fails, the throw leaves the destructor to close
  // the handle.
  Banco banco(db);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (funcoes_registrar(db) != SQLITE_OK ||
      sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr) != SQLITE_OK ||
      sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr) != SQLITE_OK) {
    banco.falhar_com_erro();
  }
  return banco;
}

Banco::Banco(sqlite3* db) : db_(db) {}

// The moved-from Banco has a null db_, so its destructor closes nothing.
Banco::Banco(Banco&& outro) noexcept
    : db_(std::exchange(outro.db_, nullptr)),
      ociosos_(std::move(outro.ociosos_)),
      indice_(std::move(outro.indice_)),
      ajustes_(std::move(outro.ajustes_)),
      leitores_(std::move(outro.leitores_)) {}

Banco& Banco::operator=(Banco&& outro) noexcept {
  if (this != &outro) {
    // This connection's readers, cached statements and handle are closed before the other's are
    // taken.
    fechar();
    db_ = std::exchange(outro.db_, nullptr);
    ociosos_ = std::move(outro.ociosos_);
    indice_ = std::move(outro.indice_);
    ajustes_ = std::move(outro.ajustes_);
    leitores_ = std::move(outro.leitores_);
  }
  return *this;
}

Banco::~Banco() {
  fechar();
}

void Banco::fechar() {
  // Readers go first: each joins its thread and closes its own connection before the main one
  // closes.
  leitores_.clear();
  esvaziar_cache();
  // sqlite3_close_v2 defers the close while lent statements remain. When a Comando comes back
  // later, devolver finds db_ null and finalizes it.
  if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

std::optional<LeitorEmprestado> Banco::leitor_emprestar() {
  // The most recently returned idle reader is reused first.
  if (!leitores_.empty()) {
    std::unique_ptr<Leitor> leitor = std::move(leitores_.back());
    leitores_.pop_back();
    return LeitorEmprestado(*this, std::move(leitor));
  }
  // An in-memory or temporary database reports an empty filename, and a second connection could
  // not reach its data, so nothing is lent.
  const char* arquivo = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
  if (!arquivo || !*arquivo) return std::nullopt;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(arquivo, &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (funcoes_registrar(db) != SQLITE_OK) {
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  Banco leitor(db);
  if (!ajustes_.empty()) {
    try {
      leitor.executar_lote(ajustes_);
    } catch (const Falha&) {
      return std::nullopt;
    }
  }
  return LeitorEmprestado(*this, std::make_unique<Leitor>(std::move(leitor)));
}

LeitorEmprestado::LeitorEmprestado(Banco& dono, std::unique_ptr<Leitor> leitor)
    : dono_(&dono), leitor_(std::move(leitor)) {}

LeitorEmprestado::~LeitorEmprestado() {
  // A moved-from loan holds no reader.
  if (!leitor_) return;
  // The task still running uses the connection, so the reader is kept or closed only once it ends.
  leitor_->esperar();
  // Once the owner has closed, the reader is dropped here, joining its thread and closing its
  // connection.
  if (!dono_->db_) return;
  try {
    dono_->leitores_.push_back(std::move(leitor_));
  } catch (const std::bad_alloc&) {
    // Not kept: it closes here, and the next loan opens another.
  }
}

Banco& LeitorEmprestado::conexao() const {
  return leitor_->conexao_;
}

void LeitorEmprestado::enviar(std::function<void()> tarefa) {
  leitor_->enviar(std::move(tarefa));
}

void Banco::esvaziar_cache() noexcept {
  // Finalizes only the idle statements; lent ones are not in the list and are finalized when
  // devolver finds db_ null.
  for (auto& [sql, stmt] : ociosos_) sqlite3_finalize(stmt);
  ociosos_.clear();
  indice_.clear();
}

void Banco::comandos_reiniciar() noexcept {
  // Resetting ends any read a stepped statement was still holding open.
  for (auto& [sql, stmt] : ociosos_) sqlite3_reset(stmt);
}

void Banco::ajustar(std::string_view pragmas) {
  executar_lote(pragmas);
  ajustes_ = pragmas;
}

void Banco::executar_lote(std::string_view sql) {
  const std::string texto(sql);
  char* erro = nullptr;
  if (sqlite3_exec(db_, texto.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
    // The engine's message is copied before sqlite3_free, and mensagem_erro is used when there is
    // none.
    std::string msg = erro ? erro : mensagem_erro();
    sqlite3_free(erro);
    if (motor_disco_cheio(db_, sqlite3_extended_errcode(db_))) throw DiscoCheio();
    falhar(std::move(msg));
  }
}

Comando Banco::preparar(std::string_view sql) {
  std::string chave(sql);
  // A cached statement is taken out of the cache, so no two Comandos share one. Preparing the same
  // SQL again while the first is lent prepares a second statement, which is why the index is a
  // multimap.
  if (auto it = indice_.find(chave); it != indice_.end()) {
    sqlite3_stmt* stmt = it->second->second;
    ociosos_.erase(it->second);
    indice_.erase(it);
    return Comando(*this, stmt, std::move(chave));
  }
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, chave.data(), static_cast<int>(chave.size()),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    falhar_com_erro();
  }
  // Text made only of whitespace or comments prepares with SQLITE_OK to a null statement.
  if (!stmt) falhar("empty SQL statement");
  return Comando(*this, stmt, std::move(chave));
}

void Banco::devolver(std::string sql, sqlite3_stmt* stmt) noexcept {
  // The reset ends any read it held, and clear_bindings sets every parameter to NULL, so the next
  // borrower starts fresh.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (!db_) {
    sqlite3_finalize(stmt);
    return;
  }
  // The newest goes to the front, and copies of one SQL text may both be idle.
  ociosos_.emplace_front(sql, stmt);
  indice_.emplace(std::move(sql), ociosos_.begin());
  // Past 16 idle statements, the back entry (the least recently returned) is evicted. The index
  // entry pointing at that exact list node is found among those with the same text and erased,
  // then the statement is finalized.
  while (ociosos_.size() > capacidade_cache) {
    auto ultimo = std::prev(ociosos_.end());
    auto [ini, fim] = indice_.equal_range(ultimo->first);
    for (auto it = ini; it != fim; ++it) {
      if (it->second == ultimo) {
        indice_.erase(it);
        break;
      }
    }
    sqlite3_finalize(ultimo->second);
    ociosos_.erase(ultimo);
  }
}

int64_t Banco::ultimo_id() const {
  return sqlite3_last_insert_rowid(db_);
}
int64_t Banco::alteracoes() const {
  return sqlite3_changes64(db_);
}

uint64_t Banco::versao_dados() const {
  unsigned int versao = 0;
  // The engine gives the version as an unsigned int, widened here, and it stays equal across two
  // calls when nothing was committed in between.
  if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_DATA_VERSION, &versao) != SQLITE_OK) {
    falhar_com_erro();
  }
  return versao;
}

bool Banco::em_transacao() const {
  // Autocommit off means a BEGIN is open.
  return sqlite3_get_autocommit(db_) == 0;
}
std::string Banco::mensagem_erro() const {
  // On a full disk the fixed text replaces the engine's own message.
  if (motor_disco_cheio(db_, sqlite3_extended_errcode(db_))) return std::string(texto_disco_cheio);
  return sqlite3_errmsg(db_);
}
void Banco::falhar_com_erro() const {
  if (motor_disco_cheio(db_, sqlite3_extended_errcode(db_))) throw DiscoCheio();
  falhar(mensagem_erro());
}

// ---- Transacao --------------------------------------------------------------------------------

Transacao::Transacao(Banco& banco) : banco_(banco), aninhada_(banco.em_transacao()) {
  // BEGIN would fail inside an open transaction, so a savepoint named interna nests instead.
  banco_.executar_lote(aninhada_ ? "SAVEPOINT interna" : "BEGIN IMMEDIATE");
}

Transacao::~Transacao() {
  // Nothing is undone after confirmar, or when the transaction has already ended. Errors are
  // ignored here, since a destructor must not throw.
  if (!ativa_ || !banco_.em_transacao()) return;
  // ROLLBACK TO undoes the savepoint's writes but leaves it open, and RELEASE then removes it, so
  // the outer transaction goes on.
  sqlite3_exec(banco_.bruto(), aninhada_ ? "ROLLBACK TO interna; RELEASE interna" : "ROLLBACK",
               nullptr, nullptr, nullptr);
}

void Transacao::confirmar() {
  banco_.executar_lote(aninhada_ ? "RELEASE interna" : "COMMIT");
  // Cleared only after the commit succeeded, so a failing COMMIT throws with ativa_ still set and
  // the destructor rolls back.
  ativa_ = false;
}

}  // namespace zantu
