#include "nucleo/estado.hpp"

#include "nucleo/chave_dados.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/migracoes.hpp"
#include "nucleo/pendencias.hpp"
#include "nucleo/plataforma.hpp"

namespace zantu {

Banco banco_abrir_e_migrar(const std::filesystem::path& pasta_dados) {
  Banco banco = Banco::abrir(pasta_dados / arquivo_banco);
  banco.executar_lote("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;");
  // A large shop's stock movements fit in memory: list screens then read no page twice from disk.
  banco.ajustar("PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456;");
  migracoes_aplicar(banco);
  return banco;
}

uint8_t sistema_modo_consultar(AppState& estado) {
  try {
    auto banco = estado.banco.travar();
    const auto m = modo_obter(*banco);
    return m ? static_cast<uint8_t>(*m) : modo_nenhum;
  } catch (const Falha&) {
    return modo_nenhum;
  }
}

std::unique_ptr<AppState> estado_preparar(const std::filesystem::path& pasta_dados) {
  memoria_respostas_reter();
  pasta_privada_criar(pasta_dados);
  Banco banco = banco_abrir_e_migrar(pasta_dados);
  // Before the key is read: a restore cut short may still have to put its key in place.
  pendencias_resolver(pasta_dados, banco);
  const ChaveDados chave = chave_dados_carregar(pasta_dados);
  return std::make_unique<AppState>(pasta_dados, std::move(banco), chave);
}

}  // namespace zantu
