/*
 * Turns SIGTERM, SIGINT and SIGHUP into one callback run on the event loop. The handler writes a
 * byte to one end of a socket pair, and a QSocketNotifier on the other end reads it in the loop's
 * thread.
 */
#include "programa/sinais.hpp"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace zantu {

namespace {

int par[2] = {-1, -1};

// Only an async-signal-safe write: the event loop reads it.
void ao_sinal(int) {
  const char c = 1;
  [[maybe_unused]] const ssize_t n = ::write(par[0], &c, 1);
}

}  // namespace

void sinais_encerrar_com(QObject* contexto, std::function<void()> ao_receber) {
  // If the pair cannot be made, no handler is installed and the signals keep their default action.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par) != 0) return;
  auto* aviso = new QSocketNotifier(par[1], QSocketNotifier::Read, contexto);
  QObject::connect(aviso, &QSocketNotifier::activated, contexto, [ao_receber, aviso] {
    char c;
    [[maybe_unused]] const ssize_t n = ::read(par[1], &c, 1);
    // Later signals still write bytes, but ao_receber runs only once.
    aviso->setEnabled(false);
    ao_receber();
  });
  struct sigaction acao = {};
  acao.sa_handler = ao_sinal;
  sigemptyset(&acao.sa_mask);
  acao.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(s, &acao, nullptr);
}

}  // namespace zantu
