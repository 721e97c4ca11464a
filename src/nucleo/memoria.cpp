#include "nucleo/memoria.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zantu {

namespace {

using Relogio = std::chrono::steady_clock;
constexpr std::chrono::seconds repouso{1};

class Devolucao {
 public:
  void pedir() {
    bool acordar = false;
    {
      std::lock_guard trava(mutex_);
      ate_ = Relogio::now() + repouso;
      acordar = !pedida_;
      pedida_ = true;
    }
    if (acordar) sinal_.notify_one();
  }

 private:
  void rodar(std::stop_token parar) {
    std::unique_lock trava(mutex_);
    while (!parar.stop_requested()) {
      if (!pedida_) {
        sinal_.wait(trava, parar, [&] { return pedida_; });
      } else if (Relogio::now() < ate_) {
        // Each call while it waits moves the moment on: a burst is over only once it is quiet.
        sinal_.wait_until(trava, parar, ate_, [] { return false; });
      } else {
        pedida_ = false;
        trava.unlock();
#ifdef __GLIBC__
        malloc_trim(0);
#endif
        trava.lock();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable_any sinal_;
  bool pedida_ = false;
  Relogio::time_point ate_;
  // Last: it starts once the rest is in place and is stopped before the rest goes.
  std::jthread thread_{[this](std::stop_token parar) { rodar(parar); }};
};

}  // namespace

void memoria_devolver_em_repouso() {
  static Devolucao devolucao;
  devolucao.pedir();
}

}  // namespace zantu
