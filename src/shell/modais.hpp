#pragma once
// The program's dialogs keep the keyboard while they block the main window. Under an X11 window
// manager a click on the blocked main window gives it the keyboard (the manager focuses what is
// clicked, and Qt asks for that window too); the dialog that Qt then asks for is refused as a
// focus thief, and the keys go to a window that takes none: Enter and Escape do nothing until the
// dialog is clicked. Likewise a dialog that opens while the main window has the keyboard (a
// double click on a print button) may open without it.
namespace zantu {

// From now on, while a modal window is up, the keyboard that reaches a window it blocks goes back
// to it, and the modal window is raised; a modal window that appears takes the keyboard from the
// window of this program it blocks. Only the program's own windows are involved: the keyboard is
// never taken from another program. Does nothing off X11.
void modais_na_frente();

}  // namespace zantu
