/*
 * Writes and reads the records that travel between a terminal and its server, and holds the checks
 * both sides share. Incoming bodies go through pedido_ler, which parses under a per-body budget
 * and charges what the parse takes to one process-wide counter through MemoriaPedido. That charge
 * moves into the returned Pedido and is given back when the Pedido is destroyed. Answers are
 * written by resposta_para_json and read either whole by resposta_ler or, without building `ok`,
 * by resposta_conferir; both readers share resposta_membros for the other members. The remaining
 * functions are independent checks on content types, header bytes, addresses and port texts.
 */
#include "rede/protocolo.hpp"

#include <fmt/format.h>

#include <atomic>
#include <boost/asio/ip/address.hpp>
#include <cctype>

#include "despacho/tabela.hpp"
#include "nucleo/config.hpp"
#include "nucleo/falha.hpp"
#include "nucleo/memoria.hpp"
#include "nucleo/texto.hpp"

namespace zantu {

namespace asio = boost::asio;

namespace {

std::string minusculas_ascii(std::string_view s) {
  std::string saida(s);
  // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative values,
  // which it does not accept.
  for (char& c : saida) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return saida;
}

std::string_view aparar_espacos(std::string_view s) {
  // Only spaces and tabs are trimmed; an empty or all-blank text gives the empty view, and "
  // json\t" gives "json".
  const auto inicio = s.find_first_not_of(" \t");
  if (inicio == std::string_view::npos) return {};
  const auto fim = s.find_last_not_of(" \t");
  return s.substr(inicio, fim - inicio + 1);
}

bool ipv4_local(const asio::ip::address_v4& v4) {
  const auto b = v4.to_bytes();
  return b[0] == 10 || b[0] == 127 || (b[0] == 172 && (b[1] & 0xf0) == 16) ||
         (b[0] == 192 && b[1] == 168) || (b[0] == 169 && b[1] == 254);
}

// What the parsed requests not yet done with hold, all together.
std::atomic<std::size_t> memoria_pedidos = 0;

const char* texto_servidor_indisponivel_fim =
    "). Confira se o computador servidor está ligado e com o Zantu OS aberto.";

}  // namespace

InfoServidor info_servidor_montar(std::string empresa, uint16_t porta) {
  // chave and assinatura are left empty here.
  return {std::string(produto_programa), std::string(versao_programa), std::move(empresa), porta};
}

nlohmann::ordered_json info_servidor_para_json(const InfoServidor& info) {
  nlohmann::ordered_json v = {{"produto", info.produto},
                              {"versao", info.versao},
                              {"empresa", info.empresa},
                              {"porta", info.porta}};
  if (!info.chave.empty()) v[membro_chave_servidor] = info.chave;
  if (!info.assinatura.empty()) v[membro_assinatura] = info.assinatura;
  return v;
}

std::string info_servidor_texto(const InfoServidor& info) {
  return info_servidor_para_json(info).dump(-1, ' ', false,
                                            nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<InfoServidor, std::string> info_servidor_ler(std::string_view texto) {
  Json v;
  try {
    v = json_ler(texto);
  } catch (const ErroLeitura& e) {
    return std::unexpected(e.what());
  }
  // Only JSON integers from 0 to 65535 pass, so 70000, -1 and 7420.0 (a float, not an integer) all
  // give nullopt.
  auto porta = [](const Json& p) -> std::optional<uint16_t> {
    if (!p.is_number_integer()) return std::nullopt;
    const auto n = p.get<int64_t>();
    if (n < 0 || n > 65535) return std::nullopt;
    return static_cast<uint16_t>(n);
  };
  const Json *produto, *versao, *empresa, *porta_json;
  std::string chave;
  std::string assinatura;
  if (v.is_object()) {
    // A key or signature of another type is ignored rather than refused, leaving the field empty.
    for (auto [nome, destino] :
         {std::pair{membro_chave_servidor, &chave}, std::pair{membro_assinatura, &assinatura}}) {
      if (const auto it = v.find(nome); it != v.end() && it->is_string()) {
        *destino = it->get<std::string>();
      }
    }
    // The pointer points into `v` and stays valid while `v` lives; a missing key gives nullptr,
    // which is refused below.
    auto campo = [&](const char* chave) -> const Json* {
      const auto it = v.find(chave);
      return it == v.end() ? nullptr : &*it;
    };
    produto = campo("produto");
    versao = campo("versao");
    empresa = campo("empresa");
    porta_json = campo("porta");
  } else if (v.is_array() && v.size() == 4) {
    produto = &v[0];
    versao = &v[1];
    empresa = &v[2];
    porta_json = &v[3];
  } else {
    return std::unexpected("esperado objeto InfoServidor");
  }
  if (!produto || !versao || !empresa || !porta_json || !produto->is_string() ||
      !versao->is_string() || !empresa->is_string()) {
    return std::unexpected("campos de InfoServidor ausentes ou de outro tipo");
  }
  const auto p = porta(*porta_json);
  if (!p) return std::unexpected("porta inválida em InfoServidor");
  return InfoServidor{produto->get<std::string>(),
                      versao->get<std::string>(),
                      empresa->get<std::string>(),
                      *p,
                      std::move(chave),
                      std::move(assinatura)};
}

std::string pedido_para_json(std::string_view cmd, const Json& args) {
  // The command goes through Json so quotes and control characters in it are escaped; a null
  // `args` is written as "args":null.
  return fmt::format(R"({{"cmd":{},"args":{}}})", Json(std::string(cmd)).dump(), args.dump());
}

bool tipo_json_aceito(std::string_view content_type) {
  // Parameters after the first ';' are dropped before the split, so "Application/Vnd.X+JSON;
  // charset=utf-8" gives type "application" and subtype "vnd.x+json", and is accepted.
  const std::string_view essencia = aparar_espacos(content_type.substr(0, content_type.find(';')));
  const auto barra = essencia.find('/');
  if (barra == std::string_view::npos) return false;
  const std::string tipo = minusculas_ascii(essencia.substr(0, barra));
  const std::string subtipo = minusculas_ascii(essencia.substr(barra + 1));
  if (tipo != "application") return false;
  // The size test refuses a bare "+json" subtype with nothing before the plus.
  return subtipo == "json" || (subtipo.size() > 5 && subtipo.ends_with("+json"));
}

MemoriaPedido::~MemoriaPedido() {
  // A moved-from holder has zero bytes and touches nothing.
  if (bytes_ == 0) return;
  memoria_pedidos -= bytes_;
  memoria_devolver_em_repouso(bytes_);
}

bool MemoriaPedido::tomar(std::size_t bytes) {
  // The amount is added first and the sum tested, undoing the add when it passes the cap. Takes
  // that succeed therefore never add up past it. With 120 MiB held under a 128 MiB cap, a 10 MiB
  // take sees 130 MiB, is undone and refused. A concurrent take can also be refused by another's
  // add that is about to be undone.
  if (memoria_pedidos.fetch_add(bytes) + bytes > pedidos_memoria_maxima) {
    memoria_pedidos -= bytes;
    return false;
  }
  // bytes_ accumulates across calls, and the destructor gives back the total.
  bytes_ += bytes;
  return true;
}

std::size_t MemoriaPedido::retida() {
  return memoria_pedidos.load();
}

std::expected<Pedido, RecusaPedido> pedido_ler(std::string_view corpo) {
  Json v;
  // Declared before the parse, so anything charged during a parse that fails is given back on
  // every early return.
  MemoriaPedido memoria;
  struct SemMemoria {};
  // When the shared budget refuses, the local SemMemoria type is thrown out of the parser and
  // answered 503 below.
  OrcamentoJson orcamento{.bytes = pedido_memoria_maxima, .tomar = [&](std::size_t bytes) {
                            if (!memoria.tomar(bytes)) throw SemMemoria{};
                          }};
  try {
    v = json_ler_argumentos(corpo, &orcamento);
  } catch (const ErroTamanhoJson& e) {
    return std::unexpected(RecusaPedido{413, e.what()});
  } catch (const ErroLeitura& e) {
    return std::unexpected(RecusaPedido{400, std::string("Corpo JSON inválido: ") + e.what()});
  } catch (const SemMemoria&) {
    return std::unexpected(RecusaPedido{
        503,
        "Servidor ocupado com outros pedidos grandes: este não foi lido. Tente de novo em alguns "
        "segundos."});
  }
  auto recusar = [](std::string texto) {
    return std::unexpected(RecusaPedido{422, std::move(texto)});
  };
  Json* cmd = nullptr;
  Json* args = nullptr;
  if (v.is_object()) {
    for (const auto& [chave, valor] : v.items()) {
      // A top-level member marked as repeated refuses the whole request, unlike a repeat inside
      // args, which is left for the dispatcher.
      if (json_repeticao(valor, false))
        return recusar("Pedido malformado: o campo \"" + chave + "\" aparece mais de uma vez.");
    }
    if (auto it = v.find("cmd"); it != v.end()) cmd = &*it;
    if (auto it = v.find("args"); it != v.end()) args = &*it;
  } else if (v.is_array() && (v.size() == 1 || v.size() == 2)) {
    cmd = &v[0];
    if (v.size() == 2) args = &v[1];
  } else {
    return recusar("Pedido malformado: esperado um objeto com \"cmd\" e \"args\".");
  }
  if (!cmd) return recusar("Pedido malformado: falta o campo \"cmd\".");
  if (!cmd->is_string()) return recusar("Pedido malformado: o campo \"cmd\" deve ser um texto.");
  // args is moved out of the parsed value, and the memory charge moves into the Pedido so it lasts
  // as long as the request.
  return Pedido{cmd->get<std::string>(), args ? std::move(*args) : Json(), std::move(memoria)};
}

namespace {

// The first `maximo` characters of a UTF-8 text, with "…" when it had more.
std::string texto_cortar(std::string_view t, std::size_t maximo) {
  if (escalares_contar(t) <= maximo) return std::string(t);
  std::size_t fim = 0;
  for (std::size_t caracteres = 0; fim < t.size(); ++fim) {
    // UTF-8 continuation bytes (10xxxxxx) are skipped, so only lead bytes are counted. The loop
    // stops on the lead byte of character number `maximo`, keeping maximo-1 characters before the
    // ellipsis. For "ação!" with maximo 3, it stops at "ã" and gives "aç…", three characters in
    // all.
    if ((static_cast<unsigned char>(t[fim]) & 0xC0) == 0x80) continue;
    if (caracteres++ == maximo - 1) break;
  }
  return std::string(t.substr(0, fim)) + "…";
}

}  // namespace

std::string resposta_para_json(ValorResposta ok, const std::optional<std::string>& erro,
                               const std::optional<std::string>& token,
                               const std::optional<std::string>& gravado) {
  auto opcional = [](const std::optional<std::string>& s) {
    return s ? json_texto(Json(*s)) : std::string("null");
  };
  // erro is cut to the length a reader accepts before it is escaped. versao is placed raw between
  // quotes, and gravado is written only when it is given.
  return std::move(ok).texto_entre(
      "{\"ok\":", fmt::format(R"(,"erro":{},"token":{},"versao":"{}"{}}})",
                              opcional(erro ? std::optional(texto_cortar(*erro, erro_texto_maximo))
                                            : std::nullopt),
                              opcional(token), versao_programa,
                              gravado ? ",\"gravado\":" + json_texto(Json(*gravado)) : ""));
}

const std::string& resposta_erro_longo_motivo() {
  // Built once, on the first call; both readers return this same text.
  static const std::string motivo =
      fmt::format("resposta ilegível: texto de erro com mais de {} caracteres", erro_texto_maximo);
  return motivo;
}

namespace {

// An answer's members but `ok`, from what `membro` finds of each (nullptr when absent).
template <class Membro>
std::expected<Resposta, std::string> resposta_membros(Membro&& membro) {
  Resposta r;
  auto texto_opcional = [&](const char* chave,
                            std::optional<std::string>& destino) -> std::optional<std::string> {
    const Json* v = membro(chave);
    // An absent member and a null member both mean none, and any other non-text value refuses the
    // answer.
    if (!v || v->is_null()) return std::nullopt;
    if (!v->is_string()) return fmt::format("resposta ilegível: `{}` não é texto", chave);
    destino = v->get<std::string>();
    return std::nullopt;
  };
  if (auto e = texto_opcional("erro", r.erro)) return std::unexpected(*e);
  // The length is counted in characters, not bytes, matching the cut made when writing.
  if (r.erro && escalares_contar(*r.erro) > erro_texto_maximo) {
    return std::unexpected(resposta_erro_longo_motivo());
  }
  if (auto e = texto_opcional("token", r.token)) return std::unexpected(*e);
  // Only told to the clerk: an answer whose `gravado` is no text still counts.
  if (const Json* g = membro("gravado"); g && g->is_string()) r.gravado = g->get<std::string>();
  const Json* versao = membro("versao");
  if (!versao || !versao->is_string())
    return std::unexpected("resposta ilegível: `versao` ausente");
  r.versao = versao->get<std::string>();
  return r;
}

}  // namespace

std::expected<Resposta, std::string> resposta_ler(std::string_view texto) {
  Json v;
  try {
    v = json_ler(texto);
  } catch (const ErroLeitura& e) {
    return std::unexpected(std::string("resposta ilegível: ") + e.what());
  }
  if (!v.is_object()) return std::unexpected("resposta ilegível: esperado objeto");
  auto r = resposta_membros([&](const char* chave) -> const Json* {
    const auto it = v.find(chave);
    return it == v.end() ? nullptr : &*it;
  });
  if (!r) return r;
  // A missing `ok` leaves the Resposta's default Json.
  if (auto ok = v.find("ok"); ok != v.end()) r->ok = std::move(*ok);
  return r;
}

std::expected<RespostaConferida, std::string> resposta_conferir(std::string_view texto) {
  // The lookup below matches by index, so each entry of `membros` corresponds to the entry of
  // `procurados` at the same position.
  static constexpr MembroProcurado procurados[] = {
      {"erro"}, {"token"}, {"gravado"}, {"versao"}, {"ok", false}};
  std::optional<std::vector<std::optional<Json>>> membros;
  std::optional<TrechoJson> ok;
  try {
    membros = json_membros_ler(texto, procurados);
    // The span of `ok` is looked up only when the text turned out to be an object.
    if (membros) ok = json_membro_trecho(texto, "ok");
  } catch (const ErroLeitura& e) {
    return std::unexpected(std::string("resposta ilegível: ") + e.what());
  }
  if (!membros) return std::unexpected("resposta ilegível: esperado objeto");
  auto r = resposta_membros([&](std::string_view chave) -> const Json* {
    for (std::size_t i = 0; i < std::size(procurados); ++i) {
      if (procurados[i].chave == chave && (*membros)[i]) return &*(*membros)[i];
    }
    return nullptr;
  });
  if (!r) return std::unexpected(std::move(r.error()));
  // When `ok` is missing, its span is a default TrechoJson.
  return RespostaConferida{std::move(*r), ok.value_or(TrechoJson{})};
}

std::string cabecalho_texto(std::string_view valor) {
  for (const char c : valor) {
    const auto b = static_cast<unsigned char>(c);
    // DEL (127) or any byte from 128 up empties the whole value, not just that byte.
    if (b != '\t' && (b < 32 || b > 126)) return {};
  }
  return std::string(valor);
}

bool ip_rede_local_verificar(std::string_view ip) {
  boost::system::error_code ec;
  // The error_code overload reports a bad text through `ec` instead of throwing.
  const auto endereco = asio::ip::make_address(std::string(ip), ec);
  if (ec) return false;
  if (endereco.is_v4()) return ipv4_local(endereco.to_v4());
  const auto v6 = endereco.to_v6();
  if (v6.is_v4_mapped()) return ipv4_local(asio::ip::make_address_v4(asio::ip::v4_mapped, v6));
  const auto b = v6.to_bytes();
  // (b[0] & 0xfe) == 0xfc takes both fc and fd. For fe80::/10, the first byte must be fe and the
  // second 0x80 to 0xbf.
  return v6.is_loopback() || (b[0] & 0xfe) == 0xfc || (b[0] == 0xfe && (b[1] & 0xc0) == 0x80);
}

std::optional<uint16_t> porta_texto_ler(std::string_view texto) {
  // Only one plus is removed, so "++1" fails the digit test, and "+" alone is empty.
  if (texto.starts_with('+')) texto.remove_prefix(1);
  if (texto.empty()) return std::nullopt;
  uint32_t n = 0;
  for (const char c : texto) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint32_t>(c - '0');
    // The cap is checked after each digit, so n stays below 655360 and cannot overflow. "70000" is
    // refused at its last digit, and leading zeros pass: "007420" gives 7420.
    if (n > 65535) return std::nullopt;
  }
  return static_cast<uint16_t>(n);
}

uint16_t rede_porta_ler(Banco& banco) {
  try {
    // A setting that is missing or not a port falls through to the default, as does a Falha thrown
    // while reading it.
    if (const auto texto = config_obter(banco, "rede.porta")) {
      if (const auto porta = porta_texto_ler(*texto)) return *porta;
    }
  } catch (const Falha&) {
    // An unreadable setting is the default port.
  }
  return porta_padrao_servidor;
}

std::string servidor_indisponivel_erro(std::string_view descricao) {
  // The format opens a parenthesis that the appended tail closes.
  return fmt::format("SERVIDOR_INDISPONIVEL: Servidor indisponível ({}{}", descricao,
                     texto_servidor_indisponivel_fim);
}

}  // namespace zantu
