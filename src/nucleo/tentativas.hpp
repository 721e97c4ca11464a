#pragma once
// Failed logins, counted per login and per source (a terminal's address on a server; this computer
// itself on the local road), in memory only. After five failures within five minutes each further
// attempt is refused at once until a wait has passed; the wait doubles with every failure after it,
// up to five minutes, and five quiet minutes after it forget the streak. A success clears that
// login's count at that source, so someone else's failures elsewhere never hold back a user.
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
  static constexpr std::chrono::seconds janela{300};
  static constexpr std::chrono::seconds espera_inicial{30};
  static constexpr std::chrono::seconds espera_maxima{300};
  // Counts kept in all; past it the source heard from longest ago is forgotten first.
  static constexpr std::size_t limite_padrao = 4096;

  explicit TentativasLogin(std::size_t limite = limite_padrao) : limite_(limite) {}
  TentativasLogin(const TentativasLogin&) = delete;
  TentativasLogin& operator=(const TentativasLogin&) = delete;

  // One attempt at `agora`: counted as a failure from here on, until `acertou` says otherwise, so
  // that attempts sent together do not pass the count before their answers come. Refused with the
  // seconds left to wait (rounded up) while the login is held back at that source.
  std::optional<int64_t> admitir(std::string_view origem, std::string_view login, Instante agora);
  // The password was right: the login's count at that source is cleared.
  void acertou(std::string_view origem, std::string_view login);

  std::size_t size() const { return total_; }

 private:
  struct Contagem {
    uint64_t login = 0;              // a digest of the login as compared (ASCII case ignored)
    std::vector<Instante> falhas;    // the recent ones, oldest first, at most falhas_maximas
    std::chrono::seconds espera{0};  // of the last hold; zero outside a streak
    Instante livre_em{};
  };
  struct Fonte {
    std::string origem;
    std::list<Contagem> logins;  // the one tried longest ago first
    std::unordered_map<uint64_t, std::list<Contagem>::iterator> por_login;
  };
  static uint64_t login_chave(std::string_view login);
  // The source, now the one heard from last; created when `criar`.
  Fonte* fonte(std::string_view origem, bool criar);
  void esquecer_mais_antiga();

  std::size_t limite_;
  std::size_t total_ = 0;
  std::list<Fonte> fontes_;  // heard from longest ago first
  std::unordered_map<std::string, std::list<Fonte>::iterator> por_origem_;
};

}  // namespace zantu
