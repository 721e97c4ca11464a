#include "nucleo/trabalhadores.hpp"

namespace zantu {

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
  {
    std::lock_guard trava(mutex_);
    fila_.push_back(std::move(tarefa));
  }
  cv_.notify_one();
}

void PoolTrabalhadores::trabalhar() {
  for (;;) {
    std::function<void()> tarefa;
    {
      std::unique_lock trava(mutex_);
      cv_.wait(trava, [this] { return parando_ || !fila_.empty(); });
      if (fila_.empty()) return;
      tarefa = std::move(fila_.front());
      fila_.pop_front();
    }
    tarefa();
  }
}

}  // namespace zantu
