#pragma once
// Password hashes and checks in turns: each takes 19 MiB and tens of milliseconds of a core, so at
// most two run at once in the whole process and the others wait, holding nothing (a worker of a
// pool lends its place meanwhile). None runs under a lock. The turns go round the sources (a
// terminal's address on a server; this computer itself on the local road) one hash each, so that
// however many one source sends, another's waits for at most one hash of each source before it.
// A source has a share of the queue, and the queue a bound: past them a hash is refused. The checks
// of one login from sources that never logged in are held, all sources together, to a rate a person
// could type: one beyond it waits in the queue for its moment while others take their turns (past a
// second of that wait it is refused at once), and a right password gives its moment back, so that
// right passwords sent together never wait for it.
// A source that logged in before is never held to that rate, and its checks take their turns before
// the others'.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zantu {

inline constexpr std::size_t senhas_vezes = 2;
// Hashes of one source waiting or running; the terminals of a load test share an address.
inline constexpr std::size_t senhas_por_origem = 32;
// Hashes waiting in all; past it the source with the most waiting gives up its newest.
inline constexpr std::size_t senhas_esperando_maximo = 256;

inline constexpr const char* texto_senhas_ocupadas =
    "Há muitas senhas para conferir agora. Aguarde alguns segundos e tente de novo.";

// Checks of one login from sources that never logged in: two a second, and five at once after a
// quiet moment.
inline constexpr std::chrono::milliseconds senhas_intervalo_login{500};
inline constexpr int senhas_rajada_login = 5;
// A check that would wait longer for its login's moment is refused at once, with this text.
inline constexpr std::chrono::milliseconds senhas_espera_login_maxima{1000};
inline constexpr const char* texto_senhas_ritmo =
    "Muitas tentativas de entrada com este usuário agora. Aguarde alguns segundos e tente de novo.";

// The login a check is for, when its checks are held to that rate, and whether its source logged in
// before (free of the rate, and first in the queue).
struct LoginNaVez {
  std::string_view login;  // empty: a check of no login's rate (a user's own password change)
  bool conhecida = false;
};

// Failing with texto_senhas_ocupadas when no place is left for the source.
std::string senha_hash_gerar_na_vez(std::string_view origem, std::string_view senha);
bool senha_conferir_na_vez(std::string_view origem, std::string_view candidata,
                           std::string_view hash, const LoginNaVez& login = {});

// A hash of a text nobody knows, with the settings of every password's: an unknown login is
// checked against it, so that its answer takes as long as a known login's.
inline constexpr std::string_view hash_ficticio =
    "$argon2id$v=19$m=19456,t=2,p=1$p+VHoyEJzw4eee0Ke6aJQg$"
    "E30GYrDkYIye9NhQ1GZQR9/Dk6YV6a8QtYA5wcg2ruQ";

// For tests: called in each hash's turn just before it runs (null: nobody), with its source, and
// how many wait for a turn now.
enum class OperacaoSenha { gerar, conferir };
void senhas_observar(std::function<void(OperacaoSenha, std::string_view origem)> observador);
std::size_t senhas_esperando();
// For tests: the clock of the logins' rate (null: the steady clock). A check waiting for its moment
// then waits until senhas_relogio_mudou, and looks at the clock again. Either way the rates start
// afresh.
void senhas_relogio(std::function<std::chrono::steady_clock::time_point()> relogio);
void senhas_relogio_mudou();

}  // namespace zantu
