/*
 * Gathers the session's settings, decides from them alone whether to ask for xcb, and puts the
 * answer in the environment, where Qt reads it when the application object is created. Later
 * questions go to Qt's running platform, unless a replacement function is set.
 */
#include "WindowSystem.h"

#include <QGuiApplication>

#include <cstring>

namespace WindowSystem {

Session Session::fromEnvironment(int argc, char **argv)
{
    Session session;
    session.sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    session.waylandDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
    session.x11Display = qEnvironmentVariable("DISPLAY");
    session.chosenPlatform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // Qt takes its own options with one dash or two, the name in the next
    // argument.
    for (int i = 1; i + 1 < argc; ++i) {
        // The loop ends before the last argument, so a trailing "-platform" without a name does
        // not count.
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.platformArgument = true;
    }
    return session;
}

bool prefersX11(const Session &session)
{
    if (!session.chosenPlatform.isEmpty() || session.platformArgument)
        return false;
    // Without an X display xcb could not start.
    if (session.x11Display.isEmpty())
        return false;
    // Either sign is enough: type "tty" with WAYLAND_DISPLAY "wayland-0" and DISPLAY ":0" gives
    // true.
    return session.sessionType.compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0
           || !session.waylandDisplay.isEmpty();
}

void chooseDefault(int argc, char **argv)
{
    if (prefersX11(Session::fromEnvironment(argc, argv)))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

namespace {

std::function<bool()> &replacedNativeWayland()
{
    static std::function<bool()> function;
    return function;
}

} // namespace

void setNativeWaylandFunction(std::function<bool()> function)
{
    replacedNativeWayland() = std::move(function);
}

bool isNativeWayland()
{
    if (replacedNativeWayland())
        return replacedNativeWayland()();
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"), Qt::CaseInsensitive);
}

} // namespace WindowSystem
