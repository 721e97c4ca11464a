#pragma once
// What a terminal reads of a server's answer: at most a bound of bytes, taken as they arrive with
// room that never grows past the bound, so that whatever answers at the server's address, however
// much it sends, costs the terminal no more memory than the bound.
#include <cstddef>
#include <string>

namespace zantu {

struct RespostaLimitada {
  std::size_t maximo = 0;
  std::string corpo;
  bool passou = false;  // the answer went past `maximo`: what came is not all of it
};

// libcurl's write callback (CURLOPT_WRITEDATA: a RespostaLimitada): past the bound it takes nothing
// more, which stops the transfer (CURLE_WRITE_ERROR).
std::size_t resposta_limitada_receber(char* dados, std::size_t tamanho, std::size_t n,
                                      void* destino);

// "48 MB", "16 KB": a bound as the clerk reads it.
std::string tamanho_texto(std::size_t bytes);

}  // namespace zantu
