#include "rede/encaminhar.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>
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
#include "rede/identidade.hpp"
#include "rede/protocolo.hpp"
#include "rede/versoes.hpp"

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
  Cabecalhos cabecalhos = {{std::string(cabecalho_token), cabecalho_seguro(token)},
                           {std::string(cabecalho_terminal), cabecalho_seguro(terminal)},
                           {std::string(cabecalho_nome), cabecalho_seguro(nome_computador())},
                           {std::string(cabecalho_versao), std::string(versao_programa)},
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
  std::string_view servidor;
  bool duvidosa = false;
  bool sai = false;
  bool recebido = false;
  bool ja_pendente = false;
};

// The version each server said in its last answer: a write of this terminal goes to a server of
// its own version only (rede/versoes).
std::mutex versoes_mutex;
std::map<std::string, std::string, std::less<>> versoes_servidores;

void versao_servidor_anotar(std::string_view servidor, std::string_view versao) {
  if (servidor.empty() || versao.empty()) return;
  std::lock_guard trava(versoes_mutex);
  const auto it = versoes_servidores.find(servidor);
  if (it != versoes_servidores.end()) {
    it->second = versao;
  } else {
    versoes_servidores.emplace(std::string(servidor), std::string(versao));
  }
}

std::optional<std::string> versao_servidor(std::string_view servidor) {
  std::lock_guard trava(versoes_mutex);
  const auto it = versoes_servidores.find(servidor);
  if (it == versoes_servidores.end()) return std::nullopt;
  return it->second;
}

// The server's version when it is another than this terminal's. The version noted may be from
// before the server was updated: it is asked again then, so that a server updated to this
// terminal's version is written to at once.
std::optional<std::string> versao_divergente(std::string_view servidor) {
  const auto anotada = versao_servidor(servidor);
  if (!anotada || *anotada == versao_programa) return std::nullopt;
  const auto info = servidor_info_consultar(servidor);
  if (!info) return anotada;
  versao_servidor_anotar(servidor, info->versao);
  if (info->versao == versao_programa) return std::nullopt;
  return info->versao;
}

// A server ending for its update says so in its refusal; the words are rebuilt here from its
// version alone.
std::string recusa_texto(long status, std::string_view corpo, std::string recusa) {
  if (status != 503 || !corpo.starts_with(prefixo_servidor_atualizando)) return recusa;
  const std::string nova = versao_da_saida(corpo);
  return nova.empty() ? recusa : servidor_atualizando_texto(nova);
}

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
      return std::unexpected(recusa_texto(resposta->status, resposta->corpo, *recusa));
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
  versao_servidor_anotar(envio.servidor, r.versao);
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

// Where the request goes and from whom: the server's address once the server there proved it is
// this terminal's server (its key, which seals a password), this terminal's name for it and id.
struct Destino {
  std::string servidor;
  std::string chave;
  std::string identidade;
  std::string terminal;
};

// `chave_acao`: the key of the clerk's action, whose earlier try may have been recorded;
// `provar`: the proof kept is not enough.
std::expected<Destino, std::string> destino_ler(AppState& estado, PedidosPendentes& pendentes,
                                                const std::string& chave_acao, bool provar) {
  Destino destino;
  std::string guardada;
  try {
    auto banco = estado.banco.travar();
    auto s = rede_servidor_ler(*banco);
    if (!s) return std::unexpected("Servidor não configurado neste terminal.");
    destino.servidor = std::move(*s);
    guardada = servidor_chave_ler(*banco);
    destino.identidade = servidor_identidade_ler(*banco);
    destino.terminal = terminal_id_obter(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  // Nothing of this terminal (its doubts, a password, a question about them) goes to a server
  // that has not proved it, and nothing but /api/info's few bytes is read from it.
  if (provar) servidor_prova_esquecer(destino.servidor);
  auto chave = servidor_conferir(estado, pendentes, destino.servidor, guardada, [&] {
    if (chave_acao.empty()) return false;
    const auto notados = pendentes.listar(estado.pasta_dados);
    return std::any_of(notados.begin(), notados.end(), [&](const PedidoPendente& p) {
      return p.chave == chave_acao && !p.respondida;
    });
  });
  if (!chave) return std::unexpected(std::move(chave.error()));
  destino.chave = std::move(*chave);
  if (guardada.empty()) {
    // Learnt by this very proof, with the server's name.
    try {
      auto banco = estado.banco.travar();
      destino.identidade = servidor_identidade_ler(*banco);
    } catch (const Falha& f) {
      return std::unexpected(f.what());
    }
  }
  return destino;
}

// The body of the request: the arguments of a command that reads a secret (a login, a change of
// password, a user's or a device's record, a recovery) sealed whole to the server's key, so that
// only the server that proved it holds the key reads them.
std::expected<std::string, std::string> corpo_montar(const std::string& cmd, const Json& args,
                                                     const std::string& chave) {
  try {
    if (!args.is_object() || !comando_le_segredo(cmd)) return pedido_para_json(cmd, args);
    std::string texto = args.dump();
    auto selados = senha_selar(chave, texto);
    memoria_apagar(texto);
    if (!selados) return std::unexpected("A chave do servidor guardada neste terminal é inválida.");
    return pedido_para_json(cmd, Json{{membro_argumentos_selados, std::move(*selados)}});
  } catch (const Json::exception& e) {
    return std::unexpected(e.what());
  }
}

// What kind of request it is, and the doubt of a write noted before it leaves, so that a terminal
// that dies at any moment of the write (a power cut, a crash) still asks about it at its next
// start. A write goes with the key of the clerk's action, which he sends again when he repeats it
// after a failure; a write that comes without one gets a key of its own, so that its tries are one.
struct Partida {
  Efeito efeito;
  std::string chave;
  bool duvidosa;
  bool ja_pendente = false;
};

std::expected<Partida, std::string> partida_anotar(AppState& estado, PedidosPendentes& pendentes,
                                                   const Destino& destino, const std::string& cmd,
                                                   const Json& args,
                                                   const std::string& chave_acao) {
  const Efeito efeito = cmd == comando_respostas_situacao ? Efeito::leitura : comando_efeito(cmd);
  const bool escrita = efeito != Efeito::leitura;
  // Repeating a login or a logout is harmless: a failure of theirs leaves no doubt.
  Partida partida{efeito, escrita ? (chave_acao.empty() ? chave_nova() : chave_acao) : "",
                  efeito == Efeito::escrita};
  if (partida.duvidosa) {
    auto descricao = pedido_descrever(cmd, args);
    const Anotacao anotada = pendentes.anotar(
        estado.pasta_dados, {partida.chave, cmd, destino.servidor, std::move(descricao.texto),
                             descricao.feminino, data_hora_agora(), true, destino.identidade,
                             std::chrono::system_clock::to_time_t(relogio_agora())});
    if (anotada == Anotacao::cheia) return std::unexpected(texto_pendentes_cheio);
    partida.ja_pendente = anotada == Anotacao::ja_anotada;
    // A new write to a server of another version is not sent; a repeat of one in doubt is, so that
    // the server tells what became of the first.
    if (const auto versao = versao_divergente(destino.servidor); !partida.ja_pendente && versao) {
      pendentes.esquecer(estado.pasta_dados, partida.chave);
      return std::unexpected(versao_divergente_texto(versao_programa, *versao));
    }
  }
  return partida;
}

// The forwarding, its answer taken by `tratar` (with the request sent, and what came of it) while
// the write is still counted on its way.
template <class T, class Tratar>
std::expected<T, std::string> encaminhar_com(AppState& estado, PedidosPendentes& pendentes,
                                             const std::string& cmd, const Json& args,
                                             const std::string& chave_acao,
                                             const OpcoesTerminal& opcoes, Tratar&& tratar) {
  const Efeito efeito = cmd == comando_respostas_situacao ? Efeito::leitura : comando_efeito(cmd);
  // A login proves the server again: its password goes only to the server that holds the key now.
  const auto destino = destino_ler(estado, pendentes, chave_acao, efeito == Efeito::abre_sessao);
  if (!destino) {
    // Logging out ends the session on this computer even when no server can be told.
    if (efeito == Efeito::fecha_sessao) token_trocar(estado, std::nullopt);
    return std::unexpected(destino.error());
  }
  const std::string token = estado.token_terminal.copiar().value_or(std::string());
  const auto corpo = corpo_montar(cmd, args, destino->chave);
  if (!corpo) return std::unexpected(corpo.error());
  const auto partida = partida_anotar(estado, pendentes, *destino, cmd, args, chave_acao);
  if (!partida) return std::unexpected(partida.error());
  const std::string& chave = partida->chave;
  const ACaminho a_caminho(pendentes, partida->duvidosa ? chave : std::string());

  Cabecalhos cabecalhos = cabecalhos_montar(
      token, destino->terminal,
      pendentes.chaves(estado.pasta_dados, destino->servidor, destino->identidade), chave);
  if (auto k = chave_computador_ler(estado.pasta_dados)) {
    cabecalhos.emplace_back(cabecalho_computador, std::move(*k));
  }

  Envio envio{.chave = chave,
              .servidor = destino->servidor,
              .duvidosa = partida->duvidosa,
              .sai = efeito == Efeito::fecha_sessao,
              .ja_pendente = partida->ja_pendente};
  std::optional<std::expected<RespostaRecebida, FalhaRede>> resposta;
  // The wait on the network (up to the whole deadline while the server is away) gives the pool's
  // place to the commands behind it: the page's own work on this computer never waits for it.
  PoolTrabalhadores::esperar_fora([&] {
    const VezNaRede vez;
    resposta = pedir_com_tentativas(
        fmt::format("http://{}/api/chamar", destino->servidor), cabecalhos, *corpo,
        opcoes.prazo.value_or(encaminhar_tempo_limite(cmd)),
        chave.empty() ? std::nullopt : std::optional(opcoes.tentativa_escrita), envio.recebido);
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
