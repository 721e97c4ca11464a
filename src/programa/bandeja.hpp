#pragma once
// The notification-area icon "principal" with its two-item menu.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

#include "shell/contexto.hpp"

namespace zantu {

class Bandeja : public QObject {
  Q_OBJECT
 public:
  // Where the desktop has no notification area, nothing is shown and disponivel() is false.
  Bandeja(const ContextoAplicativo& contexto, QObject* pai = nullptr);
  ~Bandeja() override { delete icone_; }  // before the menu it shows
  bool disponivel() const { return icone_ != nullptr; }
  // A newer version was installed: said in a balloon, and the menu's first item opens it.
  void atualizacao_mostrar(const QString& texto, const QString& versao);

 signals:
  void abrir();         // "Abrir Zantu OS", or a double click on the icon
  void sair();          // "Sair"
  void trocarVersao();  // "Abrir a versão nova (…)"

 private:
  QMenu menu_;
  QAction* atualizar_ = nullptr;
  QSystemTrayIcon* icone_ = nullptr;
};

}  // namespace zantu
