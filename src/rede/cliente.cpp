#include "rede/cliente.hpp"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <mutex>

#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/plataforma.hpp"
#include "nucleo/texto.hpp"
#include "rede/descoberta.hpp"
#include "rede/plataforma_rede.hpp"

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

std::size_t corpo_receber(char* dados, std::size_t tamanho, std::size_t n, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * n);
  return tamanho * n;
}

// One request on a connection of its own, bounded as a whole by `prazo`. The error is the
// client's description of the failure, naming the URL.
std::expected<RespostaHttp, std::string> http_pedir(
    const std::string& url, const std::vector<std::pair<std::string, std::string>>& cabecalhos,
    const std::optional<std::string>& corpo, std::chrono::milliseconds prazo) {
  static std::once_flag iniciado;
  std::call_once(iniciado, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected("não foi possível criar o cliente HTTP");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(nullptr, curl_slist_free_all);
  for (const auto& [nome, valor] : cabecalhos) {
    const std::string linha = valor.empty() ? nome + ";" : nome + ": " + valor;
    lista.reset(curl_slist_append(lista.release(), linha.c_str()));
  }
  RespostaHttp resposta;
  char erro[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  // Only plain HTTP to the shop's server: no other scheme, no proxy, no redirect.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
  curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(prazo.count()));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erro);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, corpo_receber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &resposta.corpo);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, lista.get());
  if (corpo) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, corpo->data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(corpo->size()));
  }
  const CURLcode codigo = curl_easy_perform(c);
  if (codigo != CURLE_OK) {
    return std::unexpected(fmt::format("erro ao enviar o pedido para {}: {}", url,
                                       erro[0] ? erro : curl_easy_strerror(codigo)));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &resposta.status);
  return resposta;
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
  return cmd.starts_with("os_foto") || cmd == "backup_fazer" ? 120000ms : 30000ms;
}

std::optional<std::string> rede_servidor_ler(Banco& banco) {
  auto valor = config_obter(banco, "rede.servidor");
  if (!valor || valor->empty()) return std::nullopt;
  return valor;
}

std::string terminal_id_obter(Banco& banco) {
  if (auto id = config_obter(banco, "rede.terminal_id")) return *id;
  unsigned char bytes[8];
  bytes_aleatorios(bytes, sizeof bytes);
  const std::string id = hex_minusculo(bytes, sizeof bytes);
  config_gravar(banco, "rede.terminal_id", id);
  return id;
}

std::expected<Json, std::string> encaminhar(AppState& estado, const std::string& cmd,
                                            const Json& args) {
  std::string servidor;
  std::string terminal;
  try {
    auto banco = estado.banco.travar();
    auto s = rede_servidor_ler(*banco);
    if (!s) return std::unexpected("Servidor não configurado neste terminal.");
    servidor = std::move(*s);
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
  const auto resposta = http_pedir(fmt::format("http://{}/api/chamar", servidor),
                                   {{"x-token", cabecalho_seguro(token)},
                                    {"x-terminal", cabecalho_seguro(terminal)},
                                    {"x-nome", cabecalho_seguro(nome_computador())},
                                    {"x-versao", std::string(versao_programa)},
                                    {"Content-Type", "application/json"}},
                                   corpo, encaminhar_tempo_limite(cmd));
  // Logging out ends the session on this computer whatever became of the request.
  if (cmd == "auth_sair") token_trocar(estado, std::nullopt);
  if (!resposta) return std::unexpected(servidor_indisponivel_erro(resposta.error()));

  auto lida = resposta_ler(resposta->corpo);
  if (!lida) {
    if (auto recusa = recusa_http_texto(resposta->status)) return std::unexpected(*recusa);
    return std::unexpected(servidor_indisponivel_erro(fmt::format(
        "HTTP {} de http://{}/api/chamar: {}", resposta->status, servidor, lida.error())));
  }
  if (lida->token) token_trocar(estado, lida->token);
  if (cmd == "auth_sair") token_trocar(estado, std::nullopt);
  if (lida->erro) {
    if (lida->erro->starts_with("SESSAO_EXPIRADA")) token_trocar(estado, std::nullopt);
    return std::unexpected(std::move(*lida->erro));
  }
  return std::move(lida->ok);
}

std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco) {
  const auto resposta =
      http_pedir(fmt::format("http://{}/api/info", endereco), {}, std::nullopt, info_tempo_limite);
  if (!resposta) return std::unexpected(servidor_indisponivel_erro(resposta.error()));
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

std::expected<Json, std::string> rede_conectar(AppState& estado, const std::string& dado) {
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
