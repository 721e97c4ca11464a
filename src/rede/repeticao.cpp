#include "rede/repeticao.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

#include "despacho/chamar.hpp"
#include "nucleo/falha.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

namespace {

// What one kept answer costs beside its texts: the map's and the lists' nodes, the shared state.
constexpr std::size_t custo_entrada = 256;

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
