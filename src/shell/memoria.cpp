#include "shell/memoria.hpp"

#include <QByteArray>
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <chrono>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zantu {

namespace {

QPointer<QWebEnginePage>& pagina_coletada() {
  static QPointer<QWebEnginePage> pagina;
  return pagina;
}

}  // namespace

void memoria_motor_preparar() {
  if (QByteArray motor = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"); !motor.contains("--js-flags")) {
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", motor.append(" --js-flags=--expose-gc"));
  }
#ifdef __GLIBC__
  // A block over 4 MiB (a photo decoded is 7.7 MB) is mapped alone and goes back when freed, and
  // a heap's free top over 1 MiB goes back too. This holds the page's memory after a day's screens
  // and prints about 10 MB lower than glibc's own rule. A lower top costs the page's answers (a
  // 1 MB answer reaches the page a third later with 128 KiB), a higher one keeps memory in each of
  // the engine's threads. The program itself chooses otherwise for its answers
  // (memoria_respostas_reter); only the processes it starts read this.
  if (qEnvironmentVariableIsEmpty("GLIBC_TUNABLES")) {
    qputenv("GLIBC_TUNABLES",
            "glibc.malloc.mmap_threshold=4194304:glibc.malloc.trim_threshold=1048576");
  }
#endif
}

void memoria_pagina(QWebEnginePage* pagina) {
  pagina_coletada() = pagina;
}

void memoria_devolver_em_breve() {
  // The work's pieces are freed over a moment (the engine's buffers, the dialogs, the answer's
  // copies on its way to the page): the memory goes back once all of them are.
  static QPointer<QTimer> temporizador;
  if (!temporizador) {
    temporizador = new QTimer(QCoreApplication::instance());
    temporizador->setSingleShot(true);
    temporizador->setInterval(std::chrono::seconds(3));
    QObject::connect(temporizador, &QTimer::timeout, [] {
      // In a world of the program's own, beside the page's scripts: the page calls nothing.
      if (QWebEnginePage* pagina = pagina_coletada()) {
        pagina->runJavaScript("typeof gc === 'function' && gc()",
                              QWebEngineScript::ApplicationWorld);
      }
#ifdef __GLIBC__
      QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
    });
  }
  temporizador->start();
}

}  // namespace zantu
