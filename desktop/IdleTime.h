#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class WaylandIdleNotify;

// How long the user has not touched the keyboard or the mouse, from the first
// of these that answers:
// - GNOME's compositor, on the session bus (org.gnome.Mutter.IdleMonitor),
//   for its X11 and Wayland sessions alike;
// - another Wayland compositor's idle notifications (ext-idle-notify-v1),
//   where WAYLAND_DISPLAY names one that offers them, whether the program
//   runs on Wayland itself or through XWayland;
// - the X screen saver extension of the X display the program runs on. On a
//   Wayland session it is the last resort: the X server of XWayland sees only
//   the input of X programs.
// Which one answers is found at the first question. Only the Wayland
// connection is made at start, because the compositor counts idle time from
// the moment the program asks to be told.
class IdleTime final : public QObject
{
    Q_OBJECT

public:
    // The session bus (connected at the first question), the compositor
    // WAYLAND_DISPLAY names, and the X display the program runs on.
    explicit IdleTime(QObject *parent = nullptr);
    IdleTime(const QDBusConnection &sessionBus, QObject *parent);

    // Which source answers; None too once the Wayland compositor that
    // answered has gone away.
    enum class Source { None, Mutter, WaylandIdleNotify, ScreenSaverExtension };
    Source source() const;
    bool isAvailable() const { return source() != Source::None; }
    // Milliseconds since the last input; -1 when no source answers.
    qint64 idleMSecs() const;

    // How long a question on the bus may take: the answer is wanted while an
    // alarm falls due, and a compositor that does not answer must not stop
    // the clock.
    static constexpr int BusTimeoutMSecs = 500;

private:
    QDBusConnection &bus() const;
    void dropWaylandIdleNotify() const;

    mutable std::optional<QDBusConnection> m_bus;
    // Connected at start where WAYLAND_DISPLAY names a compositor; dropped
    // at the first question unless it is the source that answers.
    mutable WaylandIdleNotify *m_waylandIdleNotify = nullptr;
    mutable bool m_sourceFound = false;
    mutable Source m_source = Source::None;
};
