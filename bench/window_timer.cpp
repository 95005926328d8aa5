// Times a program's windows from outside, as a user sees them, for bench/run.sh:
//
//   bench_window_timer run PROGRAM [ARGS...]
//       starts PROGRAM and prints, one line each as they happen:
//         "pid <pid>"           at once
//         "window <ms>"         its first window the window manager shows
//                               (managed and viewable), in ms from the start
//         "exit <ns> <status>"  when it has ended: the wall-clock time
//                               (CLOCK_REALTIME, ns) and its exit status
//   bench_window_timer wait PID REGEX SINCE_NS [TIMEOUT_S]
//       waits until PID shows a window whose title matches REGEX and prints
//       the ms from SINCE_NS (CLOCK_REALTIME) to then; status 1 on timeout.
//
// Windows are looked for in the window manager's client list every 2 ms; the
// polls are cheap round trips to the X server and add nothing to the program.

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

int64_t realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

std::vector<uint8_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    std::vector<uint8_t> bytes;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, type, 0, 1 << 16), nullptr);
    if (reply) {
        const auto *data = static_cast<const uint8_t *>(xcb_get_property_value(reply));
        bytes.assign(data, data + xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return bytes;
}

struct Display
{
    xcb_connection_t *connection = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0, wmPid = 0, wmName = 0, utf8 = 0;

    bool open()
    {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection))
            return false;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        clientList = atom(connection, "_NET_CLIENT_LIST");
        wmPid = atom(connection, "_NET_WM_PID");
        wmName = atom(connection, "_NET_WM_NAME");
        utf8 = atom(connection, "UTF8_STRING");
        return true;
    }

    // A viewable window the window manager manages, of this process, whose
    // title matches (any title when no pattern is given).
    bool shows(pid_t pid, const std::regex *title)
    {
        const std::vector<uint8_t> list = property(connection, root, clientList, XCB_ATOM_WINDOW);
        for (size_t at = 0; at + 4 <= list.size(); at += 4) {
            xcb_window_t window;
            std::memcpy(&window, list.data() + at, 4);
            const std::vector<uint8_t> owner = property(connection, window, wmPid, XCB_ATOM_CARDINAL);
            uint32_t ownerPid = 0;
            if (owner.size() < 4 || (std::memcpy(&ownerPid, owner.data(), 4), pid_t(ownerPid) != pid))
                continue;
            xcb_get_window_attributes_reply_t *attributes = xcb_get_window_attributes_reply(
                connection, xcb_get_window_attributes(connection, window), nullptr);
            const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!viewable)
                continue;
            if (!title)
                return true;
            const std::vector<uint8_t> name = property(connection, window, wmName, utf8);
            if (std::regex_search(std::string(name.begin(), name.end()), *title))
                return true;
        }
        return false;
    }
};

void pause2ms() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

int run(char **program)
{
    Display display;
    if (!display.open()) {
        std::fprintf(stderr, "bench_window_timer: no X display\n");
        return 2;
    }
    const int64_t start = realtimeNs();
    const pid_t child = fork();
    if (child == 0) {
        execvp(program[0], program);
        std::perror(program[0]);
        _exit(127);
    }
    std::printf("pid %d\n", int(child));
    std::fflush(stdout);
    int status = 0;
    bool shown = false;
    for (;;) {
        const pid_t ended = waitpid(child, &status, shown ? 0 : WNOHANG);
        if (ended == child)
            break;
        if (!shown && display.shows(child, nullptr)) {
            shown = true;
            std::printf("window %.1f\n", (realtimeNs() - start) / 1e6);
            std::fflush(stdout);
            continue;
        }
        pause2ms();
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("exit %lld %d\n", (long long)realtimeNs(), code);
    return 0;
}

int wait(pid_t pid, const char *pattern, int64_t since, int timeoutSeconds)
{
    Display display;
    if (!display.open())
        return 2;
    const std::regex title(pattern, std::regex::extended);
    const int64_t deadline = realtimeNs() + int64_t(timeoutSeconds) * 1000000000;
    while (realtimeNs() < deadline) {
        if (display.shows(pid, &title)) {
            std::printf("%.1f\n", (realtimeNs() - since) / 1e6);
            return 0;
        }
        pause2ms();
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "run") == 0)
        return run(argv + 2);
    if ((argc == 5 || argc == 6) && std::strcmp(argv[1], "wait") == 0)
        return wait(pid_t(std::atoi(argv[2])), argv[3], std::atoll(argv[4]), argc == 6 ? std::atoi(argv[5]) : 30);
    std::fprintf(stderr, "usage: bench_window_timer run PROGRAM [ARGS...]\n"
                         "       bench_window_timer wait PID REGEX SINCE_NS [TIMEOUT_S]\n");
    return 2;
}
