#pragma once
// Who a server is: a key pair it makes once and keeps in its data folder, the proof that it holds
// the private key (a signature over a fresh number the terminal sends), and the password sealed to
// its public key, which only it can open. The server's address and whatever it announces are
// public; only the proof says that the server at an address is the one a terminal knew.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zantu {

// The file of the server's key pair (its 32-byte seed, base64): mode 0600, never in a backup, so
// that a restore keeps this computer's own identity and no backup file lets another computer
// pass for it.
inline constexpr const char* arquivo_identidade_servidor = "servidor_identidade.key";

class ChavesServidor {
 public:
  // Reads the pair from the data folder; makes it once when the file is missing. An existing file
  // is never replaced. Throws Falha when the file is unreadable or corrupt.
  static ChavesServidor carregar(const std::filesystem::path& pasta_dados);
  ~ChavesServidor();
  ChavesServidor(const ChavesServidor&) = delete;
  ChavesServidor(ChavesServidor&&) noexcept;

  // The public key as it travels: 64 lower-case hexadecimal characters.
  const std::string& publica() const { return publica_texto_; }
  // The signature (128 hexadecimal characters) of a number a terminal sent (64 hexadecimal
  // characters); none for anything else.
  std::optional<std::string> assinar(std::string_view desafio) const;
  // The password a terminal sealed to this key (base64), opened; none when it was not sealed to it.
  std::optional<std::string> abrir(std::string_view selada) const;

 private:
  explicit ChavesServidor(const std::array<unsigned char, 32>& semente);

  std::array<unsigned char, 32> publica_{};
  std::array<unsigned char, 64> secreta_{};
  std::array<unsigned char, 32> publica_caixa_{};
  std::array<unsigned char, 32> secreta_caixa_{};
  std::string publica_texto_;
};

// A fresh number for a server to sign: 64 hexadecimal characters.
std::string desafio_novo();
// Whether `assinatura` is the signature of `desafio` by the holder of the public key `publica`.
bool prova_conferir(std::string_view publica, std::string_view desafio,
                    std::string_view assinatura);
// `senha` sealed to the public key `publica` (base64); none when `publica` is no key.
std::optional<std::string> senha_selar(std::string_view publica, std::string_view senha);

}  // namespace zantu
