#pragma once
// The page's one channel object: invocar(id, nome, argsJson) starts a call and concluido(id, ok,
// json) ends it with the same id. The id and JSON travel as text. The direct commands go the
// same road as in the test harness (comando_direto); the shell's own calls (dialogs, opener, start
// with the session) are answered here.
#include <QObject>
#include <QString>
#include <QWidget>

#include "despacho/chamar.hpp"

namespace zantu {

class PontePagina : public QObject {
  Q_OBJECT
 public:
  // `chamador` must outlive every call; its workers are joined before this object goes.
  PontePagina(Chamador& chamador, QWidget* janela, QObject* pai = nullptr);

  Q_INVOKABLE void invocar(const QString& id, const QString& nome, const QString& argsJson);

 signals:
  void concluido(const QString& id, bool ok, const QString& json);

 private:
  // Called on any thread: the answer is written there and handed to the main thread.
  void responder(const QString& id, RespostaChamada resposta);

  Chamador& chamador_;
  QWidget* janela_;
};

}  // namespace zantu
