#include "WaylandIdleNotify.h"

#include "platform/Clock.h"

#include <QSocketNotifier>

#include <ext-idle-notify-v1-client-protocol.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstring>
#include <poll.h>

namespace {

enum class ReadResult { Events, Nothing, Broken };

// Reads what the compositor has sent, waiting up to timeoutMSecs for
// something to arrive, and calls the listeners. Unlike wl_display_dispatch()
// it never waits longer, so a compositor that stops answering cannot stop the
// program, and a wake-up with nothing to read costs nothing.
ReadResult readWithin(wl_display *display, int timeoutMSecs)
{
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0)
            return ReadResult::Broken;
    }
    if (wl_display_flush(display) < 0 && errno != EAGAIN) {
        wl_display_cancel_read(display);
        return ReadResult::Broken;
    }
    pollfd connection{wl_display_get_fd(display), POLLIN, 0};
    int ready;
    do {
        ready = poll(&connection, 1, timeoutMSecs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) {
        wl_display_cancel_read(display);
        return ready == 0 ? ReadResult::Nothing : ReadResult::Broken;
    }
    // A closed connection reads as readable too; reading it then fails.
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0)
        return ReadResult::Broken;
    return ReadResult::Events;
}

// wl_display_roundtrip(), but giving up when the compositor stays silent for
// timeoutMSecs.
bool roundtripWithin(wl_display *display, int timeoutMSecs)
{
    static const wl_callback_listener doneListener = {
        [](void *answered, wl_callback *, uint32_t) { *static_cast<bool *>(answered) = true; },
    };
    bool answered = false;
    wl_callback *done = wl_display_sync(display);
    wl_callback_add_listener(done, &doneListener, &answered);
    while (!answered && readWithin(display, timeoutMSecs) == ReadResult::Events) {
    }
    wl_callback_destroy(done);
    return answered;
}

} // namespace

// The connection and the objects on it, released in reverse order.
struct WaylandIdleNotify::Connection
{
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    ext_idle_notifier_v1 *notifier = nullptr;
    ext_idle_notification_v1 *notification = nullptr;

    Connection() = default;
    Q_DISABLE_COPY_MOVE(Connection)

    ~Connection()
    {
        if (notification)
            ext_idle_notification_v1_destroy(notification);
        if (notifier)
            ext_idle_notifier_v1_destroy(notifier);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
};

WaylandIdleNotify::WaylandIdleNotify(QObject *parent)
    : QObject(parent)
{
    // The name given, rather than nullptr: libwayland would take a
    // WAYLAND_SOCKET handed to the program first, and that one is Qt's.
    const QByteArray displayName = qgetenv("WAYLAND_DISPLAY");
    if (displayName.isEmpty())
        return;
    auto connection = std::make_unique<Connection>();
    connection->display = wl_display_connect(displayName.constData());
    if (!connection->display)
        return;

    // The first seat and the idle notifier, at version 1: nothing else of
    // them is used, and no seat event needs a listener at that version.
    static const wl_registry_listener registryListener = {
        [](void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t) {
            auto *found = static_cast<Connection *>(data);
            if (!found->seat && std::strcmp(interface, wl_seat_interface.name) == 0) {
                found->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
            } else if (!found->notifier && std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
                found->notifier = static_cast<ext_idle_notifier_v1 *>(
                    wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
            }
        },
        // A seat or notifier taken away later leaves a notification that
        // says nothing more; the idle time then stays as it was last told.
        [](void *, wl_registry *, uint32_t) {},
    };
    connection->registry = wl_display_get_registry(connection->display);
    wl_registry_add_listener(connection->registry, &registryListener, connection.get());
    if (!roundtripWithin(connection->display, AnswerTimeoutMSecs) || !connection->seat || !connection->notifier)
        return;

    static const ext_idle_notification_v1_listener notificationListener = {
        [](void *data, ext_idle_notification_v1 *) {
            auto *self = static_cast<WaylandIdleNotify *>(data);
            self->m_idle = true;
            self->m_idleSince = Clock::elapsedMSecs();
        },
        [](void *data, ext_idle_notification_v1 *) { static_cast<WaylandIdleNotify *>(data)->m_idle = false; },
    };
    connection->notification = ext_idle_notifier_v1_get_idle_notification(
        connection->notifier, NotificationTimeoutMSecs, connection->seat);
    ext_idle_notification_v1_add_listener(connection->notification, &notificationListener, this);
    if (wl_display_flush(connection->display) < 0 && errno != EAGAIN)
        return;

    m_connectionWatch = new QSocketNotifier(wl_display_get_fd(connection->display), QSocketNotifier::Read, this);
    connect(m_connectionWatch, &QSocketNotifier::activated, this, &WaylandIdleNotify::readEvents);
    m_connection = std::move(connection);
}

WaylandIdleNotify::~WaylandIdleNotify()
{
    // The watch goes before the connection it watches.
    delete m_connectionWatch;
}

qint64 WaylandIdleNotify::idleMSecs() const
{
    if (!m_connection)
        return -1;
    if (!m_idle)
        return 0;
    return qint64(NotificationTimeoutMSecs) + Clock::elapsedMSecs() - m_idleSince;
}

void WaylandIdleNotify::readEvents()
{
    if (m_connection && readWithin(m_connection->display, 0) == ReadResult::Broken)
        disconnectFromCompositor();
}

// The compositor went away or ended the connection for an error: nothing
// tells the idle time any more. The program goes on without it.
void WaylandIdleNotify::disconnectFromCompositor()
{
    // Called from the watch's own signal: it is deleted once that returns.
    m_connectionWatch->setEnabled(false);
    m_connectionWatch->deleteLater();
    m_connectionWatch = nullptr;
    m_connection.reset();
    m_idle = false;
}
