#pragma once
// Password hashes and checks in turns: each takes 19 MiB and tens of milliseconds of a core, so at
// most two run at once in the whole process and the others wait their turn in the order they came,
// holding nothing (a worker of a pool lends its place meanwhile). None runs under a lock.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace zantu {

std::string senha_hash_gerar_na_vez(std::string_view senha);
bool senha_conferir_na_vez(std::string_view candidata, std::string_view hash);

// A hash of a text nobody knows, with the settings of every password's: an unknown login is
// checked against it, so that its answer takes as long as a known login's.
inline constexpr std::string_view hash_ficticio =
    "$argon2id$v=19$m=19456,t=2,p=1$p+VHoyEJzw4eee0Ke6aJQg$"
    "E30GYrDkYIye9NhQ1GZQR9/Dk6YV6a8QtYA5wcg2ruQ";

// For tests: called in each hash's turn just before it runs (null: nobody), and how many wait for
// a turn now.
enum class OperacaoSenha { gerar, conferir };
void senhas_observar(std::function<void(OperacaoSenha)> observador);
std::size_t senhas_esperando();

}  // namespace zantu
