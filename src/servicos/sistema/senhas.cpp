#include "servicos/sistema/senhas.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/tentativas.hpp"
#include "nucleo/trabalhadores.hpp"

namespace zantu {

namespace {

using Tempo = std::chrono::steady_clock::time_point;

// A hash waiting for its turn, on the stack of the thread that waits.
struct Bilhete {
  bool vez = false;
  bool recusado = false;
  std::optional<uint64_t> login;  // held to the login's rate
  bool conhecida = false;
};

struct Origem {
  std::deque<Bilhete*> esperando;  // in order of arrival
  std::size_t rodando = 0;
  // Per login held to the rate, this source's checks of it waiting.
  std::unordered_map<uint64_t, std::size_t> por_login;
};

// Kept per login in all: past it, the logins whose moment has come are forgotten.
constexpr std::size_t ritmos_maximo = 4096;

struct Fila {
  std::mutex mutex;
  std::condition_variable cv;
  std::map<std::string, Origem, std::less<>> origens;  // those with a hash waiting or running
  std::deque<std::string> rodada;  // the sources with a hash waiting, the next turn's first
  std::size_t rodando = 0;
  std::size_t esperando = 0;
  std::function<void(OperacaoSenha, std::string_view)> observador;
  std::function<Tempo()> relogio;
  // Per login held to the rate, the moment from which its next check may run ahead of the rate's
  // burst (the "theoretical arrival time" of a cell rate): a check at `agora` runs while that
  // moment is at most the burst's length after it.
  std::unordered_map<uint64_t, Tempo> ritmos;
  // The nearest moment a check waiting for its login's rate may run; none when none waits so.
  std::optional<Tempo> proximo;
  // Per login held to the rate, its checks waiting in the queue.
  std::unordered_map<uint64_t, std::size_t> esperando_login;

  Tempo agora() const { return relogio ? relogio() : std::chrono::steady_clock::now(); }

  void esquecer_se_vazia(std::map<std::string, Origem, std::less<>>::iterator o) {
    if (o != origens.end() && o->second.esperando.empty() && o->second.rodando == 0) {
      origens.erase(o);
    }
  }

  // Whether a check of this login may run at `t`; when it may not, the moment it may.
  std::optional<Tempo> retido(uint64_t login, Tempo t) const {
    const auto it = ritmos.find(login);
    if (it == ritmos.end()) return std::nullopt;
    const Tempo folga = t + senhas_intervalo_login * (senhas_rajada_login - 1);
    if (it->second <= folga) return std::nullopt;
    return it->second - senhas_intervalo_login * (senhas_rajada_login - 1);
  }
  void tomar(uint64_t login, Tempo t) {
    if (ritmos.size() >= ritmos_maximo)
      std::erase_if(ritmos, [&](const auto& r) { return r.second <= t; });
    Tempo& em = ritmos.try_emplace(login, t).first->second;
    em = std::max(em, t) + senhas_intervalo_login;
  }
  // Whether a check of this login arriving now from `origem` would wait past
  // senhas_espera_login_maxima for its moment, behind those of the same login other sources have
  // waiting (a source's own checks sent together wait in its own turns: right passwords give their
  // moments back).
  bool longe(uint64_t login, Tempo t, const Origem* origem) const {
    const auto it = ritmos.find(login);
    const auto e = esperando_login.find(login);
    std::size_t outros = e == esperando_login.end() ? 0 : e->second;
    if (origem) {
      if (const auto p = origem->por_login.find(login); p != origem->por_login.end()) {
        outros -= p->second;
      }
    }
    const Tempo depois = std::max(it == ritmos.end() ? t : it->second, t) +
                         senhas_intervalo_login * static_cast<int64_t>(outros);
    return depois - senhas_intervalo_login * (senhas_rajada_login - 1) >
           t + senhas_espera_login_maxima;
  }
  // A check held to its login's rate comes to wait in the queue, or leaves it (its turn came, or
  // it was refused).
  void entrar(const Bilhete& b, Origem& o) {
    if (!b.login || b.conhecida) return;
    ++esperando_login[*b.login];
    ++o.por_login[*b.login];
  }
  void sair(const Bilhete& b, Origem& o) {
    if (!b.login || b.conhecida) return;
    for (auto* contagem : {&esperando_login, &o.por_login}) {
      if (const auto e = contagem->find(*b.login); e != contagem->end() && --e->second == 0) {
        contagem->erase(e);
      }
    }
  }
  // A right password: its check gives its moment back.
  void devolver(uint64_t login) {
    if (const auto it = ritmos.find(login); it != ritmos.end())
      it->second -= senhas_intervalo_login;
  }
  // Whether the bilhete may take a turn now, its moment taken from the rate when it may.
  bool livre(Bilhete& b, Tempo t) {
    if (!b.login || b.conhecida) return true;
    if (const auto em = retido(*b.login, t)) {
      if (!proximo || *em < *proximo) proximo = *em;
      return false;
    }
    tomar(*b.login, t);
    return true;
  }

  // Turns while places are free, one hash of each source in its turn: first the sources whose next
  // hash comes from a computer that logged in before, then the others in their order; a source
  // whose next check waits for its login's rate is passed over until its moment.
  void chamar() {
    bool chamou = false;
    const Tempo t = agora();
    proximo.reset();
    while (rodando < senhas_vezes && !rodada.empty()) {
      auto escolhida = std::find_if(rodada.begin(), rodada.end(), [&](const std::string& nome) {
        return origens.find(nome)->second.esperando.front()->conhecida;
      });
      if (escolhida == rodada.end()) {
        escolhida = std::find_if(rodada.begin(), rodada.end(), [&](const std::string& nome) {
          return livre(*origens.find(nome)->second.esperando.front(), t);
        });
      }
      if (escolhida == rodada.end()) break;
      const std::string nome = std::move(*escolhida);
      rodada.erase(escolhida);
      Origem& o = origens.find(nome)->second;
      o.esperando.front()->vez = true;
      sair(*o.esperando.front(), o);
      o.esperando.pop_front();
      --esperando;
      ++o.rodando;
      ++rodando;
      if (!o.esperando.empty()) rodada.push_back(nome);
      chamou = true;
    }
    // Those waiting for a login's moment learn when it comes.
    if (chamou || proximo) cv.notify_all();
  }

  // The queue is full: the source with the most waiting gives up its newest, unless that would be
  // no more than `chegando` has once its hash waits too; for a computer that logged in before, any
  // other source gives up its newest of a computer that did not. False when `chegando` is refused.
  bool abrir_lugar(const std::string& chegando, bool conhecida) {
    auto maior = origens.end();
    for (auto it = origens.begin(); it != origens.end(); ++it) {
      if (it->second.esperando.empty() || it->second.esperando.back()->conhecida) continue;
      if (maior == origens.end() || it->second.esperando.size() > maior->second.esperando.size()) {
        maior = it;
      }
    }
    const auto proprio = origens.find(chegando);
    const std::size_t meus = proprio == origens.end() ? 0 : proprio->second.esperando.size();
    if (maior == origens.end() || (!conhecida && maior->second.esperando.size() <= meus + 1)) {
      return false;
    }
    maior->second.esperando.back()->recusado = true;
    sair(*maior->second.esperando.back(), maior->second);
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
auto na_vez(std::string_view origem, OperacaoSenha operacao, const LoginNaVez& login, F&& hash) {
  Fila& f = fila();
  std::unique_lock trava(f.mutex);
  auto o = f.origens.find(origem);
  if (o != f.origens.end() && o->second.esperando.size() + o->second.rodando >= senhas_por_origem) {
    falhar(texto_senhas_ocupadas);
  }
  const std::string nome(origem);
  Bilhete bilhete;
  bilhete.conhecida = login.conhecida;
  if (!login.login.empty()) bilhete.login = TentativasLogin::login_chave(login.login);
  if (f.rodando < senhas_vezes && f.esperando == 0 && f.livre(bilhete, f.agora())) {
    if (o == f.origens.end()) o = f.origens.emplace(nome, Origem{}).first;
    ++o->second.rodando;
    ++f.rodando;
  } else {
    const bool limitado = bilhete.login && !bilhete.conhecida;
    // Past a short wait for its login's moment it is refused at once: a flood of guesses of one
    // login never holds the queue, nor the connections that carry them.
    if (limitado &&
        f.longe(*bilhete.login, f.agora(), o == f.origens.end() ? nullptr : &o->second)) {
      falhar(texto_senhas_ritmo);
    }
    if (f.esperando >= senhas_esperando_maximo && !f.abrir_lugar(nome, bilhete.conhecida)) {
      falhar(texto_senhas_ocupadas);
    }
    o = f.origens.find(origem);
    if (o == f.origens.end()) o = f.origens.emplace(nome, Origem{}).first;
    f.entrar(bilhete, o->second);
    if (o->second.esperando.empty()) f.rodada.push_back(nome);
    o->second.esperando.push_back(&bilhete);
    ++f.esperando;
    // It may go at once: a computer that logged in before, a moment come.
    f.chamar();
    const auto chegou = [&] { return bilhete.vez || bilhete.recusado; };
    trava.unlock();
    PoolTrabalhadores::esperar_fora([&] {
      std::unique_lock espera(f.mutex);
      while (!chegou()) {
        // A check waiting for its login's moment is let through by whoever waits when it comes.
        if (f.proximo && !f.relogio) {
          if (!f.cv.wait_until(espera, *f.proximo, chegou)) f.chamar();
        } else {
          f.cv.wait(espera);
          if (f.relogio && f.proximo && f.agora() >= *f.proximo) f.chamar();
        }
      }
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
  return hash(bilhete);
}

}  // namespace

std::string senha_hash_gerar_na_vez(std::string_view origem, std::string_view senha) {
  return na_vez(origem, OperacaoSenha::gerar, {},
                [&](const Bilhete&) { return senha_hash_gerar(senha); });
}

bool senha_conferir_na_vez(std::string_view origem, std::string_view candidata,
                           std::string_view hash, const LoginNaVez& login) {
  return na_vez(origem, OperacaoSenha::conferir, login, [&](const Bilhete& b) {
    const bool certa = senha_conferir(candidata, hash);
    // Given back before the next turn is called, so that the next right password runs at once.
    if (certa && b.login && !b.conhecida) {
      std::lock_guard t(fila().mutex);
      fila().devolver(*b.login);
    }
    return certa;
  });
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

void senhas_relogio(std::function<Tempo()> relogio) {
  Fila& f = fila();
  {
    std::lock_guard trava(f.mutex);
    f.relogio = std::move(relogio);
    // The moments of the rates belong to the clock they were taken on.
    f.ritmos.clear();
    f.esperando_login.clear();
    f.chamar();
  }
  f.cv.notify_all();
}

void senhas_relogio_mudou() {
  Fila& f = fila();
  {
    std::lock_guard trava(f.mutex);
    f.chamar();
  }
  f.cv.notify_all();
}

}  // namespace zantu
