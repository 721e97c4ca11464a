#include "rede/http_servidor.hpp"

#include <algorithm>
#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/basic_parser.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/rfc7230.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <future>
#include <limits>
#include <list>
#include <thread>

#include "nucleo/trabalhadores.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using ErroRede = boost::system::error_code;

namespace {

using Relogio = std::chrono::steady_clock;

// The limits of the request line and of one header line, as the terminals' server always had them.
constexpr std::size_t linha_pedido_maxima = 8192;
constexpr std::size_t linha_cabecalho_maxima = 8192;
constexpr std::size_t cabecalhos_maximos = 64 * 1024;
constexpr std::size_t leitura_maxima = 16384;
// A chunk-size line with its extensions, without its CRLF. Beast keeps the bytes of that line, and
// of the trailer section after the last chunk, until the whole of it has come: both are bounded
// here, the trailers by the headers' limit.
constexpr std::size_t linha_pedaco_maxima = 1024;
// What a connection holds of what it has received and not yet parsed: a header section (or a
// chunk-size line and a trailer section) and what arrives with it in a read or two.
constexpr std::size_t entrada_maxima =
    cabecalhos_maximos + linha_pedaco_maxima + 2 * leitura_maxima;
// Requests on one connection before it is closed, announced in every kept-alive answer.
constexpr int pedidos_por_conexao = 5;
constexpr const char* manter_viva = "timeout=1, max=5";
constexpr std::chrono::milliseconds encerramento{2000};
// A connection just accepted is not shed as idle before its request has had time to arrive.
constexpr std::chrono::milliseconds carencia{50};

bool igual_sem_caixa(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

bool menor_sem_caixa(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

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

bool metodo_roteado(std::string_view m) {
  for (const char* roteado : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    if (m == roteado) return true;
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
// line and each header line keep within their limits. Scans each byte once however the section
// arrives.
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
          if (linhas_ == 0) return recusar(400);
          tamanho_ = varrido_ + 1;
          return Fim::completo;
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
  std::size_t tamanho_ = 0;
  int status_ = 0;
};

// Beast's request parser writing into a PedidoHttp: the headers in the order received, the body
// as it comes (however small its chunks), and what RFC 9112 requires of a request: a target of a
// form it admits, one valid Host (an HTTP/1.1 request without one included), and a body either
// chunked, with chunked its one and final coding, or of one valid length, never both; an
// HTTP/1.0 request with a transfer coding is faulty whatever it holds.
class LeitorPedido : public http::basic_parser<true> {
 public:
  LeitorPedido(PedidoHttp& p, std::size_t corpo_maximo) : p_(p), corpo_maximo_(corpo_maximo) {
    header_limit(static_cast<std::uint32_t>(cabecalhos_maximos + linha_pedido_maxima));
    // The cap is this reader's, checked after the routes' look at the headers (boost::none here
    // would refuse every length: Beast compares a length with the empty limit as greater).
    body_limit(std::numeric_limits<std::uint64_t>::max());
    eager(true);
  }

  // The status of a refusal this reader decided; 0 when the fault is Beast's finding (400).
  int recusa() const { return recusa_; }
  bool fecha() const { return fecha_; }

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
    if (!v.empty()) p_.cabecalhos.emplace_back(std::string_view(nome.data(), nome.size()), v);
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

  void on_body_init_impl(const boost::optional<std::uint64_t>& tamanho, ErroRede&) override {
    if (tamanho)
      p_.corpo.reserve(static_cast<std::size_t>(std::min<uint64_t>(*tamanho, corpo_maximo_)));
  }

  std::size_t on_body_impl(beast::string_view dados, ErroRede&) override {
    p_.corpo.append(dados.data(), dados.size());
    return dados.size();
  }

  void on_chunk_header_impl(std::uint64_t tamanho, beast::string_view, ErroRede& ec) override {
    if (tamanho > corpo_maximo_ - std::min(corpo_maximo_, p_.corpo.size())) {
      recusa_ = 413;
      ec = http::error::body_limit;
    }
  }

  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view dados, ErroRede&) override {
    p_.corpo.append(dados.data(), dados.size());
    return dados.size();
  }

  void on_finish_impl(ErroRede&) override {}

  PedidoHttp& p_;
  std::size_t corpo_maximo_;
  std::string codificacoes_;
  bool tem_tamanho_ = false;
  bool fecha_ = false;
  int hosts_ = 0;
  bool host_valido_ = true;
  int recusa_ = 0;
};

// What Beast waits for between chunks, left unconsumed in the connection's buffer: the next
// chunk-size line (after the CRLF that ends the chunk before it), or, once the last chunk's line is
// in, the trailer section. The status that refuses it, or 0 while it keeps within its limit.
int pendente_julgar(std::string_view pendente) {
  if (pendente.starts_with("\r\n")) pendente.remove_prefix(2);
  const std::size_t fim = pendente.substr(0, linha_pedaco_maxima + 2).find("\r\n");
  if (fim == std::string_view::npos) return pendente.size() >= linha_pedaco_maxima + 2 ? 400 : 0;
  return pendente.size() - fim - 2 > cabecalhos_maximos ? 431 : 0;
}

}  // namespace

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

class Conexao;

}  // namespace

struct ServidorHttp::Estado : std::enable_shared_from_this<ServidorHttp::Estado> {
  Estado(int descritor, Rotas r, LimitesHttp l)
      : guarda(asio::make_work_guard(io)),
        aceitador(io),
        espera_aceitar(io),
        rotas(std::move(r)),
        limites(l) {
    ErroRede ec;
    aceitador.assign(asio::ip::tcp::v4(), descritor, ec);
    if (ec) {
      socket_fechar(descritor);
      throw boost::system::system_error(ec);
    }
    pool = std::make_unique<PoolTrabalhadores>(std::max<std::size_t>(1, l.trabalhadores));
  }

  void aceitar();
  void abrir_vaga();
  const ServidorHttp::Rota* rota(const PedidoHttp& p, int& status) const;

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> guarda;
  asio::ip::tcp::acceptor aceitador;
  asio::steady_timer espera_aceitar;
  Rotas rotas;
  LimitesHttp limites;
  std::list<std::shared_ptr<Conexao>> conexoes;
  std::atomic<std::size_t> abertas = 0;
  std::unique_ptr<PoolTrabalhadores> pool;
  std::thread thread;
  bool parando = false;
};

namespace {

using Estado = ServidorHttp::Estado;
using Rota = ServidorHttp::Rota;

class Conexao : public std::enable_shared_from_this<Conexao> {
 public:
  enum class Fase { ocioso, lendo, executando, escrevendo, encerrando, fechada };

  Conexao(Estado& s, asio::ip::tcp::socket sock) : s_(s), sock_(std::move(sock)), prazo_(s.io) {
    ErroRede ec;
    const auto ponta = sock_.remote_endpoint(ec);
    if (!ec) {
      const auto endereco = ponta.address();
      ip_ = endereco.is_v6() && endereco.to_v6().is_v4_mapped()
                ? asio::ip::make_address_v4(asio::ip::v4_mapped, endereco.to_v6()).to_string()
                : endereco.to_string();
    }
    sock_.set_option(asio::ip::tcp::no_delay(true), ec);
  }

  void comecar(std::list<std::shared_ptr<Conexao>>::iterator lugar) {
    lugar_ = lugar;
    ocioso_entrar();
    ler();
  }

  Fase fase() const { return fase_; }
  Relogio::time_point desde() const { return desde_; }
  Relogio::time_point esperando_desde() const { return espera_desde_; }
  bool tem_bytes() {
    ErroRede ec;
    return sock_.available(ec) > 0 && !ec;
  }

  void fechar() {
    if (fase_ == Fase::fechada) return;
    fase_ = Fase::fechada;
    ErroRede ec;
    sock_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    sock_.close(ec);
    prazo_.cancel();
    --s_.abertas;
    s_.conexoes.erase(lugar_);  // may drop the last owner: nothing of `this` is used after it
  }

 private:
  void fase_mudar(Fase f, std::optional<Relogio::duration> prazo) {
    fase_ = f;
    desde_ = Relogio::now();
    if (prazo) {
      prazo_armar(desde_ + *prazo);
    } else {
      prazo_ate_.reset();
      prazo_.cancel();
    }
  }

  void prazo_armar(Relogio::time_point ate) {
    prazo_ate_ = ate;
    prazo_.expires_at(ate);
    prazo_.async_wait([self = shared_from_this()](const ErroRede& ec) {
      if (ec == asio::error::operation_aborted || self->fase_ == Fase::fechada) return;
      if (self->prazo_ate_ && Relogio::now() >= *self->prazo_ate_) self->fechar();
    });
  }

  void ocioso_entrar() {
    pedido_ = PedidoHttp{};
    pedido_.ip = ip_;
    leitor_.emplace(pedido_, s_.limites.corpo_maximo);
    varredura_ = VarreduraCabecalhos{};
    cabecalhos_lidos_ = false;
    continuando_ = false;
    cabeca_ = false;
    fechar_depois_ = false;
    fase_mudar(Fase::ocioso, s_.limites.ocioso);
    espera_desde_ = desde_;
  }

  void ler() {
    if (lendo_ || fase_ == Fase::fechada) return;
    // Never reached while each span is judged as it arrives; what holds the buffer at its bound.
    if (entrada_.size() >= entrada_.max_size()) return recusar_cedo(400);
    lendo_ = true;
    sock_.async_read_some(
        entrada_.prepare(std::min(leitura_maxima, entrada_.max_size() - entrada_.size())),
        [self = shared_from_this()](const ErroRede& ec, std::size_t n) {
          self->lendo_ = false;
          if (self->fase_ == Fase::fechada) return;
          if (ec) return self->fechar();
          self->entrada_.commit(n);
          self->processar();
        });
  }

  std::string_view recebido() const {
    const auto b = entrada_.data();
    return {static_cast<const char*>(b.data()), b.size()};
  }

  // Works through what has arrived; reads more when the request is not complete.
  void processar() {
    if (fase_ == Fase::ocioso) {
      if (entrada_.size() == 0) return ler();
      fase_mudar(Fase::lendo, s_.limites.cabecalhos);
    }
    if (fase_ != Fase::lendo || continuando_) return;
    if (!cabecalhos_lidos_) {
      switch (varredura_.varrer(recebido())) {
        case VarreduraCabecalhos::Fim::incompleto:
          return ler();
        case VarreduraCabecalhos::Fim::recusado:
          return recusar_cedo(varredura_.status());
        case VarreduraCabecalhos::Fim::completo:
          break;
      }
      ErroRede ec;
      leitor_->put(asio::buffer(entrada_.data().data(), varredura_.tamanho()), ec);
      if (ec || !leitor_->is_header_done()) {
        return recusar_cedo(leitor_->recusa() == 0 ? 400 : leitor_->recusa());
      }
      entrada_.consume(varredura_.tamanho());
      cabecalhos_lidos_ = true;
      cabeca_ = pedido_.metodo == "HEAD";
      if (!depois_dos_cabecalhos()) return;
    }
    corpo_ler();
  }

  // A request that could not be read: answered, then the connection closes.
  void recusar_cedo(int status) { responder_texto(RespostaHttp{status, "", "", true}, false); }

  // The decisions taken once the headers are in: keep-alive, the refusals that need no body,
  // 100-continue. False when the body is not to be read now.
  bool depois_dos_cabecalhos() {
    fechar_depois_ = leitor_->fecha() || !leitor_->keep_alive();
    if (s_.rotas.triagem) {
      if (auto recusa = s_.rotas.triagem(pedido_)) {
        // The body stays unread: the connection cannot go on after the answer.
        recusa->fechar = true;
        responder(std::move(*recusa));
        return false;
      }
    }
    if (leitor_->is_done()) return true;
    if (const auto n = leitor_->content_length(); n && *n > s_.limites.corpo_maximo) {
      responder(corpo_grande());
      return false;
    }
    corpo_inicio_ = Relogio::now();
    prazo_armar(corpo_inicio_ + s_.limites.corpo);
    if (pedido_.versao == "HTTP/1.1" &&
        igual_sem_caixa(pedido_.cabecalho("Expect"), "100-continue")) {
      // Written like any answer, so a client that does not read holds only its own connection.
      continuando_ = true;
      asio::async_write(sock_, asio::buffer(continuar.data(), continuar.size()),
                        [self = shared_from_this()](const ErroRede& ec, std::size_t) {
                          if (self->fase_ != Fase::lendo) return;
                          if (ec) return self->fechar();
                          self->continuando_ = false;
                          self->corpo_ler();
                        });
      return false;
    }
    return true;
  }

  RespostaHttp corpo_grande() const {
    return {413, "text/plain; charset=utf-8", "Length limit exceeded", true};
  }

  void corpo_ler() {
    if (!leitor_->is_done()) {
      ErroRede ec;
      while (entrada_.size() > 0 && !leitor_->is_done()) {
        const std::size_t n = leitor_->put(entrada_.data(), ec);
        entrada_.consume(n);
        if (ec == http::error::need_more || (!ec && n == 0)) break;
        if (ec) {
          if (leitor_->recusa() == 413) return responder(corpo_grande());
          return recusar_cedo(400);
        }
      }
      if (!leitor_->is_done()) {
        if (const int status = leitor_->chunked() ? pendente_julgar(recebido()) : 0) {
          return recusar_cedo(status);
        }
        // The body may take longer the longer it is, at no less than the minimum rate.
        const auto extra = std::chrono::seconds(
            pedido_.corpo.size() / std::max<std::size_t>(1, s_.limites.corpo_bytes_por_segundo));
        prazo_armar(corpo_inicio_ + s_.limites.corpo + extra);
        return ler();
      }
    }
    despachar();
  }

  void despachar() {
    int status = 0;
    const Rota* rota = s_.rota(pedido_, status);
    if (!rota) return responder(RespostaHttp{status});
    if (!rota->bloqueia) return responder(rota_executar(*rota, pedido_));
    fase_mudar(Fase::executando, std::nullopt);
    s_.pool->enviar([self = shared_from_this(), rota, pedido = std::move(pedido_)]() mutable {
      RespostaHttp r = rota_executar(*rota, pedido);
      auto* io = &self->s_.io;
      asio::post(*io, [self = std::move(self), r = std::move(r)]() mutable {
        if (self->fase_ == Fase::executando) self->responder(std::move(r));
      });
    });
  }

  static RespostaHttp rota_executar(const Rota& rota, const PedidoHttp& pedido) {
    try {
      return rota.responder(pedido);
    } catch (const std::exception& e) {
      return {500, "text/plain; charset=utf-8", e.what()};
    }
  }

  void responder(RespostaHttp r) { responder_texto(std::move(r), cabeca_); }

  // The answer's bytes as the terminals know them: the status line, then the headers sorted by
  // name without regard to case, then the body. Beast writes the fields in the order they were put
  // in, so they go in already sorted. An answer after which the connection closes says so, once.
  void responder_texto(RespostaHttp r, bool cabeca) {
    --restantes_;
    const bool fechar = r.fechar || restantes_ <= 0 || fechar_depois_;
    std::vector<std::pair<const char*, std::string>> cabecalhos;
    cabecalhos.emplace_back(fechar ? "Connection" : "Keep-Alive", fechar ? "close" : manter_viva);
    if (!r.corpo.empty()) {
      cabecalhos.emplace_back("Content-Type", r.tipo.empty() ? "text/plain" : r.tipo);
      cabecalhos.emplace_back("Content-Length", std::to_string(r.corpo.size()));
    } else {
      if (!r.tipo.empty()) cabecalhos.emplace_back("Content-Type", r.tipo);
      cabecalhos.emplace_back("Content-Length", "0");
    }
    if (cabeca) cabecalhos.emplace_back("Accept-Ranges", "bytes");
    std::stable_sort(cabecalhos.begin(), cabecalhos.end(), [](const auto& a, const auto& b) {
      return menor_sem_caixa(a.first, b.first);
    });
    saida_ = {};
    saida_.version(11);
    saida_.result(static_cast<unsigned>(r.status));
    for (const auto& [n, v] : cabecalhos) saida_.insert(n, v);
    if (!cabeca) saida_.body() = std::move(r.corpo);
    fechar_apos_escrita_ = fechar;
    fase_mudar(Fase::escrevendo, s_.limites.escrita);
    http::async_write(sock_, saida_, [self = shared_from_this()](const ErroRede& ec, std::size_t) {
      if (self->fase_ != Fase::escrevendo) return;
      if (ec && ec != http::error::end_of_stream) return self->fechar();
      if (self->fechar_apos_escrita_) return self->encerrar();
      self->ocioso_entrar();
      self->processar();
    });
  }

  // After an answer that closes the connection: no more writing, and what the client still sends
  // (the rest of a refused body) is read and dropped for a moment, so that closing does not reset
  // the connection before the client has read the answer.
  void encerrar() {
    ErroRede ec;
    sock_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) return fechar();
    fase_mudar(Fase::encerrando, encerramento);
    entrada_.clear();
    descartar();
  }

  void descartar() {
    sock_.async_read_some(entrada_.prepare(leitura_maxima),
                          [self = shared_from_this()](const ErroRede& ec, std::size_t) {
                            if (self->fase_ != Fase::encerrando) return;
                            if (ec) return self->fechar();
                            self->descartar();
                          });
  }

  static constexpr std::string_view continuar = "HTTP/1.1 100 Continue\r\n\r\n";

  Estado& s_;
  asio::ip::tcp::socket sock_;
  asio::steady_timer prazo_;
  std::optional<Relogio::time_point> prazo_ate_;
  std::list<std::shared_ptr<Conexao>>::iterator lugar_;
  std::string ip_;
  Fase fase_ = Fase::ocioso;
  Relogio::time_point desde_ = Relogio::now();
  Relogio::time_point espera_desde_ = desde_;
  bool lendo_ = false;
  beast::flat_buffer entrada_{entrada_maxima};
  http::response<http::string_body> saida_;
  int restantes_ = pedidos_por_conexao;

  PedidoHttp pedido_;
  std::optional<LeitorPedido> leitor_;
  VarreduraCabecalhos varredura_;
  bool cabecalhos_lidos_ = false;
  bool continuando_ = false;
  bool fechar_depois_ = false;
  bool fechar_apos_escrita_ = false;
  bool cabeca_ = false;
  Relogio::time_point corpo_inicio_;
};

}  // namespace

const ServidorHttp::Rota* ServidorHttp::Estado::rota(const PedidoHttp& p, int& status) const {
  status = 404;
  if (!metodo_roteado(p.metodo)) {
    status = 400;
    return nullptr;
  }
  std::string_view metodo = p.metodo;
  if (metodo == "HEAD") metodo = "GET";
  for (const auto& [caminho, lista] : rotas.caminhos) {
    if (caminho != p.caminho) continue;
    for (const Rota& r : lista) {
      if (r.metodo == metodo) return &r;
    }
    status = 405;
    return nullptr;
  }
  return nullptr;
}

// Past the bound, a connection being closed goes first, then the one that has waited longest for a
// request with nothing of it arrived, then the one that has waited longest without completing its
// request. A connection just accepted goes only when nothing else can: however fast others come
// and go, its request has the moment it needs to arrive. One whose command runs or whose answer is
// written never goes.
void ServidorHttp::Estado::abrir_vaga() {
  const auto agora = Relogio::now();
  const auto nova = [&](const Conexao& c) {
    return c.fase() == Conexao::Fase::ocioso && agora - c.desde() < carencia;
  };
  Conexao* encerrando = nullptr;
  Conexao* ociosa = nullptr;
  for (const auto& c : conexoes) {
    if (c->fase() == Conexao::Fase::encerrando &&
        (!encerrando || c->desde() < encerrando->desde())) {
      encerrando = c.get();
    } else if (c->fase() == Conexao::Fase::ocioso && !nova(*c) &&
               (!ociosa || c->desde() < ociosa->desde())) {
      ociosa = c.get();
    }
  }
  if (encerrando) return encerrando->fechar();
  // Its request may be in the socket already, not yet read: then it is no longer idle.
  if (ociosa && !ociosa->tem_bytes()) return ociosa->fechar();
  Conexao* esperando = nullptr;
  Conexao* recente = nullptr;
  const auto mais_antiga = [](Conexao*& atual, Conexao& c) {
    if (!atual || c.esperando_desde() < atual->esperando_desde()) atual = &c;
  };
  for (const auto& c : conexoes) {
    if (c.get() == ociosa) continue;
    if (c->fase() == Conexao::Fase::lendo || (c->fase() == Conexao::Fase::ocioso && !nova(*c))) {
      mais_antiga(esperando, *c);
    } else if (nova(*c)) {
      mais_antiga(recente, *c);
    }
  }
  if (!esperando) esperando = recente ? recente : ociosa;
  if (esperando) esperando->fechar();
}

void ServidorHttp::Estado::aceitar() {
  aceitador.async_accept(
      [self = shared_from_this()](const ErroRede& ec, asio::ip::tcp::socket sock) {
        if (self->parando) return;
        if (ec) {
          // Out of descriptors, say: make room and try again shortly, never in a tight loop.
          self->abrir_vaga();
          self->espera_aceitar.expires_after(std::chrono::milliseconds(50));
          self->espera_aceitar.async_wait([self](const ErroRede& e) {
            if (!e && !self->parando) self->aceitar();
          });
          return;
        }
        if (self->abertas >= self->limites.conexoes) self->abrir_vaga();
        if (self->abertas < self->limites.conexoes) {
          ++self->abertas;
          auto c = std::make_shared<Conexao>(*self, std::move(sock));
          self->conexoes.push_back(c);
          c->comecar(std::prev(self->conexoes.end()));
        }
        self->aceitar();
      });
}

ServidorHttp::ServidorHttp(int descritor, Rotas rotas, LimitesHttp limites)
    : estado_(std::make_shared<Estado>(descritor, std::move(rotas), limites)) {
  estado_->aceitar();
  estado_->thread = std::thread([e = estado_.get()] { e->io.run(); });
}

ServidorHttp::~ServidorHttp() {
  Estado& e = *estado_;
  std::promise<void> fechado;
  asio::post(e.io, [&] {
    e.parando = true;
    ErroRede ec;
    e.aceitador.close(ec);
    e.espera_aceitar.cancel();
    while (!e.conexoes.empty()) e.conexoes.front()->fechar();
    fechado.set_value();
  });
  fechado.get_future().wait();
  // The work in progress ends first: its answers go to the loop, which still runs.
  e.pool.reset();
  e.guarda.reset();
  e.io.stop();
  e.thread.join();
}

std::size_t ServidorHttp::conexoes_abertas() const {
  return estado_->abertas;
}

}  // namespace zantu
