#include "rede/duvidas.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "despacho/relato.hpp"
#include "nucleo/config.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "rede/conexao.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

namespace {

// A pending write's outcome from the server's answer about its key: recorded (with what it
// recorded, when named), or not recorded when the server vouches for it and the key was declared
// so from its first request; anything else cannot be known. None while the server says that its
// request is still on its way: it is asked again.
std::optional<Fim> situacao_ler(const Json& situacao, const PedidoPendente& p) {
  Desfecho desfecho = Desfecho::desconhecido;
  std::optional<std::string> gravado;
  const auto it = situacao.find(p.chave);
  if (it != situacao.end() && it->is_object()) {
    if (const auto a = it->find("a_caminho"); a != it->end() && *a == true) return std::nullopt;
    const auto registrado = it->find("registrado");
    if (registrado != it->end() && registrado->is_boolean()) {
      desfecho = registrado->get<bool>() ? Desfecho::registrado
                 : p.declarada           ? Desfecho::nao_registrado
                                         : Desfecho::desconhecido;
    }
    // A server of the earlier version names it "registro".
    for (const char* nome : {"gravado", "registro"}) {
      if (const auto g = it->find(nome); g != it->end() && g->is_string()) {
        gravado = g->get<std::string>();
        break;
      }
    }
  }
  return Fim{desfecho, std::move(gravado)};
}

// What the server answered about a set of keys, and this terminal's name for the server that
// answered (it proved its key first).
struct Situacao {
  std::string servidor;
  Json chaves = Json::object();
};

// Asks the server about the keys, 64 at a time (the most one question carries), with how long ago
// each was sent. None while it cannot be asked.
std::expected<Situacao, std::string> situacao_perguntar(AppState& estado,
                                                        PedidosPendentes& pendentes,
                                                        const std::vector<PedidoPendente>& lista,
                                                        const OpcoesTerminal& opcoes) {
  constexpr std::size_t por_pergunta = 64;
  const int64_t agora = std::chrono::system_clock::to_time_t(relogio_agora());
  Situacao situacao;
  std::size_t inicio = 0;
  do {
    Json chaves = Json::array();
    Json idades = Json::object();
    for (std::size_t i = inicio; i < lista.size() && i < inicio + por_pergunta; ++i) {
      chaves.push_back(lista[i].chave);
      if (lista[i].enviado_s > 0) idades[lista[i].chave] = agora - lista[i].enviado_s;
    }
    inicio += por_pergunta;
    auto r = encaminhar(estado, pendentes, comando_respostas_situacao,
                        {{"chaves", std::move(chaves)},
                         {"ausentes", true},
                         {"identidade", true},
                         {"idades", std::move(idades)}},
                        "", opcoes);
    if (!r) return std::unexpected(std::move(r.error()));
    if (!r->is_object()) return std::unexpected(std::string());
    // A server of the earlier version answers the keys alone. Who answered is not what it says
    // (anyone can say a name) but the server that proved it holds this terminal's server's key
    // before the question left.
    const auto mapa = r->find("situacao");
    const bool identificada = r->contains("servidor") && mapa != r->end() && mapa->is_object();
    for (const auto& [chave, fim] : (identificada ? *mapa : *r).items()) {
      situacao.chaves[chave] = fim;
    }
  } while (inicio < lista.size());
  try {
    auto banco = estado.banco.travar();
    situacao.servidor = servidor_identidade_ler(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  return situacao;
}

// What the doubts are weighed against: this computer's mode (none chosen yet: the commands run
// here, as alone), the address of its server and the server's identity as last told.
struct Vinculo {
  Modo modo = Modo::local;
  std::optional<std::string> servidor;
  std::string identidade;
};

std::expected<Vinculo, std::string> vinculo_ler(AppState& estado) {
  try {
    auto banco = estado.banco.travar();
    return Vinculo{.modo = modo_obter(*banco).value_or(Modo::local),
                   .servidor = rede_servidor_ler(*banco),
                   .identidade = servidor_identidade_ler(*banco)};
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
}

// Only what went to another server by its identity needs no question.
std::vector<PedidoPendente> perguntados_escolher(const std::vector<PedidoPendente>& lista,
                                                 const Vinculo& vinculo) {
  std::vector<PedidoPendente> perguntados;
  for (const PedidoPendente& p : lista) {
    if (p.servidor_id.empty() || vinculo.identidade.empty() ||
        p.servidor_id == vinculo.identidade || p.servidor == *vinculo.servidor) {
      perguntados.push_back(p);
    }
  }
  return perguntados;
}

// The name of the server that answered, learnt when it first proved its key (maybe by the
// question itself), and the doubts noted at its address before it had one take it.
void identidade_aprender(Relato& relato, Vinculo& vinculo, const Situacao& situacao) {
  if (situacao.servidor.empty()) return;
  vinculo.identidade = situacao.servidor;
  relato.pendentes.identificar(relato.estado.pasta_dados, *vinculo.servidor, situacao.servidor);
}

// Tells each doubt the server answered about (or that went to another server), and gives back
// those whose request the server says is still on its way.
std::vector<PedidoPendente> situacoes_relatar(Relato& relato,
                                              const std::vector<PedidoPendente>& lista,
                                              const Vinculo& vinculo,
                                              const std::optional<Situacao>& situacao,
                                              const Retidas& retida) {
  const std::string respondeu = situacao ? situacao->servidor : std::string();
  std::vector<PedidoPendente> a_caminho;
  for (const PedidoPendente& p : lista) {
    // Settled meanwhile by its own answer.
    if (retida(p.chave)) continue;
    std::optional<Fim> fim;
    const bool desse = situacao && pendente_do_servidor(p, *vinculo.servidor, respondeu);
    if (!desse) {
      fim = Fim{Desfecho::outro_servidor, std::nullopt};
    } else if (!(fim = situacao_ler(situacao->chaves, p))) {
      a_caminho.push_back(p);
      continue;
    }
    relato.contar(p, std::move(*fim));
  }
  return a_caminho;
}

// Asks the server about the doubts and tells its answers. A request still on its way is told by
// the server once it ends: asked again shortly, within a question's deadline, and otherwise left
// for the next time.
std::expected<Json, std::string> servidor_relatar(Relato& relato, Vinculo vinculo,
                                                  std::vector<PedidoPendente> lista,
                                                  const Retidas& retida,
                                                  const OpcoesTerminal& opcoes) {
  using namespace std::chrono;
  const auto fim = steady_clock::now() + opcoes.prazo.value_or(encaminhar_tempo_limite(""));
  for (;;) {
    const auto perguntados = perguntados_escolher(lista, vinculo);
    std::optional<Situacao> situacao;
    if (!perguntados.empty() || vinculo.identidade.empty()) {
      auto perguntada = situacao_perguntar(relato.estado, relato.pendentes, perguntados, opcoes);
      // A session the server ended is told (its token is gone, so every later call is refused): the
      // page asks for the login, and the next session asks again.
      if (!perguntada && perguntada.error().starts_with("SESSAO_EXPIRADA")) {
        // What was told already is not lost: the next call meets the ended session.
        if (!relato.textos.empty()) return relato.entregar();
        return std::unexpected(std::move(perguntada.error()));
      }
      // Kept for the next time the server can be asked.
      if (!perguntada) return relato.entregar();
      situacao = std::move(*perguntada);
    }
    if (situacao) identidade_aprender(relato, vinculo, *situacao);
    auto a_caminho = situacoes_relatar(relato, lista, vinculo, situacao, retida);
    if (a_caminho.empty() || steady_clock::now() + seconds(1) >= fim) {
      return relato.entregar();
    }
    std::this_thread::sleep_for(seconds(1));
    lista = std::move(a_caminho);
  }
}

}  // namespace

std::expected<Json, std::string> rede_pendentes(AppState& estado, PedidosPendentes& pendentes,
                                                const std::vector<std::string>& retidas,
                                                const OpcoesTerminal& opcoes) {
  const auto um_por_vez = pendentes.relatar();
  const auto vinculo = vinculo_ler(estado);
  if (!vinculo) return std::unexpected(vinculo.error());
  const Retidas retida{pendentes, retidas};
  Relato relato{estado, pendentes};
  auto resto = proprias_relatar(relato, retida);
  if (!resto) return std::unexpected(std::move(resto.error()));
  auto& lista = *resto;
  if (vinculo->modo != Modo::terminal) return relato.entregar();
  // The server's identity is learnt even when nothing is in doubt, so that the writes to come are
  // known by it.
  if ((lista.empty() && !vinculo->identidade.empty()) || !vinculo->servidor ||
      !estado.token_terminal.copiar()) {
    return relato.entregar();
  }
  return servidor_relatar(relato, *vinculo, std::move(lista), retida, opcoes);
}

}  // namespace zantu
