#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

// How long the user has not touched the keyboard or the mouse. GNOME's
// compositor tells it on the session bus (org.gnome.Mutter.IdleMonitor), for
// its Wayland sessions too, where the X server of XWayland sees only the
// input of X programs; elsewhere on X11 the X screen saver extension tells it.
// Which one answers is found at the first question, not at start.
class IdleTime final : public QObject
{
    Q_OBJECT

public:
    // The session bus (connected at the first question), and the X display
    // the program runs on.
    explicit IdleTime(QObject *parent = nullptr);
    IdleTime(const QDBusConnection &sessionBus, QObject *parent);

    enum class Source { None, Mutter, ScreenSaverExtension };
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

    mutable std::optional<QDBusConnection> m_bus;
    mutable bool m_sourceFound = false;
    mutable Source m_source = Source::None;
};
