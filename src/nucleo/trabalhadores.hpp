#pragma once
// A fixed pool of blocking workers: every business command runs on one of them, never on the thread
// that draws the window or accepts connections.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zantu {

class PoolTrabalhadores {
 public:
  explicit PoolTrabalhadores(std::size_t quantidade);
  ~PoolTrabalhadores();  // finishes the queued tasks, then joins
  PoolTrabalhadores(const PoolTrabalhadores&) = delete;

  // The task must not throw: a task that throws ends the process, like any programming error.
  void enviar(std::function<void()> tarefa);

 private:
  void trabalhar();
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> fila_;
  bool parando_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace zantu
