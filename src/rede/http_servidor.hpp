#pragma once
// The HTTP/1.1 server of `servidor` mode, event-driven on Boost.Asio with Boost.Beast's parser and
// writer: one thread reads and writes every connection, and every write is asynchronous, so a
// slow, silent or non-reading client costs a little memory and never a thread. Each connection
// has a deadline for each phase (waiting for a request, its request line and headers, its body,
// the answer's writing), and the number of open connections is bounded: past the bound a new
// connection from an address that holds few makes room among the connections of the address that
// holds the most, the oldest idle one first, then the one that has waited longest without
// completing its request, never one whose command runs, and those that carried a valid session (or
// come from an address whose requests did) only when no other can go; one that has sent something
// of a request is answered 503 before it closes. A new connection from an address that holds many
// waits, not read, for a place: shedding its own would only have it reconnect at once. A request
// RFC 9112 refuses (its target, its Host, its framing: transfer codings, lengths, field lines) is
// answered 400, or 501 for a coding it cannot decode, and its connection closed (the framing
// itself: rede/http_enquadramento). What a connection holds of a request is bounded in every part:
// the header section, each chunk-size line, the trailer section (431 past it) and the body (413),
// so a client that never ends one costs no more than its limit. The bodies of all connections
// together have a budget: a body that would pass it waits, its connection not read, until others
// end, and is answered 503 when its deadline passes first; the first bytes of every body are always
// free, so a small request never waits. A body that holds room and arrives slower than a floor rate
// gives it back and waits behind the bodies whose bytes have come, so slow senders never keep the
// room from a body that arrives; and while another address waits, no address holds more than its
// share of the budget, the room past it taken back for a body within its own. A request whose
// headers show it comes from a known computer (Rotas::conhecido) has room of its own no other
// takes: its body a budget apart, its connection the last shed, and its address, from then on,
// places beyond the bound when others hold it whole. A route that blocks
// runs on the pool of workers, but for a request whose body is large (corpo_memoria_propria or
// more): those run one at a time on a thread of their own, so that what they took stays, once
// freed, in one thread's heap. A request is work under way (memoria_em_uso) from when its route
// runs until its answer is written, and the answer's memory is freed then, a large one asking for
// the process's hand-back at rest. Every answer after which the connection closes says "Connection:
// close". The bodies and statuses on the wire are those the program's terminals have always read.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rede/http_enquadramento.hpp"

namespace zantu {

struct RespostaHttp {
  int status = 200;
  std::string tipo;  // Content-Type; none when empty
  std::string corpo;
  bool fechar = false;  // answered with "Connection: close" and the connection closed after it
  // The request carried a valid session: its connection, and for a while its address, are the last
  // the connection bound closes.
  bool sessao = false;
  // Headers beside those the server writes itself.
  std::vector<std::pair<std::string, std::string>> cabecalhos = {};
  // Written only after this pause, during which the connection holds no worker and may be shed.
  std::chrono::milliseconds pausa{0};
};

struct LimitesHttp {
  std::chrono::milliseconds ocioso{1000};      // waiting for a request's first byte
  std::chrono::milliseconds cabecalhos{5000};  // from its first byte to the end of its headers
  std::chrono::milliseconds corpo{5000};  // for the body, plus one second per bytes_por_segundo
  // Also the floor of a body holding room from the budget, from the moment it got that room and
  // after `corpo_folga`: one slower gives its room back and waits, not read, behind the bodies
  // whose bytes have come.
  std::size_t corpo_bytes_por_segundo = 64 * 1024;
  std::chrono::milliseconds corpo_folga{250};
  std::chrono::milliseconds escrita{5000};  // for writing an answer
  std::size_t conexoes = 256;
  // A source address holding this many connections no longer sheds others for a new one of its
  // own: the new one waits, accepted and not read, until a place is free. So many wait at most.
  std::size_t conexoes_por_origem = 32;
  std::size_t conexoes_em_espera = 1024;
  // Places beyond `conexoes` that only the known computers' addresses take, once the others hold
  // the bound whole.
  std::size_t conexoes_conhecidas = 32;
  std::size_t corpo_maximo = 2097152;  // larger: 413
  // The room all bodies take together, and of it what each connection's body may always take.
  std::size_t corpos = 64 * 1024 * 1024;
  std::size_t corpo_livre = 16 * 1024;
  // Room beyond `corpos` that only the bodies of known computers' requests take, without shares or
  // floor rate: theirs however many others send.
  std::size_t corpos_conhecidos = 16 * 1024 * 1024;
  std::size_t trabalhadores = 8;  // threads that run the routes' work
};

class ServidorHttp {
 public:
  struct Rota {
    std::string metodo;  // "GET" also serves HEAD
    std::function<RespostaHttp(const PedidoHttp& pedido)> responder;
    // Runs on the server's pool of workers instead of the connections' thread.
    bool bloqueia = false;
  };
  // Looks at a request before its body is read: an answer refuses it there.
  using Triagem = std::function<std::optional<RespostaHttp>(const PedidoHttp& pedido)>;

  // Whether a request comes from one of the shop's known computers, from its headers.
  using Conhecido = std::function<bool(const PedidoHttp& pedido)>;

  struct Rotas {
    Triagem triagem;
    Conhecido conhecido;
    // By path; a path with no route for the method answers 405, any other path 404.
    std::vector<std::pair<std::string, std::vector<Rota>>> caminhos;
  };

  // Serves on a listening socket already bound; the server owns it from here on, also when the
  // construction fails (boost::system::system_error, std::system_error).
  ServidorHttp(int descritor, Rotas rotas, LimitesHttp limites = {});
  // Closes the listener and every connection, waits for the work in progress, then for the thread.
  ~ServidorHttp();
  ServidorHttp(const ServidorHttp&) = delete;

  std::size_t conexoes_abertas() const;
  // Accepted connections waiting for a place within the bound.
  std::size_t conexoes_a_espera() const;
  // The room the bodies of requests take at this moment, and the most they have taken at once.
  std::size_t corpos_retidos() const;
  std::size_t corpos_retidos_pico() const;

  struct Estado;

 private:
  std::shared_ptr<Estado> estado_;
};

}  // namespace zantu
