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

void Bandeja::atualizacao_mostrar(const QString& texto, const QString& versao) {
  if (!atualizar_) {
    atualizar_ = new QAction(&menu_);
    atualizar_->setObjectName("atualizar");
    menu_.insertAction(menu_.actions().value(0), atualizar_);
    connect(atualizar_, &QAction::triggered, this, &Bandeja::trocarVersao);
  }
  atualizar_->setText(QString("Abrir a versão nova (%1)").arg(versao));
  if (!icone_) return;
  icone_->setToolTip(texto);
  icone_->showMessage("Zantu OS", texto, QSystemTrayIcon::Information, 30000);
  // A click on the balloon opens the window, where the bar says it again with its button.
  connect(icone_, &QSystemTrayIcon::messageClicked, this, &Bandeja::abrir, Qt::UniqueConnection);
}

}  // namespace zantu
