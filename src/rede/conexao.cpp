#include "rede/conexao.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/texto.hpp"
#include "rede/descoberta.hpp"
#include "rede/http_cliente.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {

namespace {

bool host_caractere(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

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
    estado.token_terminal.trocar(std::nullopt);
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
