/*
 * Turns the base64 text of the key file into the 32-byte data key, and creates and publishes a
 * fresh random key when the file is absent. Each temporary copy of the key, as text or as bytes,
 * is wiped once it has been used.
 */
#include "nucleo/chave_dados.hpp"

#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

ChaveDados chave_dados_de_texto(std::string conteudo) {
  const auto corrompido = [] { falhar("Arquivo chave_dados.key corrompido."); };
  if (!utf8_valido(conteudo)) corrompido();
  auto bytes = base64_decodificar(aparar(conteudo));
  memoria_apagar(conteudo);
  // Any text that decodes to other than exactly 32 bytes counts as corrupt, and the decoded bytes
  // are wiped before the report.
  if (!bytes || bytes->size() != ChaveDados{}.size()) {
    if (bytes) memoria_apagar(*bytes);
    corrompido();
  }
  ChaveDados chave;
  std::copy(bytes->begin(), bytes->end(), chave.begin());
  memoria_apagar(*bytes);
  return chave;
}

ChaveDados chave_dados_carregar(const std::filesystem::path& pasta_dados) {
  const auto arquivo = pasta_dados / arquivo_chave_dados;
  std::error_code ec;
  // A new key is tried only when the file is known to be absent. An error while checking falls
  // through to reading the file.
  if (!std::filesystem::exists(arquivo, ec) && !ec) {
    ChaveDados nova;
    bytes_aleatorios(nova.data(), nova.size());
    std::string texto = base64_codificar(nova.data(), nova.size());
    const bool criada = arquivo_publicar_exclusivo(arquivo, texto);
    memoria_apagar(texto);
    if (criada) return nova;
    // Another process created it first: its key is the one.
  }
  return chave_dados_de_texto(arquivo_ler(arquivo));
}

}  // namespace zantu
