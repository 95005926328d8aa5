#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// How long the user has not touched the keyboard or the mouse, as a Wayland
// compositor that offers idle notifications (ext-idle-notify-v1) tells it.
//
// It opens a connection of its own to the compositor WAYLAND_DISPLAY names,
// apart from Qt's: the program usually runs through XWayland on a Wayland
// session, where Qt has no Wayland connection at all and the X server sees
// only the input of X programs. It asks to be told once the seat has been
// idle for NotificationTimeoutMSecs, and remembers when that happened until
// the compositor says the user is back. The connection is watched by the
// event loop; nothing is polled.
//
// Where no compositor answers, the compositor does not offer the protocol, or
// the connection breaks later, it is not available and answers -1.
class WaylandIdleNotify final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaylandIdleNotify)

public:
    // Short, so that the idle time is known to within a few seconds; the
    // compositor sends two events per pause at most.
    static constexpr quint32 NotificationTimeoutMSecs = 5000;
    // How long connecting may wait for the compositor's answer: a compositor
    // that does not answer must not hold up the program.
    static constexpr int AnswerTimeoutMSecs = 500;

    // Connects at once: the compositor counts idle time from the moment the
    // notification is set up, so it is set up before the first question.
    explicit WaylandIdleNotify(QObject *parent = nullptr);
    ~WaylandIdleNotify() override;

    bool isAvailable() const { return m_connection != nullptr; }
    // Milliseconds since the last input, 0 while the user has been idle for
    // less than NotificationTimeoutMSecs; -1 when not available.
    qint64 idleMSecs() const;

private:
    struct Connection;

    void readEvents();
    void disconnectFromCompositor();

    std::unique_ptr<Connection> m_connection;
    QSocketNotifier *m_connectionWatch = nullptr;
    bool m_idle = false;
    qint64 m_idleSince = 0;  // Clock::elapsedMSecs() at the compositor's "idled"
};
