#include "nucleo/trabalhadores.hpp"

namespace zantu {

void pausa_cpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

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
  for (auto& t : threads_) t.join();
}

void PoolTrabalhadores::enviar(std::function<void()> tarefa) {
  bool acordar = false;
  {
    std::lock_guard trava(mutex_);
    fila_.push_back(std::move(tarefa));
    pendentes_.fetch_add(1, std::memory_order_release);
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
  for (;;) {
    std::function<void()> tarefa;
    bool pegou = false;
    bool esperado = false;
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
