/*
 * Runs submitted tasks on threads that share one queue under mutex_. pendentes_ mirrors the
 * queue's length, so one worker at a time can poll without the lock while the rest sleep on cv_. A
 * task about to block calls esperar_fora, which lends its thread's place: ceder replaces it, and
 * afterwards retomar marks one thread as spare, which the next worker to loop parks. The
 * destructor wakes every thread and joins them until none is left.
 */
#include "nucleo/trabalhadores.hpp"

namespace zantu {

void pausa_cpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

namespace {
// Set by trabalhar and null on other threads, for which esperar_fora just waits.
thread_local PoolTrabalhadores* pool_da_thread = nullptr;
}  // namespace

PoolTrabalhadores::PoolTrabalhadores(std::size_t quantidade) {
  threads_.reserve(quantidade);
  for (std::size_t i = 0; i < quantidade; ++i) threads_.emplace_back([this] { trabalhar(); });
}

PoolTrabalhadores::~PoolTrabalhadores() {
  {
    std::lock_guard trava(mutex_);
    parando_ = true;
  }
  cv_.notify_all();
  cv_estacionados_.notify_all();
  // A task still running may lend its place meanwhile, which starts a thread.
  for (;;) {
    std::thread t;
    {
      std::lock_guard trava(mutex_);
      if (threads_.empty()) break;
      t = std::move(threads_.back());
      threads_.pop_back();
    }
    // Joined outside the lock so running tasks can still take it.
    t.join();
  }
}

void PoolTrabalhadores::esperar_fora(const std::function<void()>& esperar) {
  PoolTrabalhadores* pool = pool_da_thread;
  if (!pool) return esperar();
  struct Devolucao {
    PoolTrabalhadores* pool;
    // Runs even when esperar throws, so the lent place is always given back.
    ~Devolucao() { pool->retomar(); }
  };
  pool->ceder();
  const Devolucao devolucao{pool};
  esperar();
}

void PoolTrabalhadores::ceder() {
  std::lock_guard trava(mutex_);
  if (sobra_.load(std::memory_order_relaxed) > 0) {
    // A thread due to park keeps working instead.
    sobra_.fetch_sub(1, std::memory_order_relaxed);
  } else if (estacionados_ > chamados_) {
    ++chamados_;
    cv_estacionados_.notify_one();
  } else {
    threads_.emplace_back([this] { trabalhar(); });
  }
}

void PoolTrabalhadores::retomar() {
  // One thread too many now works, and the next worker to check in trabalhar parks.
  sobra_.fetch_add(1, std::memory_order_relaxed);
}

bool PoolTrabalhadores::estacionar() {
  std::unique_lock trava(mutex_);
  // Checked again under the lock, since ceder may have taken the spare back.
  if (sobra_.load(std::memory_order_relaxed) == 0) return true;
  sobra_.fetch_sub(1, std::memory_order_relaxed);
  ++estacionados_;
  cv_estacionados_.wait(trava, [this] { return parando_ || chamados_ > 0; });
  --estacionados_;
  // Woken by stopping with no call, so the thread ends.
  if (chamados_ == 0) return false;
  --chamados_;
  return true;
}

void PoolTrabalhadores::enviar(std::function<void()> tarefa) {
  bool acordar = false;
  {
    std::lock_guard trava(mutex_);
    fila_.push_back(std::move(tarefa));
    pendentes_.fetch_add(1, std::memory_order_release);
    // The spinning worker takes one task by itself, so a sleeper is woken only when none spins or
    // more than one task waits.
    acordar = dormindo_ > 0 && (!girando_.load(std::memory_order_acquire) || fila_.size() > 1);
  }
  if (acordar) cv_.notify_one();
}

bool PoolTrabalhadores::pegar(std::function<void()>& tarefa) {
  std::lock_guard trava(mutex_);
  if (fila_.empty()) return false;
  tarefa = std::move(fila_.front());
  fila_.pop_front();
  pendentes_.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

void PoolTrabalhadores::trabalhar() {
  pool_da_thread = this;
  for (;;) {
    if (sobra_.load(std::memory_order_relaxed) > 0 && !estacionar()) return;
    std::function<void()> tarefa;
    bool pegou = false;
    bool esperado = false;
    // Only one worker spins at a time; the rest sleep at once.
    if (girando_.compare_exchange_strong(esperado, true, std::memory_order_acq_rel)) {
      const auto limite = std::chrono::steady_clock::now() + espera_ativa;
      while (!pegou && std::chrono::steady_clock::now() < limite) {
        if (pendentes_.load(std::memory_order_acquire) > 0) {
          pegou = pegar(tarefa);
        } else {
          pausa_cpu();
        }
      }
      girando_.store(false, std::memory_order_release);
    }
    if (!pegou) {
      std::unique_lock trava(mutex_);
      ++dormindo_;
      cv_.wait(trava, [this] { return parando_ || !fila_.empty(); });
      --dormindo_;
      // The queue is empty here only when stopping, so tasks still queued run before the workers
      // exit.
      if (fila_.empty()) return;
      tarefa = std::move(fila_.front());
      fila_.pop_front();
      pendentes_.fetch_sub(1, std::memory_order_relaxed);
    }
    // More work waiting than this worker can take: wake another.
    if (pendentes_.load(std::memory_order_acquire) > 0) cv_.notify_one();
    tarefa();
  }
}

}  // namespace zantu
