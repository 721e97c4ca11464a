#include "shell/modais.hpp"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <cstdlib>

namespace zantu {

namespace {

// The program's top-level window that holds the X window `id`; without making a native window
// for any window that has none.
QWindow* janela_de(xcb_window_t id) {
  for (QWindow* w : QGuiApplication::allWindows()) {
    if (!w->handle() || w->winId() != id) continue;
    while (w->parent()) w = w->parent();
    return w;
  }
  return nullptr;
}

// Whether `modal` keeps the keyboard from `w`: `w` is not the modal window nor one of its own
// (a menu of it, a dialog over it), and the modal window blocks it (all the program's windows, or
// the one it is modal to and that one's own parents).
bool bloqueia(const QWindow* modal, const QWindow* w) {
  for (const QWindow* p = w; p; p = p->transientParent()) {
    if (p == modal) return false;
  }
  if (modal->modality() == Qt::ApplicationModal) return true;
  for (const QWindow* p = modal->transientParent(); p; p = p->transientParent()) {
    if (p == w) return true;
  }
  return false;
}

class ModaisNaFrente final : public QAbstractNativeEventFilter {
 public:
  explicit ModaisNaFrente(xcb_connection_t* conexao) : conexao_(conexao) {}

  bool nativeEventFilter(const QByteArray& tipo, void* mensagem, qintptr*) override {
    if (tipo != "xcb_generic_event_t") return false;
    const auto* evento = static_cast<const xcb_generic_event_t*>(mensagem);
    switch (evento->response_type & ~0x80) {
      case XCB_FOCUS_IN: {
        const auto* foco = reinterpret_cast<const xcb_focus_in_event_t*>(evento);
        // (A focus that only passes through under the pointer is not the keyboard's.)
        if (foco->detail != XCB_NOTIFY_DETAIL_POINTER) devolver(janela_de(foco->event));
        break;
      }
      case XCB_MAP_NOTIFY: {
        const auto* mapa = reinterpret_cast<const xcb_map_notify_event_t*>(evento);
        QWindow* modal = QGuiApplication::modalWindow();
        if (modal && janela_de(mapa->window) == modal) aparecendo_ = mapa->window;
        break;
      }
      case XCB_EXPOSE: {
        // The window that appeared can be focused once it is drawn (when it is mapped, the
        // manager's frame around it may not be yet).
        const auto* exposta = reinterpret_cast<const xcb_expose_event_t*>(evento);
        if (aparecendo_ && exposta->window == aparecendo_) {
          aparecendo_ = 0;
          devolver(janela_com_teclado());
        }
        break;
      }
      default:
        break;
    }
    return false;  // Qt handles every event as ever
  }

 private:
  // `w` has the keyboard: when the modal window blocks it, the keyboard goes back to the modal
  // window, once Qt has taken in the focus it was told of.
  void devolver(QWindow* w) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!w || !modal || !modal->isVisible() || !bloqueia(modal, w)) return;
    QTimer::singleShot(0, modal, [this, modal = QPointer(modal)] {
      if (!modal || !modal->isVisible() || modal != QGuiApplication::modalWindow()) return;
      modal->raise();
      // Straight to the X server: the manager refuses the modal window as a focus thief when
      // Qt asks it to activate it, moments after the click that focused the main window.
      const auto pedido = xcb_set_input_focus_checked(conexao_, XCB_INPUT_FOCUS_PARENT,
                                                      modal->winId(), XCB_CURRENT_TIME);
      // (A window not viewable yet refuses it; the manager then focuses it as it appears.)
      std::free(xcb_request_check(conexao_, pedido));
    });
  }

  // The program's window that has the keyboard now, if one has it.
  QWindow* janela_com_teclado() {
    xcb_get_input_focus_reply_t* foco =
        xcb_get_input_focus_reply(conexao_, xcb_get_input_focus(conexao_), nullptr);
    if (!foco) return nullptr;
    QWindow* w = janela_de(foco->focus);
    std::free(foco);
    return w;
  }

  xcb_connection_t* conexao_;
  xcb_window_t aparecendo_ = 0;
};

}  // namespace

void modais_na_frente() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->connection()) return;
  // Lives as long as the program's event loop.
  static ModaisNaFrente filtro(x11->connection());
  qGuiApp->installNativeEventFilter(&filtro);
}

}  // namespace zantu
