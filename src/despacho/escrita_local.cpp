#include "despacho/escrita_local.hpp"

#include <fmt/format.h>

#include <chrono>
#include <iostream>
#include <optional>

#include "despacho/guardadas.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {

// Writes a reminder under the database lock in one commit that does not wait for the disk: the log
// holds it at once, so a program stopped afterwards finds it, and the next commit that waits (the
// write's own, a moment later) takes it to the disk. A reminder that cannot be written loses only
// itself; the write goes on.
template <class F>
void lembrete_gravar(AppState& estado, F&& corpo) {
  try {
    auto banco = estado.banco.travar();
    const int64_t sincronia = banco->preparar("PRAGMA synchronous").uma_linha().inteiro(0);
    banco->executar_lote("PRAGMA synchronous = NORMAL");
    try {
      Transacao t(*banco);
      corpo(*banco);
      t.confirmar();
    } catch (const Falha&) {
      banco->executar_lote(fmt::format("PRAGMA synchronous = {}", sincronia));
      throw;
    }
    banco->executar_lote(fmt::format("PRAGMA synchronous = {}", sincronia));
  } catch (const Falha& f) {
    std::cerr << "pedidos sem resposta: respostas_locais: " << f.what() << std::endl;
  }
}

void locais_esquecer(AppState& estado, const std::vector<std::string>& chaves) {
  if (chaves.empty()) return;
  lembrete_gravar(estado, [&](Banco& banco) {
    banco.preparar("DELETE FROM respostas_locais WHERE chave IN (SELECT value FROM json_each(?1))")
        .com(Json(chaves).dump())
        .executar();
  });
}

}  // namespace

void escritas_locais_juntar(AppState& estado, PedidosPendentes& pendentes) {
  if (pendentes.juntados()) return;
  std::vector<PedidoPendente> locais;
  try {
    auto banco = estado.banco.travar();
    // Answered exactly when its write committed, which kept its key with what it recorded.
    auto c = banco->preparar(
        "SELECT l.chave, l.cmd, l.descricao, l.feminino, l.enviado_em, l.enviado_s, r.chave IS NOT "
        "NULL, r.registro FROM respostas_locais l LEFT JOIN respostas_registradas r ON r.terminal "
        "= ?1 AND r.chave = l.chave ORDER BY l.ordem");
    c.com(pendente_local);
    while (c.passo()) {
      locais.push_back({c.texto(0), c.texto(1), std::string(pendente_local), c.texto(2),
                        c.booleano(3), c.texto(4), false, std::string(pendente_local), c.inteiro(5),
                        c.booleano(6), c.texto_opcional(7)});
      locais.back().no_banco = true;
    }
  } catch (const Falha& f) {
    // Read again at the next question.
    std::cerr << "pedidos sem resposta: respostas_locais: " << f.what() << std::endl;
    return;
  }
  pendentes.juntar(estado.pasta_dados, std::move(locais));
}

void escritas_mostradas(AppState& estado, PedidosPendentes& pendentes,
                        const std::vector<std::string>& bases) {
  escritas_locais_juntar(estado, pendentes);
  locais_esquecer(estado, pendentes.mostrar(estado.pasta_dados, bases));
}

RespostaChamada escrita_local(AppState& estado, PedidosPendentes& pendentes, const std::string& cmd,
                              const Json& args, const std::string& chave,
                              const ExecutarGuardado& executar) {
  escritas_locais_juntar(estado, pendentes);
  const int64_t agora = std::chrono::system_clock::to_time_t(relogio_agora());
  auto descricao = pedido_descrever(cmd, args);
  PedidoPendente pedido{chave,
                        cmd,
                        std::string(pendente_local),
                        std::move(descricao.texto),
                        descricao.feminino,
                        data_hora_agora(),
                        false,
                        std::string(pendente_local),
                        agora};
  pedido.no_banco = true;
  // Noted before it runs, so that a program stopped at any moment of it asks its own database.
  const Anotacao anotada = pendentes.anotar(estado.pasta_dados, pedido);
  if (anotada == Anotacao::cheia) return std::unexpected(texto_pendentes_cheio);
  lembrete_gravar(estado, [&](Banco& banco) {
    banco
        .preparar(
            "INSERT INTO respostas_locais (chave, ordem, cmd, descricao, feminino, enviado_em, "
            "enviado_s) VALUES (?1, (SELECT coalesce(max(ordem), 0) + 1 FROM respostas_locais), "
            "?2, ?3, ?4, ?5, ?6) ON CONFLICT (chave) DO NOTHING")
        .com(pedido.chave, pedido.cmd, pedido.descricao, pedido.feminino, pedido.enviado_em,
             pedido.enviado_s)
        .executar();
    // The newest answered stay, as in the list (respondidas_maximo).
    banco
        .preparar(
            "DELETE FROM respostas_locais WHERE chave IN (SELECT l.chave FROM respostas_locais l "
            "JOIN respostas_registradas r ON r.terminal = ?1 AND r.chave = l.chave ORDER BY "
            "l.ordem DESC LIMIT -1 OFFSET ?2)")
        .com(pendente_local, static_cast<int64_t>(respondidas_maximo))
        .executar();
  });
  // Its outcome is the write's own transaction: the kept answer and the key of what it recorded.
  GuardaBanco guarda(std::string(pendente_local), chave, cmd, pedido_impressao(cmd, args), agora);
  RespostaChamada r = executar(&guarda);
  pendentes.concluir(chave);
  if (!r) {
    // Nothing of it stayed.
    pendentes.esquecer(estado.pasta_dados, chave);
    locais_esquecer(estado, {chave});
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
