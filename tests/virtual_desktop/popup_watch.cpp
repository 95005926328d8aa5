// Logs every showing of a program's alarm pop-up, for allday_accelerated.sh:
//
//   popup_watch PID CLOCK_WINDOW TITLE
//
// Prints one line each time the window manager takes on a window of PID
// titled TITLE (the window is shown): "shown <ms> <clock window's title>",
// where ms counts real time from the watcher's start; "hidden <ms>" when the
// program unmaps it again (it was closed); and "title <ms> <title>" each time
// the title of the clock window (hexadecimal or decimal id) changes. The
// lines come in the order in which the X server saw these things happen; a
// title is read when its line is printed, and may be newer by then.
// Runs until PID has ended (or the display goes).
//
// Polling the window list could miss a pop-up that comes and goes between
// two polls. The window manager moves a window it takes on from the root
// window into a frame of its own; the X server queues these events for
// whoever follows the root window, and loses none. A window once shown is followed itself for its unmapping.

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

std::string textProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    std::string text;
    xcb_get_property_reply_t *reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 1024), nullptr);
    if (reply) {
        text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    size_t(xcb_get_property_value_length(reply)));
        std::free(reply);
    }
    return text;
}

uint32_t cardinalProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name)
{
    uint32_t value = 0;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    if (reply) {
        if (xcb_get_property_value_length(reply) >= 4)
            std::memcpy(&value, xcb_get_property_value(reply), 4);
        std::free(reply);
    }
    return value;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: popup_watch PID CLOCK_WINDOW TITLE\n");
        return 2;
    }
    const uint32_t pid = uint32_t(std::strtoul(argv[1], nullptr, 10));
    const xcb_window_t clock = xcb_window_t(std::strtoul(argv[2], nullptr, 0));
    const std::string title = argv[3];
    const auto start = std::chrono::steady_clock::now();
    auto ms = [&] {
        return (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    };

    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "popup_watch: no display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t wmPid = atom(connection, "_NET_WM_PID");
    const xcb_atom_t wmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");

    const uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &rootMask);
    const uint32_t clockMask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, clock, XCB_CW_EVENT_MASK, &clockMask);
    xcb_flush(connection);
    std::printf("watching %lld\n", ms());
    std::fflush(stdout);

    std::vector<xcb_window_t> popups;
    while (kill(pid_t(pid), 0) == 0) {
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        poll(&descriptor, 1, 200);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_REPARENT_NOTIFY) {
                const auto *moved = reinterpret_cast<xcb_reparent_notify_event_t *>(event);
                // Seen through the root: the window leaves it for a frame when
                // the window manager takes it on.
                if (moved->event == root && moved->parent != root
                    && cardinalProperty(connection, moved->window, wmPid) == pid
                    && textProperty(connection, moved->window, wmName, utf8) == title) {
                    std::printf("shown %lld %s\n", ms(), textProperty(connection, clock, wmName, utf8).c_str());
                    if (std::find(popups.begin(), popups.end(), moved->window) == popups.end()) {
                        popups.push_back(moved->window);
                        // Its own structure events from now on: the program
                        // unmaps it when it closes.
                        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                        xcb_change_window_attributes(connection, moved->window, XCB_CW_EVENT_MASK, &mask);
                        // Closed already, before that took effect: no event
                        // will say so.
                        xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                            connection, xcb_get_window_attributes(connection, moved->window), nullptr);
                        if (attributes && attributes->map_state == XCB_MAP_STATE_UNMAPPED)
                            std::printf("hidden %lld\n", ms());
                        std::free(attributes);
                    }
                }
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *changed = reinterpret_cast<xcb_property_notify_event_t *>(event);
                if (changed->window == clock && changed->atom == wmName)
                    std::printf("title %lld %s\n", ms(), textProperty(connection, clock, wmName, utf8).c_str());
            } else if (type == XCB_UNMAP_NOTIFY) {
                const auto *unmapped = reinterpret_cast<xcb_unmap_notify_event_t *>(event);
                if (unmapped->event == unmapped->window
                    && std::find(popups.begin(), popups.end(), unmapped->window) != popups.end())
                    std::printf("hidden %lld\n", ms());
            }
            std::free(event);
        }
        std::fflush(stdout);
        if (xcb_connection_has_error(connection))
            break;
    }
    xcb_disconnect(connection);
    return 0;
}
