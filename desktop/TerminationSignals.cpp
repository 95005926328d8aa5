#include "TerminationSignals.h"

#include <QAbstractEventDispatcher>
#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
constexpr int HandledSignals[] = {SIGTERM, SIGINT, SIGHUP};
int pipeFds[2] = {-1, -1};
volatile sig_atomic_t endAtOnce = 0;
// Set while the GUI thread's event dispatcher waits for events: a byte
// written to the pipe then wakes it at once.
volatile sig_atomic_t waitingForEvents = 0;

void onSignal(int signalNumber)
{
    // Only async-signal-safe calls in here.
    const int savedErrno = errno;
    if (endAtOnce && !waitingForEvents) {
        // The default action, taken when this handler returns and the signal
        // is unblocked: the process ends as killed by the signal, which is
        // what the sender expects of a program that has nothing to save.
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        ::sigaction(signalNumber, &action, nullptr);
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const char byte = char(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[0], &byte, 1);
    errno = savedErrno;
}
#endif

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    Q_ASSERT(pipeFds[0] < 0);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeFds) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    // Neither end may block: the handler must never wait, and the reader
    // drains the pipe until it is empty.
    for (int fd : pipeFds)
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeFds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [] { waitingForEvents = 1; });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [] { waitingForEvents = 0; });
    }

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals()
{
#ifdef Q_OS_UNIX
    endAtOnce = 0;
    waitingForEvents = 0;
    if (pipeFds[0] < 0)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : HandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    delete m_notifier;
    m_notifier = nullptr;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
#endif
}

void TerminationSignals::setHandling(Handling handling)
{
#ifdef Q_OS_UNIX
    endAtOnce = handling == Handling::EndAtOnce ? 1 : 0;
#else
    Q_UNUSED(handling);
#endif
}

TerminationSignals::Handling TerminationSignals::handling() const
{
#ifdef Q_OS_UNIX
    return endAtOnce ? Handling::EndAtOnce : Handling::Deliver;
#else
    return Handling::Deliver;
#endif
}

void TerminationSignals::readSignal()
{
#ifdef Q_OS_UNIX
    char byte = 0;
    while (::read(pipeFds[1], &byte, 1) == 1) {
        m_received = true;
        Q_EMIT terminationRequested(int(byte));
    }
#endif
}
