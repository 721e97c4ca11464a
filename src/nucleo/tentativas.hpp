#pragma once
// Failed logins, counted per login at a source and per source whatever the login (a source is a
// terminal's address on a server; this computer itself on the local road), in memory only. Five
// failures of one login within five minutes at a source, or twenty of any logins there, hold back
// every further attempt of that login (or of that source) at once until a wait has passed; the
// wait doubles with every failure after it, up to five minutes, and five quiet minutes after it
// forget the streak. An attempt counts only once its check has failed, so that logins sent
// together with the right password never hold each other back. A success clears that login's
// count at that source, so someone else's failures elsewhere never hold back a user, and makes the
// source one that has logged in before (the newest 1,024 such sources are kept). A source may also
// be a known computer (origem_computador), wherever it is: one that logged in before by
// construction, and whose failures count for it alone.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nucleo/datas.hpp"

namespace zantu {

class TentativasLogin {
 public:
  static constexpr std::size_t falhas_maximas = 5;
  static constexpr std::size_t falhas_maximas_origem = 20;
  static constexpr std::chrono::seconds janela{300};
  static constexpr std::chrono::seconds espera_inicial{30};
  static constexpr std::chrono::seconds espera_maxima{300};
  // Counts kept in all (a source's own and its logins'); past it the source heard from longest ago
  // is forgotten first.
  static constexpr std::size_t limite_padrao = 4096;

  explicit TentativasLogin(std::size_t limite = limite_padrao) : limite_(limite) {}
  TentativasLogin(const TentativasLogin&) = delete;
  TentativasLogin& operator=(const TentativasLogin&) = delete;

  // Whether an attempt at `agora` may be checked: refused with the seconds left to wait (rounded
  // up) while the login or the whole source is held back. Counts nothing.
  std::optional<int64_t> admitir(std::string_view origem, std::string_view login,
                                 Instante agora) const;
  // The attempt's check failed at `agora`.
  void falhou(std::string_view origem, std::string_view login, Instante agora);
  // The password was right: the login's count at that source is cleared (the source's own stays).
  void acertou(std::string_view origem, std::string_view login);
  // Some login succeeded at that source before.
  bool conhecida(std::string_view origem) const;
  // The source of a request from a known computer: never an address, so that no address shares
  // its counts.
  static std::string origem_computador(int64_t id);

  // A digest of a login as logins are compared (ASCII case ignored).
  static uint64_t login_chave(std::string_view login);
  static constexpr std::size_t conhecidas_maximo = 1024;

  std::size_t size() const { return total_; }

 private:
  // Recent failures and the hold they led to.
  struct Sequencia {
    std::vector<Instante> falhas;    // the recent ones, oldest first
    std::chrono::seconds espera{0};  // of the last hold; zero outside a streak
    Instante livre_em{};
    std::optional<int64_t> retida(Instante agora) const;
    void contar(Instante agora, std::size_t maximo);
  };
  struct Contagem {
    uint64_t login = 0;  // a digest of the login as compared (ASCII case ignored)
    Sequencia sequencia;
  };
  struct Fonte {
    std::string origem;
    Sequencia sequencia;         // every login's failures at this source
    std::list<Contagem> logins;  // the one that failed longest ago first
    std::unordered_map<uint64_t, std::list<Contagem>::iterator> por_login;
  };
  // Forgets the oldest count of the source heard from longest ago, or that source once it has
  // none; false when that would be `propria` itself.
  bool esquecer_mais_antiga(const Fonte* propria);

  std::size_t limite_;
  std::size_t total_ = 0;    // sources and their login counts
  std::list<Fonte> fontes_;  // heard from longest ago first
  std::unordered_map<std::string, std::list<Fonte>::iterator> por_origem_;
  // The sources where a login succeeded, with the order of their last success.
  std::unordered_map<std::string, uint64_t> conhecidas_;
  uint64_t sucessos_ = 0;
};

}  // namespace zantu
