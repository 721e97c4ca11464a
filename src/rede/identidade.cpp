/*
 * Loads or creates the server's Ed25519 key pair from a base64 seed file, derives from it the
 * Curve25519 pair used for sealed boxes, and provides the proof and sealing helpers that terminals
 * and servers exchange. carregar makes or reads the seed, and the private constructor turns it
 * into both pairs. The secret halves are wiped when a pair is moved from or destroyed. assinar and
 * prova_conferir sign and check the same prefixed message, built from a 64-character lower-case
 * hex challenge, so a check only passes on a signature made the way assinar makes it.
 */
#include "rede/identidade.hpp"

#include <sodium.h>

#include <algorithm>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace {

// What is signed: the number with a prefix of its own, so that a signature made here is never
// one over anything else the key might sign.
std::string mensagem_prova(std::string_view desafio) {
  // assinar and prova_conferir both build the signed bytes here, so changing the prefix changes
  // every signature either side makes or checks.
  return std::string("zevuruz-prova-v1:").append(desafio);
}

// Only lower-case digits pass, which keeps one spelling per value; sodium_hex2bin would also
// accept upper case.
bool hex_digito(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Lower-case hexadecimal of exactly `n` bytes, decoded.
template <std::size_t N>
std::optional<std::array<unsigned char, N>> hex_ler(std::string_view texto) {
  // Length and alphabet are checked first: for N = 32, only a string of exactly 64 lower-case hex
  // characters goes on.
  if (texto.size() != 2 * N || !std::all_of(texto.begin(), texto.end(), hex_digito)) {
    return std::nullopt;
  }
  std::array<unsigned char, N> bytes{};
  std::size_t lidos = 0;
  // lidos must equal N, so a decode that wrote fewer bytes is refused as well as one that failed.
  if (sodium_hex2bin(bytes.data(), N, texto.data(), texto.size(), nullptr, &lidos, nullptr) != 0 ||
      lidos != N) {
    return std::nullopt;
  }
  return bytes;
}

// The text must be valid UTF-8, and once trimmed it must decode from base64 to exactly 32 bytes;
// anything else throws the corrupt-file message through falhar. The by-value text is wiped once
// decoded, and the decoded bytes are wiped both when they are refused and after they are copied.
std::array<unsigned char, 32> semente_ler(std::string conteudo) {
  const auto corrompido = [] {
    falhar(std::string("Arquivo ") + arquivo_identidade_servidor + " corrompido.");
  };
  if (!utf8_valido(conteudo)) corrompido();
  auto bytes = base64_decodificar(aparar(conteudo));
  memoria_apagar(conteudo);
  std::array<unsigned char, 32> semente{};
  if (!bytes || bytes->size() != semente.size()) {
    if (bytes) memoria_apagar(*bytes);
    corrompido();
  }
  std::copy(bytes->begin(), bytes->end(), semente.begin());
  memoria_apagar(*bytes);
  return semente;
}

}  // namespace

// Derives the Ed25519 pair from the seed, then converts each half to Curve25519 for
// crypto_box_seal; a public key that fails to convert is reported as a corrupt file.
ChavesServidor::ChavesServidor(const std::array<unsigned char, 32>& semente) {
  crypto_sign_seed_keypair(publica_.data(), secreta_.data(), semente.data());
  if (crypto_sign_ed25519_pk_to_curve25519(publica_caixa_.data(), publica_.data()) != 0) {
    falhar(std::string("Arquivo ") + arquivo_identidade_servidor + " corrompido.");
  }
  crypto_sign_ed25519_sk_to_curve25519(secreta_caixa_.data(), secreta_.data());
  // This 64-character lower-case hex form is the one hex_ler accepts as a key in prova_conferir
  // and senha_selar.
  publica_texto_ = hex_minusculo(publica_.data(), publica_.size());
}

// Copies the arrays, then wipes the secret halves of the moved-from object, so only the new object
// keeps usable secret keys; its public parts stay.
ChavesServidor::ChavesServidor(ChavesServidor&& outra) noexcept
    : publica_(outra.publica_),
      secreta_(outra.secreta_),
      publica_caixa_(outra.publica_caixa_),
      secreta_caixa_(outra.secreta_caixa_),
      publica_texto_(std::move(outra.publica_texto_)) {
  sodium_memzero(outra.secreta_.data(), outra.secreta_.size());
  sodium_memzero(outra.secreta_caixa_.data(), outra.secreta_caixa_.size());
}

ChavesServidor::~ChavesServidor() {
  sodium_memzero(secreta_.data(), secreta_.size());
  sodium_memzero(secreta_caixa_.data(), secreta_caixa_.size());
}

// A missing file is created only through the exclusive publish, so an existing file is never
// overwritten. If exists() itself reports an error, the code goes straight to reading the file.
ChavesServidor ChavesServidor::carregar(const std::filesystem::path& pasta_dados) {
  const auto arquivo = pasta_dados / arquivo_identidade_servidor;
  std::error_code ec;
  if (!std::filesystem::exists(arquivo, ec) && !ec) {
    std::array<unsigned char, 32> nova{};
    bytes_aleatorios(nova.data(), nova.size());
    std::string texto = base64_codificar(nova.data(), nova.size());
    const bool criada = arquivo_publicar_exclusivo(arquivo, texto);
    // The base64 text holds the seed too, so it is wiped whether or not the file was created.
    memoria_apagar(texto);
    if (criada) {
      ChavesServidor chaves(nova);
      sodium_memzero(nova.data(), nova.size());
      return chaves;
    }
    // Another process made it first: its pair is the one.
  }
  auto semente = semente_ler(arquivo_ler(arquivo));
  ChavesServidor chaves(semente);
  sodium_memzero(semente.data(), semente.size());
  return chaves;
}

std::optional<std::string> ChavesServidor::assinar(std::string_view desafio) const {
  // Anything but exactly 64 lower-case hex characters gets no signature, so this key only ever
  // signs a prefixed 32-byte challenge.
  if (!hex_ler<32>(desafio)) return std::nullopt;
  const std::string mensagem = mensagem_prova(desafio);
  std::array<unsigned char, crypto_sign_BYTES> assinatura{};
  // A detached signature of crypto_sign_BYTES (64) bytes, sent as 128 hex characters.
  crypto_sign_detached(assinatura.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(mensagem.data()), mensagem.size(),
                       secreta_.data());
  return hex_minusculo(assinatura.data(), assinatura.size());
}

// Decodes the base64, then opens with the Curve25519 pair. Input shorter than crypto_box_SEALBYTES
// (48) can hold no message, and a failed open (another key, altered bytes) gives none. A 10-byte
// password arrives sealed as 58 bytes.
std::optional<std::string> ChavesServidor::abrir(std::string_view selada) const {
  auto bytes = base64_decodificar(selada);
  if (!bytes || bytes->size() < crypto_box_SEALBYTES) return std::nullopt;
  std::string senha(bytes->size() - crypto_box_SEALBYTES, '\0');
  const bool aberta =
      crypto_box_seal_open(reinterpret_cast<unsigned char*>(senha.data()), bytes->data(),
                           bytes->size(), publica_caixa_.data(), secreta_caixa_.data()) == 0;
  if (!aberta) return std::nullopt;
  return senha;
}

// 32 random bytes as 64 lower-case hex characters, the exact form assinar and prova_conferir
// accept.
std::string desafio_novo() {
  unsigned char bytes[32];
  bytes_aleatorios(bytes, sizeof bytes);
  return hex_minusculo(bytes, sizeof bytes);
}

// Each argument is parsed strictly first (a key of 64 hex characters, a signature of 128, a
// challenge of 64), so malformed input answers false without reaching verification.
bool prova_conferir(std::string_view publica, std::string_view desafio,
                    std::string_view assinatura) {
  const auto chave = hex_ler<crypto_sign_PUBLICKEYBYTES>(publica);
  const auto sinal = hex_ler<crypto_sign_BYTES>(assinatura);
  if (!chave || !sinal || !hex_ler<32>(desafio)) return false;
  const std::string mensagem = mensagem_prova(desafio);
  return crypto_sign_verify_detached(sinal->data(),
                                     reinterpret_cast<const unsigned char*>(mensagem.data()),
                                     mensagem.size(), chave->data()) == 0;
}

// Converts the Ed25519 public key to Curve25519 and seals to it anonymously; only the matching
// ChavesServidor can open the result with abrir. The output is senha.size() + crypto_box_SEALBYTES
// bytes, in base64.
std::optional<std::string> senha_selar(std::string_view publica, std::string_view senha) {
  const auto chave = hex_ler<crypto_sign_PUBLICKEYBYTES>(publica);
  if (!chave) return std::nullopt;
  std::array<unsigned char, crypto_box_PUBLICKEYBYTES> caixa{};
  if (crypto_sign_ed25519_pk_to_curve25519(caixa.data(), chave->data()) != 0) return std::nullopt;
  Bytes selada(senha.size() + crypto_box_SEALBYTES);
  crypto_box_seal(selada.data(), reinterpret_cast<const unsigned char*>(senha.data()), senha.size(),
                  caixa.data());
  return base64_codificar(selada);
}

}  // namespace zantu
