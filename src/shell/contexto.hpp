#pragma once
// The program's fixed identity and window settings, built once before the application exists.
#include <QImage>
#include <QString>

namespace zantu {

struct JanelaConfig {
  QString rotulo = "main";
  QString titulo = "Zantu OS";
  int largura = 1240;
  int altura = 800;
  int largura_minima = 1000;
  int altura_minima = 660;
};

struct ContextoAplicativo {
  QString produto = "Zantu OS";
  QString versao = "1.0.0";
  QString identificador = "com.brisquel.os";
  QString executavel = "zantu-os";
  JanelaConfig janela;
  QImage icone;  // the window's and the tray's
};

// Throws std::runtime_error when the embedded page is missing from the program.
ContextoAplicativo contexto_gerar();

}  // namespace zantu
