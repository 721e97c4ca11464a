#pragma once
// One program per data folder. The program that holds the folder's lock (nucleo/trava_programa)
// listens on a local channel; a second start on the same folder asks it to show its window and
// ends. A program that is ending closes its channel first, and a start that finds the folder held
// and nobody answering waits for the lock, so that it opens the folder only after the other has
// let go of it.
#include <QLocalServer>
#include <QObject>
#include <filesystem>
#include <optional>

#include "nucleo/trava_programa.hpp"

namespace zantu {

// The running program's side.
class CanalPrograma : public QObject {
  Q_OBJECT
 public:
  explicit CanalPrograma(const std::filesystem::path& pasta_dados, QObject* pai = nullptr);

  // Only the holder of the folder's lock opens it, so a channel left by a program that died is
  // removed first. A failure is written to standard error and the program runs without it: a
  // second start then waits for the lock and says that the program is open.
  void abrir();
  // The program begins to end: nobody is answered any more, and whoever asks waits for the lock.
  void fechar();

 signals:
  // A second start asks for the window (not one started with "--minimizado").
  void mostrarPedido();
  // A start of the newer version `versao` asks this one to end and leave it the folder.
  void trocarPedido(const QString& versao);

 private:
  void atender(class QLocalSocket* conexao);

  QString caminho_;
  QLocalServer servidor_;
};

// What a start does with its data folder: opens it holding `trava`, or (without it) ends with
// `codigo`.
struct InicioPasta {
  std::optional<TravaPrograma> trava;
  int codigo = 0;
};

// Takes the folder's lock; when another program holds it, asks that one to show its window (only
// whether it runs, when `minimizado`) and ends with 0 once it answers. While nobody answers (a
// program ending, one still starting) it keeps trying the lock and the channel, up to a bound
// longer than the longest wait of an ending program; past it, it tells the user in a message box
// that the program is already open and ends with 1. Throws Falha when the lock's file cannot be
// used.
InicioPasta pasta_tomar(const std::filesystem::path& pasta_dados, bool minimizado);

}  // namespace zantu
