#pragma once
// The desktop's startup notification (freedesktop.org's startup-notification protocol): a launcher
// that honours the menu entry's StartupNotify=true shows a busy cursor until the started program
// says "remove" for the launch's ID. Qt says it when the program shows its first window; a start
// that hands over to the program already running shows none, and says it here.
namespace zantu {

// Before the application is made: keeps DESKTOP_STARTUP_ID, which Qt's X11 plugin takes out of the
// environment as it connects.
void notificacao_inicio_guardar();

// Sends "remove: ID=…" for the kept ID to the root window of the display (DISPLAY), once. Nothing
// without an ID or an X server.
void notificacao_inicio_concluir();

}  // namespace zantu
