/*
 * Pairs a value with the mutex that guards it. travar, ler and escrever return an Acesso that
 * holds the lock for as long as the Acesso lives, while copiar and trocar lock only for the one
 * copy or assignment. ProtegidoLeituraEscrita lets several readers in at once and gives writers
 * exclusive access.
 */
#pragma once
// A value reachable only while its lock is held.
#include <mutex>
#include <shared_mutex>

namespace zantu {

template <class T, class Trava>
class Acesso {
 public:
  // The lock is moved in and released only when the Acesso is destroyed, so a reference kept past
  // that point is no longer guarded.
  Acesso(T& valor, Trava trava) : valor_(&valor), trava_(std::move(trava)) {}
  T& operator*() const { return *valor_; }
  T* operator->() const { return valor_; }

 private:
  T* valor_;
  Trava trava_;
};

template <class T>
class Protegido {
 public:
  Protegido() = default;
  explicit Protegido(T valor) : valor_(std::move(valor)) {}

  Acesso<T, std::unique_lock<std::mutex>> travar() {
    return {valor_, std::unique_lock<std::mutex>(mutex_)};
  }
  // A copy taken under the lock.
  T copiar() {
    std::lock_guard trava(mutex_);
    return valor_;
  }
  void trocar(T novo) {
    std::lock_guard trava(mutex_);
    valor_ = std::move(novo);
  }

 private:
  std::mutex mutex_;
  T valor_{};
};

template <class T>
class ProtegidoLeituraEscrita {
 public:
  ProtegidoLeituraEscrita() = default;
  explicit ProtegidoLeituraEscrita(T valor) : valor_(std::move(valor)) {}

  Acesso<const T, std::shared_lock<std::shared_mutex>> ler() {
    return {valor_, std::shared_lock<std::shared_mutex>(mutex_)};
  }
  Acesso<T, std::unique_lock<std::shared_mutex>> escrever() {
    return {valor_, std::unique_lock<std::shared_mutex>(mutex_)};
  }

 private:
  std::shared_mutex mutex_;
  T valor_{};
};

}  // namespace zantu
