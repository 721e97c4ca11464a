#include "nucleo/migracoes.hpp"

#include <fmt/format.h>

namespace zantu {

int64_t versao_esquema_ler(Banco& banco) {
  auto c = banco.preparar("PRAGMA user_version");
  c.uma_linha();
  return c.inteiro(0);
}

void migracoes_aplicar(Banco& banco, const std::vector<std::string_view>& textos) {
  const int64_t versao = versao_esquema_ler(banco);
  if (versao < 0) return;
  // Step k is textos[k-1]: version 17 with 19 texts runs steps 18 and 19, and version 19 or more
  // runs none.
  for (std::size_t k = static_cast<std::size_t>(versao) + 1; k <= textos.size(); ++k) {
    const std::string lote =
        fmt::format("BEGIN; {}\nPRAGMA user_version = {}; COMMIT;", textos[k - 1], k);
    try {
      banco.executar_lote(lote);
    } catch (const Falha&) {
      // The failed step is rolled back if its transaction is still open, leaving the version at
      // the last committed step.
      if (banco.em_transacao()) sqlite3_exec(banco.bruto(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }
}

void migracoes_aplicar(Banco& banco) {
  migracoes_aplicar(banco, migracoes_textos());
}

std::string restauracao_falha_msg(std::string_view erro) {
  return fmt::format("Falha ao restaurar o banco: {}", erro);
}

std::string versao_falha_msg(std::string_view erro) {
  return fmt::format("Banco restaurado, mas falhou a atualização da versão: {}", erro);
}

}  // namespace zantu
