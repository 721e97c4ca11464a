#pragma once
// The operating-system side of the network area, behind one small module (Linux here): the
// interfaces and their addresses, the server's listening socket, the memory of request bodies, and
// the firewall rules.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantu {

// One IPv4 address of an interface.
struct InterfaceRede {
  std::string nome;
  std::string endereco;                  // dotted decimal
  std::optional<std::string> broadcast;  // when the interface broadcasts
  bool ativa = false;                    // up and running
  bool loopback = false;
};

std::vector<InterfaceRede> interfaces_listar();

// This computer's address on the shop's network: the first active non-loopback interface address on
// the local network, else the first active non-loopback one; none when there is none.
std::optional<std::string> ip_local_escolher(const std::vector<InterfaceRede>& interfaces);
std::optional<std::string> ip_local_obter();

// The discovery targets, "address:port": the limited broadcast address first, then each active
// broadcasting interface's broadcast address, each once.
std::vector<std::string> alvos_descoberta(const std::vector<InterfaceRede>& interfaces,
                                          uint16_t porta);

// A listening IPv4 TCP socket on 0.0.0.0:porta (SO_REUSEADDR only, so that a second process cannot
// share the port), with the port it got. The error is the system's description with its code.
struct SocketEscuta {
  int descritor;
  uint16_t porta;
};
std::expected<SocketEscuta, std::string> tcp_escutar(uint16_t porta, int fila);
void socket_fechar(int descritor);
// Lengthens a listening socket's queue of connections not yet accepted to the longest the system
// allows, so that a burst of connections waits there instead of being refused or dropped.
void escuta_fila_maxima(int descritor);

// Memory taken from the system and handed straight back to it, whatever the process keeps of what
// it frees; throws std::bad_alloc when there is none.
void* memoria_sistema_obter(std::size_t bytes);
void memoria_sistema_devolver(void* p, std::size_t bytes);

// The system's description of an error code: "<message> (os error N)".
std::string erro_sistema(int codigo);

// Opens the server's TCP port and the discovery UDP port in the system firewall: ufw, else
// firewall-cmd, each command run elevated through pkexec with its arguments as an argv array.
// `busca` is the search path for the three programs. Answers the error text.
std::expected<void, std::string> firewall_abrir(uint16_t porta, std::string_view busca);
// The search path firewall_abrir uses: PATH and the system folders where the tools live.
std::string firewall_busca_padrao();

}  // namespace zantu
