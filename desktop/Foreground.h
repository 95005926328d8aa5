#pragma once

#include <QtGlobal>

class QWidget;

// The window system's foreground (active) window, across applications.
// On X11 it is the root window's _NET_ACTIVE_WINDOW; elsewhere a best effort
// through Qt, which knows only the program's own windows.
namespace Foreground {

using WindowId = quint64;  // 0: none known

WindowId current();
WindowId idOf(const QWidget *window);
// Asks the window system to make the window the foreground window.
void activate(WindowId window);
void activate(QWidget *window);

} // namespace Foreground
