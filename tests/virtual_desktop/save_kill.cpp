// Ends the program as a session does and follows its save of the settings
// file from outside, for settings_killed_saving.sh:
//
//   save_kill watch PID FILE
//       Sends SIGTERM to PID and follows its end: when it first has a new
//       file open for writing in FILE's folder (the save begins: the new
//       file is being written), when FILE is replaced, and when it has
//       ended. Prints the three times in microseconds after the signal (-1
//       for what was not seen).
//   save_kill kill-in-save PID FILE MICROSECONDS
//       Sends SIGTERM to PID and SIGKILL that many microseconds after the
//       save was seen to begin: aimed at the save however long the program
//       took to come to it. Prints how far it had come when the kill was
//       sent: "saving", "replaced" (the file was replaced, the program not
//       yet ended) or "ended".

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

long long microsecondsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
}

void sleepUntil(Clock::time_point moment)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
    timespec until{time_t(ns / 1000000000), long(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

int fail(const std::string &message)
{
    std::fprintf(stderr, "save_kill: %s\n", message.c_str());
    return 1;
}

std::string readWhole(const std::string &path)
{
    std::string bytes;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        size_t got;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
            bytes.append(chunk, got);
        std::fclose(file);
    }
    return bytes;
}

std::string folderOf(const std::string &file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// Whether the process is gone or only waits to be reaped.
bool ended(pid_t pid)
{
    const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty())
        return true;
    const size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z'
        || stat[close + 2] == 'X';
}

// Whether the process's descriptor is open for writing.
bool openForWriting(const std::string &fdinfo)
{
    const std::string info = readWhole(fdinfo);
    const size_t flags = info.find("flags:");
    if (flags == std::string::npos)
        return false;
    const long mode = std::strtol(info.c_str() + flags + 6, nullptr, 8);
    return (mode & O_ACCMODE) != O_RDONLY;
}

// The files the process has open for writing in the folder, each as its
// descriptor and what it leads to ("5 /folder/name", "7 /folder/#1234
// (deleted)" for a new file without a name yet). Reading the settings file
// again, as the end does to keep another program's change, is no save.
std::set<std::string> filesWrittenIn(pid_t pid, const std::string &folder)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::set<std::string> found;
    if (DIR *dir = opendir((proc + "/fd").c_str())) {
        while (const dirent *entry = readdir(dir)) {
            char target[PATH_MAX];
            const ssize_t length = readlink((proc + "/fd/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (length <= 0)
                continue;
            target[length] = '\0';
            if (std::strncmp(target, folder.c_str(), folder.size()) == 0 && target[folder.size()] == '/'
                && openForWriting(proc + "/fdinfo/" + entry->d_name)) {
                found.insert(std::string(entry->d_name) + " " + target);
            }
        }
        closedir(dir);
    }
    return found;
}

// The program's end as seen from outside, in microseconds after SIGTERM.
class EndFollower
{
public:
    EndFollower(pid_t pid, const std::string &file)
        : m_pid(pid), m_file(file), m_folder(folderOf(file))
    {
        struct stat before = {};
        stat(m_file.c_str(), &before);
        m_inode = before.st_ino;
        // What the program holds open in the folder all along (the lock
        // beside the settings file) says nothing of a save.
        m_openBefore = filesWrittenIn(m_pid, m_folder);
    }

    bool terminate()
    {
        m_start = Clock::now();
        return kill(m_pid, SIGTERM) == 0;
    }

    // Looks once; false when the program has ended.
    bool look()
    {
        if (ended(m_pid)) {
            if (endedAt < 0)
                endedAt = microsecondsSince(m_start);
            return false;
        }
        if (savingAt < 0 && writesAnotherFile())
            savingAt = microsecondsSince(m_start);
        struct stat now = {};
        if (replacedAt < 0 && stat(m_file.c_str(), &now) == 0 && now.st_ino != m_inode)
            replacedAt = microsecondsSince(m_start);
        return true;
    }

    Clock::time_point start() const { return m_start; }

    long long savingAt = -1;
    long long replacedAt = -1;
    long long endedAt = -1;

private:
    bool writesAnotherFile() const
    {
        const std::set<std::string> open = filesWrittenIn(m_pid, m_folder);
        return std::any_of(open.begin(), open.end(),
                           [this](const std::string &file) { return m_openBefore.count(file) == 0; });
    }

    pid_t m_pid;
    std::string m_file;
    std::string m_folder;
    ino_t m_inode = 0;
    std::set<std::string> m_openBefore;
    Clock::time_point m_start;
};

constexpr auto LookEvery = std::chrono::microseconds(200);

int watch(char **argv)
{
    const pid_t pid = pid_t(std::atol(argv[2]));
    EndFollower follower(pid, argv[3]);
    if (!follower.terminate())
        return fail("cannot signal " + std::to_string(pid));
    while (follower.look()) {
        if (microsecondsSince(follower.start()) > 60 * 1000000LL)
            return fail("the program has not ended 60 s after SIGTERM");
        sleepUntil(Clock::now() + LookEvery);
    }
    std::printf("%lld %lld %lld\n", (long long)follower.savingAt, (long long)follower.replacedAt,
                (long long)follower.endedAt);
    return 0;
}

int killInSave(char **argv)
{
    const pid_t pid = pid_t(std::atol(argv[2]));
    const auto delay = std::chrono::microseconds(std::atoll(argv[4]));
    EndFollower follower(pid, argv[3]);
    if (!follower.terminate())
        return fail("cannot signal " + std::to_string(pid));
    bool running = true;
    while ((running = follower.look()) && follower.savingAt < 0) {
        if (microsecondsSince(follower.start()) > 60 * 1000000LL)
            return fail("no save seen 60 s after SIGTERM");
        sleepUntil(Clock::now() + LookEvery);
    }
    const Clock::time_point moment = follower.start() + std::chrono::microseconds(follower.savingAt) + delay;
    while (running && Clock::now() + LookEvery < moment) {
        running = follower.look();
        sleepUntil(std::min(Clock::now() + LookEvery, moment));
    }
    sleepUntil(moment);
    if (running)
        running = follower.look();
    kill(pid, SIGKILL);
    std::printf("%s\n", !running ? "ended" : follower.replacedAt >= 0 ? "replaced" : "saving");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "watch" && argc == 4)
        return watch(argv);
    if (command == "kill-in-save" && argc == 5)
        return killInSave(argv);
    std::fprintf(stderr, "usage: save_kill watch PID FILE | save_kill kill-in-save PID FILE MICROSECONDS\n");
    return 2;
}
