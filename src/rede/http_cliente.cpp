#include "rede/http_cliente.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "rede/protocolo.hpp"
#include "rede/resposta_limitada.hpp"

namespace zantu {

namespace {

// How long a connection to the server may take. A handshake on the shop's network takes
// milliseconds, and three unanswered SYNs (at 0, 1 and 3 s) mean that no computer answers at the
// address: one switched off whose address the system still knows is told so at once, not after the
// whole deadline, by which the system may still not have given up on the address.
constexpr std::chrono::milliseconds conexao_tempo_limite{4000};

// "30 s", "1,5 s".
std::string segundos_texto(std::chrono::milliseconds prazo) {
  const auto ms = prazo.count();
  if (ms % 1000 == 0) return fmt::format("{} s", ms / 1000);
  std::string fracao = fmt::format("{:03}", ms % 1000);
  while (fracao.back() == '0') fracao.pop_back();
  return fmt::format("{},{} s", ms / 1000, fracao);
}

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

// A failure after which the same request may be sent again on a new connection: it was lost on
// the way (a drop of the network, a frozen server). One where the request could not have left (the
// connection refused, no route, the host or the network unreachable, the name not found) has
// nothing to wait for, and is told at once.
bool falha_de_percurso(const FalhaRede& falha) {
  return perdida_no_caminho(falha);
}

// The answer's body as libcurl hands it over (CURLOPT_WRITEDATA): with its first bytes, the length
// it announced, when it announced one. Past the bound it takes nothing more, which stops the
// transfer (CURLE_WRITE_ERROR).
struct Leitura {
  CURL* curl;
  RespostaLimitada resposta;
  bool comecada = false;
};

std::size_t leitura_receber(char* dados, std::size_t tamanho, std::size_t n, void* destino) {
  auto& l = *static_cast<Leitura*>(destino);
  if (!l.comecada) {
    l.comecada = true;
    curl_off_t anunciado = -1;
    if (curl_easy_getinfo(l.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &anunciado) == CURLE_OK &&
        anunciado > 0) {
      l.resposta.anunciar(static_cast<std::size_t>(anunciado));
    }
  }
  return l.resposta.receber({dados, tamanho * n}) ? tamanho * n : 0;
}

// What a request that curl could not complete met, as the terminal tells it.
FalhaRede falha_ler(const Leitura& leitura, CURLcode codigo, std::chrono::milliseconds prazo,
                    std::size_t maximo) {
  long erro_sistema = 0;
  long enviados = 0;         // the bytes of the request's head that went out
  curl_off_t conectado = 0;  // microseconds until the connection was made; 0: never made
  curl_easy_getinfo(leitura.curl, CURLINFO_OS_ERRNO, &erro_sistema);
  curl_easy_getinfo(leitura.curl, CURLINFO_REQUEST_SIZE, &enviados);
  curl_easy_getinfo(leitura.curl, CURLINFO_CONNECT_TIME_T, &conectado);
  // Past the bound, announced or counted: the request was answered, and not read.
  if (leitura.resposta.passou() || codigo == CURLE_FILESIZE_EXCEEDED) {
    return FalhaRede{CURLE_FILESIZE_EXCEEDED, 0, true, prazo, maximo};
  }
  // Out of time before any computer answered at the address: a connection that failed, with
  // nothing sent, and not a request lost on the way to be tried again.
  if (codigo == CURLE_OPERATION_TIMEDOUT && conectado == 0) {
    return FalhaRede{CURLE_COULDNT_CONNECT, ETIMEDOUT, false, prazo};
  }
  return FalhaRede{static_cast<int>(codigo), static_cast<int>(erro_sistema), enviados > 0, prazo};
}

}  // namespace

std::expected<RespostaRecebida, FalhaRede> http_pedir(const std::string& url,
                                                      const Cabecalhos& cabecalhos,
                                                      const std::optional<std::string>& corpo,
                                                      std::chrono::milliseconds prazo,
                                                      std::size_t maximo) {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(FalhaRede{CURLE_FAILED_INIT, 0, false, prazo});
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, curl_slist_free_all);
  for (const auto& [nome, valor] : cabecalhos) {
    const std::string linha = valor.empty() ? nome + ";" : nome + ": " + valor;
    lista.reset(curl_slist_append(lista.release(), linha.c_str()));
  }
  CURL* c = curl.get();
  Leitura leitura{c, RespostaLimitada(maximo)};
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only plain HTTP to the shop's server: no other scheme, no proxy, no redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(prazo.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(prazo, conexao_tempo_limite).count()));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, leitura_receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &leitura);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maximo));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
  if (corpo) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
  }
  const CURLcode codigo = curl_easy_perform(c);
  if (codigo != CURLE_OK) return std::unexpected(falha_ler(leitura, codigo, prazo, maximo));
  RespostaRecebida resposta{.corpo = std::move(leitura.resposta).concluir()};
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
  if (curl_header* h = nullptr; curl_easy_header(c, std::string(cabecalho_computador).c_str(), 0,
                                                 CURLH_HEADER, -1, &h) == CURLHE_OK) {
    resposta.computador = h->value;
  }
  return resposta;
}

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

std::expected<RespostaRecebida, FalhaRede> pedir_com_tentativas(
    const std::string& url, const Cabecalhos& cabecalhos, const std::string& corpo,
    std::chrono::milliseconds prazo, std::optional<std::chrono::milliseconds> tentativa_escrita,
    bool& recebido) {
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

}  // namespace zantu
