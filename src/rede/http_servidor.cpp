#include "rede/http_servidor.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <cctype>
#include <future>
#include <list>
#include <thread>

#include "nucleo/trabalhadores.hpp"
#include "rede/plataforma_rede.hpp"

namespace zantu {

namespace {

using Relogio = std::chrono::steady_clock;

// The limits of the request line and of one header line, as the terminals' server always had them.
constexpr std::size_t linha_pedido_maxima = 8192;
constexpr std::size_t linha_cabecalho_maxima = 8192;
constexpr std::size_t cabecalhos_maximos = 64 * 1024;
constexpr std::size_t linha_pedaco_maxima = 1024;
// Requests on one connection before it is closed, announced in every kept-alive answer.
constexpr int pedidos_por_conexao = 5;
constexpr const char* manter_viva = "timeout=1, max=5";
constexpr std::chrono::milliseconds encerramento{2000};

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

const char* status_texto(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 422:
      return "Unprocessable Entity";
    case 500:
      return "Internal Server Error";
    default:
      return "";
  }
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

// A decimal number as strtoull reads it: the leading digits, 0 without any; saturated.
uint64_t decimal_inicial(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  uint64_t n = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const auto d = static_cast<uint64_t>(s[i] - '0');
    n = n > (UINT64_MAX - d) / 10 ? UINT64_MAX : n * 10 + d;
  }
  return n;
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

// "METHOD SP target SP HTTP/1.x CRLF"; false when the line is not of that form.
bool linha_pedido_ler(std::string_view linha, PedidoHttp& p) {
  if (!linha.ends_with("\r\n")) return false;
  linha.remove_suffix(2);
  const auto e1 = linha.find(' ');
  if (e1 == std::string_view::npos) return false;
  const auto e2 = linha.find(' ', e1 + 1);
  if (e2 == std::string_view::npos || linha.find(' ', e2 + 1) != std::string_view::npos) {
    return false;
  }
  const std::string_view metodo = linha.substr(0, e1);
  const std::string_view alvo = linha.substr(e1 + 1, e2 - e1 - 1);
  const std::string_view versao = linha.substr(e2 + 1);
  if (!metodo_conhecido(metodo) || alvo.empty() || alvo.front() == '?') return false;
  if (versao != "HTTP/1.1" && versao != "HTTP/1.0") return false;
  p.metodo = metodo;
  p.caminho = percentual_decodificar(alvo.substr(0, alvo.find('?')));
  p.versao = versao;
  return true;
}

// One header line without its CRLF: "name: value", blanks around the value dropped. A line without
// a colon, or with nothing after it, is skipped.
void cabecalho_ler(std::string_view linha, PedidoHttp& p) {
  while (!linha.empty() && (linha.back() == ' ' || linha.back() == '\t')) linha.remove_suffix(1);
  const auto dois_pontos = linha.find(':');
  if (dois_pontos == std::string_view::npos) return;
  std::string_view valor = linha.substr(dois_pontos + 1);
  while (!valor.empty() && (valor.front() == ' ' || valor.front() == '\t')) valor.remove_prefix(1);
  if (valor.empty()) return;
  p.cabecalhos.emplace_back(linha.substr(0, dois_pontos), valor);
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
    asio::error_code ec;
    aceitador.assign(asio::ip::tcp::v4(), descritor, ec);
    if (ec) {
      socket_fechar(descritor);
      throw asio::system_error(ec);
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
    asio::error_code ec;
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

  void fechar() {
    if (fase_ == Fase::fechada) return;
    fase_ = Fase::fechada;
    asio::error_code ec;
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
    prazo_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
      if (ec == asio::error::operation_aborted || self->fase_ == Fase::fechada) return;
      if (self->prazo_ate_ && Relogio::now() >= *self->prazo_ate_) self->fechar();
    });
  }

  void ocioso_entrar() {
    pedido_ = PedidoHttp{};
    pedido_.ip = ip_;
    cabecalhos_lidos_ = false;
    cabeca_ = false;
    corpo_modo_ = CorpoModo::nenhum;
    fase_mudar(Fase::ocioso, s_.limites.ocioso);
  }

  void ler() {
    if (lendo_ || fase_ == Fase::fechada) return;
    lendo_ = true;
    sock_.async_read_some(asio::buffer(buf_),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                            self->lendo_ = false;
                            if (self->fase_ == Fase::fechada) return;
                            if (ec) return self->fechar();
                            self->entrada_.append(self->buf_.data(), n);
                            self->processar();
                          });
  }

  // Works through what has arrived; reads more when the request is not complete.
  void processar() {
    if (fase_ == Fase::ocioso) {
      if (entrada_.empty()) return ler();
      fase_mudar(Fase::lendo, s_.limites.cabecalhos);
    }
    if (fase_ != Fase::lendo) return;
    if (!cabecalhos_lidos_) {
      const auto r = cabecalhos_ler();
      if (r == Leitura::incompleto) return ler();
      if (r == Leitura::recusado) return;
      cabecalhos_lidos_ = true;
      cabeca_ = pedido_.metodo == "HEAD";
      if (!depois_dos_cabecalhos()) return;
    }
    const auto r = corpo_ler();
    if (r == Leitura::incompleto) return ler();
    if (r == Leitura::recusado) return;
    despachar();
  }

  enum class Leitura { pronto, incompleto, recusado };

  Leitura cabecalhos_ler() {
    const auto fim_linha = entrada_.find('\n');
    if (fim_linha == std::string::npos) {
      if (entrada_.size() > linha_pedido_maxima) return recusar_cedo(414);
      return Leitura::incompleto;
    }
    const std::string_view linha(entrada_.data(), fim_linha + 1);
    if (linha.size() > linha_pedido_maxima) return recusar_cedo(414);
    if (!linha_pedido_ler(linha, pedido_)) return recusar_cedo(400);
    std::size_t p = fim_linha + 1;
    for (;;) {
      const auto fim = entrada_.find('\n', p);
      if (fim == std::string::npos) {
        if (entrada_.size() - p > linha_cabecalho_maxima || p > cabecalhos_maximos) {
          return recusar_cedo(400);
        }
        pedido_.cabecalhos.clear();
        return Leitura::incompleto;
      }
      const std::string_view h(entrada_.data() + p, fim + 1 - p);
      if (h.size() > linha_cabecalho_maxima || fim > cabecalhos_maximos) return recusar_cedo(400);
      p = fim + 1;
      if (h == "\r\n") break;
      // A line that does not end with CRLF is not a header line.
      if (h.ends_with("\r\n")) cabecalho_ler(h.substr(0, h.size() - 2), pedido_);
    }
    entrada_.erase(0, p);
    return Leitura::pronto;
  }

  // A request that could not be read: answered, then the connection closes.
  Leitura recusar_cedo(int status) {
    responder_texto(RespostaHttp{status}, true, false);
    return Leitura::recusado;
  }

  // The decisions taken once the headers are in: keep-alive, 100-continue, the refusals that need
  // no body, how the body comes.
  bool depois_dos_cabecalhos() {
    const std::string conexao = pedido_.cabecalho("Connection");
    pedido_fecha_ = conexao == "close";
    fechar_depois_ = pedido_fecha_ || (pedido_.versao == "HTTP/1.0" && conexao != "Keep-Alive");
    if (pedido_.cabecalho("Expect") == "100-continue") {
      const std::string continuar = "HTTP/1.1 100 Continue\r\n\r\n";
      asio::error_code ec;
      asio::write(sock_, asio::buffer(continuar), ec);
      if (ec) {
        fechar();
        return false;
      }
    }
    if (s_.rotas.triagem) {
      if (auto recusa = s_.rotas.triagem(pedido_)) {
        // The body stays unread: the connection cannot go on after the answer.
        recusa->fechar = true;
        responder(std::move(*recusa));
        return false;
      }
    }
    if (igual_sem_caixa(pedido_.cabecalho("Transfer-Encoding"), "chunked")) {
      corpo_modo_ = CorpoModo::pedacos;
      pedaco_fase_ = PedacoFase::tamanho;
    } else if (const uint64_t n = decimal_inicial(pedido_.cabecalho("Content-Length")); n > 0) {
      if (n > s_.limites.corpo_maximo) {
        responder(corpo_grande());
        return false;
      }
      corpo_modo_ = CorpoModo::tamanho;
      faltam_ = static_cast<std::size_t>(n);
    }
    if (corpo_modo_ != CorpoModo::nenhum) {
      corpo_inicio_ = Relogio::now();
      prazo_armar(corpo_inicio_ + s_.limites.corpo);
    }
    return true;
  }

  RespostaHttp corpo_grande() const {
    return {413, "text/plain; charset=utf-8", "Length limit exceeded", true};
  }

  Leitura corpo_ler() {
    if (corpo_modo_ == CorpoModo::nenhum) return Leitura::pronto;
    Leitura r = corpo_modo_ == CorpoModo::tamanho ? corpo_tamanho_ler() : corpo_pedacos_ler();
    if (r == Leitura::incompleto) {
      // The body may take longer the longer it is, at no less than the minimum rate.
      const auto extra = std::chrono::seconds(
          pedido_.corpo.size() / std::max<std::size_t>(1, s_.limites.corpo_bytes_por_segundo));
      prazo_armar(corpo_inicio_ + s_.limites.corpo + extra);
    }
    return r;
  }

  Leitura corpo_tamanho_ler() {
    const std::size_t k = std::min(faltam_, entrada_.size());
    pedido_.corpo.append(entrada_, 0, k);
    entrada_.erase(0, k);
    faltam_ -= k;
    return faltam_ == 0 ? Leitura::pronto : Leitura::incompleto;
  }

  Leitura corpo_pedacos_ler() {
    for (;;) {
      if (pedaco_fase_ == PedacoFase::dados) {
        const std::size_t k = std::min(faltam_, entrada_.size());
        if (pedido_.corpo.size() + k > s_.limites.corpo_maximo) {
          responder(corpo_grande());
          return Leitura::recusado;
        }
        pedido_.corpo.append(entrada_, 0, k);
        entrada_.erase(0, k);
        faltam_ -= k;
        if (faltam_ > 0) return Leitura::incompleto;
        pedaco_fase_ = PedacoFase::fim_dados;
        continue;
      }
      const auto fim = entrada_.find('\n');
      if (fim == std::string::npos) {
        return entrada_.size() > linha_pedaco_maxima ? recusar_cedo(400) : Leitura::incompleto;
      }
      const std::string linha = entrada_.substr(0, fim + 1);
      entrada_.erase(0, fim + 1);
      if (linha.size() > linha_pedaco_maxima) return recusar_cedo(400);
      if (pedaco_fase_ == PedacoFase::fim_dados) {
        if (linha != "\r\n") return recusar_cedo(400);
        pedaco_fase_ = PedacoFase::tamanho;
      } else if (pedaco_fase_ == PedacoFase::tamanho) {
        std::size_t i = 0;
        uint64_t n = 0;
        for (; i < linha.size() && hex_valor(linha[i]) >= 0; ++i) {
          if (n > (UINT64_MAX >> 4)) return recusar_cedo(400);
          n = n * 16 + static_cast<uint64_t>(hex_valor(linha[i]));
        }
        if (i == 0) return recusar_cedo(400);
        if (n == 0) {
          pedaco_fase_ = PedacoFase::rodape;
        } else {
          if (n > s_.limites.corpo_maximo || pedido_.corpo.size() + n > s_.limites.corpo_maximo) {
            responder(corpo_grande());
            return Leitura::recusado;
          }
          faltam_ = static_cast<std::size_t>(n);
          pedaco_fase_ = PedacoFase::dados;
        }
      } else if (linha == "\r\n") {  // the end of the trailers
        return Leitura::pronto;
      }
    }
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

  void responder(RespostaHttp r) { responder_texto(std::move(r), false, cabeca_); }

  // The answer's bytes as the terminals know them: the status line, then the headers sorted by
  // name without regard to case (a name twice keeps its order), then the body.
  void responder_texto(RespostaHttp r, bool sem_pedido, bool cabeca) {
    --restantes_;
    const bool ultimo = restantes_ <= 0;
    std::vector<std::pair<std::string, std::string>> cabecalhos;
    if (r.fechar) cabecalhos.emplace_back("Connection", "close");
    if (!sem_pedido && (ultimo || pedido_fecha_)) {
      cabecalhos.emplace_back("Connection", "close");
    } else {
      cabecalhos.emplace_back("Keep-Alive", manter_viva);
    }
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
    saida_ = fmt::format("HTTP/1.1 {} {}\r\n", r.status, status_texto(r.status));
    for (const auto& [n, v] : cabecalhos) saida_ += fmt::format("{}: {}\r\n", n, v);
    saida_ += "\r\n";
    if (!cabeca) saida_ += r.corpo;
    fechar_apos_escrita_ = r.fechar || sem_pedido || ultimo || fechar_depois_;
    fase_mudar(Fase::escrevendo, s_.limites.escrita);
    asio::async_write(sock_, asio::buffer(saida_),
                      [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                        if (self->fase_ != Fase::escrevendo) return;
                        if (ec) return self->fechar();
                        if (self->fechar_apos_escrita_) return self->encerrar();
                        self->ocioso_entrar();
                        self->processar();
                      });
  }

  // After an answer that closes the connection: no more writing, and what the client still sends
  // (the rest of a refused body) is read and dropped for a moment, so that closing does not reset
  // the connection before the client has read the answer.
  void encerrar() {
    asio::error_code ec;
    sock_.shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    if (ec) return fechar();
    fase_mudar(Fase::encerrando, encerramento);
    descartar();
  }

  void descartar() {
    sock_.async_read_some(asio::buffer(buf_),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                            if (self->fase_ != Fase::encerrando) return;
                            if (ec) return self->fechar();
                            self->descartar();
                          });
  }

  enum class CorpoModo { nenhum, tamanho, pedacos };
  enum class PedacoFase { tamanho, dados, fim_dados, rodape };

  Estado& s_;
  asio::ip::tcp::socket sock_;
  asio::steady_timer prazo_;
  std::optional<Relogio::time_point> prazo_ate_;
  std::list<std::shared_ptr<Conexao>>::iterator lugar_;
  std::string ip_;
  Fase fase_ = Fase::ocioso;
  Relogio::time_point desde_ = Relogio::now();
  std::array<char, 16384> buf_{};
  bool lendo_ = false;
  std::string entrada_;
  std::string saida_;
  int restantes_ = pedidos_por_conexao;

  PedidoHttp pedido_;
  bool cabecalhos_lidos_ = false;
  bool pedido_fecha_ = false;
  bool fechar_depois_ = false;
  bool fechar_apos_escrita_ = false;
  bool cabeca_ = false;
  CorpoModo corpo_modo_ = CorpoModo::nenhum;
  PedacoFase pedaco_fase_ = PedacoFase::tamanho;
  std::size_t faltam_ = 0;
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
// request, then the one that has taken longest to send its request; one whose command runs or
// whose answer is written never does.
void ServidorHttp::Estado::abrir_vaga() {
  Conexao* vitima = nullptr;
  for (const auto fase : {Conexao::Fase::encerrando, Conexao::Fase::ocioso, Conexao::Fase::lendo}) {
    for (const auto& c : conexoes) {
      if (c->fase() == fase && (!vitima || c->desde() < vitima->desde())) vitima = c.get();
    }
    if (vitima) break;
  }
  if (vitima) vitima->fechar();
}

void ServidorHttp::Estado::aceitar() {
  aceitador.async_accept(
      [self = shared_from_this()](const asio::error_code& ec, asio::ip::tcp::socket sock) {
        if (self->parando) return;
        if (ec) {
          // Out of descriptors, say: make room and try again shortly, never in a tight loop.
          self->abrir_vaga();
          self->espera_aceitar.expires_after(std::chrono::milliseconds(50));
          self->espera_aceitar.async_wait([self](const asio::error_code& e) {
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
    asio::error_code ec;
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
