#include "rede/cliente.hpp"

#include <curl/curl.h>
#include <fmt/format.h>
#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/datas.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"
#include "rede/descoberta.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/repeticao.hpp"
#include "rede/resposta_limitada.hpp"

namespace zantu {

namespace {

struct RespostaHttp {
  long status = 0;
  std::string corpo;
};

// A header value that cannot break the request: one with a control character goes empty (the
// server would read it as unusable anyway).
std::string cabecalho_seguro(std::string_view valor) {
  for (const char c : valor) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 32 && b != '\t') || b == 127) return {};
  }
  return std::string(valor);
}

// How long a connection to the server may take. A handshake on the shop's network takes
// milliseconds, and three unanswered SYNs (at 0, 1 and 3 s) mean that no computer answers at the
// address: one switched off whose address the system still knows is told so at once, not after the
// whole deadline, by which the system may still not have given up on the address.
constexpr std::chrono::milliseconds conexao_tempo_limite{4000};

// One request on a connection of its own, bounded as a whole by `prazo`, its answer by `maximo`
// bytes (one announced longer is not read at all).
std::expected<RespostaHttp, FalhaRede> http_pedir(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& cabecalhos,
    const std::optional<std::string>& corpo, std::chrono::milliseconds prazo, std::size_t maximo) {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(FalhaRede{CURLE_FAILED_INIT, 0, false, prazo});
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, curl_slist_free_all);
  for (const auto& [nome, valor] : cabecalhos) {
    const std::string linha = valor.empty() ? nome + ";" : nome + ": " + valor;
    lista.reset(curl_slist_append(lista.release(), linha.c_str()));
  }
  RespostaLimitada leitura{.maximo = maximo};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only plain HTTP to the shop's server: no other scheme, no proxy, no redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(prazo.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(prazo, conexao_tempo_limite).count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, resposta_limitada_receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &leitura);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximo));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
  if (corpo) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
  }
  const CURLcode codigo = curl_easy_perform(c);
  if (codigo != CURLE_OK) {
    long erro_sistema = 0;
    long enviados = 0;         // the bytes of the request's head that went out
    curl_off_t conectado = 0;  // microseconds until the connection was made; 0: never made
    curl_easy_getinfo(c, CURLINFO_OS_ERRNO, &erro_sistema);
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &enviados);
    curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &conectado);
    // Past the bound, announced or counted: the request was answered, and not read.
    if (leitura.passou || codigo == CURLE_FILESIZE_EXCEEDED) {
      return std::unexpected(FalhaRede{CURLE_FILESIZE_EXCEEDED, 0, true, prazo, maximo});
    }
    // Out of time before any computer answered at the address: a connection that failed, with
    // nothing sent, and not a request lost on the way to be tried again.
    if (codigo == CURLE_OPERATION_TIMEDOUT && conectado == 0) {
      return std::unexpected(FalhaRede{CURLE_COULDNT_CONNECT, ETIMEDOUT, false, prazo});
    }
    return std::unexpected(
        FalhaRede{static_cast<int>(codigo), static_cast<int>(erro_sistema), enviados > 0, prazo});
  }
  RespostaHttp resposta{.corpo = std::move(leitura.corpo)};
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
  return resposta;
}

// "30 s", "1,5 s".
std::string segundos_texto(std::chrono::milliseconds prazo) {
  const auto ms = prazo.count();
  if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
  std::string fracao = fmt::format("{:03}", ms % 1000);
  while (fracao.back() == '0') fracao.pop_back();
  return fmt::format("{},{} s", ms / 1000, fracao);
}

// A refusal of the request itself is told as such, not as an unreachable server.
std::optional<std::string> recusa_http_texto(long status) {
  switch (status) {
    case 413:
      return fmt::format(
          "O servidor recusou o pedido por ser grande demais (limite de {} MB). Reduza o tamanho "
          "dos dados e tente de novo.",
          corpo_pedido_maximo / (1024 * 1024));
    case 400:
    case 415:
    case 422:
      return fmt::format("O servidor recusou o pedido como malformado (HTTP {}).", status);
    // Given up before it ran, for want of room or of a connection: the same request, repeated,
    // is taken once the server has both.
    case 503:
      return "O servidor está ocupado e não recebeu o pedido. Tente de novo em alguns segundos.";
    default:
      return std::nullopt;
  }
}

void token_trocar(AppState& estado, std::optional<std::string> token) {
  estado.token_terminal.trocar(std::move(token));
}

bool host_caractere(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::chrono::milliseconds encaminhar_tempo_limite(std::string_view cmd) {
  using namespace std::chrono_literals;
  const LinhaComando* linha = comando_encontrar(cmd);
  return linha && linha->espera == Espera::longa ? 120000ms : 30000ms;
}

std::optional<std::string> rede_servidor_ler(Banco& banco) {
  auto valor = config_obter(banco, "rede.servidor");
  if (!valor || valor->empty()) return std::nullopt;
  return valor;
}

std::string servidor_identidade_ler(Banco& banco) {
  return config_obter(banco, "rede.servidor_identidade").value_or("");
}

std::string terminal_id_obter(Banco& banco) {
  if (auto id = config_obter(banco, "rede.terminal_id")) return *id;
  unsigned char bytes[8];
  bytes_aleatorios(bytes, sizeof bytes);
  const std::string id = hex_minusculo(bytes, sizeof bytes);
  config_gravar(banco, "rede.terminal_id", id);
  return id;
}

namespace {

// The request or its answer was lost on the way (a time-out, the connection cut, nothing or only
// part of an answer received), rather than refused.
bool perdida_no_caminho(const FalhaRede& falha) {
  switch (falha.codigo) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool falha_talvez_recebida(const FalhaRede& falha) {
  return falha.enviado && (perdida_no_caminho(falha) || falha.codigo == CURLE_FILESIZE_EXCEEDED);
}

std::string falha_rede_texto(const FalhaRede& falha, bool talvez_registrado) {
  std::string descricao;
  switch (falha.codigo) {
    case CURLE_OPERATION_TIMEDOUT:
      descricao = "o servidor não respondeu em " + segundos_texto(falha.prazo);
      break;
    case CURLE_COULDNT_CONNECT:
      switch (falha.erro_sistema) {
        case ECONNREFUSED:
          descricao = "a conexão foi recusada";
          break;
        case EHOSTUNREACH:
        case EHOSTDOWN:
        case ETIMEDOUT:
          descricao = "o computador servidor não foi encontrado na rede";
          break;
        case ENETUNREACH:
        case ENETDOWN:
          descricao = "este computador está sem conexão com a rede";
          break;
        default:
          descricao = "não foi possível conectar ao servidor";
      }
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
      descricao = "o endereço não foi encontrado na rede";
      break;
    case CURLE_SEND_ERROR:
      descricao = "a conexão caiu durante o envio do pedido";
      break;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      descricao = "a conexão caiu no meio da resposta";
      break;
    case CURLE_GOT_NOTHING:
      descricao = "o servidor fechou a conexão sem responder";
      break;
    case CURLE_FILESIZE_EXCEEDED:
      descricao = fmt::format("a resposta do servidor passou de {} e não foi lida",
                              tamanho_texto(falha.limite));
      break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      descricao = "o endereço do servidor não é válido";
      break;
    case CURLE_FAILED_INIT:
    case CURLE_OUT_OF_MEMORY:
      descricao = "não foi possível preparar o pedido neste computador";
      break;
    default:
      descricao = fmt::format("a comunicação com o servidor falhou, código {}", falha.codigo);
  }
  if (talvez_registrado) {
    descricao += "; ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro";
  }
  return servidor_indisponivel_erro(descricao);
}

namespace {

// A failure after which the same request may be sent again on a new connection: it was lost on
// the way (a drop of the network, a frozen server). One where the request could not have left (the
// connection refused, no route, the host or the network unreachable, the name not found) has
// nothing to wait for, and is told at once.
bool falha_de_percurso(const FalhaRede& falha) {
  return perdida_no_caminho(falha);
}

// The clerk's sentence for a pending write from the server's answer about its key: recorded (with
// what it recorded, when named), or not recorded when the server vouches for it and the key was
// declared so from its first request; anything else cannot be known. None while the server says
// that its request is still on its way: it is asked again.
std::optional<std::string> situacao_texto(const Json& situacao, const PedidoPendente& p,
                                          std::string_view hoje) {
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
  return pendente_texto(p, desfecho, gravado, hoje);
}

std::string chave_nova() {
  unsigned char bytes[16];
  bytes_aleatorios(bytes, sizeof bytes);
  return hex_minusculo(bytes, sizeof bytes);
}

// One request to the server, tried again on a new connection while it fails on the way and the
// deadline allows: each try of a write waits at most `tentativa` (its repeat is answered without a
// second run), a read's try the whole time left. `recebido` tells whether some try may have
// reached the server.
std::expected<RespostaHttp, FalhaRede> pedir_com_tentativas(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& cabecalhos,
    const std::string& corpo, std::chrono::milliseconds prazo,
    std::optional<std::chrono::milliseconds> tentativa_escrita, bool& recebido) {
  using namespace std::chrono;
  const auto inicio = steady_clock::now();
  const auto restante = [&] {
    return prazo - duration_cast<milliseconds>(steady_clock::now() - inicio);
  };
  for (;;) {
    const auto comeco = steady_clock::now();
    const milliseconds tentativa =
        tentativa_escrita ? std::min(restante(), *tentativa_escrita) : restante();
    auto resposta = http_pedir(url, cabecalhos, corpo, tentativa, resposta_chamar_maxima);
    if (resposta) return resposta;
    recebido = recebido || falha_talvez_recebida(resposta.error());
    // A try that failed at once is not repeated in a tight loop: a second between tries.
    const auto pausa = std::max(
        milliseconds(0), duration_cast<milliseconds>(comeco + seconds(1) - steady_clock::now()));
    if (!falha_de_percurso(resposta.error()) || restante() <= pausa + milliseconds(100)) {
      // The time-out the clerk is told is the command's, not the last try's.
      if (resposta.error().codigo == CURLE_OPERATION_TIMEDOUT) resposta.error().prazo = prazo;
      return resposta;
    }
    std::this_thread::sleep_for(pausa);
  }
}

}  // namespace

namespace {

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

using Cabecalhos = std::vector<std::pair<std::string, std::string>>;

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

// The request's outcome for its caller: lost on the way, refused, answered with an error or with
// its value; and what it leaves behind, the doubt forgotten once the server answered about the key
// and the session's token as the server left it.
std::expected<Json, std::string> desfecho_tratar(
    AppState& estado, PedidosPendentes& pendentes, const Envio& envio,
    const std::expected<RespostaHttp, FalhaRede>& resposta) {
  // Logging out ends the session on this computer whatever became of the request.
  if (envio.sai) token_trocar(estado, std::nullopt);
  if (!resposta) {
    // An earlier try of the same action may have arrived even when this one never left.
    const bool talvez_registrado = envio.duvidosa && (envio.recebido || envio.ja_pendente);
    if (envio.duvidosa && !talvez_registrado) pendentes.esquecer(estado.pasta_dados, envio.chave);
    return std::unexpected(falha_rede_texto(resposta.error(), talvez_registrado));
  }

  auto lida = resposta_ler(resposta->corpo);
  if (!lida) {
    if (auto recusa = recusa_http_texto(resposta->status)) {
      // Refused before it ran: nothing of this request was recorded.
      if (envio.duvidosa && !envio.recebido && !envio.ja_pendente) {
        pendentes.esquecer(estado.pasta_dados, envio.chave);
      }
      return std::unexpected(*recusa);
    }
    return std::unexpected(servidor_indisponivel_erro(
        fmt::format("a resposta do servidor veio ilegível, HTTP {}", resposta->status)));
  }
  if (lida->token) token_trocar(estado, lida->token);
  if (envio.sai) token_trocar(estado, std::nullopt);
  const bool sessao_encerrada = lida->erro && lida->erro->starts_with("SESSAO_EXPIRADA");
  // The server answered about the key: its outcome is known. Unless the session had ended, which
  // the server checks before it looks at the key: then an earlier try may still have been
  // recorded, and the clerk logs in again and repeats the action.
  // A success stays noted until the page has shown it, with what it recorded, so that a terminal
  // that stops first tells it at its next start.
  if (envio.duvidosa && (!sessao_encerrada || (!envio.recebido && !envio.ja_pendente))) {
    if (lida->erro) {
      pendentes.esquecer(estado.pasta_dados, envio.chave);
    } else {
      pendentes.responder(estado.pasta_dados, envio.chave, lida->gravado);
    }
  }
  if (lida->erro) {
    if (sessao_encerrada) token_trocar(estado, std::nullopt);
    return std::unexpected(std::move(*lida->erro));
  }
  return std::move(lida->ok);
}

}  // namespace

std::expected<Json, std::string> encaminhar(AppState& estado, PedidosPendentes& pendentes,
                                            const std::string& cmd, const Json& args,
                                            const std::string& chave_acao,
                                            const OpcoesTerminal& opcoes) {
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

  const Cabecalhos cabecalhos = cabecalhos_montar(
      token, terminal, pendentes.chaves(estado.pasta_dados, servidor, identidade), chave);

  Envio envio{.chave = chave, .duvidosa = duvidosa, .sai = sai, .ja_pendente = ja_pendente};
  const auto resposta = pedir_com_tentativas(
      fmt::format("http://{}/api/chamar", servidor), cabecalhos, corpo,
      opcoes.prazo.value_or(encaminhar_tempo_limite(cmd)),
      escrita ? std::optional(opcoes.tentativa_escrita) : std::nullopt, envio.recebido);
  return desfecho_tratar(estado, pendentes, envio, resposta);
}

namespace {

// Whether the program's own write under `chave` was recorded (its kept answer's row commits with
// it). Under the database lock.
bool local_registrada(Banco& banco, const std::string& chave) {
  auto c = banco.preparar("SELECT 1 FROM respostas_registradas WHERE terminal = ?1 AND chave = ?2");
  c.com(pendente_local, chave);
  return c.passo();
}

// What the server answered about a set of keys, and who it is (empty for a server of the earlier
// version, which does not say).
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
    // A server of the earlier version answers the keys alone.
    const auto servidor = r->find("servidor");
    const auto mapa = r->find("situacao");
    const bool identificada =
        servidor != r->end() && servidor->is_string() && mapa != r->end() && mapa->is_object();
    if (identificada) situacao.servidor = servidor->get<std::string>();
    for (const auto& [chave, fim] : (identificada ? *mapa : *r).items()) {
      situacao.chaves[chave] = fim;
    }
  } while (inicio < lista.size());
  return situacao;
}

}  // namespace

std::expected<Json, std::string> rede_pendentes(AppState& estado, PedidosPendentes& pendentes,
                                                const std::vector<std::string>& retidas,
                                                const OpcoesTerminal& opcoes) {
  std::optional<std::string> servidor;
  std::string identidade;
  Modo modo = Modo::local;
  try {
    auto banco = estado.banco.travar();
    // No mode chosen yet: the commands run here, as alone.
    modo = modo_obter(*banco).value_or(Modo::local);
    servidor = rede_servidor_ler(*banco);
    identidade = servidor_identidade_ler(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  // A write on its way, or one a screen still holds and will send again, or answered while its
  // screen is there to show it, is told by its own answer: never here, where it could only be
  // guessed or be told twice.
  const auto retida = [&](const std::string& chave) {
    return pendentes.a_caminho(chave) || pendentes.respondida_agora(chave) ||
           std::any_of(retidas.begin(), retidas.end(),
                       [&](const std::string& base) { return chave_da_base(chave, base); });
  };
  auto lista = pendentes.listar(estado.pasta_dados);
  std::erase_if(lista, [&](const PedidoPendente& p) { return retida(p.chave); });
  const std::string hoje = data_hoje();
  Json textos = Json::array();
  // An answer the page never showed is told in its own words, from here: nobody is asked again.
  std::erase_if(lista, [&](const PedidoPendente& p) {
    if (!p.respondida) return false;
    textos.push_back(pendente_texto(p, Desfecho::registrado, p.gravado, hoje));
    pendentes.esquecer(estado.pasta_dados, p.chave);
    return true;
  });
  // The program's own writes are the business of its own database.
  const auto locais =
      std::stable_partition(lista.begin(), lista.end(),
                            [](const PedidoPendente& p) { return p.servidor != pendente_local; });
  if (locais != lista.end()) {
    try {
      auto banco = estado.banco.travar();
      for (auto it = locais; it != lista.end(); ++it) {
        // Nothing of this program is running the write now: what is not recorded never will be.
        const bool registrada = local_registrada(*banco, it->chave);
        textos.push_back(pendente_texto(
            *it, registrada ? Desfecho::registrado : Desfecho::nao_registrado,
            registrada ? registro_da_chave(*banco, pendente_local, it->chave) : std::nullopt,
            hoje));
        pendentes.esquecer(estado.pasta_dados, it->chave);
      }
    } catch (const Falha& f) {
      return std::unexpected(f.what());
    }
    lista.erase(locais, lista.end());
  }
  if (modo != Modo::terminal) return textos;
  // The server's identity is learnt even when nothing is in doubt, so that the writes to come are
  // known by it.
  if ((lista.empty() && !identidade.empty()) || !servidor || !estado.token_terminal.copiar()) {
    return textos;
  }

  using namespace std::chrono;
  const auto fim = steady_clock::now() + opcoes.prazo.value_or(encaminhar_tempo_limite(""));
  for (;;) {
    // Only what went to another server by its identity needs no question.
    std::vector<PedidoPendente> perguntados;
    for (const PedidoPendente& p : lista) {
      if (p.servidor_id.empty() || identidade.empty() || p.servidor_id == identidade ||
          p.servidor == *servidor) {
        perguntados.push_back(p);
      }
    }
    std::optional<Situacao> situacao;
    if (!perguntados.empty() || identidade.empty()) {
      auto perguntada = situacao_perguntar(estado, pendentes, perguntados, opcoes);
      // A session the server ended is told (its token is gone, so every later call is refused): the
      // page asks for the login, and the next session asks again.
      if (!perguntada && perguntada.error().starts_with("SESSAO_EXPIRADA")) {
        // What was told already is not lost: the next call meets the ended session.
        if (!textos.empty()) return textos;
        return std::unexpected(std::move(perguntada.error()));
      }
      // Kept for the next time the server can be asked.
      if (!perguntada) return textos;
      situacao = std::move(*perguntada);
    }
    if (situacao && !situacao->servidor.empty() && situacao->servidor != identidade) {
      identidade = situacao->servidor;
      try {
        auto banco = estado.banco.travar();
        config_gravar(*banco, "rede.servidor_identidade", identidade);
      } catch (const Falha& f) {
        return std::unexpected(f.what());
      }
    }
    if (situacao && !situacao->servidor.empty()) {
      pendentes.identificar(estado.pasta_dados, *servidor, situacao->servidor);
    }
    const std::string respondeu = situacao ? situacao->servidor : std::string();
    std::vector<PedidoPendente> a_caminho;
    for (const PedidoPendente& p : lista) {
      // Settled meanwhile by its own answer.
      if (retida(p.chave)) continue;
      std::optional<std::string> texto;
      const bool desse = situacao && pendente_do_servidor(p, *servidor, respondeu);
      if (!desse) {
        texto = pendente_texto(p, Desfecho::outro_servidor, std::nullopt, hoje);
      } else if (!(texto = situacao_texto(situacao->chaves, p, hoje))) {
        a_caminho.push_back(p);
        continue;
      }
      textos.push_back(std::move(*texto));
      pendentes.esquecer(estado.pasta_dados, p.chave);
    }
    // A request still on its way is told by the server once it ends: asked again shortly, within
    // a question's deadline, and otherwise left for the next time.
    if (a_caminho.empty() || steady_clock::now() + seconds(1) >= fim) return textos;
    std::this_thread::sleep_for(seconds(1));
    lista = std::move(a_caminho);
  }
}

std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco) {
  const auto resposta = http_pedir(fmt::format("http://{}/api/info", endereco), {}, std::nullopt,
                                   info_tempo_limite, resposta_info_maxima);
  if (!resposta) return std::unexpected(falha_rede_texto(resposta.error(), false));
  constexpr const char* nao_servidor = "Este endereço não é um servidor do Zantu OS.";
  const std::string_view corpo = resposta->corpo;
  const auto inicio = corpo.find_first_not_of(" \t\r\n");
  const auto fim = corpo.find_last_not_of(" \t\r\n");
  if (inicio != std::string_view::npos && corpo.substr(inicio, fim - inicio + 1) == "null") {
    return std::unexpected("O servidor recusou este computador (fora da rede local).");
  }
  auto info = info_servidor_ler(corpo);
  if (!info || info->produto != produto_programa) return std::unexpected(nao_servidor);
  return *info;
}

std::expected<std::string, std::string> endereco_normalizar(std::string_view dado) {
  std::string endereco = aparar(dado);
  for (std::size_t p; (p = endereco.find("http://")) != std::string::npos;) endereco.erase(p, 7);
  while (!endereco.empty() && endereco.back() == '/') endereco.pop_back();
  if (endereco.empty())
    return std::unexpected("Informe o endereço do servidor (ex.: 192.168.0.10).");

  const auto invalido = [] {
    return std::unexpected(std::string(
        "Endereço inválido. Informe só o IP ou o nome do computador servidor, com a porta se "
        "precisar (ex.: 192.168.0.10 ou 192.168.0.10:7420)."));
  };
  std::string_view host = endereco;
  std::optional<std::string_view> porta;
  if (host.starts_with('[')) {
    const auto fecha = host.find(']');
    if (fecha == std::string_view::npos) return invalido();
    const std::string_view dentro = host.substr(1, fecha - 1);
    const std::string_view resto = host.substr(fecha + 1);
    if (dentro.empty() ||
        dentro.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
      return invalido();
    }
    if (!resto.empty()) {
      if (resto[0] != ':') return invalido();
      porta = resto.substr(1);
    }
  } else {
    const auto dois_pontos = host.find(':');
    if (dois_pontos != std::string_view::npos) {
      porta = host.substr(dois_pontos + 1);
      host = host.substr(0, dois_pontos);
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), host_caractere)) return invalido();
  }
  if (porta) {
    // Digits only, 1 to 65535 (a sign or a second colon is no port).
    const auto numero =
        porta->empty() || porta->front() == '+' ? std::nullopt : porta_texto_ler(*porta);
    if (!numero || *numero == 0) return invalido();
    return endereco;
  }
  return endereco + ":" + std::to_string(porta_padrao_servidor);
}

std::expected<Json, std::string> rede_conectar(AppState& estado, PedidosPendentes& pendentes,
                                               const std::string& dado) {
  const auto endereco = endereco_normalizar(dado);
  if (!endereco) return std::unexpected(endereco.error());
  const auto info = servidor_info_consultar(*endereco);
  if (!info) return std::unexpected(info.error());
  try {
    auto banco = estado.banco.travar();
    const auto modo = modo_obter(*banco);
    if ((modo == Modo::local || modo == Modo::servidor) && admins_ativos_contar(*banco)) {
      return std::unexpected(
          "Este computador já tem dados próprios. Para usá-lo como terminal, peça ajuste ao "
          "suporte.");
    }
    // The same server at a new address is known by its identity, another one is not taken for
    // it; one that does not tell it (an earlier version) is learnt at the first question.
    const auto anterior = rede_servidor_ler(*banco);
    const std::string identidade_anterior = servidor_identidade_ler(*banco);
    if (!info->identidade.empty()) {
      // The writes sent to the old address before its identity was known went to this server.
      if (anterior && *anterior != *endereco && identidade_anterior == info->identidade) {
        pendentes.identificar(estado.pasta_dados, *anterior, info->identidade);
      }
      config_gravar(*banco, "rede.servidor_identidade", info->identidade);
    } else if (anterior != *endereco) {
      config_gravar(*banco, "rede.servidor_identidade", "");
    }
    config_gravar(*banco, "rede.servidor", *endereco);
    config_gravar(*banco, "sistema.modo", modo_texto(Modo::terminal));
    terminal_id_obter(*banco);
    token_trocar(estado, std::nullopt);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  return Json(info_servidor_para_json(*info));
}

std::expected<Json, std::string> rede_info_servidor(AppState& estado) {
  std::optional<std::string> endereco;
  try {
    auto banco = estado.banco.travar();
    endereco = rede_servidor_ler(*banco);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  if (!endereco) return std::unexpected("Servidor não configurado.");
  const auto info = servidor_info_consultar(*endereco);
  if (!info) return std::unexpected(info.error());
  return Json(info_servidor_para_json(*info));
}

std::expected<Json, std::string> rede_descobrir(AppState&) {
  const auto lista = servidores_descobrir(alvos_descoberta(interfaces_listar(), porta_descoberta));
  if (!lista) return std::unexpected(lista.error());
  return servidores_para_json(*lista);
}

}  // namespace zantu
