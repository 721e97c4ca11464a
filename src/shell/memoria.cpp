#include "shell/memoria.hpp"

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
