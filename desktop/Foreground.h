#pragma once

#include <QtGlobal>

class QString;
class QStringView;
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

// On Wayland a window comes forward from the background only with an
// activation token, which the compositor gave the program that asks for it
// (a launcher, a notification server) and which that program passes on.
// The window is activated with the token; elsewhere the token is not needed
// and activate(window) alone is done.
void activate(QWidget *window, const QString &activationToken);

// Whether a text handed over by another program can be an activation token:
// tokens are short words of printable ASCII, and anything else is refused
// rather than passed to the compositor.
constexpr int LongestActivationToken = 255;
bool isActivationToken(QStringView text);

} // namespace Foreground
