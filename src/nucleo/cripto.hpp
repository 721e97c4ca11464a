#pragma once
// libsodium behind small functions: random bytes, base64, Argon2id password hashes (PHC strings)
// and ChaCha20-Poly1305 (IETF).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

using Bytes = std::vector<unsigned char>;
using ChaveDados = std::array<unsigned char, 32>;

// Initialises libsodium once; every function below calls it.
void cripto_iniciar();

Bytes bytes_aleatorios(std::size_t n);
void bytes_aleatorios(unsigned char* destino, std::size_t n);

// Standard alphabet with "=" padding.
std::string base64_codificar(const unsigned char* dados, std::size_t n);
inline std::string base64_codificar(const Bytes& b) {
  return base64_codificar(b.data(), b.size());
}
// Strict: the whole text must be canonical padded base64; nullopt otherwise.
std::optional<Bytes> base64_decodificar(std::string_view texto);

// Lower-case hexadecimal, two digits per byte.
std::string hex_minusculo(const unsigned char* dados, std::size_t n);

// Argon2id v19, m=19456 KiB, t=2, p=1, 16-byte salt, 32-byte output, as a PHC string.
std::string senha_hash_gerar(std::string_view senha);
// False for a mismatch and for any text that is not a readable Argon2 PHC string.
bool senha_conferir(std::string_view candidata, std::string_view hash);

inline constexpr std::size_t cifra_nonce_bytes = 12;
inline constexpr std::size_t cifra_tag_bytes = 16;
// nonce ‖ ciphertext ‖ tag, with a fresh random nonce.
Bytes cifrar(const ChaveDados& chave, std::string_view claro);
// nullopt when the tag does not verify (wrong key or altered data).
std::optional<std::string> decifrar(const ChaveDados& chave, const Bytes& selado);

// Overwrites the buffer with zeros (not optimised away) and clears it.
void memoria_apagar(std::string& s);
void memoria_apagar(Bytes& b);

}  // namespace zantu
