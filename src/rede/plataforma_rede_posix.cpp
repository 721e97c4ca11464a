/*
 * Implements the network platform functions on POSIX: the IPv4 interface list from getifaddrs, the
 * local address and broadcast targets chosen from it, the listening TCP socket, anonymous mmap
 * memory that munmap hands back, and opening the firewall. For the firewall it searches a
 * colon-separated folder list for each program itself. It then runs each command with posix_spawn,
 * waiting for one before starting the next, and stops at the first that fails to start or exits
 * non-zero.
 */
#include <arpa/inet.h>
#include <fmt/format.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "rede/plataforma_rede.hpp"
#include "rede/protocolo.hpp"

// posix_spawn takes the environment explicitly; passing environ gives the child this process's own
// environment.
extern char** environ;

namespace zantu {

namespace {

// Answers an empty string when inet_ntop fails; ip_local_escolher and alvos_descoberta skip empty
// addresses.
std::string ipv4_texto(const sockaddr* sa) {
  char buf[INET_ADDRSTRLEN] = {};
  const auto* in = reinterpret_cast<const sockaddr_in*>(sa);
  return ::inet_ntop(AF_INET, &in->sin_addr, buf, sizeof buf) ? buf : "";
}

// The first executable file called `nome` in one of the folders of `busca` (colon-separated).
std::optional<std::string> programa_encontrar(std::string_view nome, std::string_view busca) {
  // Empty entries, as in "a::b" or a leading colon, are skipped instead of being read as the
  // current folder. With "/usr/sbin:/sbin", /usr/sbin/nome is tried before /sbin/nome.
  while (!busca.empty()) {
    const auto dois_pontos = busca.find(':');
    const std::string_view pasta = busca.substr(0, dois_pontos);
    busca =
        dois_pontos == std::string_view::npos ? std::string_view() : busca.substr(dois_pontos + 1);
    if (pasta.empty()) continue;
    const std::string caminho = std::string(pasta) + "/" + std::string(nome);
    struct stat st {};
    // Only a regular file this process may execute counts; a folder or a non-executable file of
    // that name is passed over.
    if (::stat(caminho.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(caminho.c_str(), X_OK) == 0) {
      return caminho;
    }
  }
  return std::nullopt;
}

// Runs the argv and waits for it; the exit code, or the errno of a start that failed.
std::expected<int, int> processo_executar(const std::vector<std::string>& argv) {
  std::vector<char*> ponteiros;
  // posix_spawn takes non-const char pointers. It does not search any path, so argv[0] must be the
  // full path of the program.
  for (const std::string& a : argv) ponteiros.push_back(const_cast<char*>(a.c_str()));
  ponteiros.push_back(nullptr);
  pid_t pid = 0;
  if (const int erro =
          ::posix_spawn(&pid, ponteiros[0], nullptr, nullptr, ponteiros.data(), environ);
      erro != 0) {
    return std::unexpected(erro);
  }
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error is answered with its errno.
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(errno);
  }
  // A child ended by a signal counts as 128 plus its number (SIGKILL, 9, gives 137), which is
  // non-zero and so read by firewall_abrir as a refusal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Each IPv4 address is a separate entry, so an interface with two addresses gives two; a
// getifaddrs failure gives an empty list.
std::vector<InterfaceRede> interfaces_listar() {
  std::vector<InterfaceRede> lista;
  ifaddrs* todas = nullptr;
  if (::getifaddrs(&todas) != 0) return lista;
  for (const ifaddrs* i = todas; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    InterfaceRede r;
    r.nome = i->ifa_name ? i->ifa_name : "";
    r.endereco = ipv4_texto(i->ifa_addr);
    // Active needs both flags: an interface that is up but has no link is left out of every
    // choice.
    r.ativa = (i->ifa_flags & IFF_UP) && (i->ifa_flags & IFF_RUNNING);
    r.loopback = i->ifa_flags & IFF_LOOPBACK;
    if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr) {
      r.broadcast = ipv4_texto(i->ifa_broadaddr);
    }
    lista.push_back(std::move(r));
  }
  ::freeifaddrs(todas);
  return lista;
}

// One pass: the first address ip_rede_local_verificar accepts is returned at once, and the first
// other usable address is kept as the fallback.
std::optional<std::string> ip_local_escolher(const std::vector<InterfaceRede>& interfaces) {
  std::optional<std::string> qualquer;
  for (const InterfaceRede& i : interfaces) {
    if (!i.ativa || i.loopback || i.endereco.empty()) continue;
    if (ip_rede_local_verificar(i.endereco)) return i.endereco;
    if (!qualquer) qualquer = i.endereco;
  }
  return qualquer;
}

std::optional<std::string> ip_local_obter() {
  return ip_local_escolher(interfaces_listar());
}

std::vector<std::string> alvos_descoberta(const std::vector<InterfaceRede>& interfaces,
                                          uint16_t porta) {
  // The limited broadcast comes first, and a linear search drops repeats, so two interfaces on the
  // same subnet give one target.
  std::vector<std::string> alvos{fmt::format("255.255.255.255:{}", porta)};
  for (const InterfaceRede& i : interfaces) {
    if (!i.ativa || i.loopback || !i.broadcast || i.broadcast->empty()) continue;
    std::string alvo = fmt::format("{}:{}", *i.broadcast, porta);
    if (std::find(alvos.begin(), alvos.end(), alvo) == alvos.end())
      alvos.push_back(std::move(alvo));
  }
  return alvos;
}

std::string erro_sistema(int codigo) {
  return fmt::format("{} (os error {})", std::strerror(codigo), codigo);
}

// Port 0 lets the system choose a free port, which getsockname then reports. falhou saves errno
// before close can change it.
std::expected<SocketEscuta, std::string> tcp_escutar(uint16_t porta, int fila) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(erro_sistema(errno));
  auto falhou = [fd] {
    const int erro = errno;
    ::close(fd);
    return std::unexpected(erro_sistema(erro));
  };
  const int sim = 1;
  // SO_REUSEADDR lets a restarted server bind while old connections linger in TIME_WAIT.
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim) != 0) return falhou();
  sockaddr_in endereco{};
  endereco.sin_family = AF_INET;
  endereco.sin_addr.s_addr = htonl(INADDR_ANY);
  endereco.sin_port = htons(porta);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco) != 0) return falhou();
  if (::listen(fd, fila) != 0) return falhou();
  socklen_t tamanho = sizeof endereco;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&endereco), &tamanho) != 0) return falhou();
  return SocketEscuta{fd, ntohs(endereco.sin_port)};
}

// shutdown ends both directions even if another descriptor still refers to the socket, which close
// alone would not do.
void socket_fechar(int descritor) {
  ::shutdown(descritor, SHUT_RDWR);
  ::close(descritor);
}

void escuta_fila_maxima(int descritor) {
  // Linux cuts a longer queue down to its maximum (net.core.somaxconn), and a second listen on a
  // listening socket only changes its queue.
  ::listen(descritor, std::numeric_limits<int>::max());
}

// mmap rounds the size up to whole pages; memoria_sistema_devolver must be given the same byte
// count.
void* memoria_sistema_obter(std::size_t bytes) {
  void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return p;
}

void memoria_sistema_devolver(void* p, std::size_t bytes) {
  ::munmap(p, bytes);
}

// The system folders come after PATH, so a program in PATH is found first and the sbin folders are
// searched even when PATH lacks them. An unset PATH leaves a leading colon, which
// programa_encontrar skips.
std::string firewall_busca_padrao() {
  const char* path = std::getenv("PATH");
  return std::string(path ? path : "") + ":/usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin";
}

// The tool is looked for before pkexec is checked, so with neither tool the answer names the ports
// to open by hand, and with a tool but no pkexec it says pkexec is missing.
std::expected<void, std::string> firewall_abrir(uint16_t porta, std::string_view busca) {
  const auto pkexec = programa_encontrar("pkexec", busca);
  std::vector<std::vector<std::string>> comandos;
  const std::string tcp = fmt::format("{}/tcp", porta);
  const std::string udp = fmt::format("{}/udp", porta_descoberta);
  if (const auto ufw = programa_encontrar("ufw", busca)) {
    // ufw skips a rule it already has, so the rules stay two however often this runs.
    comandos = {{*ufw, "allow", tcp, "comment", "Zantu OS"},
                {*ufw, "allow", udp, "comment", "Zantu OS"}};
  } else if (const auto fwcmd = programa_encontrar("firewall-cmd", busca)) {
    // The ports go into the permanent configuration, and the reload that follows makes the running
    // firewall take them, so the order matters.
    comandos = {{*fwcmd, "--permanent", "--add-port=" + tcp, "--add-port=" + udp},
                {*fwcmd, "--reload"}};
  } else {
    return std::unexpected(fmt::format(
        "Nenhum firewall conhecido foi encontrado neste computador (ufw ou firewall-cmd). Libere "
        "a porta TCP {} e a porta UDP {} no firewall em uso.",
        porta, porta_descoberta));
  }
  if (!pkexec) return std::unexpected("Não foi possível abrir o Firewall: pkexec não encontrado.");
  for (auto& argv : comandos) {
    // pkexec comes first, followed by the tool's full path, so the elevated program is exactly the
    // one found in busca.
    argv.insert(argv.begin(), *pkexec);
    const auto saida = processo_executar(argv);
    if (!saida)
      return std::unexpected("Não foi possível abrir o Firewall: " + erro_sistema(saida.error()));
    // Any non-zero exit, whether a refused authorization or an error of the tool, gives this same
    // message.
    if (*saida != 0) {
      return std::unexpected("O sistema não permitiu alterar o Firewall (permissão negada?).");
    }
  }
  return {};
}

}  // namespace zantu
