/*
 * Picks Qt's platform before the application exists, by probing the environment. A choice the user
 * made is left alone. Otherwise an X server that answers on DISPLAY sets QT_QPA_PLATFORM to xcb,
 * and failing that, WAYLAND_DISPLAY plus an installed Wayland plugin sets it to wayland. When
 * neither holds, tela_escolher returns a Portuguese message naming which variable led nowhere.
 */
#include "programa/tela.hpp"

#include <xcb/xcb.h>

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <cstring>

namespace zantu {

namespace {

constexpr const char* texto_sem_tela =
    "O Zantu OS precisa da tela de uma área de trabalho e não encontrou nenhuma (DISPLAY e "
    "WAYLAND_DISPLAY vazias): abra-o pelo menu de aplicativos da sessão gráfica, ou indique a "
    "tela, por exemplo DISPLAY=:0 zantu-os.";

bool plataforma_escolhida(int argc, char** argv) {
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  for (int i = 1; i < argc; ++i) {
    // Only the exact arguments count, so a joined form such as --platform=xcb is not seen here.
    if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
      return true;
    }
  }
  return false;
}

// The same connection Qt's X11 plugin would make (the display's server, its authorisation),
// opened and closed at once.
bool x11_responde() {
  // A null display name makes xcb read DISPLAY itself. The connection is freed even when it
  // failed, since xcb_connect returns an object in both cases.
  xcb_connection_t* conexao = xcb_connect(nullptr, nullptr);
  const bool responde = xcb_connection_has_error(conexao) == 0;
  xcb_disconnect(conexao);
  return responde;
}

bool plugin_wayland() {
  const QDir plataformas(QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platforms");
  // Only checks that a plugin file exists in Qt's platforms folder; nothing is loaded and no
  // compositor is contacted.
  return !plataformas.entryList({"libqwayland-*.so"}, QDir::Files).isEmpty();
}

}  // namespace

std::optional<std::string> tela_escolher(int argc, char** argv) {
  if (plataforma_escolhida(argc, argv)) return std::nullopt;
  const QString x11 = qEnvironmentVariable("DISPLAY");
  const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (x11.isEmpty() && wayland.isEmpty()) return texto_sem_tela;
  // X11 first: the shell keeps its dialogs in front through X11 (shell/modais), and a Wayland
  // session's X server serves it as well.
  if (!x11.isEmpty() && x11_responde()) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    return std::nullopt;
  }
  if (!wayland.isEmpty() && plugin_wayland()) {
    qputenv("QT_QPA_PLATFORM", "wayland");
    return std::nullopt;
  }
  // WAYLAND_DISPLAY is set, but no Wayland plugin was found and X11 gave no answer. For example,
  // with DISPLAY empty the message ends in "DISPLAY está vazia".
  if (!wayland.isEmpty()) {
    return "O Zantu OS não conseguiu abrir a tela desta sessão Wayland (WAYLAND_DISPLAY=" +
           wayland.toStdString() + "): ele abre pelo servidor X da sessão (XWayland), e " +
           (x11.isEmpty() ? std::string("DISPLAY está vazia")
                          : "nenhum servidor X respondeu em DISPLAY=" + x11.toStdString()) +
           ". Ligue o XWayland na sessão, ou entre numa sessão X11 (Xorg), e abra o Zantu OS "
           "pelo menu de aplicativos.";
  }
  // Only DISPLAY was set, and its server did not answer.
  return "O Zantu OS não conseguiu abrir a tela DISPLAY=" + x11.toStdString() +
         ": nenhum servidor gráfico respondeu nela (a sessão que ela indicava terminou, ou a "
         "conta não tem permissão de usá-la). Abra-o pelo menu de aplicativos da sessão gráfica, "
         "ou indique uma tela que exista, por exemplo DISPLAY=:0 zantu-os.";
}

}  // namespace zantu
