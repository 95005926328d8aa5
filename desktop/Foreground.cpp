#include "Foreground.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Under X11 the foreground window belongs to the window manager, not to Qt:
// Qt only knows which of the program's own windows has the focus. The
// EWMH root property _NET_ACTIVE_WINDOW names the active client window of
// any program, and a _NET_ACTIVE_WINDOW client message asks the window
// manager to activate one.
class X11
{
public:
    // Null when the program does not run on X11.
    static X11 *get()
    {
        auto *app = qGuiApp;
        if (!app)
            return nullptr;
        auto *native = app->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *connection = native ? native->connection() : nullptr;
        if (!connection)
            return nullptr;
        static std::unique_ptr<X11> x11;
        if (!x11 || x11->m_connection != connection)
            x11.reset(new X11(connection));
        return x11->m_root ? x11.get() : nullptr;
    }

    ~X11()
    {
        if (m_timeConnection)
            xcb_disconnect(m_timeConnection);
    }

    Foreground::WindowId activeWindow() const
    {
        if (!m_activeAtom)
            return 0;
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, m_root, m_activeAtom, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        if (!reply)
            return 0;
        Foreground::WindowId id = 0;
        if (reply->format == 32 && reply->type == XCB_ATOM_WINDOW
            && xcb_get_property_value_length(reply) >= 4) {
            id = *static_cast<const quint32 *>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return id;
    }

    bool isFullScreen(Foreground::WindowId window) const
    {
        if (!window || !m_stateAtom || !m_fullScreenAtom)
            return false;
        // The state is a list of atoms; a window has a handful at most.
        const xcb_get_property_cookie_t cookie =
            xcb_get_property(m_connection, 0, xcb_window_t(window), m_stateAtom, XCB_ATOM_ATOM, 0, 64);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection, cookie, nullptr);
        if (!reply)
            return false;
        bool fullScreen = false;
        if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            fullScreen = std::find(atoms, atoms + count, m_fullScreenAtom) != atoms + count;
        }
        std::free(reply);
        return fullScreen;
    }

    void activate(Foreground::WindowId window)
    {
        if (!m_activeAtom || !window)
            return;
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = xcb_window_t(window);
        event.type = m_activeAtom;
        // Source indication 2 (a pager, acting for the user): window managers
        // apply no focus-stealing prevention to it, which is what giving the
        // foreground back after the pop-up, or keeping the pop-up in front,
        // needs.
        event.data.data32[0] = 2;
        event.data.data32[1] = serverTime();
        event.data.data32[2] = xcb_window_t(activeWindow());
        xcb_send_event(m_connection, 0, m_root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_connection);
    }

private:
    explicit X11(xcb_connection_t *connection) : m_connection(connection)
    {
        m_root = rootOf(connection);
        m_activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
        m_stateAtom = internAtom(connection, "_NET_WM_STATE");
        m_fullScreenAtom = internAtom(connection, "_NET_WM_STATE_FULLSCREEN");
    }

    static xcb_window_t rootOf(xcb_connection_t *connection)
    {
        // The screen named by DISPLAY (":0.1" is screen 1); the first one
        // when the name gives none.
        // xcb_parse_display writes the host and display number unconditionally:
        // both must point somewhere, or it crashes.
        char *host = nullptr;
        int displayNumber = 0;
        int screenNumber = 0;
        if (!xcb_parse_display(nullptr, &host, &displayNumber, &screenNumber))
            screenNumber = 0;
        std::free(host);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        xcb_window_t first = it.rem ? it.data->root : 0;
        for (int i = 0; it.rem; xcb_screen_next(&it), ++i) {
            if (i == screenNumber)
                return it.data->root;
        }
        return first;
    }

    static xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
    {
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name);
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        if (!reply)
            return XCB_ATOM_NONE;
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    // The X server's current time. The server tells it only in events, and
    // Qt's own connection hands every event to Qt, so a small connection of
    // our own changes a property on its own window and reads the time from
    // the notification. Falls back to "current time" (0), which window
    // managers accept from a pager.
    xcb_timestamp_t serverTime()
    {
        if (!m_timeConnection && !m_timeConnectionFailed) {
            m_timeConnection = xcb_connect(nullptr, nullptr);
            if (xcb_connection_has_error(m_timeConnection)) {
                xcb_disconnect(m_timeConnection);
                m_timeConnection = nullptr;
                m_timeConnectionFailed = true;
                return XCB_CURRENT_TIME;
            }
            m_timeWindow = xcb_generate_id(m_timeConnection);
            const uint32_t mask = XCB_CW_EVENT_MASK;
            const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
            xcb_create_window(m_timeConnection, XCB_COPY_FROM_PARENT, m_timeWindow,
                              rootOf(m_timeConnection), -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, mask, values);
            m_timeAtom = internAtom(m_timeConnection, "_RESTIQ_TIMESTAMP");
        }
        if (!m_timeConnection || m_timeAtom == XCB_ATOM_NONE)
            return XCB_CURRENT_TIME;

        xcb_change_property(m_timeConnection, XCB_PROP_MODE_APPEND, m_timeWindow, m_timeAtom,
                            XCB_ATOM_INTEGER, 32, 0, nullptr);
        xcb_flush(m_timeConnection);
        // The connection carries nothing but this window's property events,
        // so the answer is the next event; a broken connection ends the wait.
        while (xcb_generic_event_t *event = xcb_wait_for_event(m_timeConnection)) {
            const bool isProperty = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time =
                isProperty ? reinterpret_cast<xcb_property_notify_event_t *>(event)->time : 0;
            std::free(event);
            if (isProperty)
                return time;
        }
        xcb_disconnect(m_timeConnection);
        m_timeConnection = nullptr;
        m_timeConnectionFailed = true;
        return XCB_CURRENT_TIME;
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_atom_t m_stateAtom = XCB_ATOM_NONE;
    xcb_atom_t m_fullScreenAtom = XCB_ATOM_NONE;

    xcb_connection_t *m_timeConnection = nullptr;
    bool m_timeConnectionFailed = false;
    xcb_window_t m_timeWindow = 0;
    xcb_atom_t m_timeAtom = XCB_ATOM_NONE;
};

QWidget *ownWindow(Foreground::WindowId id)
{
    if (!id)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->internalWinId() == WId(id))
            return window;
    }
    return nullptr;
}

} // namespace

namespace Foreground {

WindowId current()
{
    if (X11 *x11 = X11::get())
        return x11->activeWindow();
    // Elsewhere only the program's own windows can be known.
    QWindow *focus = QGuiApplication::focusWindow();
    return focus ? WindowId(focus->winId()) : 0;
}

WindowId idOf(const QWidget *window)
{
    if (!window)
        return 0;
    // winId() creates the native window if there is none yet, so that the
    // id can be compared with current() before the window is first shown.
    return WindowId(window->window()->winId());
}

void activate(WindowId window)
{
    if (!window)
        return;
    if (X11 *x11 = X11::get()) {
        x11->activate(window);
        return;
    }
    if (QWidget *own = ownWindow(window))
        activate(own);
}

void activate(QWidget *window, const QString &activationToken)
{
    if (!window)
        return;
    if (X11::get() || activationToken.isEmpty() || !isActivationToken(activationToken)) {
        activate(window);
        return;
    }
    // Qt's Wayland plugin activates a window with the token it finds in
    // XDG_ACTIVATION_TOKEN, and removes the variable once used. Activating
    // is a single request made before activateWindow() returns; where the
    // compositor offers no activation the variable is left unused, and it
    // is removed here, so that no later activation takes a stale token.
    qputenv("XDG_ACTIVATION_TOKEN", activationToken.toLatin1());
    activate(window);
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

bool isActivationToken(QStringView text)
{
    if (text.isEmpty() || text.size() > LongestActivationToken)
        return false;
    for (const QChar c : text) {
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7f)
            return false;
    }
    return true;
}

void activate(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    if (X11 *x11 = X11::get()) {
        x11->activate(idOf(window));
        return;
    }
    window->raise();
    window->activateWindow();
}

} // namespace Foreground

namespace Foreground {

bool isFullScreen(WindowId window)
{
    X11 *x11 = X11::get();
    return x11 && x11->isFullScreen(window);
}

bool isOwn(WindowId window)
{
    return ownWindow(window) != nullptr;
}

bool canTellFullScreen()
{
    return X11::get() != nullptr;
}

} // namespace Foreground
