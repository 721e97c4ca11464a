#include "despacho/guardadas.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>

#include "despacho/chave.hpp"
#include "despacho/pendentes.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"

namespace zantu {

namespace {

// The answers one write prunes by age at most. The age bound keeps the table small, and the bound
// in all holds whatever it leaves for the next writes.
constexpr int64_t podadas_por_idade = 64;

}  // namespace

std::string pedido_impressao(std::string_view cmd, const Json& args) {
  const std::string texto = args.dump(-1, ' ', false, Json::error_handler_t::replace);
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(texto.data()),
                     texto.size(), nullptr, 0);
  return std::string(cmd) + ":" + hex_minusculo(digest, sizeof digest);
}

void duvidas_aplicar(Banco& banco, std::string_view terminal, const ListaDuvidas& lista) {
  const std::string chaves = Json(lista).dump();
  // Only the rows that change are written: a list that changed nothing writes no page.
  banco
      .preparar(
          "UPDATE respostas_guardadas SET em_duvida = 0 WHERE terminal = ?1 AND em_duvida = 1 AND "
          "chave NOT IN (SELECT value FROM json_each(?2))")
      .com(terminal, chaves)
      .executar();
  banco
      .preparar(
          "UPDATE respostas_guardadas SET em_duvida = 1 WHERE terminal = ?1 AND em_duvida = 0 AND "
          "chave IN (SELECT value FROM json_each(?2))")
      .com(terminal, chaves)
      .executar();
}

void DuvidasAplicadas::aplicar(Banco& banco, const std::string& terminal,
                               const ListaDuvidas& lista) {
  if (aplicada(terminal, lista)) return;
  duvidas_aplicar(banco, terminal, lista);
  std::lock_guard trava(mutex_);
  if (listas_.size() >= maximo && !listas_.contains(terminal)) listas_.clear();
  listas_[terminal] = lista;
}

bool DuvidasAplicadas::aplicada(const std::string& terminal, const ListaDuvidas& lista) {
  std::lock_guard trava(mutex_);
  const auto it = listas_.find(terminal);
  return it != listas_.end() && it->second == lista;
}

void DuvidasAplicadas::esquecer(const std::string& terminal) {
  std::lock_guard trava(mutex_);
  listas_.erase(terminal);
}

bool DuvidasPedido::aplicada(const std::string& terminal) const {
  return !lista || (aplicadas && aplicadas->aplicada(terminal, *lista));
}

void DuvidasPedido::aplicar(Banco& banco, const std::string& terminal) const {
  if (!lista) return;
  if (aplicadas) {
    aplicadas->aplicar(banco, terminal, *lista);
  } else {
    duvidas_aplicar(banco, terminal, *lista);
  }
}

namespace {

int64_t podar_total(Banco& banco, int64_t ordem, const LimitesGuardadas& limites) {
  int64_t removidas = 0;
  int64_t excesso =
      banco.preparar("SELECT bytes FROM respostas_guardadas_total").uma_linha().inteiro(0) -
      static_cast<int64_t>(limites.bytes_total);
  // The oldest first; the answers in doubt only when the others are not enough, and each of those
  // is remembered as a key the server can no longer vouch for.
  for (const int duvida : {0, 1}) {
    if (excesso <= 0) break;
    std::vector<std::pair<std::string, std::string>> esquecidas;
    int64_t ate = -1;
    {
      auto c = banco.preparar(
          "SELECT ordem, tamanho, terminal, chave FROM respostas_guardadas WHERE em_duvida = ?1 "
          "AND ordem <> ?2 ORDER BY ordem");
      c.com(duvida, ordem);
      while (excesso > 0 && c.passo()) {
        ate = c.inteiro(0);
        excesso -= c.inteiro(1);
        if (duvida) esquecidas.emplace_back(c.texto(2), c.texto(3));
      }
    }
    if (ate < 0) continue;
    removidas += banco
                     .preparar(
                         "DELETE FROM respostas_guardadas WHERE em_duvida = ?1 AND ordem <= ?2 "
                         "AND ordem <> ?3")
                     .com(duvida, ate, ordem)
                     .executar();
    for (const auto& [terminal, chave] : esquecidas) {
      banco
          .preparar("INSERT OR REPLACE INTO respostas_esquecidas (terminal, chave) VALUES (?1, ?2)")
          .com(terminal, chave)
          .executar();
    }
    if (!esquecidas.empty()) {
      banco
          .preparar(
              "DELETE FROM respostas_esquecidas WHERE id <= (SELECT max(id) FROM "
              "respostas_esquecidas) - ?1")
          .com(static_cast<int64_t>(limites.esquecidas))
          .executar();
    }
  }
  return removidas;
}

// What was recorded under each key goes after a year, or past a count no shop reaches, a few rows
// per write; the server then remembers everything only since the newest of them.
void registradas_podar(Banco& banco, int64_t ordem, int64_t agora,
                       const LimitesGuardadas& limites) {
  const int64_t limite_idade = agora - static_cast<int64_t>(limites.registradas_idade.count());
  const int64_t limite_ordem = ordem - limites.registradas_maximo;
  // Each bound reads only the rows it prunes: by the order (its key), by the age (its index).
  constexpr const char* escolhidas =
      "SELECT ordem FROM (SELECT ordem FROM respostas_registradas WHERE ordem <= ?1 ORDER BY "
      "ordem LIMIT ?4) UNION SELECT ordem FROM (SELECT ordem FROM respostas_registradas WHERE "
      "registrada_em < ?2 AND ordem <> ?3 ORDER BY registrada_em LIMIT ?4)";
  auto c = banco.preparar(fmt::format(
      "SELECT max(registrada_em) FROM respostas_registradas WHERE ordem IN ({})", escolhidas));
  c.com(limite_ordem, limite_idade, ordem, podadas_por_idade);
  if (!c.passo() || !c.inteiro_opcional(0)) return;
  banco.preparar("UPDATE respostas_horizonte SET desde = max(coalesce(desde, ?1), ?1) WHERE id = 1")
      .com(*c.inteiro_opcional(0))
      .executar();
  banco.preparar(fmt::format("DELETE FROM respostas_registradas WHERE ordem IN ({})", escolhidas))
      .com(limite_ordem, limite_idade, ordem, podadas_por_idade)
      .executar();
}

}  // namespace

void guardadas_podar(Banco& banco, const std::string& terminal, int64_t ordem, int64_t agora,
                     const LimitesGuardadas& limites) {
  int64_t removidas =
      banco
          .preparar(
              "DELETE FROM respostas_guardadas WHERE ordem IN (SELECT ordem FROM "
              "respostas_guardadas WHERE terminal = ?1 AND em_duvida = 0 ORDER BY ordem DESC "
              "LIMIT -1 OFFSET ?2)")
          .com(terminal, static_cast<int64_t>(limites.por_terminal))
          .executar();
  // By the clock, but never this write's row nor a terminal's newest: a clock set ahead and back
  // again cannot take the answers that a repeat will ask for. A few at a time, the oldest first, so
  // that the day after a flood no single write pays for pruning all of it.
  removidas +=
      banco
          .preparar(
              "DELETE FROM respostas_guardadas WHERE ordem IN (SELECT ordem FROM "
              "respostas_guardadas WHERE em_duvida = 0 AND guardada_em < ?1 AND ordem <> ?2 AND "
              "ordem < (SELECT max(r.ordem) FROM respostas_guardadas r WHERE r.terminal = "
              "respostas_guardadas.terminal) ORDER BY guardada_em LIMIT ?3)")
          .com(agora - static_cast<int64_t>(limites.idade.count()), ordem, podadas_por_idade)
          .executar();
  removidas += podar_total(banco, ordem, limites);
  // The pages freed go back to the file system (when the file was switched to it) once they are
  // many: a few are taken again by the next writes, and moving pages costs a write its time.
  if (removidas > 0 &&
      banco.preparar(
               "SELECT freelist_count * page_size FROM pragma_freelist_count, pragma_page_size")
              .uma_linha()
              .inteiro(0) > static_cast<int64_t>(limites.livre_maximo)) {
    banco.preparar("PRAGMA incremental_vacuum(2048)").executar();
  }
}

GuardaBanco::GuardaBanco(std::string terminal, std::string chave, std::string cmd,
                         std::string pedido, int64_t agora_segundos, LimitesGuardadas limites,
                         DuvidasPedido duvidas)
    : terminal_(std::move(terminal)),
      chave_(std::move(chave)),
      cmd_(std::move(cmd)),
      pedido_(std::move(pedido)),
      agora_(agora_segundos),
      limites_(limites),
      duvidas_(std::move(duvidas)) {}

std::optional<ValorResposta> GuardaBanco::anterior(Banco& banco) {
  auto c = banco.preparar(
      "SELECT cmd, pedido, resposta, ausente FROM respostas_guardadas WHERE terminal = ?1 AND "
      "chave = ?2");
  c.com(terminal_, chave_);
  if (!c.passo()) {
    // Its answer is gone, but not what it recorded: it runs nothing either.
    auto r = banco.preparar(
        "SELECT cmd, registro FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2");
    r.com(terminal_, chave_);
    if (!r.passo()) return std::nullopt;
    const std::string cmd = r.texto(0);
    const std::optional<std::string> gravado = r.texto_opcional(1);
    duvidas_.aplicar(banco, terminal_);
    falhar(
        fmt::format("O pedido já foi registrado{}, mas a resposta dele não está mais guardada "
                    "no servidor. {}",
                    gravado ? " (" + *gravado + ")" : "", pedido_onde_conferir(cmd)));
  }
  const std::string cmd = c.texto(0);
  const std::string pedido = c.texto(1);
  std::optional<std::string> resposta = c.texto_opcional(2);
  const bool ausente = c.booleano(3);
  // A repeat runs nothing, and its terminal's doubts are told all the same: no transaction is open
  // yet.
  duvidas_.aplicar(banco, terminal_);
  if (ausente) falhar(texto_pedido_dado_ausente);
  if (pedido == pedido_) {
    if (!resposta) falhar(texto_resposta_nao_guardada);
    return ValorResposta(TextoJson{std::move(*resposta)});
  }
  // The id of what was recorded, for the page to show it: the answer when it is an integer.
  const Json valor = resposta ? Json::parse(*resposta, nullptr, false) : Json();
  const std::string prefixo = valor.is_number_integer()
                                  ? fmt::format("{}:{}: ", prefixo_registrado_antes, valor.dump())
                                  : fmt::format("{}: ", prefixo_registrado_antes);
  // In the words of the earlier request's row, when it names what that one recorded.
  const SentidoEscrita* sentido = comando_sentido(cmd);
  const auto gravado = resposta ? gravado_descrever(banco, cmd, *resposta) : std::nullopt;
  if (sentido && !sentido->anterior.empty() && gravado) {
    falhar(fmt::format("{}{} ({}) antes da alteração. {}", prefixo, sentido->anterior, *gravado,
                       sentido->onde_conferir));
  }
  falhar(prefixo +
         "O pedido anterior já foi registrado antes da alteração. Confira antes de repetir.");
}

void GuardaBanco::guardar(Banco& banco, const ValorResposta& valor) {
  // The list goes in with the write: it commits with it or not at all, so what is remembered of it
  // waits for a later request unless it was applied already.
  if (!duvidas_.aplicada(terminal_)) {
    if (duvidas_.aplicadas) duvidas_.aplicadas->esquecer(terminal_);
    duvidas_aplicar(banco, terminal_, *duvidas_.lista);
  }
  const bool em_duvida =
      duvidas_.lista && std::binary_search(duvidas_.lista->begin(), duvidas_.lista->end(), chave_);
  std::optional<std::string> texto = valor.texto();
  const std::optional<std::string> gravado = gravado_descrever(banco, cmd_, *texto);
  if (texto->size() > limites_.resposta_maxima) texto.reset();
  banco
      .preparar(
          "INSERT INTO respostas_guardadas (terminal, chave, em_duvida, tamanho, guardada_em, cmd, "
          "pedido, resposta) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .com(terminal_, chave_, em_duvida,
           static_cast<int64_t>(terminal_.size() + chave_.size() + cmd_.size() + pedido_.size() +
                                (texto ? texto->size() : 0) + custo_linha_guardada),
           agora_, cmd_, pedido_, texto)
      .executar();
  const int64_t ordem = banco.ultimo_id();
  banco
      .preparar(
          "INSERT INTO respostas_registradas (terminal, chave, cmd, registro, registrada_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5)")
      .com(terminal_, chave_, cmd_, gravado, agora_)
      .executar();
  registradas_podar(banco, banco.ultimo_id(), agora_, limites_);
  guardadas_podar(banco, terminal_, ordem, agora_, limites_);
}

std::optional<std::string> registro_da_chave(Banco& banco, std::string_view terminal,
                                             std::string_view chave) {
  auto c = banco.preparar(
      "SELECT registro FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2");
  c.com(terminal, chave);
  if (!c.passo()) return std::nullopt;
  return c.texto_opcional(0);
}

std::optional<std::string> gravado_descrever(Banco& banco, std::string_view cmd,
                                             std::string_view resposta) {
  const SentidoEscrita* sentido = comando_sentido(cmd);
  if (!sentido || !sentido->gravado) return std::nullopt;
  return sentido->gravado(banco, Json::parse(resposta, nullptr, false));
}

}  // namespace zantu
