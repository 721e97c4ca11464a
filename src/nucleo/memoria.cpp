#include "nucleo/memoria.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "nucleo/plataforma.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zantu {

using Relogio = std::chrono::steady_clock;

RepousoMemoria::EmUso& RepousoMemoria::EmUso::operator=(EmUso&& outro) noexcept {
  if (this != &outro) {
    terminar();
    repouso_ = std::exchange(outro.repouso_, nullptr);
  }
  return *this;
}

void RepousoMemoria::EmUso::terminar() {
  RepousoMemoria* r = std::exchange(repouso_, nullptr);
  if (!r) return;
  bool acordar = false;
  {
    std::lock_guard trava(r->mutex_);
    acordar = --r->em_uso_ == 0 && r->pedida_;
  }
  if (acordar) r->sinal_.notify_one();
}

RepousoMemoria::RepousoMemoria(std::chrono::milliseconds repouso, Devolver devolver)
    : repouso_(repouso),
      devolver_(std::move(devolver)),
      thread_([this](std::stop_token parar) { rodar(parar); }) {}

void RepousoMemoria::liberada(std::size_t bytes) {
  if (bytes < memoria_devolucao_minima) return;
  bool acordar = false;
  {
    std::lock_guard trava(mutex_);
    ++contas_.pedidas;
    acordar = !pedida_;
    pedir_locked();
  }
  if (acordar) sinal_.notify_one();
}

void RepousoMemoria::pedir_locked() {
  ate_ = Relogio::now() + repouso_;
  pedida_ = true;
}

RepousoMemoria::EmUso RepousoMemoria::em_uso() {
  std::lock_guard trava(mutex_);
  ++em_uso_;
  return EmUso(this);
}

RepousoMemoria::Contas RepousoMemoria::contas() const {
  std::lock_guard trava(mutex_);
  Contas c = contas_;
  c.em_uso = em_uso_;
  return c;
}

void RepousoMemoria::rodar(std::stop_token parar) {
  std::unique_lock trava(mutex_);
  while (!parar.stop_requested()) {
    if (!pedida_) {
      sinal_.wait(trava, parar, [&] { return pedida_; });
    } else if (Relogio::now() < ate_) {
      // Each call while it waits moves the moment on: a burst is over only once it is quiet.
      sinal_.wait_until(trava, parar, ate_, [] { return false; });
    } else if (em_uso_ > 0) {
      sinal_.wait(trava, parar, [&] { return em_uso_ == 0; });
    } else {
      pedida_ = false;
      trava.unlock();
      const auto inicio = Relogio::now();
      const bool inteira = devolver_([this] {
        std::lock_guard t(mutex_);
        return em_uso_ == 0;
      });
      const double ms = std::chrono::duration<double, std::milli>(Relogio::now() - inicio).count();
      trava.lock();
      contas_.ultima_ms = ms;
      if (inteira) {
        ++contas_.devolucoes;
      } else {
        ++contas_.interrompidas;
        if (!pedida_) pedir_locked();
      }
    }
  }
}

namespace {

// The heaps whose tops go back. glibc hands back the top of a heap other than the first only when
// a block of 64 KiB or more of that heap is freed while its top passes the trim threshold: each
// thread whose heap did the work keeps one such block, freed at rest with the threshold at zero.
// A block costs the process two pages; it is taken again by the thread's next work. The heap of a
// thread that ends stays for the next threads: its block stays for the next hand-back.
constexpr std::size_t marca_bytes = 64 * 1024;

struct Marca;
struct Marcas {
  std::mutex mutex;
  std::vector<Marca*> com_bloco;
  std::vector<void*> de_threads_idas;
};
// Never destroyed: a thread may end after the process's statics are gone.
Marcas& marcas() {
  static auto* m = new Marcas;
  return *m;
}

struct Marca {
  std::atomic<void*> bloco = nullptr;
  ~Marca() {
    Marcas& m = marcas();
    std::lock_guard trava(m.mutex);
    if (void* b = bloco.exchange(nullptr)) {
      std::erase(m.com_bloco, this);
      m.de_threads_idas.push_back(b);
    }
  }
};
thread_local Marca marca_da_thread;

void heap_marcar() {
  Marca& marca = marca_da_thread;
  if (marca.bloco.load(std::memory_order_relaxed)) return;
  void* bloco = std::malloc(marca_bytes);
  if (!bloco) return;
  Marcas& m = marcas();
  std::lock_guard trava(m.mutex);
  marca.bloco = bloco;
  m.com_bloco.push_back(&marca);
}

// Only the hand-back's thread: blocks whose heap a hand-back stopped before.
std::vector<void*>& blocos_pendentes() {
  static std::vector<void*> b;
  return b;
}

bool heaps_devolver(const std::function<bool()>& em_repouso) {
  std::vector<void*>& blocos = blocos_pendentes();
  {
    Marcas& m = marcas();
    std::lock_guard trava(m.mutex);
    for (Marca* marca : m.com_bloco) blocos.push_back(marca->bloco.exchange(nullptr));
    m.com_bloco.clear();
    blocos.insert(blocos.end(), m.de_threads_idas.begin(), m.de_threads_idas.end());
    m.de_threads_idas.clear();
  }
#ifdef __GLIBC__
  // One heap at a time, and none once work has started again: a heap handed back is locked while
  // its pages go, and whoever works on it would wait.
  mallopt(M_TRIM_THRESHOLD, 0);
  while (!blocos.empty() && em_repouso()) {
    std::free(blocos.back());
    blocos.pop_back();
  }
  memoria_respostas_reter();
  if (!blocos.empty()) return false;
  malloc_trim(0);
#else
  (void)em_repouso;
  for (void* b : blocos) std::free(b);
  blocos.clear();
#endif
  return true;
}

RepousoMemoria& repouso_processo() {
  static RepousoMemoria r(std::chrono::seconds(1), heaps_devolver);
  return r;
}

}  // namespace

void memoria_devolver_em_repouso(std::size_t bytes) {
  if (bytes < memoria_devolucao_minima) return;
  heap_marcar();
  repouso_processo().liberada(bytes);
}

RepousoMemoria::EmUso memoria_em_uso() {
  heap_marcar();
  return repouso_processo().em_uso();
}

RepousoMemoria::Contas memoria_devolucoes() {
  return repouso_processo().contas();
}

}  // namespace zantu
