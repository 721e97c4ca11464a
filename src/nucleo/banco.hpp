#pragma once
// A thin RAII layer over one SQLite connection. Every value is bound; SQL text is only ever built
// from constants. Statements prepared through `preparar` come from a small LRU cache keyed by their
// SQL text and go back to it reset and unbound.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "nucleo/falha.hpp"

namespace zantu {

class Banco;
class Leitor;
class LeitorEmprestado;

// Whether the engine's failure `codigo` (an extended result code) on `db` was a full disk:
// SQLITE_FULL, or an I/O error that the system gave as a full disk or a used-up quota. Every
// failure of this layer then throws DiscoCheio, whose text replaces the engine's.
bool motor_disco_cheio(sqlite3* db, int codigo);

// A prepared statement borrowed from the connection's cache.
class Comando {
 public:
  Comando(Comando&& outro) noexcept;
  Comando& operator=(Comando&&) = delete;
  Comando(const Comando&) = delete;
  ~Comando();

  // Binding by 1-based position.
  Comando& vincular(int posicao, int64_t v);
  Comando& vincular(int posicao, int v) { return vincular(posicao, static_cast<int64_t>(v)); }
  Comando& vincular(int posicao, bool v) { return vincular(posicao, static_cast<int64_t>(v)); }
  Comando& vincular(int posicao, double v);
  Comando& vincular(int posicao, std::string_view v);
  Comando& vincular(int posicao, const std::string& v) {
    return vincular(posicao, std::string_view(v));
  }
  Comando& vincular(int posicao, const char* v) { return vincular(posicao, std::string_view(v)); }
  Comando& vincular(int posicao, std::nullopt_t);
  template <class T>
  Comando& vincular(int posicao, const std::optional<T>& v) {
    return v ? vincular(posicao, *v) : vincular(posicao, std::nullopt);
  }

  // Binds every argument in order, starting at position 1.
  template <class... A>
  Comando& com(const A&... args) {
    int i = 0;
    (vincular(++i, args), ...);
    return *this;
  }

  // One step: true when a row is available, false when the statement is done.
  bool passo();
  // Runs to completion, ignoring rows; answers sqlite3_changes.
  int64_t executar();
  // Steps once and fails with "Query returned no rows" when there is no row.
  Comando& uma_linha();

  bool nulo(int coluna) const;
  int64_t inteiro(int coluna) const;
  double real(int coluna) const;
  std::string texto(int coluna) const;
  std::optional<int64_t> inteiro_opcional(int coluna) const;
  std::optional<std::string> texto_opcional(int coluna) const;
  // The column's text without a copy, valid until the next step or read of the same column.
  std::string_view vista(int coluna) const;
  std::optional<std::string_view> vista_opcional(int coluna) const;
  bool booleano(int coluna) const { return inteiro(coluna) != 0; }
  int colunas() const { return sqlite3_column_count(stmt_); }
  int tipo_coluna(int coluna) const { return sqlite3_column_type(stmt_, coluna); }

 private:
  friend class Banco;
  Comando(Banco& banco, sqlite3_stmt* stmt, std::string sql);
  Banco* banco_;
  sqlite3_stmt* stmt_;
  std::string sql_;
};

class Banco {
 public:
  static constexpr std::size_t capacidade_cache = 16;

  // Opens (creating when missing) read-write with URI names, no engine mutex, extended result codes
  // and a 5000 ms busy timeout. Throws Falha with the engine's message.
  static Banco abrir(const std::filesystem::path& arquivo);
  // Opens a database file that came from outside (an archive): read-write, never created, never
  // through a link, in defensive mode and without trusting its schema (its triggers, views and
  // defaults can call no function with side effects); 5000 ms busy timeout.
  static Banco abrir_externo(const std::filesystem::path& arquivo);

  Banco(Banco&& outro) noexcept;
  Banco& operator=(Banco&& outro) noexcept;
  Banco(const Banco&) = delete;
  ~Banco();

  // Runs a batch of statements in order (sqlite3_exec).
  void executar_lote(std::string_view sql);
  // Runs the pragmas that tune reading (the page cache, the memory map) here, and on every
  // read-only connection it lends afterwards.
  void ajustar(std::string_view pragmas);
  // Borrows a statement for this SQL from the cache, preparing it when needed.
  Comando preparar(std::string_view sql);

  int64_t ultimo_id() const;
  int64_t alteracoes() const;
  // The main database's data version: it changes with every commit through this connection
  // (a backup written into it included), and with another connection's at this one's next read.
  // Costs no read of the database.
  uint64_t versao_dados() const;
  bool em_transacao() const;
  // The engine's message for its last failure, or the full-disk text.
  std::string mensagem_erro() const;
  [[noreturn]] void falhar_com_erro() const;

  // Resets every idle statement of the cache, so that none holds a read of the database open.
  void comandos_reiniciar() noexcept;

  // A read-only connection on this database's file with a thread of its own, for a report whose
  // independent parts are read at once. While the caller holds this connection (the one writer,
  // under its lock) outside a transaction, both see the same committed data. Opened on first use
  // and kept, with its statement cache, its thread and that thread's memory, until this connection
  // closes; none when the database has no file or the file cannot be opened again (the caller
  // then reads everything here).
  std::optional<LeitorEmprestado> leitor_emprestar();

  sqlite3* bruto() const { return db_; }
  std::size_t cache_ocioso() const { return ociosos_.size(); }
  void fechar();

 private:
  friend class Comando;
  friend class LeitorEmprestado;
  explicit Banco(sqlite3* db);
  void devolver(std::string sql, sqlite3_stmt* stmt) noexcept;
  void esvaziar_cache() noexcept;

  sqlite3* db_ = nullptr;
  // Idle statements, most recently used first; the index maps SQL text to its entries.
  using Ocioso = std::pair<std::string, sqlite3_stmt*>;
  std::list<Ocioso> ociosos_;
  std::unordered_multimap<std::string, std::list<Ocioso>::iterator> indice_;
  std::string ajustes_;  // of ajustar
  // The idle read-only connections of leitor_emprestar.
  std::vector<std::unique_ptr<Leitor>> leitores_;
};

// A read-only connection lent by Banco::leitor_emprestar, given back when this ends (on the
// thread that borrowed it, before the lending connection closes), once its task is done.
class LeitorEmprestado {
 public:
  LeitorEmprestado(LeitorEmprestado&& outro) noexcept = default;
  LeitorEmprestado& operator=(LeitorEmprestado&&) = delete;
  ~LeitorEmprestado();

  // The connection, for use on the borrowing thread while no task runs.
  Banco& operator*() const { return conexao(); }
  Banco* operator->() const { return &conexao(); }

  // Runs `tarefa` with the connection on the connection's own thread, one task at a time; the
  // future holds its result or its failure.
  template <class F>
  auto executar(F tarefa) -> std::future<std::invoke_result_t<F&, Banco&>> {
    using R = std::invoke_result_t<F&, Banco&>;
    auto t = std::make_shared<std::packaged_task<R()>>(
        [this, tarefa = std::move(tarefa)]() mutable { return tarefa(conexao()); });
    auto futuro = t->get_future();
    enviar([t] { (*t)(); });
    return futuro;
  }

 private:
  friend class Banco;
  LeitorEmprestado(Banco& dono, std::unique_ptr<Leitor> leitor);
  Banco& conexao() const;
  void enviar(std::function<void()> tarefa);
  Banco* dono_;
  std::unique_ptr<Leitor> leitor_;
};

// A transaction that rolls back unless confirmed. BEGIN IMMEDIATE: the one connection is the only
// writer, and a command's reads must see a stable database. Opened inside another transaction it is
// a savepoint of it: its writes are undone alone, and committed only with the outer one (a server
// keeps a terminal's answer in the same transaction as the command's own writes).
class Transacao {
 public:
  explicit Transacao(Banco& banco);
  Transacao(const Transacao&) = delete;
  ~Transacao();
  void confirmar();

 private:
  Banco& banco_;
  bool aninhada_;
  bool ativa_ = true;
};

}  // namespace zantu
