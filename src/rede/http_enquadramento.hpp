#pragma once
// The framing RFC 9112 asks of a request, apart from the sockets: where its header section ends
// (every line ended by CRLF, none folded, each within its limit, one empty line before the request
// line ignored), what its target, Host, lengths and transfer codings must be, and where its body
// ends. Every span the server must hold whole before it can judge it is bounded: the header
// section, each chunk-size line with its extensions and the trailer section. Each is measured on
// the bytes themselves, so the same bytes get the same answer however the network splits them. The
// body is kept in room its reader is allowed, never more: a Content-Length body in one block of
// its length, a chunked one growing to the body's cap and no further.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantu {

// The memory of a request body. From 64 KiB up it comes straight from the system and goes back
// when freed, but for the last block, kept for the next body: the process keeps freed blocks of up
// to 32 MiB for its answers, and a burst of large bodies must not stay in the process after it.
template <class T>
struct AlocadorCorpo {
  using value_type = T;
  AlocadorCorpo() = default;
  template <class U>
  AlocadorCorpo(const AlocadorCorpo<U>&) {}
  T* allocate(std::size_t n);
  void deallocate(T* p, std::size_t n);
  friend bool operator==(const AlocadorCorpo&, const AlocadorCorpo&) { return true; }
};
inline constexpr std::size_t corpo_memoria_propria = 64 * 1024;
void* memoria_corpo_obter(std::size_t bytes);
void memoria_corpo_devolver(void* p, std::size_t bytes);

template <class T>
T* AlocadorCorpo<T>::allocate(std::size_t n) {
  return static_cast<T*>(memoria_corpo_obter(n * sizeof(T)));
}
template <class T>
void AlocadorCorpo<T>::deallocate(T* p, std::size_t n) {
  memoria_corpo_devolver(p, n * sizeof(T));
}

using CorpoPedido = std::basic_string<char, std::char_traits<char>, AlocadorCorpo<char>>;

struct PedidoHttp {
  std::string metodo;
  std::string caminho;  // without the query, percent-decoded
  std::string versao;   // "HTTP/1.0" or "HTTP/1.1"
  std::vector<std::pair<std::string, std::string>> cabecalhos;  // in the order received
  CorpoPedido corpo;
  std::string ip;  // the caller's address

  // The first value of the header (the name without regard to case); empty when absent.
  std::string cabecalho(std::string_view nome) const;
  bool tem_cabecalho(std::string_view nome) const;
};

bool igual_sem_caixa(std::string_view a, std::string_view b);

// The limits of the request line and of one header line, as the terminals' server always had them;
// the header section's, which is also the trailer section's; a chunk-size line's with its
// extensions, without its CRLF.
inline constexpr std::size_t linha_pedido_maxima = 8192;
inline constexpr std::size_t linha_cabecalho_maxima = 8192;
inline constexpr std::size_t cabecalhos_maximos = 64 * 1024;
inline constexpr std::size_t linha_pedaco_maxima = 1024;

// One request read from the bytes received on its connection. The caller keeps the bytes that
// have arrived and not yet been used, hands them over after each arrival, and drops what each call
// says it used.
class LeitorPedido {
 public:
  enum class Passo {
    mais,      // nothing to decide before more bytes arrive
    completo,  // the header section (cabecalhos) or the whole request (corpo) is in
    espaco,    // the body needs more room than allowed: capacidade_desejada
    recusado,  // status
  };

  // `teto`: the room the body may take until teto_mudar allows more.
  LeitorPedido(PedidoHttp& pedido, std::size_t corpo_maximo, std::size_t teto);
  ~LeitorPedido();
  LeitorPedido(const LeitorPedido&) = delete;
  LeitorPedido& operator=(const LeitorPedido&) = delete;

  // Over the bytes received so far, which begin with the request.
  Passo cabecalhos(std::string_view recebido, std::size_t& usados);
  // Over the bytes received after the header section, or after what the last call used.
  Passo corpo(std::string_view recebido, std::size_t& usados);

  int status() const;
  bool completo() const;
  // Whether the connection must close after the answer: "Connection: close", or HTTP/1.0 without
  // keep-alive.
  bool fecha() const;
  std::optional<std::uint64_t> tamanho() const;  // the Content-Length
  // The room the body holds, and the room it asked for when it stopped with `espaco`.
  std::size_t capacidade() const;
  std::size_t capacidade_desejada() const;
  // Below the room the body holds, the body moves into a block of its size.
  void teto_mudar(std::size_t teto);

  struct Partes;

 private:
  std::unique_ptr<Partes> partes_;
};

}  // namespace zantu
