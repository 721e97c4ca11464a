#pragma once
// The end of the desktop session (SIGTERM, SIGHUP) and Ctrl+C (SIGINT) end the program as "Sair"
// does, through the event loop, so that every thread is stopped in order.
#include <QObject>
#include <functional>

namespace zantu {

void sinais_encerrar_com(QObject* contexto, std::function<void()> ao_receber);

}  // namespace zantu
