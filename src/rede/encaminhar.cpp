#include "rede/encaminhar.hpp"

#include <fmt/format.h>

#include <chrono>
#include <semaphore>

#include "despacho/tabela.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/trabalhadores.hpp"
#include "rede/chave_computador.hpp"
#include "rede/conexao.hpp"
#include "rede/http_cliente.hpp"
#include "rede/protocolo.hpp"
#include "rede/repeticao.hpp"

namespace zantu {

namespace {

// A header value that cannot break the request: one with a control character goes empty (the
// server would read it as unusable anyway).
std::string cabecalho_seguro(std::string_view valor) {
  for (const char c : valor) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 && b != '\t') || b == 127) return {};
  }
  return std::string(valor);
}

void token_trocar(AppState& estado, std::optional<std::string> token) {
  estado.token_terminal.trocar(std::move(token));
}

std::string chave_nova() {
  unsigned char bytes[16];
  bytes_aleatorios(bytes, sizeof bytes);
  return hex_minusculo(bytes, sizeof bytes);
}

// The write on its way: counted so until its call ends, whatever way it ends.
class ACaminho {
 public:
  ACaminho(PedidosPendentes& pendentes, std::string chave)
      : pendentes_(pendentes), chave_(std::move(chave)) {}
  ~ACaminho() {
    if (!chave_.empty()) pendentes_.concluir(chave_);
  }
  ACaminho(const ACaminho&) = delete;

 private:
  PedidosPendentes& pendentes_;
  std::string chave_;
};

// The keys this terminal holds in doubt with the server, for every request: the server keeps
// their answers while they are listed, and knows that a listed key it keeps nothing of was not
// recorded.
std::string duvidas_cabecalho(const std::vector<std::string>& chaves) {
  // An empty header does not travel: "none" has a value of its own.
  if (chaves.empty()) return std::string(duvidas_nenhuma);
  std::string valor;
  for (const std::string& c : chaves) {
    if (!valor.empty()) valor += ',';
    valor += c;
  }
  return valor;
}

// Who sends the request (this terminal, its session), the keys it holds in doubt and, for a write,
// the request key (empty for a read).
Cabecalhos cabecalhos_montar(const std::string& token, const std::string& terminal,
                             const std::vector<std::string>& duvidas,
                             const std::string& chave_escrita) {
  Cabecalhos cabecalhos = {{"x-token", cabecalho_seguro(token)},
                           {"x-terminal", cabecalho_seguro(terminal)},
                           {"x-nome", cabecalho_seguro(nome_computador())},
                           {"x-versao", std::string(versao_programa)},
                           {std::string(cabecalho_duvidas), duvidas_cabecalho(duvidas)},
                           {"Content-Type", "application/json"}};
  if (!chave_escrita.empty()) cabecalhos.emplace_back(cabecalho_chave, chave_escrita);
  return cabecalhos;
}

// A request sent, as its outcome needs it: its key, whether it is a write whose doubt was noted,
// whether it ends the session, whether some try may have reached the server and whether an
// earlier try of the same action was already in doubt.
struct Envio {
  const std::string& chave;
  bool duvidosa = false;
  bool sai = false;
  bool recebido = false;
  bool ja_pendente = false;
};

// An answer's members, as either reader gives them.
Resposta& membros(Resposta& r) {
  return r;
}
Resposta& membros(RespostaConferida& r) {
  return r.resposta;
}

// The request's outcome for its caller: lost on the way, refused, answered with an error or with
// its answer as `ler` reads it (resposta_ler, resposta_conferir); and what it leaves behind, the
// doubt forgotten once the server answered about the key and the session's token as the server
// left it.
template <class Ler>
auto desfecho_tratar(AppState& estado, PedidosPendentes& pendentes, const Envio& envio,
                     const std::expected<RespostaRecebida, FalhaRede>& resposta, Ler&& ler)
    -> std::expected<typename std::invoke_result_t<Ler, std::string_view>::value_type,
                     std::string> {
  // Logging out ends the session on this computer whatever became of the request.
  if (envio.sai) token_trocar(estado, std::nullopt);
  if (!resposta) {
    // An earlier try of the same action may have arrived even when this one never left.
    const bool talvez_registrado = envio.duvidosa && (envio.recebido || envio.ja_pendente);
    if (envio.duvidosa && !talvez_registrado) pendentes.esquecer(estado.pasta_dados, envio.chave);
    return std::unexpected(falha_rede_texto(resposta.error(), talvez_registrado));
  }

  auto lida = ler(std::string_view(resposta->corpo));
  if (!lida) {
    if (auto recusa = recusa_http_texto(resposta->status)) {
      // Refused before it ran: nothing of this request was recorded.
      if (envio.duvidosa && !envio.recebido && !envio.ja_pendente) {
        pendentes.esquecer(estado.pasta_dados, envio.chave);
      }
      return std::unexpected(*recusa);
    }
    // An error text longer than any the server writes (it cuts its own) is told as such: the
    // answer of a server that broke its word says nothing sure of the request, which stays in
    // doubt, and a cut text could read as a refusal it never was.
    if (lida.error() == resposta_erro_longo_motivo()) {
      return std::unexpected(servidor_indisponivel_erro(fmt::format(
          "o texto de erro da resposta do servidor passou de {} caracteres e não foi mostrado",
          erro_texto_maximo)));
    }
    return std::unexpected(servidor_indisponivel_erro(
        fmt::format("a resposta do servidor veio ilegível, HTTP {}", resposta->status)));
  }
  Resposta& r = membros(*lida);
  if (!resposta->computador.empty())
    chave_computador_gravar(estado.pasta_dados, resposta->computador);
  if (r.token) token_trocar(estado, r.token);
  if (envio.sai) token_trocar(estado, std::nullopt);
  const bool sessao_encerrada = r.erro && r.erro->starts_with("SESSAO_EXPIRADA");
  // The server answered about the key: its outcome is known. Unless the session had ended, which
  // the server checks before it looks at the key: then an earlier try may still have been
  // recorded, and the clerk logs in again and repeats the action.
  // A success stays noted until the page has shown it, with what it recorded, so that a terminal
  // that stops first tells it at its next start.
  if (envio.duvidosa && (!sessao_encerrada || (!envio.recebido && !envio.ja_pendente))) {
    if (r.erro) {
      pendentes.esquecer(estado.pasta_dados, envio.chave);
    } else {
      pendentes.responder(estado.pasta_dados, envio.chave, r.gravado);
    }
  }
  if (r.erro) {
    if (sessao_encerrada) token_trocar(estado, std::nullopt);
    return std::unexpected(std::move(*r.erro));
  }
  return std::move(*lida);
}

}  // namespace

std::chrono::milliseconds encaminhar_tempo_limite(std::string_view cmd) {
  using namespace std::chrono_literals;
  const LinhaComando* linha = comando_encontrar(cmd);
  return linha && linha->espera == Espera::longa ? 120000ms : 30000ms;
}

namespace {

// The forwarded commands on the network at once: each holds a connection to the server, which
// serves one address at most 32 at a time (the ones past that wait there unread). Those past this
// bound wait their turn here, off the pool like the others.
std::counting_semaphore<encaminhados_simultaneos> vezes_na_rede(encaminhados_simultaneos);

class VezNaRede {
 public:
  VezNaRede() { vezes_na_rede.acquire(); }
  ~VezNaRede() { vezes_na_rede.release(); }
  VezNaRede(const VezNaRede&) = delete;
};

// The forwarding, its answer taken by `tratar` (with the request sent, and what came of it) while
// the write is still counted on its way.
template <class T, class Tratar>
std::expected<T, std::string> encaminhar_com(AppState& estado, PedidosPendentes& pendentes,
                                             const std::string& cmd, const Json& args,
                                             const std::string& chave_acao,
                                             const OpcoesTerminal& opcoes, Tratar&& tratar) {
  std::string servidor;
  std::string identidade;
  std::string terminal;
  try {
    auto banco = estado.banco.travar();
    auto s = rede_servidor_ler(*banco);
    if (!s) return std::unexpected("Servidor não configurado neste terminal.");
    servidor = std::move(*s);
    identidade = servidor_identidade_ler(*banco);
    terminal = terminal_id_obter(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  const std::string token = estado.token_terminal.copiar().value_or(std::string());

  std::string corpo;
  try {
    corpo = pedido_para_json(cmd, args);
  } catch (const Json::exception& e) {
    return std::unexpected(e.what());
  }
  // A write goes with the key of the clerk's action, which he sends again when he repeats it after
  // a failure; a write that comes without one gets a key of its own, so that its tries are one.
  const Efeito efeito = cmd == comando_respostas_situacao ? Efeito::leitura : comando_efeito(cmd);
  const bool escrita = efeito != Efeito::leitura;
  const std::string chave = escrita ? (chave_acao.empty() ? chave_nova() : chave_acao) : "";
  // Repeating a login or a logout is harmless: a failure of theirs leaves no doubt.
  const bool duvidosa = efeito == Efeito::escrita;
  const bool sai = efeito == Efeito::fecha_sessao;
  // The doubt is noted before the request leaves, so that a terminal that dies at any moment of
  // the write (a power cut, a crash) still asks about it at its next start.
  bool ja_pendente = false;
  if (duvidosa) {
    auto descricao = pedido_descrever(cmd, args);
    const Anotacao anotada = pendentes.anotar(
        estado.pasta_dados,
        {chave, cmd, servidor, std::move(descricao.texto), descricao.feminino, data_hora_agora(),
         true, identidade, std::chrono::system_clock::to_time_t(relogio_agora())});
    if (anotada == Anotacao::cheia) return std::unexpected(texto_pendentes_cheio);
    ja_pendente = anotada == Anotacao::ja_anotada;
  }
  const ACaminho a_caminho(pendentes, duvidosa ? chave : std::string());

  Cabecalhos cabecalhos = cabecalhos_montar(
      token, terminal, pendentes.chaves(estado.pasta_dados, servidor, identidade), chave);
  if (auto k = chave_computador_ler(estado.pasta_dados)) {
    cabecalhos.emplace_back(cabecalho_computador, std::move(*k));
  }

  Envio envio{.chave = chave, .duvidosa = duvidosa, .sai = sai, .ja_pendente = ja_pendente};
  std::optional<std::expected<RespostaRecebida, FalhaRede>> resposta;
  // The wait on the network (up to the whole deadline while the server is away) gives the pool's
  // place to the commands behind it: the page's own work on this computer never waits for it.
  PoolTrabalhadores::esperar_fora([&] {
    const VezNaRede vez;
    resposta = pedir_com_tentativas(
        fmt::format("http://{}/api/chamar", servidor), cabecalhos, corpo,
        opcoes.prazo.value_or(encaminhar_tempo_limite(cmd)),
        escrita ? std::optional(opcoes.tentativa_escrita) : std::nullopt, envio.recebido);
  });
  return tratar(envio, *resposta);
}

}  // namespace

std::expected<Json, std::string> encaminhar(AppState& estado, PedidosPendentes& pendentes,
                                            const std::string& cmd, const Json& args,
                                            const std::string& chave_acao,
                                            const OpcoesTerminal& opcoes) {
  return encaminhar_com<Json>(
      estado, pendentes, cmd, args, chave_acao, opcoes,
      [&](const Envio& envio, const std::expected<RespostaRecebida, FalhaRede>& resposta)
          -> std::expected<Json, std::string> {
        auto lida = desfecho_tratar(estado, pendentes, envio, resposta, resposta_ler);
        if (!lida) return std::unexpected(std::move(lida.error()));
        return std::move(lida->ok);
      });
}

std::expected<ValorResposta, std::string> encaminhar_para_pagina(
    AppState& estado, PedidosPendentes& pendentes, const std::string& cmd, const Json& args,
    const std::string& chave_acao, const OpcoesTerminal& opcoes) {
  return encaminhar_com<ValorResposta>(
      estado, pendentes, cmd, args, chave_acao, opcoes,
      [&](const Envio& envio, std::expected<RespostaRecebida, FalhaRede>& resposta)
          -> std::expected<ValorResposta, std::string> {
        auto lida = desfecho_tratar(estado, pendentes, envio, resposta, resposta_conferir);
        if (!lida) return std::unexpected(std::move(lida.error()));
        if (lida->ok.tamanho == 0) return ValorResposta();
        // The value's bytes as they came, in the answer's own room: what is around them goes.
        std::string texto = std::move(resposta->corpo);
        texto.erase(lida->ok.inicio + lida->ok.tamanho);
        texto.erase(0, lida->ok.inicio);
        return ValorResposta(TextoJson{std::move(texto)});
      });
}

}  // namespace zantu
