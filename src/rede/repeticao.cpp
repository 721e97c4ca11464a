#include "rede/repeticao.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <iostream>

#include "despacho/chamar.hpp"
#include "despacho/tabela.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

namespace {

// What one kept answer costs beside its texts: the map's and the lists' nodes, the shared state.
constexpr std::size_t custo_entrada = 256;

// What a row of respostas_guardadas takes beside its texts: its indexes and the record's own bytes
// (the same figure as in the migration that counted the rows already kept).
constexpr std::size_t custo_linha_guardada = 128;

// The answers one write prunes by age at most. The age bound keeps the table small, and the bound
// in all holds whatever it leaves for the next writes.
constexpr int64_t podadas_por_idade = 64;

// The answer as it is kept: a value already written as its text, so that each repeat copies one
// text, and its size is known.
ResultadoRemoto forma_guardada(const ResultadoRemoto& r) {
  if (!r) return r;
  return SucessoRemoto{ValorResposta(TextoJson{r->valor.texto()}), r->token};
}

std::size_t bytes_estimar(const ResultadoRemoto& r, std::size_t chaves) {
  std::size_t n = custo_entrada + chaves;
  if (!r) return n + r.error().size();
  return n + r->valor.texto().size() + (r->token ? r->token->size() : 0);
}

}  // namespace

std::string pedido_impressao(std::string_view cmd, const Json& args) {
  const std::string texto = args.dump(-1, ' ', false, Json::error_handler_t::replace);
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(texto.data()),
                     texto.size(), nullptr, 0);
  return std::string(cmd) + ":" + hex_minusculo(digest, sizeof digest);
}

std::optional<ListaDuvidas> duvidas_ler(std::string_view valor) {
  ListaDuvidas lista;
  if (valor.empty() || valor == duvidas_nenhuma) return lista;
  for (std::size_t inicio = 0;;) {
    const std::size_t fim = std::min(valor.find(',', inicio), valor.size());
    const std::string_view chave = valor.substr(inicio, fim - inicio);
    if (!chave_pedido_valida(chave) || lista.size() == duvidas_maximo) return std::nullopt;
    lista.emplace_back(chave);
    if (fim == valor.size()) break;
    inicio = fim + 1;
  }
  std::sort(lista.begin(), lista.end());
  lista.erase(std::unique(lista.begin(), lista.end()), lista.end());
  return lista;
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

}  // namespace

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

namespace {

// Whether the server can vouch that a key of which it keeps nothing was not recorded: it remembers
// every write since ever, or since before the terminal sent the key. The clocks of a terminal and
// of its server may disagree by a day, and the terminal's may have been set back meanwhile: a key
// sent about that long before what the server remembers is unknown. The horizon is read once, at
// the first key that needs it.
class Lembranca {
 public:
  Lembranca(Banco& banco, const PerguntaSituacao& pergunta) : banco_(banco), pergunta_(pergunta) {}

  bool operator()(const std::string& chave) {
    constexpr int64_t margem = 24 * 3600;
    if (!horizonte_lido_) {
      desde_ = banco_.preparar("SELECT desde FROM respostas_horizonte WHERE id = 1")
                   .uma_linha()
                   .inteiro_opcional(0);
      horizonte_lido_ = true;
    }
    if (!desde_) return true;
    if (!pergunta_.idades) return false;
    const auto idade = pergunta_.idades->find(chave);
    return idade != pergunta_.idades->end() && idade->second >= 0 &&
           pergunta_.agora - *desde_ > idade->second + margem;
  }

 private:
  Banco& banco_;
  const PerguntaSituacao& pergunta_;
  std::optional<int64_t> desde_;
  bool horizonte_lido_ = false;
};

// What the server keeps of the key, put in `situacao`: its kept answer (a key marked absent is
// told only with `ausentes`) or its recorded row. False when it keeps nothing of it.
bool guardada_situar(Banco& banco, std::string_view terminal, const std::string& chave,
                     bool ausentes, Json& situacao) {
  auto c = banco.preparar(
      "SELECT cmd, resposta, ausente FROM respostas_guardadas WHERE terminal = ?1 AND chave = "
      "?2");
  c.com(terminal, chave);
  if (c.passo()) {
    if (c.booleano(2)) {
      if (ausentes) situacao[chave] = {{"registrado", false}};
      return true;
    }
    const std::optional<std::string> resposta = c.texto_opcional(1);
    const auto gravado = resposta ? gravado_descrever(banco, c.texto(0), *resposta) : std::nullopt;
    situacao[chave] = {{"registrado", true}, {"gravado", gravado ? Json(*gravado) : Json(nullptr)}};
    return true;
  }
  auto r = banco.preparar(
      "SELECT registro FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2");
  r.com(terminal, chave);
  if (!r.passo()) return false;
  const std::optional<std::string> gravado = r.texto_opcional(0);
  situacao[chave] = {{"registrado", true}, {"gravado", gravado ? Json(*gravado) : Json(nullptr)}};
  return true;
}

bool esquecida(Banco& banco, std::string_view terminal, const std::string& chave) {
  auto e = banco.preparar(
      "SELECT EXISTS(SELECT 1 FROM respostas_esquecidas WHERE terminal = ?1 AND chave = ?2)");
  e.com(terminal, chave).uma_linha();
  return e.booleano(0);
}

// The promise that the key was not recorded: a row marked absent, under which a later request
// records nothing. Its order among the kept rows.
int64_t ausente_marcar(Banco& banco, std::string_view terminal, const std::string& chave,
                       const PerguntaSituacao& pergunta) {
  const bool em_duvida = pergunta.duvidas && std::binary_search(pergunta.duvidas->begin(),
                                                                pergunta.duvidas->end(), chave);
  banco
      .preparar(
          "INSERT INTO respostas_guardadas (terminal, chave, em_duvida, tamanho, guardada_em, "
          "cmd, pedido, resposta, ausente) VALUES (?1, ?2, ?3, ?4, ?5, '', '', NULL, 1)")
      .com(terminal, chave, em_duvida,
           static_cast<int64_t>(terminal.size() + chave.size() + custo_linha_guardada),
           pergunta.agora)
      .executar();
  return banco.ultimo_id();
}

}  // namespace

Json respostas_situacao(Banco& banco, std::string_view terminal,
                        const std::vector<std::string>& chaves, const PerguntaSituacao& pergunta) {
  Lembranca lembra(banco, pergunta);
  Json situacao = Json::object();
  int64_t ultima_marca = 0;
  for (const std::string& chave : chaves) {
    if (guardada_situar(banco, terminal, chave, pergunta.ausentes, situacao)) continue;
    // Its request may still be read or run: only its own end can tell.
    if (pergunta.em_curso && pergunta.em_curso->contem(std::string(terminal), chave)) {
      situacao[chave] = {{"a_caminho", true}};
      continue;
    }
    if (!pergunta.ausentes) continue;
    if (esquecida(banco, terminal, chave) || !lembra(chave)) continue;
    ultima_marca = ausente_marcar(banco, terminal, chave, pergunta);
    situacao[chave] = {{"registrado", false}};
  }
  if (ultima_marca) {
    guardadas_podar(banco, std::string(terminal), ultima_marca, pergunta.agora, pergunta.limites);
  }
  return situacao;
}

void guardadas_espaco_preparar(Banco& banco) {
  constexpr int64_t incremental = 2;
  constexpr int64_t pouco = 16 * 1024 * 1024;
  const auto pragma = [&](const char* sql) { return banco.preparar(sql).uma_linha().inteiro(0); };
  if (pragma("PRAGMA auto_vacuum") == incremental) return;
  const int64_t pagina = pragma("PRAGMA page_size");
  if (pragma("PRAGMA page_count") * pagina > pouco &&
      pragma("PRAGMA freelist_count") * pagina < pouco) {
    return;
  }
  // The mode changes only with a VACUUM, which writes the whole file again: through the
  // write-ahead log, which is emptied after it so that it does not keep the file's size on disk.
  try {
    banco.executar_lote(
        "PRAGMA auto_vacuum = INCREMENTAL; VACUUM; PRAGMA wal_checkpoint(TRUNCATE);");
  } catch (const Falha& f) {
    // The file stays as it was and serves as before; the next start tries again.
    std::cerr << "respostas guardadas: " << f.what() << std::endl;
  }
}

PedidosEmCurso::PedidosEmCurso(Relogio relogio) : relogio_(std::move(relogio)) {}

void PedidosEmCurso::entrar(const std::string& terminal, const std::string& chave) {
  const auto agora = relogio_();
  std::lock_guard trava(mutex_);
  // The entries of bodies that never came are dropped as their time passes.
  std::erase_if(entradas_, [&](const auto& e) { return e.second.ate <= agora; });
  Entrada& e = entradas_[{terminal, chave}];
  ++e.vezes;
  e.ate = agora + validade;
}

void PedidosEmCurso::sair(const std::string& terminal, const std::string& chave) {
  std::lock_guard trava(mutex_);
  const auto it = entradas_.find({terminal, chave});
  if (it != entradas_.end() && --it->second.vezes <= 0) entradas_.erase(it);
}

bool PedidosEmCurso::contem(const std::string& terminal, const std::string& chave) {
  const auto agora = relogio_();
  std::lock_guard trava(mutex_);
  const auto it = entradas_.find({terminal, chave});
  return it != entradas_.end() && it->second.ate > agora;
}

MemoriaRepeticoes::MemoriaRepeticoes(LimitesRepeticao limites, Relogio relogio)
    : limites_(limites), relogio_(std::move(relogio)) {}

ResultadoRemoto MemoriaRepeticoes::uma_vez(const std::string& terminal, const std::string& chave,
                                           const std::string& impressao,
                                           const std::function<ResultadoRemoto()>& executar) {
  if (chave.empty()) return executar();
  const Id id{terminal, chave};
  std::promise<ResultadoRemoto> promessa;
  std::shared_future<ResultadoRemoto> anterior;
  {
    std::lock_guard trava(mutex_);
    podar_antigas(relogio_());
    if (const auto it = entradas_.find(id); it != entradas_.end()) {
      if (it->second.impressao != impressao) return std::unexpected(texto_chave_reusada);
      anterior = it->second.resposta;
    } else {
      entradas_.emplace(id, Entrada{impressao, promessa.get_future().share()});
    }
  }
  // A repeat: the first run's answer, once it is there.
  if (anterior.valid()) return anterior.get();

  ResultadoRemoto resultado;
  try {
    resultado = executar();
  } catch (const std::exception& e) {
    resultado = std::unexpected(std::string("Erro interno do servidor: ") + e.what());
  }
  ResultadoRemoto guardado = forma_guardada(resultado);
  const std::size_t bytes =
      bytes_estimar(guardado, 2 * (terminal.size() + chave.size()) + impressao.size());
  promessa.set_value(std::move(guardado));
  std::lock_guard trava(mutex_);
  guardar(id, bytes, relogio_());
  return resultado;
}

std::size_t MemoriaRepeticoes::guardadas() {
  std::lock_guard trava(mutex_);
  podar_antigas(relogio_());
  return fila_.size();
}

std::size_t MemoriaRepeticoes::bytes() {
  std::lock_guard trava(mutex_);
  return bytes_;
}

void MemoriaRepeticoes::podar_antigas(Instante agora) {
  while (!fila_.empty() && entradas_.at(fila_.front()).guardada_em + limites_.idade <= agora) {
    remover(fila_.front());
  }
}

void MemoriaRepeticoes::guardar(const Id& id, std::size_t bytes, Instante agora) {
  Entrada& e = entradas_.at(id);
  e.pronta = true;
  e.guardada_em = agora;
  e.bytes = bytes;
  e.na_fila = fila_.insert(fila_.end(), id);
  std::list<Id>& do_terminal = terminais_[id.first];
  e.no_terminal = do_terminal.insert(do_terminal.end(), id);
  bytes_ += bytes;
  // Only finished runs are dropped: a running one's repeats wait for it.
  for (auto t = terminais_.find(id.first);
       t != terminais_.end() && t->second.size() > limites_.por_terminal;
       t = terminais_.find(id.first)) {
    remover(t->second.front());
  }
  while (bytes_ > limites_.bytes && !fila_.empty()) remover(fila_.front());
  podar_antigas(agora);
}

void MemoriaRepeticoes::remover(Id id) {
  const auto it = entradas_.find(id);
  if (it == entradas_.end() || !it->second.pronta) return;
  fila_.erase(it->second.na_fila);
  const auto terminal = terminais_.find(id.first);
  terminal->second.erase(it->second.no_terminal);
  if (terminal->second.empty()) terminais_.erase(terminal);
  bytes_ -= it->second.bytes;
  entradas_.erase(it);
}

}  // namespace zantu
