#include "rede/http_enquadramento.hpp"

#include <algorithm>
#include <bit>
#include <boost/asio/buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <cctype>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "nucleo/memoria.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using ErroRede = boost::system::error_code;

namespace {

// Blocks from the system come in powers of two, so that a block kept can serve the next body of
// its size. Memory fresh from the system costs a page fault for every page the body's bytes are
// written to, many times what copying them costs: the last block freed is kept for the next body,
// and one block at most, so that a burst of bodies still leaves the process when it ends.
std::size_t bloco_tamanho(std::size_t bytes) {
  return std::bit_ceil(bytes);
}

struct BlocoGuardado {
  std::mutex mutex;
  void* bloco = nullptr;
  std::size_t tamanho = 0;
};

BlocoGuardado& guardado() {
  static BlocoGuardado g;
  return g;
}

}  // namespace

void* memoria_corpo_obter(std::size_t bytes) {
  if (bytes < corpo_memoria_propria) return ::operator new(bytes);
  const std::size_t tamanho = bloco_tamanho(bytes);
  BlocoGuardado& g = guardado();
  {
    const std::lock_guard trava(g.mutex);
    if (g.bloco && g.tamanho == tamanho) return std::exchange(g.bloco, nullptr);
  }
  return memoria_sistema_obter(tamanho);
}

void memoria_corpo_devolver(void* p, std::size_t bytes) {
  if (bytes < corpo_memoria_propria) return ::operator delete(p);
  std::size_t tamanho = bloco_tamanho(bytes);
  BlocoGuardado& g = guardado();
  {
    const std::lock_guard trava(g.mutex);
    std::swap(p, g.bloco);
    std::swap(tamanho, g.tamanho);
  }
  if (p) memoria_sistema_devolver(p, tamanho);
  // What the body's connection held besides goes back too, once the burst is over.
  memoria_devolver_em_repouso(bytes);
}

bool igual_sem_caixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string PedidoHttp::cabecalho(std::string_view nome) const {
  for (const auto& [n, v] : cabecalhos) {
    if (igual_sem_caixa(n, nome)) return v;
  }
  return {};
}

bool PedidoHttp::tem_cabecalho(std::string_view nome) const {
  return std::any_of(cabecalhos.begin(), cabecalhos.end(),
                     [&](const auto& c) { return igual_sem_caixa(c.first, nome); });
}

namespace {

int hex_valor(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentual_decodificar(std::string_view s) {
  std::string saida;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex_valor(s[i + 1]) >= 0 && hex_valor(s[i + 2]) >= 0) {
      saida += static_cast<char>(hex_valor(s[i + 1]) * 16 + hex_valor(s[i + 2]));
      i += 2;
    } else {
      saida += s[i];
    }
  }
  return saida;
}

bool alfanumerico(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// RFC 3986: unreserved, sub-delims, and what `extra` adds; "%" with two hexadecimal digits.
bool uri_valida(std::string_view s, std::string_view extra) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '%') {
      if (i + 2 >= s.size() || hex_valor(s[i + 1]) < 0 || hex_valor(s[i + 2]) < 0) return false;
      i += 2;
    } else if (!alfanumerico(c) &&
               std::string_view("-._~!$&'()*+,;=").find(static_cast<char>(c)) ==
                   std::string_view::npos &&
               extra.find(static_cast<char>(c)) == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// The path of a request-target of a form RFC 9112 admits: the origin form, the absolute form of an
// http URI, or "*" for OPTIONS; nothing for any other.
std::optional<std::string_view> alvo_caminho(std::string_view alvo, std::string_view metodo) {
  using Caminho = std::optional<std::string_view>;
  if (alvo == "*") return metodo == "OPTIONS" ? Caminho(alvo) : std::nullopt;
  bool absoluto = false;
  if (alvo.size() >= 7 && igual_sem_caixa(alvo.substr(0, 7), "http://")) {
    alvo.remove_prefix(7);
    const std::string_view autoridade = alvo.substr(0, alvo.find_first_of("/?"));
    if (autoridade.empty() || !uri_valida(autoridade, ":@[]")) return std::nullopt;
    alvo.remove_prefix(autoridade.size());
    absoluto = true;
  }
  const std::size_t consulta = alvo.find('?');
  std::string_view caminho = alvo.substr(0, consulta);
  if (caminho.empty() && absoluto) caminho = "/";
  if (caminho.empty() || caminho.front() != '/' || !uri_valida(caminho, ":@/")) return std::nullopt;
  if (consulta != std::string_view::npos && !uri_valida(alvo.substr(consulta + 1), ":@/?")) {
    return std::nullopt;
  }
  return caminho;
}

bool metodo_conhecido(std::string_view m) {
  for (const char* conhecido :
       {"GET", "HEAD", "POST", "PUT", "DELETE", "CONNECT", "OPTIONS", "TRACE", "PATCH", "PRI"}) {
    if (m == conhecido) return true;
  }
  return false;
}

// Whether a field's value (a comma-separated list) holds `token` in any letter case.
bool lista_tem(std::string_view valor, std::string_view token) {
  for (const auto t : http::opt_token_list(beast::string_view(valor.data(), valor.size()))) {
    if (igual_sem_caixa(std::string_view(t.data(), t.size()), token)) return true;
  }
  return false;
}

// The transfer codings of a request, every Transfer-Encoding field joined: nothing but one
// final "chunked" is read; another coding before it cannot be decoded here (501), and any other
// list leaves the body's end unknown (400). Chunked has no parameters: one given is a fault.
int codificacoes_julgar(const std::string& lista) {
  std::vector<std::string> nomes;
  std::size_t inicio = 0;
  for (;;) {
    const auto virgula = lista.find(',', inicio);
    std::string_view item = std::string_view(lista).substr(
        inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio);
    const bool parametros = item.find(';') != std::string_view::npos;
    item = item.substr(0, item.find(';'));
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    if (item.empty() || (parametros && igual_sem_caixa(item, "chunked"))) return 400;
    nomes.emplace_back(item);
    if (virgula == std::string::npos) break;
    inicio = virgula + 1;
  }
  for (std::size_t i = 0; i < nomes.size(); ++i) {
    if (igual_sem_caixa(nomes[i], "chunked") != (i + 1 == nomes.size())) return 400;
  }
  return nomes.size() == 1 ? 0 : 501;
}

// What RFC 9112 says about the lines of a header section that Beast's parser lets through or
// only notices late: each line ends with CRLF (a lone CR or LF is refused, so a section ending in
// CRLF LF never swallows the next request), no line is folded onto the one before, and the request
// line and each header line keep within their limits. One empty line before the request line is
// passed over (RFC 9112 §2.2: a client may send one after a body). Scans each byte once however the
// section arrives.
class VarreduraCabecalhos {
 public:
  enum class Fim { incompleto, completo, recusado };

  // Over the bytes received so far, which begin with the section.
  Fim varrer(std::string_view dados) {
    for (; varrido_ < dados.size(); ++varrido_) {
      const char c = dados[varrido_];
      const std::size_t linha = varrido_ - inicio_linha_;
      if (linha == 0 && linhas_ > 0 && (c == ' ' || c == '\t')) return recusar(400);
      if (c == '\r') {
        if (varrido_ + 1 == dados.size()) break;
        if (dados[varrido_ + 1] != '\n') return recusar(400);
        continue;
      }
      if (c == '\n') {
        if (linha == 0 || dados[varrido_ - 1] != '\r') return recusar(400);
        if (linha_longa(linha + 1)) return Fim::recusado;
        if (linha == 1) {
          if (linhas_ > 0) {
            tamanho_ = varrido_ + 1;
            return Fim::completo;
          }
          if (inicio_ > 0) return recusar(400);
          inicio_ = inicio_linha_ = varrido_ + 1;
          continue;
        }
        ++linhas_;
        inicio_linha_ = varrido_ + 1;
        continue;
      }
      if (linha_longa(linha + 1)) return Fim::recusado;
      if (varrido_ >= cabecalhos_maximos) return recusar(400);
    }
    return Fim::incompleto;
  }

  // Where the request line begins, and where the section ends.
  std::size_t inicio() const { return inicio_; }
  std::size_t tamanho() const { return tamanho_; }
  int status() const { return status_; }

 private:
  Fim recusar(int status) {
    status_ = status;
    return Fim::recusado;
  }
  bool linha_longa(std::size_t n) {
    const bool longa = n > (linhas_ == 0 ? linha_pedido_maxima : linha_cabecalho_maxima);
    if (longa) status_ = linhas_ == 0 ? 414 : 400;
    return longa;
  }

  std::size_t varrido_ = 0;
  std::size_t inicio_linha_ = 0;
  std::size_t linhas_ = 0;
  std::size_t inicio_ = 0;
  std::size_t tamanho_ = 0;
  int status_ = 0;
};

// Beast's request parser writing into a PedidoHttp: the headers in the order received, the body
// as it comes (however small its chunks) into the room it is allowed, and what RFC 9112 requires of
// a request: a target of a form it admits, one valid Host (an HTTP/1.1 request without one
// included), and a body either chunked, with chunked its one and final coding, or of one valid
// length, never both; an HTTP/1.0 request with a transfer coding is faulty whatever it holds.
//
// Beast keeps a chunk-size line, and the trailer section after the last chunk, unparsed until the
// whole of it has come, then hands it over in one piece of the bytes it was given: both are
// measured there, on those bytes, and again by pendente_julgar on what is left waiting.
class Analisador : public http::basic_parser<true> {
 public:
  Analisador(PedidoHttp& p, std::size_t corpo_maximo, std::size_t teto)
      : p_(p), corpo_maximo_(corpo_maximo), teto_(teto) {
    header_limit(static_cast<std::uint32_t>(cabecalhos_maximos + linha_pedido_maxima));
    // The cap is this reader's, checked after the routes' look at the headers (boost::none here
    // would refuse every length: Beast compares a length with the empty limit as greater).
    body_limit(std::numeric_limits<std::uint64_t>::max());
    eager(true);
  }

  // The status of a refusal this reader decided; 0 when the fault is Beast's finding (400).
  int recusa() const { return recusa_; }
  bool fecha() const { return fecha_; }
  // The bytes of the next put begin here: a line Beast hands over lies within them.
  void lote(const char* inicio) { lote_ = inicio; }
  // Where the last chunk's line ended, once the trailer section after it is whole.
  const char* fim_linha_final() const { return fim_linha_final_; }
  std::size_t capacidade() const { return capacidade_; }
  std::size_t desejada() const { return desejada_; }
  // Room taken back: the body keeps what it holds, in a block of its size.
  void teto_mudar(std::size_t teto) {
    teto_ = teto;
    if (capacidade_ <= teto) return;
    CorpoPedido& corpo = p_.corpo;
    CorpoPedido menor;
    if (!corpo.empty()) {
      menor.reserve(corpo.size());
      menor.append(corpo);
    }
    corpo.swap(menor);
    capacidade_ = corpo.empty() ? 0 : corpo.capacity();
  }

 private:
  void on_request_impl(http::verb, beast::string_view metodo, beast::string_view alvo, int versao,
                       ErroRede& ec) override {
    const std::string_view m(metodo.data(), metodo.size());
    const std::string_view a(alvo.data(), alvo.size());
    const auto caminho = alvo_caminho(a, m);
    if (!metodo_conhecido(m) || !caminho || (versao != 10 && versao != 11)) {
      ec = http::error::bad_method;
      return;
    }
    p_.metodo = m;
    p_.caminho = percentual_decodificar(*caminho);
    p_.versao = versao == 10 ? "HTTP/1.0" : "HTTP/1.1";
  }

  void on_response_impl(int, beast::string_view, int, ErroRede& ec) override {
    ec = http::error::bad_version;
  }

  void on_field_impl(http::field f, beast::string_view nome, beast::string_view valor,
                     ErroRede&) override {
    if (is_header_done()) return;  // the trailers of a chunked body are read and dropped
    const std::string_view v(valor.data(), valor.size());
    if (f == http::field::transfer_encoding) {
      if (!codificacoes_.empty()) codificacoes_ += ',';
      codificacoes_ += v;
    } else if (f == http::field::content_length) {
      tem_tamanho_ = true;
    } else if (f == http::field::connection && lista_tem(v, "close")) {
      fecha_ = true;
    } else if (f == http::field::host) {
      ++hosts_;
      host_valido_ = host_valido_ && uri_valida(v, ":[]");
    }
    // An empty value is kept: a header may say something by being there (x-duvidas: none in doubt).
    p_.cabecalhos.emplace_back(std::string_view(nome.data(), nome.size()), v);
  }

  void on_header_impl(ErroRede& ec) override {
    const bool http10 = p_.versao == "HTTP/1.0";
    if (hosts_ > 1 || (hosts_ == 0 && !http10) || !host_valido_) {
      recusa_ = 400;
    } else if (!codificacoes_.empty()) {
      recusa_ = tem_tamanho_ || http10 ? 400 : codificacoes_julgar(codificacoes_);
    }
    if (recusa_ != 0) ec = http::error::bad_transfer_encoding;
  }

  void on_body_init_impl(const boost::optional<std::uint64_t>& tamanho, ErroRede& ec) override {
    if (!tamanho) return;
    if (*tamanho > corpo_maximo_) {
      recusa_ = 413;
      ec = http::error::body_limit;
      return;
    }
    falta_ = static_cast<std::size_t>(*tamanho);
  }

  std::size_t on_body_impl(beast::string_view dados, ErroRede& ec) override {
    return guardar(dados, ec);
  }

  void on_chunk_header_impl(std::uint64_t tamanho, beast::string_view extensoes,
                            ErroRede& ec) override {
    // The line is its size's digits, which end where the extensions begin, and the extensions.
    const char* inicio = extensoes.data();
    while (inicio > lote_ && hex_valor(inicio[-1]) >= 0) --inicio;
    if (static_cast<std::size_t>(extensoes.data() + extensoes.size() - inicio) >
        linha_pedaco_maxima) {
      ec = http::error::bad_chunk;
      return;
    }
    if (tamanho == 0) {
      fim_linha_final_ = extensoes.data() + extensoes.size() + 2;
      return;
    }
    if (tamanho > corpo_maximo_ - std::min(corpo_maximo_, p_.corpo.size())) {
      recusa_ = 413;
      ec = http::error::body_limit;
      return;
    }
    falta_ = static_cast<std::size_t>(tamanho);
  }

  std::size_t on_chunk_body_impl(std::uint64_t restante, beast::string_view dados,
                                 ErroRede& ec) override {
    falta_ = static_cast<std::size_t>(restante);
    return guardar(dados, ec);
  }

  void on_finish_impl(ErroRede&) override {}

  // Appends what fits. Room comes in one block for all that is announced (the length, the rest of
  // the chunk), or twice the room held for a body of small chunks, never past the body's cap nor
  // past the room allowed; what does not fit stops the parser until more is allowed.
  std::size_t guardar(beast::string_view dados, ErroRede& ec) {
    CorpoPedido& corpo = p_.corpo;
    std::size_t cabe = corpo.capacity() - corpo.size();
    if (cabe < dados.size()) {
      std::size_t desejada = corpo.size() + std::max(dados.size(), falta_);
      if (chunked()) desejada = std::max(desejada, 2 * corpo.capacity());
      desejada_ = std::min(desejada, corpo_maximo_);
      if (const std::size_t nova = std::min(desejada_, teto_); nova > corpo.capacity()) {
        CorpoPedido maior;
        maior.reserve(nova);
        maior.append(corpo);
        corpo.swap(maior);
        capacidade_ = corpo.capacity();
      }
      cabe = corpo.capacity() - corpo.size();
    }
    const std::size_t n = std::min(cabe, dados.size());
    corpo.append(dados.data(), n);
    falta_ -= std::min(falta_, n);
    if (n < dados.size()) ec = http::error::need_buffer;
    return n;
  }

  PedidoHttp& p_;
  std::size_t corpo_maximo_;
  std::size_t teto_;
  std::size_t falta_ = 0;  // of the span announced (the length, the chunk), what has not come
  std::size_t capacidade_ = 0;
  std::size_t desejada_ = 0;
  const char* lote_ = nullptr;
  const char* fim_linha_final_ = nullptr;
  std::string codificacoes_;
  bool tem_tamanho_ = false;
  bool fecha_ = false;
  int hosts_ = 0;
  bool host_valido_ = true;
  int recusa_ = 0;
};

// What Beast waits for between chunks, left unused: the next chunk-size line (after the CRLF that
// ends the chunk before it), or, once the last chunk's line is in, the trailer section. The status
// that refuses it, or 0 while it keeps within its limit.
int pendente_julgar(std::string_view pendente) {
  if (pendente.starts_with("\r\n")) pendente.remove_prefix(2);
  const std::size_t fim = pendente.substr(0, linha_pedaco_maxima + 2).find("\r\n");
  if (fim == std::string_view::npos) return pendente.size() >= linha_pedaco_maxima + 2 ? 400 : 0;
  return pendente.size() - fim - 2 > cabecalhos_maximos ? 431 : 0;
}

}  // namespace

struct LeitorPedido::Partes {
  Partes(PedidoHttp& p, std::size_t corpo_maximo, std::size_t teto)
      : analisador(p, corpo_maximo, teto) {}
  VarreduraCabecalhos varredura;
  Analisador analisador;
  int status = 0;

  Passo recusar(int s) {
    status = s;
    return Passo::recusado;
  }
};

LeitorPedido::LeitorPedido(PedidoHttp& pedido, std::size_t corpo_maximo, std::size_t teto)
    : partes_(std::make_unique<Partes>(pedido, corpo_maximo, teto)) {}

LeitorPedido::~LeitorPedido() = default;

LeitorPedido::Passo LeitorPedido::cabecalhos(std::string_view recebido, std::size_t& usados) {
  usados = 0;
  VarreduraCabecalhos& v = partes_->varredura;
  switch (v.varrer(recebido)) {
    case VarreduraCabecalhos::Fim::incompleto:
      return Passo::mais;
    case VarreduraCabecalhos::Fim::recusado:
      return partes_->recusar(v.status());
    case VarreduraCabecalhos::Fim::completo:
      break;
  }
  Analisador& a = partes_->analisador;
  const std::string_view secao = recebido.substr(v.inicio(), v.tamanho() - v.inicio());
  ErroRede ec;
  a.put(asio::buffer(secao.data(), secao.size()), ec);
  if (ec || !a.is_header_done()) return partes_->recusar(a.recusa() == 0 ? 400 : a.recusa());
  usados = v.tamanho();
  return Passo::completo;
}

LeitorPedido::Passo LeitorPedido::corpo(std::string_view recebido, std::size_t& usados) {
  usados = 0;
  Analisador& a = partes_->analisador;
  while (!a.is_done() && usados < recebido.size()) {
    const std::string_view resto = recebido.substr(usados);
    a.lote(resto.data());
    ErroRede ec;
    const std::size_t n = a.put(asio::buffer(resto.data(), resto.size()), ec);
    usados += n;
    if (ec == http::error::need_buffer) return Passo::espaco;
    if (ec == http::error::need_more || (!ec && n == 0)) break;
    if (ec) return partes_->recusar(a.recusa() == 0 ? 400 : a.recusa());
    if (a.is_done() && a.fim_linha_final() &&
        static_cast<std::size_t>(resto.data() + n - a.fim_linha_final()) > cabecalhos_maximos) {
      return partes_->recusar(431);
    }
  }
  if (a.is_done()) return Passo::completo;
  if (a.chunked()) {
    if (const int s = pendente_julgar(recebido.substr(usados))) return partes_->recusar(s);
  }
  return Passo::mais;
}

int LeitorPedido::status() const {
  return partes_->status;
}

bool LeitorPedido::completo() const {
  return partes_->analisador.is_done();
}

bool LeitorPedido::fecha() const {
  return partes_->analisador.fecha() || !partes_->analisador.keep_alive();
}

std::optional<std::uint64_t> LeitorPedido::tamanho() const {
  const auto n = partes_->analisador.content_length();
  return n ? std::optional<std::uint64_t>(*n) : std::nullopt;
}

std::size_t LeitorPedido::capacidade() const {
  return partes_->analisador.capacidade();
}

std::size_t LeitorPedido::capacidade_desejada() const {
  return partes_->analisador.desejada();
}

void LeitorPedido::teto_mudar(std::size_t teto) {
  partes_->analisador.teto_mudar(teto);
}

}  // namespace zantu
