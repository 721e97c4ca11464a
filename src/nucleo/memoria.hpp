#pragma once
// Memory handed back once a burst of work is over. The process keeps up to 32 MiB free at the top
// of each thread's heap for its next large answers (memoria_respostas_reter): while work goes on,
// nothing of it goes back. Once the work comes to rest, what every heap holds free goes back to
// the system, the tops of the heaps of the threads that did the work included.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>
#include <utility>

namespace zantu {

// Freed memory below this asks for nothing: small requests never pay for a hand-back. A burst of
// answers below it leaves at most a few times its size in each worker's heap.
inline constexpr std::size_t memoria_devolucao_minima = 256 * 1024;

// When the hand-back runs: `repouso` after the last large piece of memory was freed, once no work
// is under way. Its work runs on a thread of its own.
class RepousoMemoria {
 public:
  // Work under way, from when it starts until what it made is freed (a request, until its answer
  // has been written): while one lives, nothing is handed back. It may end on another thread.
  class EmUso {
   public:
    EmUso() = default;
    EmUso(EmUso&& outro) noexcept : repouso_(std::exchange(outro.repouso_, nullptr)) {}
    EmUso& operator=(EmUso&& outro) noexcept;
    ~EmUso() { terminar(); }
    void terminar();

   private:
    friend class RepousoMemoria;
    explicit EmUso(RepousoMemoria* r) : repouso_(r) {}
    RepousoMemoria* repouso_ = nullptr;
  };

  // `devolver` hands the memory back; it asks `em_repouso` between its steps and stops, answering
  // false, once work has started again: the hand-back is then asked again.
  using Devolver = std::function<bool(const std::function<bool()>& em_repouso)>;
  RepousoMemoria(std::chrono::milliseconds repouso, Devolver devolver);
  RepousoMemoria(const RepousoMemoria&) = delete;

  // `bytes` of memory were freed: from memoria_devolucao_minima up, the hand-back is asked.
  void liberada(std::size_t bytes);
  EmUso em_uso();

  struct Contas {
    uint64_t pedidas = 0;        // calls of liberada that asked for the hand-back
    uint64_t devolucoes = 0;     // hand-backs run to the end
    uint64_t interrompidas = 0;  // hand-backs stopped by work that started
    double ultima_ms = 0;        // how long the last hand-back took
    std::size_t em_uso = 0;      // work under way now
  };
  Contas contas() const;

 private:
  void rodar(std::stop_token parar);
  void pedir_locked();

  const std::chrono::milliseconds repouso_;
  const Devolver devolver_;
  mutable std::mutex mutex_;
  std::condition_variable_any sinal_;
  bool pedida_ = false;
  std::chrono::steady_clock::time_point ate_;
  std::size_t em_uso_ = 0;
  Contas contas_;
  // Last: it starts once the rest is in place and is stopped before the rest goes.
  std::jthread thread_;
};

// The process's hand-back: a second after the last large piece of memory was freed (from any
// thread), and once no work is under way, the free memory of every heap goes back to the system.
// Also the heap of the calling thread is one whose top goes back.
void memoria_devolver_em_repouso(std::size_t bytes);
// Work of the process under way on the calling thread: its heap is one whose top goes back at
// rest, and nothing goes back while the work lives.
RepousoMemoria::EmUso memoria_em_uso();
RepousoMemoria::Contas memoria_devolucoes();

}  // namespace zantu
