/*
 * Serves a Wayland seat and, on request, an idle notifier from a thread inside the test process.
 * The front object hands each call as a lambda to the server object's run(), which carries it out
 * in that thread and blocks until it is done. Between such calls the thread's Qt event loop
 * watches libwayland's event loop and dispatches client requests. Those requests fill a list of
 * live notifications, which the queries read and the send calls walk. The thread must be running
 * for run() to return, so shutdown stops the server first and the thread last.
 */
#include "FakeIdleCompositor.h"

#include <QSocketNotifier>

#include <ext-idle-notify-v1-server-protocol.h>
#include <wayland-server.h>

#include <algorithm>
#include <vector>

// The compositor's side, living in the compositor's thread: everything in it
// runs there, called through run().
class FakeIdleCompositorServer : public QObject
{
public:
    void start(const QString &socketName, FakeIdleCompositor::Globals globals)
    {
        m_display = wl_display_create();
        // A failure here leaves m_display null by way of stop(), which is what isRunning() reports
        // as false.
        if (!m_display || wl_display_add_socket(m_display, socketName.toLocal8Bit().constData()) != 0) {
            stop();
            return;
        }
        wl_global_create(m_display, &wl_seat_interface, 1, this, &FakeIdleCompositorServer::bindSeat);
        if (globals == FakeIdleCompositor::Globals::SeatAndIdleNotifier)
            wl_global_create(m_display, &ext_idle_notifier_v1_interface, 1, this, &FakeIdleCompositorServer::bindNotifier);
        wl_event_loop *loop = wl_display_get_event_loop(m_display);
        // libwayland's loop has one descriptor that turns readable when any of its sources is
        // ready, so a single notifier covers the listening socket and the clients. It is created
        // here, not in the constructor, because a socket notifier must be made and deleted in the
        // thread that serves it.
        m_loopWatch = new QSocketNotifier(wl_event_loop_get_fd(loop), QSocketNotifier::Read, this);
        QObject::connect(m_loopWatch, &QSocketNotifier::activated, this, [this, loop] {
            // A timeout of 0 handles what is ready and returns, so the Qt loop stays free for
            // calls queued by run().
            wl_event_loop_dispatch(loop, 0);
            wl_display_flush_clients(m_display);
        });
    }

    void stop()
    {
        // The watch goes before the display, which closes the descriptor it watches. With both
        // pointers null afterwards, a second stop() does nothing.
        delete m_loopWatch;
        m_loopWatch = nullptr;
        if (m_display) {
            // Destroying the clients destroys their resources, and forgetNotification() then
            // empties m_notifications.
            wl_display_destroy_clients(m_display);
            wl_display_destroy(m_display);
            m_display = nullptr;
        }
    }

    // Runs what the test asks in the compositor's thread and waits for it.
    template <typename Function>
    void run(Function &&function)
    {
        // Must not be called from the compositor's own thread: it would wait for itself. Because
        // the caller waits, lambdas may capture its locals by reference.
        QMetaObject::invokeMethod(this, std::forward<Function>(function), Qt::BlockingQueuedConnection);
    }

    void sendToNotifications(void (*send)(wl_resource *))
    {
        for (wl_resource *notification : m_notifications)
            send(notification);
        // Events are only buffered until flushed, and a call from the test does not pass through
        // the notifier's handler that flushes.
        if (m_display)
            wl_display_flush_clients(m_display);
    }

    wl_display *m_display = nullptr;
    std::vector<wl_resource *> m_notifications;
    quint32 m_lastTimeoutMSecs = 0;

private:
    static void bindSeat(wl_client *client, void *, uint32_t, uint32_t id)
    {
        // The program asks for no input device; a real compositor tells
        // the seat's devices at once, and so does this one.
        wl_resource *seat = wl_resource_create(client, &wl_seat_interface, 1, id);
        wl_resource_set_implementation(seat, nullptr, nullptr, nullptr);
        wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD);
    }

    static void bindNotifier(wl_client *client, void *data, uint32_t, uint32_t id)
    {
        static const struct ext_idle_notifier_v1_interface notifierRequests = {
            [](wl_client *, wl_resource *notifier) { wl_resource_destroy(notifier); },
            [](wl_client *requester, wl_resource *notifier, uint32_t notificationId, uint32_t timeout, wl_resource *) {
                auto *server = static_cast<FakeIdleCompositorServer *>(wl_resource_get_user_data(notifier));
                wl_resource *notification = wl_resource_create(requester, &ext_idle_notification_v1_interface,
                                                               wl_resource_get_version(notifier), notificationId);
                // The server pointer travels as user data from the global to the notifier to the
                // notification, where forgetNotification() picks it up. That destructor runs
                // whether the client destroys the object, disconnects or is cut off by stop().
                wl_resource_set_implementation(notification, &notificationRequests, server, &forgetNotification);
                server->m_notifications.push_back(notification);
                // Kept after the notification is gone: requests for 5000 and then 60000 give a
                // count of 2 and a timeout of 60000, and destroying both leaves 0 and 60000.
                server->m_lastTimeoutMSecs = timeout;
            },
        };
        wl_resource *notifier = wl_resource_create(client, &ext_idle_notifier_v1_interface, 1, id);
        wl_resource_set_implementation(notifier, &notifierRequests, data, nullptr);
    }

    static void forgetNotification(wl_resource *notification)
    {
        auto &notifications = static_cast<FakeIdleCompositorServer *>(wl_resource_get_user_data(notification))->m_notifications;
        notifications.erase(std::remove(notifications.begin(), notifications.end(), notification), notifications.end());
    }

    static const struct ext_idle_notification_v1_interface notificationRequests;

    QSocketNotifier *m_loopWatch = nullptr;
};

const struct ext_idle_notification_v1_interface FakeIdleCompositorServer::notificationRequests = {
    [](wl_client *, wl_resource *notification) { wl_resource_destroy(notification); },
};

FakeIdleCompositor::FakeIdleCompositor(const QString &socketName, Globals globals)
    : m_server(std::make_unique<FakeIdleCompositorServer>())
{
    m_server->moveToThread(&m_thread);
    m_thread.start();
    // Waits until the start attempt is over, so a client can connect as soon as the constructor
    // returns, provided isRunning() is true.
    m_server->run([this, socketName, globals] { m_server->start(socketName, globals); });
}

FakeIdleCompositor::~FakeIdleCompositor()
{
    stop();
    // The server's socket watch belongs to the thread; it is gone after stop().
    m_thread.quit();
    m_thread.wait();
}

bool FakeIdleCompositor::isRunning() const
{
    bool running = false;
    m_server->run([this, &running] { running = m_server->m_display != nullptr; });
    return running;
}

int FakeIdleCompositor::clientCount() const
{
    int count = 0;
    m_server->run([this, &count] {
        // The client list belongs to the display, so after stop() the count stays 0.
        if (m_server->m_display)
            count = wl_list_length(wl_display_get_client_list(m_server->m_display));
    });
    return count;
}

int FakeIdleCompositor::notificationCount() const
{
    int count = 0;
    m_server->run([this, &count] { count = int(m_server->m_notifications.size()); });
    return count;
}

quint32 FakeIdleCompositor::lastTimeoutMSecs() const
{
    quint32 timeout = 0;
    m_server->run([this, &timeout] { timeout = m_server->m_lastTimeoutMSecs; });
    return timeout;
}

void FakeIdleCompositor::sendIdled()
{
    m_server->run([this] { m_server->sendToNotifications(&ext_idle_notification_v1_send_idled); });
}

void FakeIdleCompositor::sendResumed()
{
    m_server->run([this] { m_server->sendToNotifications(&ext_idle_notification_v1_send_resumed); });
}

void FakeIdleCompositor::postError()
{
    m_server->run([this] {
        // The error is posted on notification objects, so it reaches clients that hold one.
        m_server->sendToNotifications([](wl_resource *notification) {
            wl_resource_post_error(notification, 0, "the test ends the connection");
        });
    });
}

void FakeIdleCompositor::stop()
{
    m_server->run([this] { m_server->stop(); });
}
