#include <chrono>
#include <optional>

#include "despacho/escrita_local.hpp"
#include "despacho/guardadas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

RespostaChamada escrita_local(AppState& estado, PedidosPendentes& pendentes, const std::string& cmd,
                              const Json& args, const std::string& chave,
                              const ExecutarGuardado& executar) {
  const int64_t agora = std::chrono::system_clock::to_time_t(relogio_agora());
  auto descricao = pedido_descrever(cmd, args);
  // Noted before it runs, so that a program stopped at any moment of it asks its own database.
  const Anotacao anotada = pendentes.anotar(
      estado.pasta_dados,
      {chave, cmd, std::string(pendente_local), std::move(descricao.texto), descricao.feminino,
       data_hora_agora(), false, std::string(pendente_local), agora});
  if (anotada == Anotacao::cheia) return std::unexpected(texto_pendentes_cheio);
  GuardaBanco guarda(std::string(pendente_local), chave, cmd, pedido_impressao(cmd, args), agora);
  RespostaChamada r = executar(&guarda);
  pendentes.concluir(chave);
  if (!r) {
    // Nothing of it stayed.
    pendentes.esquecer(estado.pasta_dados, chave);
    return r;
  }
  std::optional<std::string> gravado;
  try {
    auto banco = estado.banco.travar();
    gravado = registro_da_chave(*banco, pendente_local, chave);
  } catch (const Falha&) {
    // Only the words of what it recorded are missing.
  }
  pendentes.responder(estado.pasta_dados, chave, std::move(gravado));
  return r;
}

}  // namespace zantu
