#pragma once
// A TCP connection to a port of this computer's loopback, for the benchmarks' own clients.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace zantu::bench {

// The socket, or -1. `sem_espera`: non-blocking, its connection possibly still under way.
// `origem`: from that address of the loopback, which stands for another computer.
inline int loopback_conectar(uint16_t porta, bool sem_espera = false,
                             const char* origem = nullptr) {
  const int fd =
      ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (sem_espera ? SOCK_NONBLOCK : 0), 0);
  if (origem) {
    sockaddr_in de{};
    de.sin_family = AF_INET;
    ::inet_pton(AF_INET, origem, &de.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&de), sizeof de) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in para{};
  para.sin_family = AF_INET;
  para.sin_port = htons(porta);
  para.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&para), sizeof para) != 0 &&
      !(sem_espera && errno == EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace zantu::bench
