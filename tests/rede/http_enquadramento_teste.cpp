// A request's framing read off bytes that arrive in pieces, as a connection hands them over: the
// same bytes get the same answer however they are cut, and a body takes the room it is allowed and
// no more.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rede/http_enquadramento.hpp"

namespace zantu {
namespace {

using Passo = LeitorPedido::Passo;

constexpr std::size_t maximo = 2097152;

// What a connection does with the pieces: keeps what is not used, reads the headers, then the body,
// giving the body all the room it asks for. 200 for a whole request, the status of a refusal, or 0
// when it still waits for bytes after the last piece.
int ler_em_pedacos(const std::string& bytes, std::size_t pedaco) {
  PedidoHttp pedido;
  LeitorPedido leitor(pedido, maximo, 16 * 1024);
  std::string guardado;
  bool cabecalhos = false;
  for (std::size_t i = 0; i < bytes.size(); i += pedaco) {
    guardado += bytes.substr(i, pedaco);
    std::size_t usados = 0;
    if (!cabecalhos) {
      const Passo p = leitor.cabecalhos(guardado, usados);
      if (p == Passo::recusado) return leitor.status();
      if (p == Passo::mais) continue;
      guardado.erase(0, usados);
      cabecalhos = true;
    }
    for (;;) {
      if (leitor.completo()) return 200;
      const Passo p = leitor.corpo(guardado, usados);
      guardado.erase(0, usados);
      if (p == Passo::recusado) return leitor.status();
      if (p != Passo::espaco) break;
      leitor.teto_mudar(leitor.capacidade_desejada());
    }
  }
  return cabecalhos && leitor.completo() ? 200 : 0;
}

const std::string chunked = "POST /p HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";

// The last chunk's line and a trailer section of `tamanho` bytes, its blank line included.
std::string trailers(std::size_t tamanho) {
  const std::string linha = "X-a: " + std::string(993, 'b') + "\r\n";
  std::string t;
  while (t.size() + linha.size() + 2 + 8 <= tamanho) t += linha;
  t += "X-b: " + std::string(tamanho - t.size() - 2 - 7, 'c') + "\r\n";
  return "0\r\n" + t + "\r\n";
}

TEST(Enquadramento, TheSameBytesGetTheSameAnswerHoweverTheyArrive) {
  struct Caso {
    const char* nome;
    std::string pedido;
    int status;
  };
  const std::string linha_1024 = "1;a=" + std::string(1020, 'b');
  const std::vector<Caso> casos = {
      {"a chunk line of 4,000 bytes",
       chunked + "1;a=" + std::string(3996, 'b') + "\r\nx\r\n0\r\n\r\n", 400},
      {"a chunk line at its limit", chunked + linha_1024 + "\r\nx\r\n0\r\n\r\n", 200},
      {"a chunk line a byte past it", chunked + linha_1024 + "b\r\nx\r\n0\r\n\r\n", 400},
      {"a chunk size of 4,000 digits", chunked + std::string(3999, '0') + "1\r\nx\r\n0\r\n\r\n",
       400},
      {"a chunk line of 4,000 bytes after a chunk",
       chunked + "3\r\nabc\r\n1;a=" + std::string(3996, 'b') + "\r\nx\r\n0\r\n\r\n", 400},
      {"the last chunk's line of 4,000 bytes",
       chunked + "0;a=" + std::string(3996, 'b') + "\r\n\r\n", 400},
      {"trailers of 80,000 bytes", chunked + "1\r\nx\r\n" + trailers(80000), 431},
      {"a trailer section at its limit", chunked + "1\r\nx\r\n" + trailers(64 * 1024), 200},
      {"a trailer section a byte past it", chunked + "1\r\nx\r\n" + trailers(64 * 1024 + 1), 431},
      {"one empty line before the request line",
       "\r\nPOST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 200},
      {"two empty lines", "\r\n\r\nGET /p HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"a body of its length", "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
       200},
      {"a body in chunks with trailers", chunked + "5;a=b\r\nhello\r\n0\r\nX: y\r\n\r\n", 200},
  };
  ASSERT_EQ(trailers(64 * 1024).size(), 3 + 64 * 1024u);
  for (const Caso& c : casos) {
    EXPECT_EQ(ler_em_pedacos(c.pedido, c.pedido.size()), c.status) << c.nome << ", whole";
    // As a connection reads them, and cut anywhere else.
    for (const std::size_t pedaco : {16384u, 4093u, 1000u, 7u}) {
      EXPECT_EQ(ler_em_pedacos(c.pedido, pedaco), c.status) << c.nome << ", in " << pedaco;
    }
    if (c.pedido.size() < 8192) {
      EXPECT_EQ(ler_em_pedacos(c.pedido, 1), c.status) << c.nome << ", byte by byte";
    }
  }
}

// Reads a whole request given at once, allowing the body `teto` and then, each time it stops,
// what it asks for; the room it held at each stop, and the body.
struct Leitura {
  std::vector<std::size_t> paradas;  // (capacity, asked) at each stop, flattened
  std::size_t capacidade = 0;
  std::size_t tamanho = 0;
  bool completo = false;
};
Leitura ler_com_teto(const std::string& bytes, std::size_t teto) {
  PedidoHttp pedido;
  LeitorPedido leitor(pedido, maximo, teto);
  Leitura l;
  std::size_t usados = 0;
  if (leitor.cabecalhos(bytes, usados) != Passo::completo) return l;
  std::string_view resto = std::string_view(bytes).substr(usados);
  while (!leitor.completo()) {
    const Passo p = leitor.corpo(resto, usados);
    resto.remove_prefix(usados);
    if (p != Passo::espaco) break;
    l.paradas.push_back(leitor.capacidade());
    l.paradas.push_back(leitor.capacidade_desejada());
    leitor.teto_mudar(leitor.capacidade_desejada());
  }
  l.capacidade = leitor.capacidade();
  l.tamanho = pedido.corpo.size();
  l.completo = leitor.completo();
  return l;
}

std::string em_pedacos(std::size_t total, std::size_t pedaco) {
  std::string s = chunked;
  char linha[32];
  for (std::size_t feito = 0; feito < total; feito += pedaco) {
    const std::size_t n = std::min(pedaco, total - feito);
    std::snprintf(linha, sizeof linha, "%zx\r\n", n);
    s += linha + std::string(n, 'x') + "\r\n";
  }
  return s + "0\r\n\r\n";
}

TEST(Enquadramento, ABodyTakesTheRoomItIsAllowedAndNoMore) {
  const auto com_tamanho = [](std::size_t n) {
    return "POST /p HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(n) + "\r\n\r\n" +
           std::string(n, 'x');
  };
  // Its length in one block when allowed.
  Leitura l = ler_com_teto(com_tamanho(1000000), maximo);
  EXPECT_TRUE(l.completo);
  EXPECT_EQ(l.capacidade, 1000000u);
  EXPECT_TRUE(l.paradas.empty());
  // Otherwise what it is allowed, then a stop asking for its length.
  l = ler_com_teto(com_tamanho(100000), 16 * 1024);
  EXPECT_EQ(l.paradas, (std::vector<std::size_t>{16 * 1024, 100000}));
  EXPECT_EQ(l.capacidade, 100000u);
  EXPECT_EQ(l.tamanho, 100000u);
  // Chunks at the body's cap: up to the cap and no further, whether in one chunk or many.
  for (const std::size_t pedaco : {maximo, std::size_t{65536}, std::size_t{1000}}) {
    l = ler_com_teto(em_pedacos(maximo, pedaco), 16 * 1024);
    EXPECT_TRUE(l.completo) << pedaco;
    EXPECT_EQ(l.tamanho, maximo) << pedaco;
    EXPECT_EQ(l.capacidade, maximo) << pedaco;
    for (std::size_t i = 0; i < l.paradas.size(); i += 2) {
      EXPECT_LE(l.paradas[i + 1], maximo) << pedaco;
      // Each stop holds what the last one was allowed, not more.
      EXPECT_EQ(l.paradas[i], i == 0 ? 16 * 1024 : l.paradas[i - 1]) << pedaco;
    }
  }
  // A body of small chunks grows by doubling, not by each chunk.
  l = ler_com_teto(em_pedacos(100000, 10), 16 * 1024);
  EXPECT_EQ(l.tamanho, 100000u);
  EXPECT_LE(l.paradas.size(), 2 * 4u);
}

}  // namespace
}  // namespace zantu
