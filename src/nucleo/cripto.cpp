/*
 * Wraps libsodium, and each entry point first calls cripto_iniciar, which runs sodium_init once
 * per process. Base64 decoding accepts only canonical text: it re-encodes the result and compares.
 * Password hashes are Argon2id PHC strings. Sealed data is a 12-byte nonce followed by the
 * ChaCha20-Poly1305 ciphertext and its 16-byte tag.
 */
#include "nucleo/cripto.hpp"

#include <sodium.h>

#include <cstdlib>
#include <cstring>

#include "nucleo/falha.hpp"

namespace zantu {

namespace {
constexpr unsigned long long argon_ops = 2;
// 19456 KiB of memory and 2 passes are written into every new hash string.
// crypto_pwhash_str_verify reads the parameters back from the stored string, so changing these
// affects only new hashes.
constexpr std::size_t argon_mem = 19456u * 1024u;
}  // namespace

void cripto_iniciar() {
  // C++ runs a function-local static initialiser once, even under concurrent first calls. It
  // aborts the process when libsodium cannot start.
  static const bool pronto = [] {
    if (sodium_init() < 0) std::abort();  // no random source: nothing can be trusted
    return true;
  }();
  (void)pronto;
}

void bytes_aleatorios(unsigned char* destino, std::size_t n) {
  cripto_iniciar();
  randombytes_buf(destino, n);
}

Bytes bytes_aleatorios(std::size_t n) {
  Bytes b(n);
  bytes_aleatorios(b.data(), n);
  return b;
}

std::string base64_codificar(const unsigned char* dados, std::size_t n) {
  cripto_iniciar();
  std::string saida(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(saida.data(), saida.size(), dados, n, sodium_base64_VARIANT_ORIGINAL);
  // sodium_base64_ENCODED_LEN counts the trailing NUL, so the string is cut back to the text
  // before it.
  saida.resize(std::strlen(saida.c_str()));
  return saida;
}

std::optional<Bytes> base64_decodificar(std::string_view texto) {
  cripto_iniciar();
  // Each 4 characters give at most 3 bytes, plus slack for a last partial group. For the
  // 44-character key text this gives 36 bytes of room, of which 32 are decoded.
  Bytes saida(texto.size() / 4 * 3 + 3);
  std::size_t n = 0;
  const char* fim = nullptr;
  // Refused both on a decoding error and when fim stops short of the end, which means characters
  // were left unread.
  if (sodium_base642bin(saida.data(), saida.size(), texto.data(), texto.size(), nullptr, &n, &fim,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      fim != texto.data() + texto.size()) {
    return std::nullopt;
  }
  saida.resize(n);
  // Canonical form only: re-encoding must give back the same text (no stray bits in the padding).
  if (base64_codificar(saida) != texto) return std::nullopt;
  return saida;
}

std::string hex_minusculo(const unsigned char* dados, std::size_t n) {
  static constexpr char digitos[] = "0123456789abcdef";
  std::string s;
  s.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    s.push_back(digitos[dados[i] >> 4]);
    s.push_back(digitos[dados[i] & 0xF]);
  }
  return s;
}

std::string senha_hash_gerar(std::string_view senha) {
  cripto_iniciar();
  char saida[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(saida, senha.data(), senha.size(), argon_ops, argon_mem,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    falhar("Falha ao calcular o hash da senha (memória insuficiente).");
  }
  return saida;
}

bool senha_conferir(std::string_view candidata, std::string_view hash) {
  cripto_iniciar();
  // The stored text must fit the buffer with its terminating NUL and hold no NUL inside it, or
  // c_str would cut it short.
  if (hash.size() >= crypto_pwhash_STRBYTES || hash.find('\0') != std::string_view::npos)
    return false;
  const std::string texto(hash);
  return crypto_pwhash_str_verify(texto.c_str(), candidata.data(), candidata.size()) == 0;
}

Bytes cifrar(const ChaveDados& chave, std::string_view claro) {
  cripto_iniciar();
  // Room for nonce, text and tag: a 5-byte text gives 12 + 5 + 16 = 33 bytes.
  Bytes selado(cifra_nonce_bytes + claro.size() + cifra_tag_bytes);
  randombytes_buf(selado.data(), cifra_nonce_bytes);
  unsigned long long n = 0;
  crypto_aead_chacha20poly1305_ietf_encrypt(
      selado.data() + cifra_nonce_bytes, &n, reinterpret_cast<const unsigned char*>(claro.data()),
      claro.size(), nullptr, 0, nullptr, selado.data(), chave.data());
  selado.resize(cifra_nonce_bytes + n);
  return selado;
}

std::optional<std::string> decifrar(const ChaveDados& chave, const Bytes& selado) {
  cripto_iniciar();
  // Input shorter than nonce plus tag cannot hold a tag and is refused before decrypting.
  if (selado.size() < cifra_nonce_bytes + cifra_tag_bytes) return std::nullopt;
  // Decrypted straight into the answer, so no other copy of the clear text is left behind.
  std::optional<std::string> claro(std::in_place,
                                   selado.size() - cifra_nonce_bytes - cifra_tag_bytes, '\0');
  unsigned long long n = 0;
  if (crypto_aead_chacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(claro->data()), &n,
                                                nullptr, selado.data() + cifra_nonce_bytes,
                                                selado.size() - cifra_nonce_bytes, nullptr, 0,
                                                selado.data(), chave.data()) != 0) {
    // On a tag mismatch the buffer is wiped before it is dropped.
    memoria_apagar(*claro);
    return std::nullopt;
  }
  claro->resize(n);
  return claro;
}

void memoria_apagar(std::string& s) {
  // sodium_memzero is not elided. clear then leaves the size at zero but the capacity unchanged.
  if (!s.empty()) sodium_memzero(s.data(), s.size());
  s.clear();
}

void memoria_apagar(Bytes& b) {
  if (!b.empty()) sodium_memzero(b.data(), b.size());
  b.clear();
}

}  // namespace zantu
