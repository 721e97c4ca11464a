#include "rede/repeticao.hpp"

#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>

#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"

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

std::string pedido_impressao(std::string_view cmd, const Json& args) {
  const std::string texto = args.dump(-1, ' ', false, Json::error_handler_t::replace);
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(texto.data()),
                     texto.size(), nullptr, 0);
  return std::string(cmd) + ":" + hex_minusculo(digest, sizeof digest);
}

GuardaBanco::GuardaBanco(std::string terminal, std::string chave, std::string cmd,
                         std::string pedido, int64_t agora_segundos, LimitesGuardadas limites)
    : terminal_(std::move(terminal)),
      chave_(std::move(chave)),
      cmd_(std::move(cmd)),
      pedido_(std::move(pedido)),
      agora_(agora_segundos),
      limites_(limites) {}

std::optional<ValorResposta> GuardaBanco::anterior(Banco& banco) {
  auto c = banco.preparar(
      "SELECT cmd, pedido, resposta FROM respostas_guardadas WHERE terminal = ?1 AND chave = ?2");
  c.com(terminal_, chave_);
  if (!c.passo()) return std::nullopt;
  const std::string cmd = c.texto(0);
  const std::string pedido = c.texto(1);
  std::string resposta = c.texto(2);
  if (pedido == pedido_) return ValorResposta(TextoJson{std::move(resposta)});
  const auto registro = registro_descrever(banco, cmd, resposta);
  if (cmd == "venda_finalizar" && registro) {
    falhar(fmt::format(
        "A venda anterior já foi registrada ({}) antes da alteração. Confira em Vendas.",
        *registro));
  }
  if (cmd == "os_criar" && registro) {
    falhar(fmt::format(
        "A OS anterior já foi aberta ({}) antes da alteração. Confira na lista de OS.", *registro));
  }
  falhar("O pedido anterior já foi registrado antes da alteração. Confira antes de repetir.");
}

void GuardaBanco::guardar(Banco& banco, const ValorResposta& valor) {
  const std::string texto = valor.texto();
  if (texto.size() > limites_.resposta_maxima) return;
  banco
      .preparar(
          "INSERT INTO respostas_guardadas (terminal, chave, cmd, pedido, resposta, guardada_em) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .com(terminal_, chave_, cmd_, pedido_, texto, agora_)
      .executar();
  banco.preparar("DELETE FROM respostas_guardadas WHERE guardada_em < ?1")
      .com(agora_ - static_cast<int64_t>(limites_.idade.count()))
      .executar();
  banco
      .preparar(
          "DELETE FROM respostas_guardadas WHERE terminal = ?1 AND chave IN (SELECT chave FROM "
          "respostas_guardadas WHERE terminal = ?1 ORDER BY guardada_em DESC LIMIT -1 OFFSET ?2)")
      .com(terminal_, static_cast<int64_t>(limites_.por_terminal))
      .executar();
}

std::optional<std::string> registro_descrever(Banco& banco, std::string_view cmd,
                                              std::string_view resposta) {
  const char* sql = cmd == "venda_finalizar" ? "SELECT numero FROM vendas WHERE id = ?1"
                    : cmd == "os_criar"      ? "SELECT numero FROM ordens_servico WHERE id = ?1"
                                             : nullptr;
  if (!sql) return std::nullopt;
  const Json id = Json::parse(resposta, nullptr, false);
  if (!id.is_number_integer()) return std::nullopt;
  auto c = banco.preparar(sql);
  c.com(id.get<int64_t>());
  if (!c.passo()) return std::nullopt;
  const int64_t numero = c.inteiro(0);
  return cmd == "venda_finalizar" ? fmt::format("Venda nº {}", numero)
                                  : fmt::format("OS {:06}", numero);
}

Json respostas_situacao(Banco& banco, std::string_view terminal,
                        const std::vector<std::string>& chaves) {
  Json situacao = Json::object();
  for (const std::string& chave : chaves) {
    auto c = banco.preparar(
        "SELECT cmd, resposta FROM respostas_guardadas WHERE terminal = ?1 AND chave = ?2");
    c.com(terminal, chave);
    if (!c.passo()) continue;
    const auto registro = registro_descrever(banco, c.texto(0), c.texto(1));
    situacao[chave] = {{"registrado", true},
                       {"registro", registro ? Json(*registro) : Json(nullptr)}};
  }
  return situacao;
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
