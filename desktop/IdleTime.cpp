/*
 * Finds one source of idle time at the first question and puts each later question to that same
 * source. source() makes the choice and keeps it in m_source and m_sourceFound; idleMSecs() goes
 * through source() every time and turns a failed answer into -1. The const methods change this
 * state through mutable members, without a lock.
 */
#include "IdleTime.h"

#include "WaylandIdleNotify.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace {

const QString MutterService = QStringLiteral("org.gnome.Mutter.IdleMonitor");
const QString MutterPath = QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core");

xcb_connection_t *x11Connection()
{
    auto *app = qGuiApp;
    // Null unless Qt runs on its X11 platform, so on Wayland itself the screen saver extension is
    // never chosen.
    auto *native = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return native ? native->connection() : nullptr;
}

// The screen saver extension counts from the last input on the whole
// display; any screen's root names it.
bool screenSaverIdle(xcb_connection_t *connection, qint64 *msecs)
{
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    if (!screens.rem)
        return false;
    xcb_screensaver_query_info_reply_t *reply = xcb_screensaver_query_info_reply(
        connection, xcb_screensaver_query_info(connection, screens.data->root), nullptr);
    if (!reply)
        return false;
    if (msecs)
        *msecs = reply->ms_since_user_input;
    // XCB hands the reply over to the caller, who releases it with free().
    std::free(reply);
    return true;
}

bool hasScreenSaverExtension(xcb_connection_t *connection)
{
    // The returned data belongs to XCB's cache for the connection and must not be freed.
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_screensaver_id);
    return extension && extension->present;
}

} // namespace

IdleTime::IdleTime(QObject *parent)
    : QObject(parent)
    , m_waylandIdleNotify(new WaylandIdleNotify(this))
{
}

IdleTime::IdleTime(const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_bus(sessionBus)
    , m_waylandIdleNotify(new WaylandIdleNotify(this))
{
}

void IdleTime::dropWaylandIdleNotify() const
{
    // source() calls this only when m_source is not WaylandIdleNotify, as the uses of the pointer
    // there and in idleMSecs() rely on it being non-null.
    delete m_waylandIdleNotify;
    m_waylandIdleNotify = nullptr;
}

QDBusConnection &IdleTime::bus() const
{
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

IdleTime::Source IdleTime::source() const
{
    if (m_sourceFound) {
        // m_source keeps its value here and no other source is tried.
        if (m_source == Source::WaylandIdleNotify && !m_waylandIdleNotify->isAvailable())
            return Source::None;
        return m_source;
    }
    // Set before the search, so finding nothing is remembered too: None then stays the answer.
    m_sourceFound = true;
    if (bus().isConnected() && bus().interface()
        && bus().interface()->isServiceRegistered(MutterService).value()) {
        m_source = Source::Mutter;
    } else if (m_waylandIdleNotify->isAvailable()) {
        m_source = Source::WaylandIdleNotify;
        // Returns early to skip the drop below, which would delete the source just chosen.
        return m_source;
    } else if (xcb_connection_t *connection = x11Connection(); connection && hasScreenSaverExtension(connection)) {
        m_source = Source::ScreenSaverExtension;
    }
    dropWaylandIdleNotify();
    return m_source;
}

qint64 IdleTime::idleMSecs() const
{
    switch (source()) {
    case Source::Mutter: {
        const QDBusMessage reply = bus().call(
            QDBusMessage::createMethodCall(MutterService, MutterPath, MutterService, QStringLiteral("GetIdletime")),
            QDBus::Block, BusTimeoutMSecs);
        // A timeout arrives as an error message, so it ends here as well.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1;
        return qint64(reply.arguments().constFirst().toULongLong());
    }
    case Source::WaylandIdleNotify:
        return m_waylandIdleNotify->idleMSecs();
    case Source::ScreenSaverExtension: {
        // Stays -1 if the connection is gone or the query fails, because screenSaverIdle() writes
        // only on success.
        qint64 msecs = -1;
        if (xcb_connection_t *connection = x11Connection())
            screenSaverIdle(connection, &msecs);
        return msecs;
    }
    case Source::None:
        break;
    }
    return -1;
}
