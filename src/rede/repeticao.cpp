#include "rede/repeticao.hpp"

#include <sodium.h>

#include <algorithm>

#include "nucleo/cripto.hpp"

namespace zantu {

namespace {

// What one kept answer costs beside its texts: the map's and the lists' nodes, the shared state.
constexpr std::size_t custo_entrada = 256;

bool chave_caractere(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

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

bool chave_pedido_valida(std::string_view chave) {
  return chave.size() >= chave_pedido_minimo && chave.size() <= chave_pedido_maximo &&
         std::all_of(chave.begin(), chave.end(), chave_caractere);
}

std::string pedido_impressao(std::string_view cmd, const Json& args) {
  const std::string texto = args.dump(-1, ' ', false, Json::error_handler_t::replace);
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(texto.data()),
                     texto.size(), nullptr, 0);
  return std::string(cmd) + ":" + hex_minusculo(digest, sizeof digest);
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
