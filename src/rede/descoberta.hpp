#pragma once
// Discovery of servers on the shop's network over UDP: the probe a terminal sends and the
// responder a server runs on a thread of its own.
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/json.hpp"

namespace zantu {

struct ServidorEncontrado {
  std::string endereco;  // the replying address, ":" and the reply's port
  std::string empresa;
  std::string versao;
};
Json servidores_para_json(const std::vector<ServidorEncontrado>& lista);

// Sends the probe once to each target ("address:port"; a target that is no address is skipped)
// and collects the replies of servers of this program for `janela`, the first reply of each address
// only, in the order they arrived. Replies larger than 1024 bytes are not received. The error is
// the system's, when the socket cannot be prepared.
std::expected<std::vector<ServidorEncontrado>, std::string> servidores_descobrir(
    const std::vector<std::string>& alvos,
    std::chrono::milliseconds janela = std::chrono::milliseconds(1500));

// Answers every probe from the local network with `identidade()` (the server's InfoServidor as
// JSON), on its own thread, until it is destroyed. When the port cannot be bound there is no
// thread and nothing is reported.
class RespondedorDescoberta {
 public:
  RespondedorDescoberta(uint16_t porta, std::function<std::string()> identidade);
  ~RespondedorDescoberta();
  RespondedorDescoberta(const RespondedorDescoberta&) = delete;

  bool ativo() const;
  uint16_t porta() const;  // the bound port (useful when 0 was asked)

 private:
  struct Interno;
  std::unique_ptr<Interno> interno_;
};

}  // namespace zantu
