// How long the user has been away, from the first source that answers:
// GNOME's compositor on the session bus (a stand-in IdleMonitor on a private
// bus), then a Wayland compositor's idle notifications (a stand-in compositor
// on a socket in a runtime folder of the test's own). (The X screen saver
// extension is the real X server's; tests/virtual_desktop uses it.)

#include "FakeIdleCompositor.h"
#include "desktop/IdleTime.h"
#include "desktop/WaylandIdleNotify.h"
#include "support/PrivateSessionBus.h"
#include "support/TestClock.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <optional>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// GNOME's idle monitor as far as the program uses it.
class IdleMonitor : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.Mutter.IdleMonitor")

public:
    explicit IdleMonitor(quint64 idle) : m_idle(idle) {}

public Q_SLOTS:
    quint64 GetIdletime() const { return m_idle; }

private:
    quint64 m_idle;
};

// A socket that takes connections into its queue and never reads from them,
// as a compositor that has stopped answering.
class SilentListener
{
public:
    explicit SilentListener(const QString &path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray encodedPath = path.toLocal8Bit();
        if (encodedPath.size() >= qsizetype(sizeof address.sun_path))
            return;
        qstrcpy(address.sun_path, encodedPath.constData());
        m_socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (m_socket >= 0
            && (bind(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
                || listen(m_socket, 4) != 0)) {
            close(m_socket);
            m_socket = -1;
        }
    }
    ~SilentListener()
    {
        if (m_socket >= 0)
            close(m_socket);
    }
    Q_DISABLE_COPY_MOVE(SilentListener)

    bool isListening() const { return m_socket >= 0; }
    bool hasWaitingConnection() const
    {
        pollfd listening{m_socket, POLLIN, 0};
        return poll(&listening, 1, 0) == 1;
    }

private:
    int m_socket = -1;
};

// What listens where WAYLAND_DISPLAY points.
enum class Compositor { Nobody, NeverAnswers, SeatOnly, WithIdleNotifier };

const QString SocketName = QStringLiteral("wayland-0");
constexpr qint64 IdleTimeout = WaylandIdleNotify::NotificationTimeoutMSecs;

} // namespace

Q_DECLARE_METATYPE(IdleTime::Source)
Q_DECLARE_METATYPE(Compositor)

class TestIdleTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstSourceThatAnswers_data();
    void firstSourceThatAnswers();
    void compositorAnswers_data();
    void compositorAnswers();
    void idleTimeFollowsTheCompositor();
    void compositorGoingAway_data();
    void compositorGoingAway();

private:
    void nameWaylandDisplay(const QString &name) { qputenv("WAYLAND_DISPLAY", name.toLocal8Bit()); }

    // A runtime folder of the test's own for the compositor's socket, and no
    // WAYLAND_DISPLAY unless a test names one: the session the tests run in
    // never answers.
    std::unique_ptr<QTemporaryDir> m_runtimeFolder;
    QByteArray m_previousRuntimeFolder;
    std::optional<QByteArray> m_previousWaylandDisplay;
};

void TestIdleTime::init()
{
    m_runtimeFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtimeFolder->isValid());
    m_previousRuntimeFolder = qgetenv("XDG_RUNTIME_DIR");
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        m_previousWaylandDisplay = qgetenv("WAYLAND_DISPLAY");
    qputenv("XDG_RUNTIME_DIR", m_runtimeFolder->path().toLocal8Bit());
    qunsetenv("WAYLAND_DISPLAY");
}

void TestIdleTime::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_previousRuntimeFolder);
    if (m_previousWaylandDisplay)
        qputenv("WAYLAND_DISPLAY", *m_previousWaylandDisplay);
    else
        qunsetenv("WAYLAND_DISPLAY");
    m_previousWaylandDisplay.reset();
    m_runtimeFolder.reset();
}

void TestIdleTime::firstSourceThatAnswers_data()
{
    QTest::addColumn<bool>("serviceNamed");
    QTest::addColumn<bool>("monitorThere");
    QTest::addColumn<bool>("compositorNotifies");
    QTest::addColumn<IdleTime::Source>("source");
    QTest::addColumn<qint64>("idle");

    using Source = IdleTime::Source;
    QTest::newRow("the monitor answers") << true << true << false << Source::Mutter << qint64(754321);
    // The compositor owns the name but answers no question: no idle time
    // this time, and the alarm is not skipped for it.
    QTest::newRow("the name without the monitor") << true << false << false << Source::Mutter << qint64(-1);
    // Not GNOME, no Wayland compositor, and no X server (the offscreen
    // platform): nothing answers.
    QTest::newRow("no monitor on the bus") << false << false << false << Source::None << qint64(-1);
    // GNOME's own count wins over anything else its session offers.
    QTest::newRow("the monitor before the compositor's notifications")
        << true << true << true << Source::Mutter << qint64(754321);
    // Another compositor: the user has been idle for less than the
    // notification's timeout.
    QTest::newRow("the compositor's notifications without the monitor")
        << false << false << true << Source::WaylandIdleNotify << qint64(0);
}

void TestIdleTime::firstSourceThatAnswers()
{
    QFETCH(bool, serviceNamed);
    QFETCH(bool, monitorThere);
    QFETCH(bool, compositorNotifies);
    QFETCH(IdleTime::Source, source);
    QFETCH(qint64, idle);

    PrivateSessionBus bus;
    if (!bus.isRunning())
        QSKIP("dbus-daemon cannot be started here");

    std::optional<FakeIdleCompositor> compositor;
    if (compositorNotifies) {
        compositor.emplace(SocketName, FakeIdleCompositor::Globals::SeatAndIdleNotifier);
        QVERIFY(compositor->isRunning());
        nameWaylandDisplay(SocketName);
    }

    // The monitor answers from a thread of its own, as the compositor would
    // from its own process, while the program waits for the answer.
    IdleMonitor monitor(quint64(idle < 0 ? 0 : idle));
    QThread serviceThread;
    serviceThread.start();
    const auto stopService = qScopeGuard([&serviceThread] {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        serviceThread.quit();
        serviceThread.wait();
    });
    monitor.moveToThread(&serviceThread);
    QDBusConnection service = bus.connection(QStringLiteral("service"));
    if (serviceNamed)
        QVERIFY(service.registerService(QStringLiteral("org.gnome.Mutter.IdleMonitor")));
    if (monitorThere)
        QVERIFY(service.registerObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"), &monitor,
                                       QDBusConnection::ExportAllSlots));

    {
        IdleTime idleTime(bus.connection(QStringLiteral("program")), nullptr);
        QCOMPARE(idleTime.source(), source);
        QCOMPARE(idleTime.isAvailable(), source != IdleTime::Source::None);
        QCOMPARE(idleTime.idleMSecs(), idle);
        // A compositor whose notifications are not used is not kept
        // connected.
        if (compositor)
            QTRY_COMPARE(compositor->clientCount(), source == IdleTime::Source::WaylandIdleNotify ? 1 : 0);
    }
    service.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
}

void TestIdleTime::compositorAnswers_data()
{
    QTest::addColumn<Compositor>("compositor");
    QTest::addColumn<bool>("displayNamed");
    QTest::addColumn<bool>("available");

    // The compositor's socket has libwayland's default name, where a
    // connection to "no name" would go.
    QTest::newRow("WAYLAND_DISPLAY not set") << Compositor::WithIdleNotifier << false << false;
    QTest::newRow("nobody at the socket") << Compositor::Nobody << true << false;
    // Something accepts the connection and never answers: not available
    // after a short wait, rather than a program that waits for ever.
    QTest::newRow("a compositor that never answers") << Compositor::NeverAnswers << true << false;
    QTest::newRow("a compositor without the notifier") << Compositor::SeatOnly << true << false;
    QTest::newRow("a compositor with the notifier") << Compositor::WithIdleNotifier << true << true;
}

void TestIdleTime::compositorAnswers()
{
    QFETCH(Compositor, compositor);
    QFETCH(bool, displayNamed);
    QFETCH(bool, available);

    std::optional<FakeIdleCompositor> fakeCompositor;
    std::optional<SilentListener> silentListener;
    switch (compositor) {
    case Compositor::Nobody:
        break;
    case Compositor::NeverAnswers:
        silentListener.emplace(QDir(m_runtimeFolder->path()).filePath(SocketName));
        QVERIFY(silentListener->isListening());
        break;
    case Compositor::SeatOnly:
    case Compositor::WithIdleNotifier:
        fakeCompositor.emplace(SocketName, compositor == Compositor::SeatOnly
                                               ? FakeIdleCompositor::Globals::SeatOnly
                                               : FakeIdleCompositor::Globals::SeatAndIdleNotifier);
        QVERIFY(fakeCompositor->isRunning());
        break;
    }
    if (displayNamed)
        nameWaylandDisplay(SocketName);

    IdleTime idleTime;
    QCOMPARE(idleTime.isAvailable(), available);
    QCOMPARE(idleTime.source(), available ? IdleTime::Source::WaylandIdleNotify : IdleTime::Source::None);
    QCOMPARE(idleTime.idleMSecs(), available ? 0 : -1);
    if (compositor == Compositor::NeverAnswers)
        QVERIFY2(silentListener->hasWaitingConnection(), "the program did not connect to the silent listener");
    if (available) {
        // The timeout asked for is the one the idle time adds.
        QTRY_COMPARE(fakeCompositor->notificationCount(), 1);
        QCOMPARE(fakeCompositor->lastTimeoutMSecs(), WaylandIdleNotify::NotificationTimeoutMSecs);
    }
}

void TestIdleTime::idleTimeFollowsTheCompositor()
{
    TestClock::Scope clock(QDateTime(QDate(2024, 3, 4), QTime(11, 0)));
    FakeIdleCompositor compositor(SocketName, FakeIdleCompositor::Globals::SeatAndIdleNotifier);
    QVERIFY(compositor.isRunning());
    nameWaylandDisplay(SocketName);

    IdleTime idleTime;
    QCOMPARE(idleTime.source(), IdleTime::Source::WaylandIdleNotify);
    QTRY_COMPARE(compositor.notificationCount(), 1);
    // Time passing alone says nothing: only the compositor knows of input.
    TestClock::advanceSecs(30);
    QCOMPARE(idleTime.idleMSecs(), qint64(0));

    // Idle for the notification's timeout when it comes, and from then on
    // as long as the program's clock runs.
    compositor.sendIdled();
    QTRY_COMPARE(idleTime.idleMSecs(), IdleTimeout);
    TestClock::advanceSecs(90);
    QCOMPARE(idleTime.idleMSecs(), IdleTimeout + 90 * 1000);

    compositor.sendResumed();
    QTRY_COMPARE(idleTime.idleMSecs(), qint64(0));
    TestClock::advanceSecs(600);
    QCOMPARE(idleTime.idleMSecs(), qint64(0));

    // The next pause counts from its own start.
    compositor.sendIdled();
    QTRY_COMPARE(idleTime.idleMSecs(), IdleTimeout);
    TestClock::advanceSecs(2);
    QCOMPARE(idleTime.idleMSecs(), IdleTimeout + 2000);
}

void TestIdleTime::compositorGoingAway_data()
{
    QTest::addColumn<bool>("userIdle");
    QTest::addColumn<bool>("protocolError");

    QTest::newRow("the compositor ends while the user is away") << true << false;
    QTest::newRow("the compositor ends while the user is at the desk") << false << false;
    QTest::newRow("the compositor ends the connection for an error") << true << true;
}

void TestIdleTime::compositorGoingAway()
{
    QFETCH(bool, userIdle);
    QFETCH(bool, protocolError);

    TestClock::Scope clock(QDateTime(QDate(2024, 3, 4), QTime(11, 0)));
    FakeIdleCompositor compositor(SocketName, FakeIdleCompositor::Globals::SeatAndIdleNotifier);
    QVERIFY(compositor.isRunning());
    nameWaylandDisplay(SocketName);

    IdleTime idleTime;
    QCOMPARE(idleTime.source(), IdleTime::Source::WaylandIdleNotify);
    QTRY_COMPARE(compositor.notificationCount(), 1);
    if (userIdle) {
        compositor.sendIdled();
        QTRY_COMPARE(idleTime.idleMSecs(), IdleTimeout);
    }
    if (protocolError)
        compositor.postError();
    else
        compositor.stop();

    QTRY_COMPARE(idleTime.idleMSecs(), qint64(-1));
    QVERIFY(!idleTime.isAvailable());
    QCOMPARE(idleTime.source(), IdleTime::Source::None);
    // The event loop goes on with the connection gone.
    TestClock::advanceSecs(60);
    QCoreApplication::processEvents();
    QCOMPARE(idleTime.idleMSecs(), qint64(-1));
}

QTEST_MAIN(TestIdleTime)
#include "tst_idletime.moc"
