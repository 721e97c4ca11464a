#include "shell/visao.hpp"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <array>
#include <utility>

namespace zantu {

namespace {

// The engine carries no Brazilian translation of its own menu: the actions a text field offers.
constexpr std::array<std::pair<QWebEnginePage::WebAction, const char*>, 9> textos_menu{{
    {QWebEnginePage::Undo, "Desfazer"},
    {QWebEnginePage::Redo, "Refazer"},
    {QWebEnginePage::Cut, "Recortar"},
    {QWebEnginePage::Copy, "Copiar"},
    {QWebEnginePage::Paste, "Colar"},
    {QWebEnginePage::PasteAndMatchStyle, "Colar sem formatação"},
    {QWebEnginePage::SelectAll, "Selecionar tudo"},
    {QWebEnginePage::Unselect, "Desmarcar"},
    {QWebEnginePage::InspectElement, "Inspecionar"},
}};

}  // namespace

bool depuracao_ligada() {
  if (!qEnvironmentVariableIsEmpty("QTWEBENGINE_REMOTE_DEBUGGING")) return true;
  for (const QString& a : QCoreApplication::arguments()) {
    if (a.startsWith("--remote-debugging-port")) return true;
  }
  return false;
}

VisaoWeb::VisaoWeb(QWidget* pai) : QWebEngineView(pai), impressao_(new Impressao(this)) {
  connect(this, &QWebEngineView::printRequested, impressao_, &Impressao::iniciar);
}

void VisaoWeb::pagina_preparada() {
  for (const auto& [acao, texto] : textos_menu) page()->action(acao)->setText(texto);
}

// The page lets this menu open only inside text fields. Their fields hold plain text, so pasting
// "without formatting" is the same paste; inspecting is for a program started for debugging.
void VisaoWeb::contextMenuEvent(QContextMenuEvent* evento) {
  QMenu* menu = createStandardContextMenu();
  if (!menu) return;
  menu->removeAction(page()->action(QWebEnginePage::PasteAndMatchStyle));
  if (!depuracao_ligada()) menu->removeAction(page()->action(QWebEnginePage::InspectElement));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(evento->globalPos());
}

}  // namespace zantu
