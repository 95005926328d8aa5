#pragma once

#include <QString>

#include <functional>

// Which window system Qt talks to. Qt 6.4 on native Wayland cannot place a
// window, bring one forward from the background or report a minimise, all of
// which an alarm clock needs; through XWayland all of them work. So on a
// Wayland session that also offers X11, the program asks Qt for X11 (xcb),
// unless the user chose the window system (QT_QPA_PLATFORM or -platform).
namespace WindowSystem {

// What the choice depends on, as the environment and the command line say.
struct Session
{
    QString sessionType;      // XDG_SESSION_TYPE
    QString waylandDisplay;   // WAYLAND_DISPLAY
    QString x11Display;       // DISPLAY
    QString chosenPlatform;   // QT_QPA_PLATFORM
    bool platformArgument = false;  // -platform on the command line

    static Session fromEnvironment(int argc, char **argv);
};

// Whether Qt should be asked for X11 rather than left to pick Wayland.
bool prefersX11(const Session &session);

// Run before the application object exists: sets QT_QPA_PLATFORM=xcb where
// prefersX11() says so.
void chooseDefault(int argc, char **argv);

// Whether the program runs on Wayland itself (not through XWayland): its
// windows cannot be placed, raised from the background or seen minimised.
bool isNativeWayland();

// Replaces the answer of isNativeWayland() (tests); an empty function brings
// back Qt's.
void setNativeWaylandFunction(std::function<bool()> function);

} // namespace WindowSystem
