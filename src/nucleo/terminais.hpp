#pragma once
// The server's sessions of its terminals and its registry of the terminals that reach it, in memory
// only. Any caller on the shop's network can name a new terminal with every request and no login,
// and one user can log in under as many terminal ids as he likes, while a shop has a handful of
// computers: both are bounded, and neither is ever scanned whole to serve one request.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nucleo/sessao.hpp"

namespace zantu {

// A session a server keeps for a terminal's token.
struct SessaoServidor {
  Sessao sessao;
  std::string terminal_id;
  // A digest of the user's password hash at login: a changed password ends the session.
  std::string selo;
  // Why the session ended (the user deactivated, his profile or password changed), kept until its
  // terminal comes back with it and is told.
  std::optional<std::string> fim;
};

// The sessions by token, bounded per user and in all: each login makes one, and a terminal keeps
// only its last, so a user holds a few while he works at a few terminals. Past his own bound a
// user's session unused longest ends; past the bound in all, the session unused longest of the user
// who holds the most ends. One user's logins, under any terminal ids, thus never end another
// user's session while his own are many. Which terminals hold a session is known per terminal.
class SessoesServidor {
 public:
  static constexpr std::size_t limite_padrao = 512;
  static constexpr std::size_t por_usuario_padrao = 16;
  explicit SessoesServidor(std::size_t limite = limite_padrao,
                           std::size_t por_usuario = por_usuario_padrao)
      : limite_(limite), por_usuario_(por_usuario) {}
  SessoesServidor(const SessoesServidor&) = delete;
  SessoesServidor& operator=(const SessoesServidor&) = delete;

  // A new session, the one used last.
  void emplace(const std::string& token, SessaoServidor sessao);
  // The session of the token, counted as used now; null when there is none.
  SessaoServidor* usar(const std::string& token);
  // The same without counting a use.
  SessaoServidor* achar(const std::string& token);
  void erase(const std::string& token);
  void clear();

  std::size_t size() const { return sessoes_.size(); }
  bool empty() const { return sessoes_.empty(); }
  const SessaoServidor& at(const std::string& token) const { return sessoes_.at(token).sessao; }
  // How many sessions the terminal holds, ended ones included.
  std::size_t quantas_de(const std::string& terminal) const;
  // The terminal's first session in login order that has not ended; null when none.
  const SessaoServidor* em_uso_de(const std::string& terminal) const;
  void para_cada(
      const std::function<void(const std::string& token, const SessaoServidor&)>& f) const;

  // The terminals that began holding a session or ceased to since the last call; `todos` when any
  // terminal may have (every session ended at once, or too many changes to list).
  struct Mudancas {
    std::vector<std::string> terminais;
    bool todos = false;
  };
  Mudancas mudancas_tomar();

 private:
  struct Entrada {
    SessaoServidor sessao;
    uint64_t uso = 0;  // the order of the uses: used longest ago is smallest
  };
  // A user's place in the order of ending past the bound in all: the most sessions first, then the
  // one whose session unused longest was used earliest.
  struct Vez {
    std::size_t quantas = 0;
    uint64_t uso_mais_antigo = 0;
    int64_t usuario = 0;
    bool operator<(const Vez& o) const {
      if (quantas != o.quantas) return quantas > o.quantas;
      if (uso_mais_antigo != o.uso_mais_antigo) return uso_mais_antigo < o.uso_mais_antigo;
      return usuario < o.usuario;
    }
  };
  using PorUso = std::map<uint64_t, std::string>;  // a user's tokens by their last use
  Vez vez_de(int64_t usuario, const PorUso& tokens) const;
  void mudou(const std::string& terminal);

  std::size_t limite_;
  std::size_t por_usuario_;
  uint64_t proximo_uso_ = 0;
  std::unordered_map<std::string, Entrada> sessoes_;
  std::unordered_map<int64_t, PorUso> de_usuario_;
  std::set<Vez> vezes_;
  std::unordered_map<std::string, std::vector<std::string>> de_terminal_;  // tokens, oldest first
  Mudancas mudancas_;
};

// What a server knows of a terminal from its last admitted request.
struct TerminalRegistro {
  std::string nome;
  std::string ip;
  std::string versao;
  std::string visto_em;           // local date and time, "YYYY-MM-DD HH:MM:SS"
  int64_t visto_em_segundos = 0;  // the same instant, for the "active" test
};

// 16 lower-case hexadecimal characters, as a terminal makes its id.
bool terminal_id_valido(std::string_view id);
inline constexpr const char* texto_terminal_invalido =
    "Identificação de terminal inválida: deve ter 16 caracteres hexadecimais minúsculos.";

// The registry holds only ids of the form the program sends and is bounded. A terminal that holds
// a session is never shed: past the bound a new terminal takes the place of the one seen longest
// ago that holds no session and runs no request, else of the one seen longest ago that holds no
// session; when every terminal holds a session, the new one is not recorded (which the bound on
// the sessions keeps from happening).
class RegistroTerminais {
 public:
  static constexpr std::size_t limite_padrao = 1024;
  explicit RegistroTerminais(std::size_t limite = limite_padrao) : limite_(limite) {}

  // Records a request of the terminal in place of what was known of it, and counts it as running
  // until `concluir`. Which terminals hold a session is taken from `sessoes` (their changes since
  // the last call). False when the terminal could not be recorded.
  bool registrar(const std::string& id, TerminalRegistro registro, SessoesServidor& sessoes);
  // The terminal's request recorded by `registrar` has ended.
  void concluir(const std::string& id);

  std::size_t size() const { return entradas_.size(); }
  bool empty() const { return entradas_.empty(); }
  bool contains(const std::string& id) const { return entradas_.contains(id); }
  // By id.
  void para_cada(
      const std::function<void(const std::string& id, const TerminalRegistro&)>& f) const;

 private:
  struct Entrada {
    TerminalRegistro registro;
    uint64_t visto = 0;  // the order of the requests: seen longest ago is smallest
    int em_curso = 0;
    bool com_sessao = false;
  };
  // The queue of shedding the entry belongs to; none for one with a session.
  std::map<uint64_t, std::string>* fila(const Entrada& e);
  void retirar(const Entrada& e);
  void colocar(const std::string& id, const Entrada& e);
  void sessoes_acompanhar(SessoesServidor& sessoes);
  bool abrir_vaga();

  std::size_t limite_;
  uint64_t proximo_visto_ = 0;
  std::map<std::string, Entrada> entradas_;
  std::map<uint64_t, std::string> livres_;    // no session, no request running
  std::map<uint64_t, std::string> ocupados_;  // no session, a request running
};

// Fewer terminals can hold a session than the registry holds: a new terminal always finds a place.
static_assert(SessoesServidor::limite_padrao < RegistroTerminais::limite_padrao);

}  // namespace zantu
