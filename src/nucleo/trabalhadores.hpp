#pragma once
// A fixed pool of blocking workers: every business command runs on one of them, never on the thread
// that draws the window or accepts connections.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zantu {

// A short busy wait before sleeping: a command usually follows another within microseconds, and
// waking a sleeping thread costs more than the command itself.
inline constexpr auto espera_ativa = std::chrono::microseconds(200);
// Within the busy wait, the first stretch only pauses the core: giving it up (a system call) costs
// more than the answer of a short command takes to come.
inline constexpr auto espera_curta = std::chrono::microseconds(20);
void pausa_cpu();

class PoolTrabalhadores {
 public:
  explicit PoolTrabalhadores(std::size_t quantidade);
  ~PoolTrabalhadores();  // finishes the queued tasks, then joins
  PoolTrabalhadores(const PoolTrabalhadores&) = delete;

  // The task must not throw: a task that throws ends the process, like any programming error.
  void enviar(std::function<void()> tarefa);

  // For a task that waits long for something that is not the pool's work (a turn to hash a
  // password): while `esperar` runs, another thread of the pool's takes the task's place at the
  // queue, so that the tasks behind it do not wait too. Outside a pool it just runs `esperar`.
  static void esperar_fora(const std::function<void()>& esperar);

 private:
  void trabalhar();
  bool pegar(std::function<void()>& tarefa);
  void ceder();
  void retomar();
  // For a thread past the pool's number while a lent place came back: waits until a place is lent
  // again. False when the pool is ending.
  bool estacionar();

  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> fila_;
  std::atomic<std::size_t> pendentes_ = 0;
  // At most one idle worker waits busily; the others sleep, so they never fight over the queue.
  std::atomic<bool> girando_ = false;
  std::size_t dormindo_ = 0;
  bool parando_ = false;
  // Threads past the pool's number, parked, and how many of them are called back.
  std::size_t estacionados_ = 0;
  std::size_t chamados_ = 0;
  std::condition_variable cv_estacionados_;
  // Threads that are to park: a place lent came back.
  std::atomic<std::size_t> sobra_ = 0;
  std::vector<std::thread> threads_;
};

// A one-shot answer handed from a worker to a waiting thread.
template <class T>
class Entrega {
 public:
  void entregar(T valor) {
    valor_ = std::move(valor);
    pronto_.store(true, std::memory_order_release);
    pronto_.notify_one();
  }
  T esperar() {
    const auto inicio = std::chrono::steady_clock::now();
    while (!pronto_.load(std::memory_order_acquire)) {
      const auto passado = std::chrono::steady_clock::now() - inicio;
      if (passado < espera_curta) {
        pausa_cpu();
      } else if (passado < espera_ativa) {
        std::this_thread::yield();
      } else {
        pronto_.wait(false, std::memory_order_acquire);
      }
    }
    return std::move(valor_);
  }

 private:
  std::atomic<bool> pronto_ = false;
  T valor_{};
};

}  // namespace zantu
