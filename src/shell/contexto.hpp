#pragma once
// The program's fixed identity and window settings, built once before the application exists.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

#include "nucleo/versao.hpp"

namespace zantu {

// The entry screen's background (the page's --entrada-1): what the window shows before the page
// paints.
inline const QColor cor_entrada{0x0f, 0x1b, 0x33};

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
  QString versao = QString::fromUtf8(versao_zantu.data(), versao_zantu.size());
  QString identificador = "com.brisquel.os";
  QString executavel = "zantu-os";
  JanelaConfig janela;
};

// Throws std::runtime_error when the embedded page or icon is missing from the program.
ContextoAplicativo contexto_gerar();

// Every size of the program's icon, for the application, the main window and the tray; on the main
// thread, after contexto_gerar has found them.
QIcon icone_programa();

}  // namespace zantu
