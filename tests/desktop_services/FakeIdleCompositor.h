#pragma once

#include <QString>
#include <QThread>

#include <memory>

class FakeIdleCompositorServer;

// A Wayland compositor as far as idle notifications go: a seat and, when
// asked, the idle notifier (ext-idle-notify-v1), on a socket of the given
// name in $XDG_RUNTIME_DIR. It runs in a thread of its own, as a compositor
// would in its own process, so that a client may wait for its answers. The
// test says when the user goes idle and comes back, and when the compositor
// ends.
class FakeIdleCompositor
{
public:
    enum class Globals { SeatOnly, SeatAndIdleNotifier };

    FakeIdleCompositor(const QString &socketName, Globals globals);
    ~FakeIdleCompositor();
    Q_DISABLE_COPY_MOVE(FakeIdleCompositor)

    bool isRunning() const;
    int clientCount() const;
    // The idle notifications clients have set up and not destroyed, and the
    // timeout of the last one asked for.
    int notificationCount() const;
    quint32 lastTimeoutMSecs() const;

    // Every notification reports the user idle, or back.
    void sendIdled();
    void sendResumed();
    // The compositor ends every client's connection for a protocol error.
    void postError();
    // The compositor ends: every client's connection closes.
    void stop();

private:
    QThread m_thread;
    std::unique_ptr<FakeIdleCompositorServer> m_server;
};
