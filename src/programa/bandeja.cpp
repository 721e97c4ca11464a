#include "programa/bandeja.hpp"

#include <QIcon>

namespace zantu {

Bandeja::Bandeja(const ContextoAplicativo& contexto, QObject* pai) : QObject(pai) {
  QAction* abrir_item = menu_.addAction("Abrir Zantu OS");
  abrir_item->setObjectName("abrir");
  QAction* sair_item = menu_.addAction("Sair");
  sair_item->setObjectName("sair");
  connect(abrir_item, &QAction::triggered, this, &Bandeja::abrir);
  connect(sair_item, &QAction::triggered, this, &Bandeja::sair);
  if (!QSystemTrayIcon::isSystemTrayAvailable()) return;

  icone_ = new QSystemTrayIcon(this);
  icone_->setObjectName("principal");
  icone_->setToolTip(contexto.produto);
  icone_->setIcon(icone_programa());
  // The menu opens on the right button; a left click does nothing, a double click opens.
  icone_->setContextMenu(&menu_);
  connect(icone_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
    if (r == QSystemTrayIcon::DoubleClick) emit abrir();
  });
  icone_->show();
}

}  // namespace zantu
