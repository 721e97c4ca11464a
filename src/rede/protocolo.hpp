#pragma once
// The wire between a terminal and its server: the records Pedido, Resposta and InfoServidor, how
// each is written and read, and the checks both sides share (who counts as the local network, which
// header values are usable, which content types are JSON, which ports are valid).
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "despacho/chave.hpp"
#include "nucleo/banco.hpp"
#include "nucleo/escritor_json.hpp"
#include "nucleo/json.hpp"
#include "nucleo/versao.hpp"

namespace zantu {

inline constexpr std::string_view versao_programa = versao_zantu;
inline constexpr std::string_view produto_programa = "zevuruz";
inline constexpr uint16_t porta_padrao_servidor = 7420;
inline constexpr uint16_t porta_descoberta = 7421;
inline constexpr std::string_view sonda_descoberta = "ZEVURUZ?";
// The body cap of POST /api/chamar; never raised for any command.
inline constexpr std::size_t corpo_pedido_maximo = 2097152;
// A body past it is answered 413 with this text.
inline constexpr const char* texto_corpo_grande =
    "Pedido grande demais: o servidor recebe no máximo 2 MB de cada vez.";
// A terminal that logged in holds a key the server gave it, sent with each of its requests: the
// server knows it as one of the shop's computers wherever it is.
inline constexpr std::string_view cabecalho_computador = "x-computador";
// The longest answer of POST /api/chamar the server writes, and a terminal reads: past it the
// server answers texto_resposta_grande instead, and a terminal stops reading and tells the clerk.
inline constexpr std::size_t resposta_chamar_maxima = 48 * 1024 * 1024;
inline constexpr const char* texto_resposta_grande =
    "A resposta deste pedido passaria de 48 MB, o máximo que o servidor manda de uma vez. Peça "
    "menos de cada vez (um período menor, uma busca mais estreita).";
// What a terminal reads of GET /api/info, a few hundred bytes when a server writes it.
inline constexpr std::size_t resposta_info_maxima = 16 * 1024;
// The longest error text (in characters) an answer carries: the server cuts a longer one there,
// and a terminal takes an answer with a longer one for unreadable.
inline constexpr std::size_t erro_texto_maximo = 500;
// The reason resposta_ler and resposta_conferir give an answer with a longer error text.
const std::string& resposta_erro_longo_motivo();

inline constexpr const char* texto_sessao_expirada_remota =
    "SESSAO_EXPIRADA: Sessão expirada. Entre novamente.";
// Why a terminal's session ended, as the server tells it.
inline constexpr const char* texto_sessao_desconhecida =
    "SESSAO_EXPIRADA: O servidor não reconhece mais esta sessão (ele pode ter sido reiniciado). "
    "Entre novamente.";
inline constexpr const char* texto_sessao_usuario_desativado =
    "SESSAO_EXPIRADA: Este usuário está desativado. Fale com o administrador.";
inline constexpr const char* texto_sessao_senha_alterada =
    "SESSAO_EXPIRADA: Sua senha foi alterada. Entre novamente.";
inline constexpr const char* texto_sessao_perfil_alterado =
    "SESSAO_EXPIRADA: Seu perfil foi alterado. Entre novamente.";

// A server that proved another key than the one this terminal knows: "OUTRO_SERVIDOR: <text>".
// The page asks the clerk whether to connect to it (rede_conectar with "novo").
inline constexpr std::string_view prefixo_outro_servidor = "OUTRO_SERVIDOR";

// The server's answer to a terminal asking what became of its keys ({"chaves": [...]}); it is no
// business command and runs nothing.
inline constexpr const char* comando_respostas_situacao = "rede_respostas_situacao";

// The request headers of POST /api/chamar, each written here once for both sides: the session's
// token, the terminal's id, its computer's name and its program's version, a write's request key
// (x-chave) and the keys it holds in doubt (x-duvidas, joined by ","; at most duvidas_maximo).
inline constexpr std::string_view cabecalho_token = "x-token";
inline constexpr std::string_view cabecalho_terminal = "x-terminal";
inline constexpr std::string_view cabecalho_nome = "x-nome";
inline constexpr std::string_view cabecalho_versao = "x-versao";
inline constexpr std::string_view cabecalho_chave = "x-chave";
inline constexpr std::string_view cabecalho_duvidas = "x-duvidas";
// The value that tells that nothing is in doubt: an empty header is the same as none on the wire,
// and a server of the earlier version ignores this one as malformed.
inline constexpr std::string_view duvidas_nenhuma = "-";

// A server's identity: the body of GET /api/info and of the discovery reply. Nothing more is told
// to anyone before a login.
struct InfoServidor {
  std::string produto;
  std::string versao;
  std::string empresa;
  uint16_t porta = 0;
  // The server's public key (64 hexadecimal characters); empty where it is not told (an earlier
  // version). Anyone can repeat it: only `assinatura` proves that the one who tells it holds it.
  std::string chave = {};
  // The signature of the number the terminal sent in cabecalho_desafio, when it sent one.
  std::string assinatura = {};
  bool operator==(const InfoServidor&) const = default;
};

// The header of GET /api/info that carries the number the server signs, and the members of its
// answer with the key and the signature.
inline constexpr std::string_view cabecalho_desafio = "x-desafio";
inline constexpr const char* membro_chave_servidor = "chave";
inline constexpr const char* membro_assinatura = "assinatura";
// The one member of the arguments of a command that reads a secret the clerk types (a login, a
// change of password, a user's or a device's record, a recovery): the arguments' JSON text sealed
// whole to the server's key. A terminal never sends such a command's arguments otherwise.
inline constexpr const char* membro_argumentos_selados = "selados";

// This server's identity on `porta`.
InfoServidor info_servidor_montar(std::string empresa, uint16_t porta);
// The record, keys in the order produto, versao, empresa, porta, and chave and assinatura when
// known.
nlohmann::ordered_json info_servidor_para_json(const InfoServidor& info);
// Its compact text, as it travels; invalid UTF-8 is replaced, never refused.
std::string info_servidor_texto(const InfoServidor& info);
// One JSON value and nothing after it but white space: an object with the four keys exactly once
// (other keys ignored but the texts `chave` and `assinatura`), or the array of the four values. The
// value of `produto` is not checked.
std::expected<InfoServidor, std::string> info_servidor_ler(std::string_view texto);

// What one body may become once parsed, in memory (413 past it: 16 MiB holds a count of 40,000
// items), and what all the requests parsed and not yet done with may hold together, twice the
// server's budget of bodies, so that a burst of wide bodies costs a bounded multiple of their bytes
// whatever the number of workers (503 past it).
inline constexpr std::size_t pedido_memoria_maxima = 16 * 1024 * 1024;
inline constexpr std::size_t pedidos_memoria_maxima = 128 * 1024 * 1024;

// A parsed request's room in the budget of all of them, held until it is dropped; the memory of a
// large one goes back to the system once the server is at rest.
class MemoriaPedido {
 public:
  MemoriaPedido() = default;
  MemoriaPedido(MemoriaPedido&& outra) noexcept : bytes_(std::exchange(outra.bytes_, 0)) {}
  MemoriaPedido& operator=(MemoriaPedido&& outra) noexcept {
    std::swap(bytes_, outra.bytes_);
    return *this;
  }
  ~MemoriaPedido();
  // Takes `bytes` more; false, taking nothing, when the budget has not that room.
  bool tomar(std::size_t bytes);
  // What all requests hold at this moment.
  static std::size_t retida();

 private:
  std::size_t bytes_ = 0;
};

// The body of POST /api/chamar.
struct Pedido {
  std::string cmd;
  Json args;  // null when absent
  MemoriaPedido memoria;
};
std::string pedido_para_json(std::string_view cmd, const Json& args);

// Why a body is refused, as the HTTP status that says it.
struct RecusaPedido {
  int status;
  std::string texto;
};
// Content-Type names JSON: type application, subtype json or *+json, parameters allowed.
bool tipo_json_aceito(std::string_view content_type);
// Steps after the content type and the size: JSON syntax and nesting (400), what it becomes once
// parsed (413 past pedido_memoria_maxima, 503 while the requests in flight hold the rest of
// pedidos_memoria_maxima), then the record (422). A key given twice inside `args` is left marked
// for the dispatcher, which refuses the argument that holds it.
std::expected<Pedido, RecusaPedido> pedido_ler(std::string_view corpo);

// The answer of POST /api/chamar.
struct Resposta {
  Json ok;
  std::optional<std::string> erro;
  std::optional<std::string> token;
  std::string versao;
  // What a keyed write recorded, in the clerk's words ("Venda nº 8"), when its row names it.
  std::optional<std::string> gravado = {};
};
// Compact, keys ok, erro, token, versao, and gravado when given; an answer the service wrote as
// text goes in as it is.
std::string resposta_para_json(ValorResposta ok, const std::optional<std::string>& erro,
                               const std::optional<std::string>& token,
                               const std::optional<std::string>& gravado = std::nullopt);
std::expected<Resposta, std::string> resposta_ler(std::string_view texto);
// An answer read as resposta_ler reads it, with its refusals, without building its `ok`: the
// other members (`ok` left null) and where the text of `ok` lies in the answer, as it came (of
// length 0 when the answer has none). Only a repeated key among the members read is refused.
struct RespostaConferida {
  Resposta resposta;
  TrechoJson ok;
};
std::expected<RespostaConferida, std::string> resposta_conferir(std::string_view texto);

// A header's value as the server reads it: usable only when every byte is a tab or visible ASCII;
// otherwise (and when absent) the empty text.
std::string cabecalho_texto(std::string_view valor);

// 10/8, 127/8, 172.16/12, 192.168/16, 169.254/16; IPv4-mapped IPv6 judged as IPv4; ::1, fc00::/7
// and fe80::/10. Anything else, and a text that is no address, is not local.
bool ip_rede_local_verificar(std::string_view ip);

// An optional "+" and digits, at most 65535; nothing else.
std::optional<uint16_t> porta_texto_ler(std::string_view texto);
// rede.porta, or 7420 when it is missing, unreadable or not a port. Under the database lock.
uint16_t rede_porta_ler(Banco& banco);

// "SERVIDOR_INDISPONIVEL: Servidor indisponível (<descricao>). Confira ..."
std::string servidor_indisponivel_erro(std::string_view descricao);

}  // namespace zantu
