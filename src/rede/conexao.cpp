/*
 * Binds this terminal to a server and checks that the server at an address is the one it claims to
 * be. Addresses are normalized to `host:port`. `servidor_provar` asks `/api/info` with a fresh
 * challenge and checks the returned signature against the returned key. Each proven pair of
 * address and key is kept in a process-wide set, so `servidor_conferir` skips the challenge until
 * `servidor_prova_esquecer` drops that address. The key, address and identity of the server are
 * kept in the `rede.*` configuration. The identity is the name under which PedidosPendentes files
 * its doubts, and every change of binding passes through it.
 */
#include "rede/conexao.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <set>

#include "nucleo/config.hpp"
#include "nucleo/cripto.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/modo.hpp"
#include "nucleo/texto.hpp"
#include "rede/descoberta.hpp"
#include "rede/http_cliente.hpp"
#include "rede/identidade.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {

namespace {

// Allowed in a host without brackets: ASCII letters, digits, '-', '.' and '_'.
bool host_caractere(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// The servers that proved their key in this process, by address and key: each is believed until a
// request to its address fails on the way.
struct Provas {
  std::mutex mutex;
  std::set<std::pair<std::string, std::string>> feitas;
};
Provas& provas() {
  // A function-local static, created once on first use and shared by every caller in the process.
  static Provas p;
  return p;
}

bool prova_lembrada(const std::string& endereco, const std::string& chave) {
  Provas& p = provas();
  std::lock_guard trava(p.mutex);
  return p.feitas.contains({endereco, chave});
}

void prova_lembrar(const std::string& endereco, const std::string& chave) {
  Provas& p = provas();
  std::lock_guard trava(p.mutex);
  p.feitas.emplace(endereco, chave);
}

std::string outro_servidor_texto(std::string_view endereco, std::string_view empresa) {
  return fmt::format(
      "{}: O computador em {} é outro servidor, o de {}, e não o deste terminal: nada foi enviado "
      "a ele. Conecte este terminal a ele só se ele for agora o servidor da loja.",
      prefixo_outro_servidor, endereco, empresa.empty() ? "uma empresa sem nome" : empresa);
}

// `talvez` only shapes the error text of a failed request; by default it answers false.
std::expected<InfoServidor, std::string> info_pedir(
    std::string_view endereco, const Cabecalhos& cabecalhos,
    const std::function<bool()>& talvez = [] { return false; }) {
  const auto resposta = http_pedir(fmt::format("http://{}/api/info", endereco), cabecalhos,
                                   std::nullopt, info_tempo_limite, resposta_info_maxima);
  // Only a request that failed on the way reaches here; a refused or foreign server is told apart
  // below.
  if (!resposta) return std::unexpected(falha_rede_texto(resposta.error(), talvez()));
  constexpr const char* nao_servidor = "Este endereço não é um servidor do Zantu OS.";
  const std::string_view corpo = resposta->corpo;
  // A body that is only `null` apart from surrounding whitespace, such as " null\n", means
  // refusal. An empty or all-blank body skips this test and fails in the parse below.
  const auto inicio = corpo.find_first_not_of(" \t\r\n");
  const auto fim = corpo.find_last_not_of(" \t\r\n");
  if (inicio != std::string_view::npos && corpo.substr(inicio, fim - inicio + 1) == "null") {
    return std::unexpected("O servidor recusou este computador (fora da rede local).");
  }
  auto info = info_servidor_ler(corpo);
  // A body that does not parse and a different product give the same message.
  if (!info || info->produto != produto_programa) return std::unexpected(nao_servidor);
  return *info;
}

}  // namespace

std::optional<std::string> rede_servidor_ler(Banco& banco) {
  auto valor = config_obter(banco, "rede.servidor");
  // A stored empty string counts as no server, the same as a missing key.
  if (!valor || valor->empty()) return std::nullopt;
  return valor;
}

std::string servidor_identidade_ler(Banco& banco) {
  return config_obter(banco, "rede.servidor_identidade").value_or("");
}

std::string terminal_id_obter(Banco& banco) {
  // Any stored value, even an empty one, is returned as is.
  if (auto id = config_obter(banco, "rede.terminal_id")) return *id;
  unsigned char bytes[8];
  bytes_aleatorios(bytes, sizeof bytes);
  // 8 random bytes become 16 lowercase hex characters, stored so every later call returns the same
  // id.
  const std::string id = hex_minusculo(bytes, sizeof bytes);
  config_gravar(banco, "rede.terminal_id", id);
  return id;
}

std::string servidor_chave_ler(Banco& banco) {
  return config_obter(banco, "rede.servidor_chave").value_or("");
}

std::expected<InfoServidor, std::string> servidor_info_consultar(std::string_view endereco) {
  return info_pedir(endereco, {});
}

std::expected<InfoServidor, std::string> servidor_provar(std::string_view endereco,
                                                         const std::function<bool()>& talvez) {
  // A new challenge on each call, so the signature checked answers only this request.
  const std::string desafio = desafio_novo();
  auto info = info_pedir(endereco, {{std::string(cabecalho_desafio), desafio}}, talvez);
  if (!info) return info;
  // An empty key is read as a server too old to sign, before any signature is checked.
  if (info->chave.empty()) {
    return std::unexpected(fmt::format(
        "O servidor em {} é de uma versão anterior do Zantu OS, que não prova quem é. Atualize o "
        "Zantu OS no computador servidor.",
        endereco));
  }
  if (!prova_conferir(info->chave, desafio, info->assinatura)) {
    return std::unexpected(fmt::format(
        "O computador em {} diz ser um servidor do Zantu OS, mas não provou quem é: nada foi "
        "enviado a ele. Confira o endereço do servidor.",
        endereco));
  }
  // The signature is cleared once checked, so callers receive the info without it.
  info->assinatura.clear();
  return info;
}

std::expected<std::string, std::string> servidor_conferir(AppState& estado,
                                                          PedidosPendentes& pendentes,
                                                          const std::string& endereco,
                                                          const std::string& chave,
                                                          const std::function<bool()>& talvez) {
  // The shortcut needs an expected key; with an empty `chave` the server is always proven again.
  if (!chave.empty() && prova_lembrada(endereco, chave)) return chave;
  const auto info = servidor_provar(endereco, talvez);
  if (!info) return std::unexpected(info.error());
  // A different key means another server; the text says nothing was sent to it.
  if (!chave.empty() && info->chave != chave) {
    return std::unexpected(outro_servidor_texto(endereco, info->empresa));
  }
  if (chave.empty()) {
    // The first proof of the server at the address the clerk chose (or that a terminal of an
    // earlier version kept): its key is learnt, and the doubts noted at that address are its.
    std::string identidade;
    try {
      auto banco = estado.banco.travar();
      // A key already stored by another path that differs from the proven one is refused in the
      // same way.
      if (const std::string ja = servidor_chave_ler(*banco); !ja.empty() && ja != info->chave) {
        return std::unexpected(outro_servidor_texto(endereco, info->empresa));
      }
      config_gravar(*banco, "rede.servidor_chave", info->chave);
      identidade = servidor_identidade_ler(*banco);
      // An identity already stored is kept; otherwise the key becomes the name.
      if (identidade.empty()) {
        identidade = info->chave;
        config_gravar(*banco, "rede.servidor_identidade", identidade);
      }
    } catch (const Falha& f) {
      return std::unexpected(f.what());
    }
    // Called after the database lock of the `try` block is released.
    pendentes.identificar(estado.pasta_dados, endereco, identidade);
  }
  prova_lembrar(endereco, info->chave);
  return info->chave;
}

void servidor_prova_esquecer(std::string_view endereco) {
  Provas& p = provas();
  std::lock_guard trava(p.mutex);
  // Every proof for the address is dropped, whatever its key, so the next check proves the server
  // again.
  std::erase_if(p.feitas, [&](const auto& f) { return f.first == endereco; });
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
  // A bracketed host may hold only hex digits, ':' and '.', and may be followed only by nothing or
  // by ":port".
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
    // The first colon splits host from port, so any further colon stays in the port text.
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
    // With a port, the trimmed text is returned as the user wrote it, brackets included.
    return endereco;
  }
  return endereco + ":" + std::to_string(porta_padrao_servidor);
}

namespace {

// What the terminal keeps of its server once it connects to the one at `endereco` with the key
// `chave`: the same server keeps its name, and the doubts noted at its old address before it had
// one take it; another server is named by its key, and the doubts noted for the old one keep the
// old name, so that they are told as sent to another server. Under the database lock.
std::string vinculo_trocar(Banco& banco, PedidosPendentes& pendentes,
                           const std::filesystem::path& pasta, const std::string& endereco,
                           const std::string& chave) {
  const auto anterior = rede_servidor_ler(banco);
  const std::string identidade_anterior = servidor_identidade_ler(banco);
  const std::string chave_anterior = servidor_chave_ler(banco);
  // A terminal of an earlier version kept no key: only its own address tells it its server.
  const bool mesmo = chave_anterior.empty() ? anterior == endereco : chave_anterior == chave;
  // The same server keeps a name it already had; a new server, or one never named, is named by its
  // new key.
  const std::string identidade =
      mesmo && !identidade_anterior.empty() ? identidade_anterior : chave;
  // The old address's doubts are filed under the old identity before the configuration is
  // overwritten.
  if (anterior && !identidade_anterior.empty()) {
    pendentes.identificar(pasta, *anterior, identidade_anterior);
  }
  config_gravar(banco, "rede.servidor_identidade", identidade);
  config_gravar(banco, "rede.servidor_chave", chave);
  config_gravar(banco, "rede.servidor", endereco);
  return identidade;
}

}  // namespace

std::expected<Json, std::string> rede_conectar(AppState& estado, PedidosPendentes& pendentes,
                                               const std::string& dado, bool novo) {
  const auto endereco = endereco_normalizar(dado);
  if (!endereco) return std::unexpected(endereco.error());
  // Nothing but the answer of /api/info is read before the server proved who it is.
  const auto info = servidor_provar(*endereco);
  if (!info) return std::unexpected(info.error());
  std::string identidade;
  try {
    auto banco = estado.banco.travar();
    const auto modo = modo_obter(*banco);
    // Refused only when a local or server computer has active administrators; without any it can
    // still become a terminal.
    if ((modo == Modo::local || modo == Modo::servidor) && admins_ativos_contar(*banco)) {
      return std::unexpected(
          "Este computador já tem dados próprios. Para usá-lo como terminal, peça ajuste ao "
          "suporte.");
    }
    const std::string chave_anterior = servidor_chave_ler(*banco);
    // Without `novo`, a stored key from another server blocks the switch; `novo` allows a
    // deliberate change of server.
    if (!novo && !chave_anterior.empty() && chave_anterior != info->chave) {
      return std::unexpected(outro_servidor_texto(*endereco, info->empresa));
    }
    identidade = vinculo_trocar(*banco, pendentes, estado.pasta_dados, *endereco, info->chave);
    config_gravar(*banco, "sistema.modo", modo_texto(Modo::terminal));
    // Makes sure the terminal id exists, creating it on the first connection.
    terminal_id_obter(*banco);
    // The token of any earlier binding is dropped inside the same locked step.
    estado.token_terminal.trocar(std::nullopt);
  } catch (const Falha& f) {
    return std::unexpected(f.what());
  }
  // The doubts noted at this address before its server had a name are its.
  pendentes.identificar(estado.pasta_dados, *endereco, identidade);
  // Remembered so that `servidor_conferir` can skip the challenge for this address and key.
  prova_lembrar(*endereco, info->chave);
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
  // Asked without a challenge, so the info shown here is not proven and carries no checked
  // signature.
  const auto info = servidor_info_consultar(*endereco);
  if (!info) return std::unexpected(info.error());
  return Json(info_servidor_para_json(*info));
}

std::expected<Json, std::string> rede_descobrir(AppState&) {
  // Probes the targets derived from the local interfaces on the discovery port; a failure is
  // returned as its text.
  const auto lista = servidores_descobrir(alvos_descoberta(interfaces_listar(), porta_descoberta));
  if (!lista) return std::unexpected(lista.error());
  return servidores_para_json(*lista);
}

}  // namespace zantu
