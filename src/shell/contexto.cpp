#include "shell/contexto.hpp"

#include <QPainter>
#include <QPainterPath>
#include <stdexcept>

#include "shell/ativos.hpp"

namespace zantu {

namespace {

// The program's mark, drawn rather than shipped: a blue rounded square with a white "Z".
QImage icone_desenhar(int lado) {
  QImage imagem(lado, lado, QImage::Format_ARGB32_Premultiplied);
  imagem.fill(Qt::transparent);
  QPainter p(&imagem);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1d, 0x4e, 0xd8));
  p.drawRoundedRect(QRectF(0, 0, lado, lado), lado * 0.2, lado * 0.2);
  const qreal m = lado * 0.24, t = lado * 0.13;
  QPainterPath z;
  z.moveTo(m, m);
  z.lineTo(lado - m, m);
  z.lineTo(lado - m, m + t);
  z.lineTo(m + t * 1.3, lado - m - t);
  z.lineTo(lado - m, lado - m - t);
  z.lineTo(lado - m, lado - m);
  z.lineTo(m, lado - m);
  z.lineTo(m, lado - m - t);
  z.lineTo(lado - m - t * 1.3, m + t);
  z.lineTo(m, m + t);
  z.closeSubpath();
  p.setBrush(Qt::white);
  p.drawPath(z);
  return imagem;
}

}  // namespace

ContextoAplicativo contexto_gerar() {
  if (ativo_recurso("/index.html").isEmpty()) {
    throw std::runtime_error("a página index.html não está embutida no programa");
  }
  ContextoAplicativo c;
  c.icone = icone_desenhar(256);
  return c;
}

}  // namespace zantu
