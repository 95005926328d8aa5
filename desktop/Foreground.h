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
// Whether the window is shown full screen (_NET_WM_STATE_FULLSCREEN); false
// where the window system does not say.
bool isFullScreen(WindowId window);
// Whether the window is one of the program's own top-level windows.
bool isOwn(WindowId window);
// Whether the window system tells the active window and its state: X11.
bool canTellFullScreen();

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
