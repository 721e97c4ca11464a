#include "servicos/sistema/senhas.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "nucleo/cripto.hpp"
#include "nucleo/trabalhadores.hpp"

namespace zantu {

namespace {

constexpr uint64_t vezes = 2;

// Tickets in order of arrival: ticket n runs once all but the last `vezes` before it have ended.
struct Fila {
  std::mutex mutex;
  std::condition_variable cv;
  uint64_t chegadas = 0;
  uint64_t concluidas = 0;
  std::function<void(OperacaoSenha)> observador;
};

Fila& fila() {
  static Fila f;
  return f;
}

template <class F>
auto na_vez(OperacaoSenha operacao, F&& hash) {
  Fila& f = fila();
  std::unique_lock trava(f.mutex);
  const uint64_t bilhete = f.chegadas++;
  const auto chegou = [&] { return bilhete < f.concluidas + vezes; };
  if (!chegou()) {
    trava.unlock();
    PoolTrabalhadores::esperar_fora([&] {
      std::unique_lock espera(f.mutex);
      f.cv.wait(espera, chegou);
    });
    trava.lock();
  }
  const auto observador = f.observador;
  trava.unlock();
  struct Fim {
    Fila& f;
    ~Fim() {
      {
        std::lock_guard t(f.mutex);
        ++f.concluidas;
      }
      f.cv.notify_all();
    }
  } fim{f};
  if (observador) observador(operacao);
  return hash();
}

}  // namespace

std::string senha_hash_gerar_na_vez(std::string_view senha) {
  return na_vez(OperacaoSenha::gerar, [&] { return senha_hash_gerar(senha); });
}

bool senha_conferir_na_vez(std::string_view candidata, std::string_view hash) {
  return na_vez(OperacaoSenha::conferir, [&] { return senha_conferir(candidata, hash); });
}

void senhas_observar(std::function<void(OperacaoSenha)> observador) {
  std::lock_guard trava(fila().mutex);
  fila().observador = std::move(observador);
}

std::size_t senhas_esperando() {
  Fila& f = fila();
  std::lock_guard trava(f.mutex);
  const uint64_t liberadas = f.concluidas + vezes;
  return f.chegadas > liberadas ? static_cast<std::size_t>(f.chegadas - liberadas) : 0;
}

}  // namespace zantu
