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
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <cctype>
#include <future>
#include <list>
#include <thread>
#include <unordered_map>
#include <utility>

#include "nucleo/memoria.hpp"
#include "nucleo/trabalhadores.hpp"
#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"

namespace zantu {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using ErroRede = boost::system::error_code;

namespace {

using Relogio = std::chrono::steady_clock;

constexpr std::size_t leitura_maxima = 16384;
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

// The answer to a request given up before it ran: its body found no room before its deadline, or
// its connection made way for a new one.
RespostaHttp ocupado() {
  return {503, "text/plain; charset=utf-8",
          "Servidor ocupado: o pedido não foi recebido. Tente de novo em alguns segundos.", true};
}

bool menor_sem_caixa(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) <
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool metodo_roteado(std::string_view m) {
  for (const char* roteado : {"GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "PATCH"}) {
    if (m == roteado) return true;
  }
  return false;
}

class Conexao;

}  // namespace

struct ServidorHttp::Estado : std::enable_shared_from_this<ServidorHttp::Estado> {
  Estado(int descritor, Rotas r, LimitesHttp l)
      : guarda(asio::make_work_guard(io)),
        aceitador(io),
        espera_aceitar(io),
        rotas(std::move(r)),
        limites(l),
        corpos_livres(l.corpos - std::min(l.corpos, l.conexoes * l.corpo_livre)),
        corpos_partilhados(corpos_livres),
        corpos_conhecidos_livres(l.corpos_conhecidos) {
    ErroRede ec;
    aceitador.assign(asio::ip::tcp::v4(), descritor, ec);
    if (ec) {
      socket_fechar(descritor);
      throw boost::system::system_error(ec);
    }
    escuta_fila_maxima(descritor);
    pool = std::make_unique<PoolTrabalhadores>(std::max<std::size_t>(1, l.trabalhadores));
    pool_grandes = std::make_unique<PoolTrabalhadores>(1);
  }

  void aceitar();
  // Closes a connection, or sheds one, to make room for a new one; `de_vez` when the room must be
  // a descriptor at once.
  void abrir_vaga(bool de_vez);
  // A place within the bound is free: the connections waiting for one take it, in their order,
  // once the work that freed it is done (a shedding frees the place for the new connection).
  void vaga_liberada();
  const ServidorHttp::Rota* rota(const PedidoHttp& p, int& status) const;
  // Room handed back to the bodies' budget, which goes to the connections waiting for it: first
  // those whose bytes have come, in the order they asked, as long as the first of them fits; then,
  // when none of those waits, the others likewise. While another address waits, a body that would
  // take its address past its share waits behind the others, and one within its share that does
  // not fit takes the room back from the bodies of addresses past theirs.
  void corpos_devolver(std::size_t n);
  // The share of the budget of each address that holds or waits for room.
  std::size_t cota() const { return corpos_partilhados / std::max<std::size_t>(1, partes.size()); }
  void parte_mudar(const std::string& ip, std::size_t mais, std::size_t menos, int esperando);
  bool outra_espera(const std::string& ip) const;
  // Room taken back, for a body of `para`, from the bodies of the addresses past their share, the
  // one that gives the most first, until `falta` is free or none has more to give.
  void corpos_retomar(const std::string& para, std::size_t falta);
  // Requests from this address carried a valid session: its connections are shed last.
  void sessao_marcar(const std::string& ip);
  bool com_sessao(const std::string& ip) const { return sessoes_origem.contains(ip); }
  // A request from this address came from a known computer: it may take the places kept for them.
  void conhecido_marcar(const std::string& ip);
  bool conhecido(const std::string& ip) const { return conhecidos_origem.contains(ip); }
  // The connections within the bound that are not in the places kept for known computers.
  std::size_t abertas_comuns() const { return abertas - abertas_reserva; }
  void retidos_mudar(std::size_t antes, std::size_t depois) {
    const std::size_t agora = corpos_retidos - antes + depois;
    corpos_retidos = agora;
    if (agora > corpos_pico) corpos_pico = agora;
  }

  asio::io_context io;
  asio::executor_work_guard<asio::io_context::executor_type> guarda;
  asio::ip::tcp::acceptor aceitador;
  asio::steady_timer espera_aceitar;
  Rotas rotas;
  LimitesHttp limites;
  std::list<std::shared_ptr<Conexao>> conexoes;
  std::atomic<std::size_t> abertas = 0;
  // Of them, those in the places beyond `conexoes` kept for known computers' addresses.
  std::size_t abertas_reserva = 0;
  // Connections shed, writing their last answer: outside the bound, and bounded apart.
  std::list<std::shared_ptr<Conexao>> despedidas;
  // Connections accepted past the bound, not read, waiting for a place in it.
  std::list<std::shared_ptr<Conexao>> em_espera;
  bool vaga_marcada = false;
  // By source address, the connections it holds: open, shed or waiting.
  std::unordered_map<std::string, std::size_t> por_origem;
  // The bodies' budget beyond the room each one always has, and who waits for it.
  std::size_t corpos_livres;
  const std::size_t corpos_partilhados;  // that budget when every body's room is back
  std::list<Conexao*> a_espera;
  // By address, the budget's room its bodies hold and how many of them wait for room.
  struct Parte {
    std::size_t retido = 0;
    std::size_t esperando = 0;
  };
  std::unordered_map<std::string, Parte> partes;
  bool devolvendo = false;
  // The addresses whose requests carried a valid session, with when the last did; the one heard
  // from longest ago is forgotten past the bound.
  std::unordered_map<std::string, Relogio::time_point> sessoes_origem;
  static constexpr std::size_t sessoes_origem_maximo = 1024;
  // The addresses a known computer's request came from, likewise.
  std::unordered_map<std::string, Relogio::time_point> conhecidos_origem;
  // The room of known computers' bodies.
  std::size_t corpos_conhecidos_livres;
  // The room the bodies hold, as their reader took it.
  std::atomic<std::size_t> corpos_retidos = 0;
  std::atomic<std::size_t> corpos_pico = 0;
  std::unique_ptr<PoolTrabalhadores> pool;
  // The routes' work for requests with a large body, one at a time. What a thread's work takes
  // comes from that thread's own heap, and free memory at a heap's top stays with the process
  // (memoria_respostas_reter) until the work comes to rest: a burst of large bodies spread over the
  // workers would hold a parsed body's worth in each of them until then, here it holds one at most.
  std::unique_ptr<PoolTrabalhadores> pool_grandes;
  std::thread thread;
  bool parando = false;
};

namespace {

using Estado = ServidorHttp::Estado;
using Rota = ServidorHttp::Rota;
using Passo = LeitorPedido::Passo;

class Conexao : public std::enable_shared_from_this<Conexao> {
 public:
  enum class Fase { espera, ocioso, lendo, executando, pausando, escrevendo, encerrando, fechada };

  Conexao(Estado& s, asio::ip::tcp::socket sock)
      : s_(s), sock_(std::move(sock)), prazo_(s.io), ritmo_(s.io), pausa_(s.io) {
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

  const std::string& ip() const { return ip_; }

  // Its place in the bound, in `conexoes`; `reserva` in the places kept for known computers.
  void comecar(std::list<std::shared_ptr<Conexao>>::iterator lugar, bool reserva = false) {
    lugar_ = lugar;
    reserva_ = reserva;
    lista_ = &s_.conexoes;
    ocioso_entrar();
    ler();
  }

  // Accepted past the bound: not read until comecar, and closed if no place comes in time.
  void esperar(std::list<std::shared_ptr<Conexao>>::iterator lugar) {
    lugar_ = lugar;
    lista_ = &s_.em_espera;
    fase_mudar(Fase::espera, s_.limites.cabecalhos);
  }

  Fase fase() const { return fase_; }
  // Its requests carried a valid session.
  bool sessao() const { return sessao_; }
  // Its requests came from a known computer.
  bool conhecida() const { return conhecida_; }
  // It holds a place kept for known computers, beyond the bound.
  bool na_reserva() const { return reserva_; }
  // The room its body holds from the budget and could give back now, keeping what it holds.
  std::size_t cedivel() const {
    if (fase_ != Fase::lendo || esperando_) return 0;
    const std::size_t livre = s_.limites.corpo_livre;
    const std::size_t fica = pedido_.corpo.size() > livre ? pedido_.corpo.size() - livre : 0;
    return reservado_ - std::min(reservado_, fica);
  }
  // Gives that room back for a body of another address and waits for it again.
  void espaco_ceder() { espaco_perder(); }
  Relogio::time_point desde() const { return desde_; }
  Relogio::time_point esperando_desde() const { return espera_desde_; }
  bool tem_bytes() {
    ErroRede ec;
    return sock_.available(ec) > 0 && !ec;
  }

  void fechar() {
    if (fase_ == Fase::fechada) return;
    fase_ = Fase::fechada;
    corpo_liberar();
    ErroRede ec;
    sock_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    sock_.close(ec);
    prazo_.cancel();
    ritmo_.cancel();
    pausa_.cancel();
    if (const auto o = s_.por_origem.find(ip_); o != s_.por_origem.end() && --o->second == 0) {
      s_.por_origem.erase(o);
    }
    Estado& s = s_;
    const bool no_limite = lista_ == &s.conexoes;
    if (no_limite) limite_deixar();
    // It may drop the last owner: nothing of `this` is used after it.
    lista_->erase(lugar_);
    if (no_limite) s.vaga_liberada();
  }

  // Makes way for a new connection. One that has sent something of a request is told that it was
  // not received (its command never ran) before it closes: it leaves the bound at once and writes
  // that answer apart. One whose 100 Continue is being written is not reading its socket.
  void despedir(bool de_vez) {
    const bool pediu = fase_ == Fase::lendo || entrada_.size() > 0 || tem_bytes();
    if (de_vez || !pediu || continuando_ || (fase_ != Fase::ocioso && fase_ != Fase::lendo)) {
      return fechar();
    }
    if (s_.despedidas.size() >= s_.limites.conexoes) s_.despedidas.front()->fechar();
    s_.despedidas.splice(s_.despedidas.end(), s_.conexoes, lugar_);
    lista_ = &s_.despedidas;
    limite_deixar();
    s_.vaga_liberada();
    responder(ocupado());
  }

  // What the budget still owes this connection's body.
  std::size_t espaco_falta() const { return desejada_ - teto(); }

  // The room waited for is this body's from now on; its reading goes on from the loop.
  void espaco_conceder() {
    esperando_ = false;
    s_.parte_mudar(ip_, 0, 0, -1);
    espaco_receber(espaco_falta());
    asio::post(s_.io, [self = shared_from_this()] {
      if (self->fase_ == Fase::lendo && !self->esperando_) self->corpo_seguir();
    });
  }

  // Whether the bytes of the body that waits have come, as many as one read takes.
  bool pronto() {
    std::size_t falta = leitura_maxima;
    if (const auto t = leitor_->tamanho()) {
      falta = std::min<std::uint64_t>(falta, *t - pedido_.corpo.size());
    }
    return chegados() - pedido_.corpo.size() >= falta;
  }

 private:
  void limite_deixar() {
    --s_.abertas;
    if (std::exchange(reserva_, false)) --s_.abertas_reserva;
  }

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
      if (!self->prazo_ate_ || Relogio::now() < *self->prazo_ate_) return;
      // A body still waiting for room was never the client's delay.
      if (self->esperando_) return self->responder(ocupado());
      self->fechar();
    });
  }

  void ocioso_entrar() {
    corpo_liberar();
    pedido_ = PedidoHttp{};
    pedido_.ip = ip_;
    leitor_.emplace(pedido_, s_.limites.corpo_maximo, s_.limites.corpo_livre);
    cabecalhos_lidos_ = false;
    continuar_ = false;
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
          if (self->fase_ == Fase::encerrando) {
            self->entrada_.clear();
            return self->ler();
          }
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
    if (fase_ != Fase::lendo || continuando_ || esperando_) return;
    if (!cabecalhos_lidos_) {
      std::size_t usados = 0;
      switch (leitor_->cabecalhos(recebido(), usados)) {
        case Passo::completo:
          break;
        case Passo::recusado:
          return recusar_cedo(leitor_->status());
        default:
          return ler();
      }
      entrada_.consume(usados);
      cabecalhos_lidos_ = true;
      cabeca_ = pedido_.metodo == "HEAD";
      if (!depois_dos_cabecalhos()) return;
    }
    corpo_ler();
  }

  // A request that could not be read: answered, then the connection closes.
  void recusar_cedo(int status) { responder_texto(RespostaHttp{status, "", "", true}, false); }

  // The decisions taken once the headers are in: keep-alive, the refusals that need no body, the
  // body's room, 100-continue. False when the body is not to be read now.
  bool depois_dos_cabecalhos() {
    fechar_depois_ = leitor_->fecha();
    if (!conhecida_ && s_.rotas.conhecido && s_.rotas.conhecido(pedido_)) {
      conhecida_ = true;
      s_.conhecido_marcar(ip_);
    }
    if (s_.rotas.triagem) {
      if (auto recusa = s_.rotas.triagem(pedido_)) {
        // The body stays unread: the connection cannot go on after the answer.
        recusa->fechar = true;
        responder(std::move(*recusa));
        return false;
      }
    }
    if (leitor_->completo()) return true;
    const auto tamanho = leitor_->tamanho();
    if (tamanho && *tamanho > s_.limites.corpo_maximo) {
      responder(corpo_grande());
      return false;
    }
    corpo_inicio_ = Relogio::now();
    prazo_armar(corpo_inicio_ + s_.limites.corpo);
    continuar_ = pedido_.versao == "HTTP/1.1" &&
                 igual_sem_caixa(pedido_.cabecalho("Expect"), "100-continue");
    // A body of known length has its room in one block before a byte of it is read.
    if (tamanho && !espaco_pedir(static_cast<std::size_t>(*tamanho))) return false;
    return continuar();
  }

  // Asks the client for its body, written like any answer, so a client that does not read holds
  // only its own connection. False while it is written.
  bool continuar() {
    if (!continuar_) return true;
    continuar_ = false;
    continuando_ = true;
    asio::async_write(sock_, asio::buffer(continuacao.data(), continuacao.size()),
                      [self = shared_from_this()](const ErroRede& ec, std::size_t) {
                        if (self->fase_ != Fase::lendo) return;
                        if (ec) return self->fechar();
                        self->continuando_ = false;
                        self->corpo_ler();
                      });
    return false;
  }

  void corpo_seguir() {
    if (continuar()) corpo_ler();
  }

  RespostaHttp corpo_grande() const {
    return {413, "text/plain; charset=utf-8", texto_corpo_grande, true};
  }

  void corpo_ler() {
    if (esperando_) return;
    while (!leitor_->completo()) {
      std::size_t usados = 0;
      const Passo passo = leitor_->corpo(recebido(), usados);
      entrada_.consume(usados);
      s_.retidos_mudar(retido_, leitor_->capacidade());
      retido_ = leitor_->capacidade();
      if (passo == Passo::recusado) {
        if (leitor_->status() == 413) return responder(corpo_grande());
        return recusar_cedo(leitor_->status());
      }
      if (passo == Passo::espaco) {
        // A body in chunks has the room it may reach in one grant: bodies that each held part of
        // the budget while waiting for more could all wait for ever.
        if (!espaco_pedir(leitor_->tamanho() ? leitor_->capacidade_desejada()
                                             : s_.limites.corpo_maximo)) {
          return;
        }
      } else if (passo == Passo::mais) {
        // The body may take longer the longer it is, at no less than the minimum rate.
        const auto extra = std::chrono::seconds(
            pedido_.corpo.size() / std::max<std::size_t>(1, s_.limites.corpo_bytes_por_segundo));
        prazo_armar(corpo_inicio_ + s_.limites.corpo + extra);
        return ler();
      }
    }
    ritmo_.cancel();
    despachar();
  }

  // The room this body may take: what every body has, and what the budget (or the known computers'
  // own) gave it.
  std::size_t teto() const { return s_.limites.corpo_livre + reservado_ + reservado_conhecido_; }

  // Room for `desejada` bytes of body: at once when the budget has it and nobody waits for it
  // before this one; otherwise the connection waits in line, not read, until espaco_conceder.
  // Within its address's share, the budget may give it room taken back from others at once: then
  // its reading goes on from the loop as well.
  bool espaco_pedir(std::size_t desejada) {
    if (desejada <= teto()) return true;
    desejada_ = desejada;
    // A known computer's body takes its room from theirs, whole, or else waits like any other.
    if (conhecida_ && reservado_ == 0 && espaco_falta() <= s_.corpos_conhecidos_livres) {
      const std::size_t n = espaco_falta();
      s_.corpos_conhecidos_livres -= n;
      reservado_conhecido_ += n;
      leitor_->teto_mudar(teto());
      return true;
    }
    if (s_.a_espera.empty() && espaco_falta() <= s_.corpos_livres) {
      espaco_receber(espaco_falta());
      return true;
    }
    espera_entrar();
    s_.corpos_devolver(0);
    return false;
  }

  void espera_entrar() {
    esperando_ = true;
    lugar_espera_ = s_.a_espera.insert(s_.a_espera.end(), this);
    s_.parte_mudar(ip_, 0, 0, 1);
  }

  void espaco_receber(std::size_t n) {
    s_.corpos_livres -= n;
    reservado_ += n;
    s_.parte_mudar(ip_, n, 0, 0);
    leitor_->teto_mudar(teto());
    ritmo_.cancel();
    concedido_em_ = Relogio::now();
    ritmo_armar();
  }

  // The bytes of this body that have come: parsed, received and not parsed, in the socket.
  std::size_t chegados() {
    ErroRede ec;
    const std::size_t no_socket = sock_.available(ec);
    return pedido_.corpo.size() + entrada_.size() + (ec ? 0 : no_socket);
  }

  // The floor of a body holding room: from the moment it got it and after the grace, its bytes
  // (all of them, those before included) come at the minimum rate. The check falls when what has
  // come stops being enough.
  void ritmo_armar() {
    const std::size_t piso = std::max<std::size_t>(1, s_.limites.corpo_bytes_por_segundo);
    ritmo_ate_ = concedido_em_ + s_.limites.corpo_folga +
                 std::chrono::microseconds(chegados() * 1000000 / piso) +
                 std::chrono::milliseconds(1);
    ritmo_.expires_at(ritmo_ate_);
    ritmo_.async_wait([self = shared_from_this()](const ErroRede& ec) {
      if (ec == asio::error::operation_aborted) return;
      if (self->fase_ != Fase::lendo || self->esperando_ || self->reservado_ == 0) return;
      // A wait already done when it was armed again.
      if (Relogio::now() < self->ritmo_ate_) return;
      self->ritmo_julgar();
    });
  }

  void ritmo_julgar() {
    const std::size_t piso = std::max<std::size_t>(1, s_.limites.corpo_bytes_por_segundo);
    const double passado =
        std::chrono::duration<double>(Relogio::now() - concedido_em_ - s_.limites.corpo_folga)
            .count();
    if (static_cast<double>(chegados()) >= passado * static_cast<double>(piso)) {
      return ritmo_armar();
    }
    espaco_perder();
  }

  // A body too slow for its room gives it back, but for what it already holds, and waits for it
  // again behind the bodies whose bytes have come.
  void espaco_perder() {
    leitor_->teto_mudar(s_.limites.corpo_livre);
    const std::size_t capacidade = leitor_->capacidade();
    const std::size_t fica =
        capacidade > s_.limites.corpo_livre ? capacidade - s_.limites.corpo_livre : 0;
    const std::size_t devolvido = reservado_ - std::min(reservado_, fica);
    reservado_ -= devolvido;
    s_.parte_mudar(ip_, 0, devolvido, 0);
    leitor_->teto_mudar(teto());
    s_.retidos_mudar(retido_, capacidade);
    retido_ = capacidade;
    espera_entrar();
    s_.corpos_devolver(devolvido);
  }

  // The body is done with (answered, refused, given up): its memory and its room go back.
  void corpo_liberar() {
    ritmo_.cancel();
    if (esperando_) {
      esperando_ = false;
      s_.a_espera.erase(lugar_espera_);
      s_.parte_mudar(ip_, 0, 0, -1);
      // It may have been the one the others waited behind.
      s_.corpos_devolver(0);
    }
    pedido_.corpo = CorpoPedido();
    s_.retidos_mudar(retido_, 0);
    retido_ = 0;
    s_.corpos_conhecidos_livres += std::exchange(reservado_conhecido_, 0);
    if (reservado_ > 0) {
      s_.parte_mudar(ip_, 0, reservado_, 0);
      s_.corpos_devolver(std::exchange(reservado_, 0));
    }
  }

  void despachar() {
    int status = 0;
    const Rota* rota = s_.rota(pedido_, status);
    if (!rota) return responder(RespostaHttp{status});
    if (!rota->bloqueia) return responder(rota_executar(*rota, pedido_));
    fase_mudar(Fase::executando, std::nullopt);
    PoolTrabalhadores& pool =
        pedido_.corpo.size() >= corpo_memoria_propria ? *s_.pool_grandes : *s_.pool;
    pool.enviar([self = shared_from_this(), rota, pedido = std::move(pedido_)]() mutable {
      // Under way until its answer has been written and freed.
      RepousoMemoria::EmUso uso = memoria_em_uso();
      RespostaHttp r = rota_executar(*rota, pedido);
      // Freed here, before the answer gives its room back to the budget.
      CorpoPedido().swap(pedido.corpo);
      auto* io = &self->s_.io;
      asio::post(*io, [self = std::move(self), r = std::move(r), uso = std::move(uso)]() mutable {
        if (self->fase_ != Fase::executando) return;
        self->uso_ = std::move(uso);
        self->pausar_e_responder(std::move(r));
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

  // An answer to be written after its pause: the body's room goes back at once, and meanwhile the
  // connection may be shed (it is closed, its answer unsaid).
  void pausar_e_responder(RespostaHttp r) {
    if (r.pausa.count() <= 0) return responder(std::move(r));
    corpo_liberar();
    fase_mudar(Fase::pausando, std::nullopt);
    pausa_.expires_after(r.pausa);
    pausa_.async_wait([self = shared_from_this(), r = std::move(r)](const ErroRede& ec) mutable {
      if (ec == asio::error::operation_aborted || self->fase_ != Fase::pausando) return;
      self->responder(std::move(r));
    });
  }

  // The answer's bytes as the terminals know them: the status line, then the headers sorted by
  // name without regard to case, then the body. Beast writes the fields in the order they were put
  // in, so they go in already sorted. An answer after which the connection closes says so, once.
  void responder_texto(RespostaHttp r, bool cabeca) {
    corpo_liberar();
    if (r.sessao) {
      sessao_ = true;
      s_.sessao_marcar(ip_);
    }
    --restantes_;
    const bool fechar = r.fechar || restantes_ <= 0 || fechar_depois_;
    std::vector<std::pair<std::string, std::string>> cabecalhos = std::move(r.cabecalhos);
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
      self->saida_liberar();
      if (self->fase_ != Fase::escrevendo) return;
      if (ec && ec != http::error::end_of_stream) return self->fechar();
      if (self->fechar_apos_escrita_) return self->encerrar();
      self->ocioso_entrar();
      self->processar();
    });
  }

  // The answer is written (or never will be): its memory goes back at once, not with the next
  // request, and a large one asks for the process's hand-back.
  void saida_liberar() {
    const std::size_t bytes = saida_.body().capacity();
    std::string().swap(saida_.body());
    uso_.terminar();
    memoria_devolver_em_repouso(bytes);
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
    ler();
  }

  static constexpr std::string_view continuacao = "HTTP/1.1 100 Continue\r\n\r\n";

  Estado& s_;
  asio::ip::tcp::socket sock_;
  asio::steady_timer prazo_;
  asio::steady_timer ritmo_;  // the floor of a body holding room
  asio::steady_timer pausa_;  // before an answer that asked for a pause
  std::optional<Relogio::time_point> prazo_ate_;
  // Where it is listed: the bound's connections, those shed, those waiting for a place.
  std::list<std::shared_ptr<Conexao>>* lista_ = nullptr;
  std::list<std::shared_ptr<Conexao>>::iterator lugar_;
  std::string ip_;
  Fase fase_ = Fase::ocioso;
  Relogio::time_point desde_ = Relogio::now();
  Relogio::time_point espera_desde_ = desde_;
  bool lendo_ = false;
  beast::flat_buffer entrada_{entrada_maxima};
  http::response<http::string_body> saida_;
  RepousoMemoria::EmUso uso_;  // the work of the answer being written
  int restantes_ = pedidos_por_conexao;

  PedidoHttp pedido_;
  std::optional<LeitorPedido> leitor_;
  bool cabecalhos_lidos_ = false;
  bool continuar_ = false;    // 100 Continue is still to be written
  bool continuando_ = false;  // and is being written
  bool fechar_depois_ = false;
  bool fechar_apos_escrita_ = false;
  bool cabeca_ = false;
  bool sessao_ = false;
  bool conhecida_ = false;
  bool reserva_ = false;
  Relogio::time_point corpo_inicio_;
  // The body's room: what the budget gave it, what it holds, and what it waits for.
  std::size_t reservado_ = 0;
  std::size_t reservado_conhecido_ = 0;  // from the known computers' room
  std::size_t retido_ = 0;
  std::size_t desejada_ = 0;
  bool esperando_ = false;
  std::list<Conexao*>::iterator lugar_espera_;
  Relogio::time_point concedido_em_;  // when the body last got its room
  Relogio::time_point ritmo_ate_;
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

void ServidorHttp::Estado::parte_mudar(const std::string& ip, std::size_t mais, std::size_t menos,
                                       int esperando) {
  Parte& p = partes[ip];
  p.retido = p.retido + mais - menos;
  p.esperando = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(p.esperando) + esperando);
  if (p.retido == 0 && p.esperando == 0) partes.erase(ip);
}

bool ServidorHttp::Estado::outra_espera(const std::string& ip) const {
  for (const auto& [origem, parte] : partes) {
    if (parte.esperando > 0 && origem != ip) return true;
  }
  return false;
}

void ServidorHttp::Estado::corpos_retomar(const std::string& para, std::size_t falta) {
  while (corpos_livres < falta) {
    const std::size_t parte = cota();
    Conexao* maior = nullptr;
    std::size_t mais = 0;
    for (const auto& c : conexoes) {
      if (c->ip() == para) continue;
      const auto p = partes.find(c->ip());
      if (p == partes.end() || p->second.retido <= parte) continue;
      if (const std::size_t n = c->cedivel(); n > mais) {
        mais = n;
        maior = c.get();
      }
    }
    if (!maior) return;
    maior->espaco_ceder();
  }
}

void ServidorHttp::Estado::corpos_devolver(std::size_t n) {
  corpos_livres += n;
  // Room taken back while the waiting bodies are looked at comes back here, not in a walk of its
  // own over the same list.
  if (devolvendo) return;
  devolvendo = true;
  const struct Fim {
    bool& devolvendo;
    ~Fim() { devolvendo = false; }
  } fim{devolvendo};
  for (const bool prontos : {true, false}) {
    for (auto i = a_espera.begin(); i != a_espera.end();) {
      Conexao* c = *i;
      if (prontos && !c->pronto()) {
        ++i;
        continue;
      }
      const std::size_t falta = c->espaco_falta();
      const bool na_cota = partes[c->ip()].retido + falta <= cota();
      // Past its address's share while another address waits, it waits, and holds up none of
      // those behind it.
      if (!na_cota && outra_espera(c->ip())) {
        ++i;
        continue;
      }
      if (na_cota && falta > corpos_livres) corpos_retomar(c->ip(), falta);
      // Those after it never pass one that does not fit, which would wait for ever.
      if (falta > corpos_livres) return;
      i = a_espera.erase(i);
      c->espaco_conceder();
    }
  }
}

namespace {
// The address heard from now, the one heard from longest ago forgotten past the bound.
void origem_marcar(std::unordered_map<std::string, Relogio::time_point>& origens,
                   const std::string& ip) {
  if (!origens.contains(ip) && origens.size() >= Estado::sessoes_origem_maximo) {
    origens.erase(
        std::min_element(origens.begin(), origens.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; }));
  }
  origens[ip] = Relogio::now();
}
}  // namespace

void ServidorHttp::Estado::conhecido_marcar(const std::string& ip) {
  origem_marcar(conhecidos_origem, ip);
}

void ServidorHttp::Estado::sessao_marcar(const std::string& ip) {
  origem_marcar(sessoes_origem, ip);
}

void ServidorHttp::Estado::vaga_liberada() {
  if (vaga_marcada || em_espera.empty() || parando) return;
  vaga_marcada = true;
  asio::post(io, [self = shared_from_this()] {
    self->vaga_marcada = false;
    while (!self->parando && self->abertas_comuns() < self->limites.conexoes &&
           !self->em_espera.empty()) {
      const std::shared_ptr<Conexao> c = self->em_espera.front();
      self->conexoes.splice(self->conexoes.end(), self->em_espera, self->em_espera.begin());
      ++self->abertas;
      c->comecar(std::prev(self->conexoes.end()));
    }
  });
}

namespace {

// The address that holds the most of the connections `candidata` takes; none when it takes none.
template <class Conexoes, class Candidata>
std::optional<std::string_view> endereco_com_mais(const Conexoes& conexoes, Candidata candidata) {
  std::unordered_map<std::string_view, std::size_t> contagem;
  std::optional<std::string_view> maior;
  std::size_t mais = 0;
  for (const auto& c : conexoes) {
    if (!candidata(*c)) continue;
    if (const std::size_t k = ++contagem[c->ip()]; k > mais) {
      mais = k;
      maior = c->ip();
    }
  }
  return maior;
}

}  // namespace

// Past the bound, a connection being closed goes first; then, in turn, the connections that never
// carried a valid session from addresses none of whose requests did (nor a known computer's), those
// of addresses that did, those that carried one, and last a known computer's; one in a place kept
// for known computers never goes, since it holds none within the bound. Among those, the
// connections of the address that holds the most of them: the one that has waited longest for a
// request with nothing of it arrived, then the one that has waited longest without completing its
// request. A connection just accepted goes only when nothing else of its kind can: however fast
// others come and go, its request has the moment it needs to arrive. One whose command runs or
// whose answer is written never goes. When a descriptor is wanted at once, a connection waiting for
// a place goes before all.
void ServidorHttp::Estado::abrir_vaga(bool de_vez) {
  if (de_vez && !em_espera.empty()) return em_espera.front()->fechar();
  Conexao* encerrando = nullptr;
  for (const auto& c : conexoes) {
    if (c->fase() == Conexao::Fase::encerrando &&
        (!encerrando || c->desde() < encerrando->desde())) {
      encerrando = c.get();
    }
  }
  if (encerrando) return encerrando->fechar();
  const auto agora = Relogio::now();
  const auto nova = [&](const Conexao& c) {
    return c.fase() == Conexao::Fase::ocioso && agora - c.desde() < carencia;
  };
  const auto nivel = [&](const Conexao& c) {
    if (c.conhecida()) return 3;
    if (c.sessao()) return 2;
    return com_sessao(c.ip()) || conhecido(c.ip()) ? 1 : 0;
  };
  for (int n = 0; n < 4; ++n) {
    // A place kept for known computers is no place within the bound: it is never shed to make one.
    const auto candidata = [&](const Conexao& c) {
      return nivel(c) == n && !c.na_reserva() &&
             (c.fase() == Conexao::Fase::ocioso || c.fase() == Conexao::Fase::lendo ||
              c.fase() == Conexao::Fase::pausando);
    };
    const auto mais = endereco_com_mais(conexoes, candidata);
    if (!mais) continue;
    const std::string_view maior = *mais;
    Conexao* ociosa = nullptr;
    for (const auto& c : conexoes) {
      if (candidata(*c) && c->ip() == maior && c->fase() == Conexao::Fase::ocioso && !nova(*c) &&
          (!ociosa || c->desde() < ociosa->desde())) {
        ociosa = c.get();
      }
    }
    // Its request may be in the socket already, not yet read: then it is no longer idle.
    if (ociosa && !ociosa->tem_bytes()) return ociosa->fechar();
    Conexao* esperando = nullptr;
    Conexao* recente = nullptr;
    const auto mais_antiga = [](Conexao*& atual, Conexao& c) {
      if (!atual || c.esperando_desde() < atual->esperando_desde()) atual = &c;
    };
    for (const auto& c : conexoes) {
      if (c.get() == ociosa || !candidata(*c) || c->ip() != maior) continue;
      if (c->fase() == Conexao::Fase::lendo || !nova(*c)) {
        mais_antiga(esperando, *c);
      } else {
        mais_antiga(recente, *c);
      }
    }
    if (!esperando) esperando = recente ? recente : ociosa;
    if (esperando) return esperando->despedir(de_vez);
  }
}

void ServidorHttp::Estado::aceitar() {
  aceitador.async_accept(
      [self = shared_from_this()](const ErroRede& ec, asio::ip::tcp::socket sock) {
        if (self->parando) return;
        if (ec) {
          // Out of descriptors, say: make room and try again shortly, never in a tight loop.
          self->abrir_vaga(true);
          self->espera_aceitar.expires_after(std::chrono::milliseconds(50));
          self->espera_aceitar.async_wait([self](const ErroRede& e) {
            if (!e && !self->parando) self->aceitar();
          });
          return;
        }
        auto c = std::make_shared<Conexao>(*self, std::move(sock));
        const std::size_t da_origem = self->por_origem[c->ip()]++;
        // A known computer's address takes a place kept for them when the others hold the bound.
        const bool reserva = self->abertas_comuns() >= self->limites.conexoes &&
                             self->conhecido(c->ip()) &&
                             self->abertas_reserva < self->limites.conexoes_conhecidas;
        if (!reserva && self->abertas_comuns() >= self->limites.conexoes &&
            da_origem < self->limites.conexoes_por_origem) {
          self->abrir_vaga(false);
        }
        if (reserva || self->abertas_comuns() < self->limites.conexoes) {
          ++self->abertas;
          if (reserva) ++self->abertas_reserva;
          self->conexoes.push_back(c);
          c->comecar(std::prev(self->conexoes.end()), reserva);
        } else {
          self->em_espera.push_back(c);
          c->esperar(std::prev(self->em_espera.end()));
          while (self->em_espera.size() > self->limites.conexoes_em_espera) {
            self->em_espera.front()->fechar();
          }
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
    while (!e.despedidas.empty()) e.despedidas.front()->fechar();
    while (!e.em_espera.empty()) e.em_espera.front()->fechar();
    fechado.set_value();
  });
  fechado.get_future().wait();
  // The work in progress ends first: its answers go to the loop, which still runs.
  e.pool.reset();
  e.pool_grandes.reset();
  e.guarda.reset();
  e.io.stop();
  e.thread.join();
  // What the closing left ready and the loop had no time for (the listener's cancelled accept,
  // say) holds the state that holds the loop: run here, it lets both go.
  e.io.restart();
  e.io.poll();
}

std::size_t ServidorHttp::conexoes_abertas() const {
  return estado_->abertas;
}

std::size_t ServidorHttp::conexoes_a_espera() const {
  // Read on the connections' thread: the list is theirs.
  std::promise<std::size_t> n;
  asio::post(estado_->io, [&] { n.set_value(estado_->em_espera.size()); });
  return n.get_future().get();
}

std::size_t ServidorHttp::corpos_retidos() const {
  return estado_->corpos_retidos;
}

std::size_t ServidorHttp::corpos_retidos_pico() const {
  return estado_->corpos_pico;
}

}  // namespace zantu
