#include "shell/contexto.hpp"

#include <QPixmap>
#include <stdexcept>
#include <string>

#include "shell/ativos.hpp"

namespace zantu {

namespace {

// The program's icon at every size the package installs (icons/ of the tree, and those drawn from
// its SVG at build time), in the program's resources: the desktop picks the one that fits the
// title bar, the task switcher or the tray.
constexpr const char* arquivos_icone[] = {":/icones/32x32.png",      ":/icones/48x48.png",
                                          ":/icones/64x64.png",      ":/icones/128x128.png",
                                          ":/icones/128x128@2x.png", ":/icones/512x512.png"};

QImage icone_ler(const char* arquivo) {
  QImage imagem(QString::fromLatin1(arquivo));
  if (imagem.isNull()) {
    throw std::runtime_error(std::string("o ícone ") + arquivo + " não está embutido no programa");
  }
  // The "@2x" name is the Part's; the image is a plain 256-pixel icon, not a 128 one at double
  // density.
  imagem.setDevicePixelRatio(1);
  return imagem;
}

}  // namespace

ContextoAplicativo contexto_gerar() {
  if (ativo_recurso("/index.html").isEmpty()) {
    throw std::runtime_error("a página index.html não está embutida no programa");
  }
  ContextoAplicativo c;
  for (const char* arquivo : arquivos_icone) icone_ler(arquivo);
  return c;
}

QIcon icone_programa() {
  QIcon icone;
  for (const char* arquivo : arquivos_icone)
    icone.addPixmap(QPixmap::fromImage(icone_ler(arquivo)));
  return icone;
}

}  // namespace zantu
