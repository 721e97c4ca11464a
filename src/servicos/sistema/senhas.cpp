#include "servicos/sistema/senhas.hpp"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/trabalhadores.hpp"

namespace zantu {

namespace {

// A hash waiting for its turn, on the stack of the thread that waits.
struct Bilhete {
  bool vez = false;
  bool recusado = false;
};

struct Origem {
  std::deque<Bilhete*> esperando;  // in order of arrival
  std::size_t rodando = 0;
};

struct Fila {
  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::string, Origem, std::less<>> origens;  // those with a hash waiting or running
  std::deque<std::string> rodada;  // the sources with a hash waiting, the next turn's first
  std::size_t rodando = 0;
  std::size_t esperando = 0;
  std::function<void(OperacaoSenha, std::string_view)> observador;

  void esquecer_se_vazia(std::map<std::string, Origem, std::less<>>::iterator o) {
    if (o != origens.end() && o->second.esperando.empty() && o->second.rodando == 0) {
      origens.erase(o);
    }
  }

  // Turns for the sources in the round while places are free, one hash of each source in its turn.
  void chamar() {
    bool chamou = false;
    while (rodando < senhas_vezes && !rodada.empty()) {
      const std::string nome = std::move(rodada.front());
      rodada.pop_front();
      Origem& o = origens.find(nome)->second;
      o.esperando.front()->vez = true;
      o.esperando.pop_front();
      --esperando;
      ++o.rodando;
      ++rodando;
      if (!o.esperando.empty()) rodada.push_back(nome);
      chamou = true;
    }
    if (chamou) cv.notify_all();
  }

  // The queue is full: the source with the most waiting gives up its newest, unless that would be
  // no more than `chegando` has once its hash waits too. False when `chegando` is refused itself.
  bool abrir_lugar(const std::string& chegando) {
    auto maior = origens.end();
    for (auto it = origens.begin(); it != origens.end(); ++it) {
      if (maior == origens.end() || it->second.esperando.size() > maior->second.esperando.size()) {
        maior = it;
      }
    }
    const auto proprio = origens.find(chegando);
    const std::size_t meus = proprio == origens.end() ? 0 : proprio->second.esperando.size();
    if (maior == origens.end() || maior->second.esperando.size() <= meus + 1) return false;
    maior->second.esperando.back()->recusado = true;
    maior->second.esperando.pop_back();
    --esperando;
    if (maior->second.esperando.empty()) std::erase(rodada, maior->first);
    cv.notify_all();
    return true;
  }
};

Fila& fila() {
  static Fila f;
  return f;
}

template <class F>
auto na_vez(std::string_view origem, OperacaoSenha operacao, F&& hash) {
  Fila& f = fila();
  std::unique_lock trava(f.mutex);
  auto o = f.origens.find(origem);
  if (o != f.origens.end() && o->second.esperando.size() + o->second.rodando >= senhas_por_origem) {
    falhar(texto_senhas_ocupadas);
  }
  const std::string nome(origem);
  if (f.rodando < senhas_vezes && f.esperando == 0) {
    if (o == f.origens.end()) o = f.origens.emplace(nome, Origem{}).first;
    ++o->second.rodando;
    ++f.rodando;
  } else {
    if (f.esperando >= senhas_esperando_maximo && !f.abrir_lugar(nome)) {
      falhar(texto_senhas_ocupadas);
    }
    o = f.origens.find(origem);
    if (o == f.origens.end()) o = f.origens.emplace(nome, Origem{}).first;
    Bilhete bilhete;
    if (o->second.esperando.empty()) f.rodada.push_back(nome);
    o->second.esperando.push_back(&bilhete);
    ++f.esperando;
    const auto chegou = [&] { return bilhete.vez || bilhete.recusado; };
    trava.unlock();
    PoolTrabalhadores::esperar_fora([&] {
      std::unique_lock espera(f.mutex);
      f.cv.wait(espera, chegou);
    });
    trava.lock();
    if (bilhete.recusado) {
      f.esquecer_se_vazia(f.origens.find(origem));
      falhar(texto_senhas_ocupadas);
    }
  }
  const auto observador = f.observador;
  trava.unlock();
  struct Fim {
    Fila& f;
    std::string_view origem;
    ~Fim() {
      std::lock_guard t(f.mutex);
      const auto o = f.origens.find(origem);
      --o->second.rodando;
      --f.rodando;
      f.esquecer_se_vazia(o);
      f.chamar();
    }
  } fim{f, origem};
  if (observador) observador(operacao, origem);
  return hash();
}

}  // namespace

std::string senha_hash_gerar_na_vez(std::string_view origem, std::string_view senha) {
  return na_vez(origem, OperacaoSenha::gerar, [&] { return senha_hash_gerar(senha); });
}

bool senha_conferir_na_vez(std::string_view origem, std::string_view candidata,
                           std::string_view hash) {
  return na_vez(origem, OperacaoSenha::conferir, [&] { return senha_conferir(candidata, hash); });
}

void senhas_observar(std::function<void(OperacaoSenha, std::string_view)> observador) {
  std::lock_guard trava(fila().mutex);
  fila().observador = std::move(observador);
}

std::size_t senhas_esperando() {
  Fila& f = fila();
  std::lock_guard trava(f.mutex);
  return f.esperando;
}

}  // namespace zantu
