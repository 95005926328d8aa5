#include "desktop/DoNotDisturbWatch.h"
#include "desktop/ScreenLockWatch.h"
#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Which state of which service a case watches.
enum class Source {
    Notifications,      // the notification server's Inhibited property
    ScreenSaver,        // the screen saver's GetActive, at /org/freedesktop/ScreenSaver
    ScreenSaverOldPath, // the same at /ScreenSaver, where older desktops put it
    LoginById,          // logind's LockedHint, the session named in XDG_SESSION_ID
    LoginByProcess,     // the same, the session found by the process (no XDG_SESSION_ID)
    LoginStaleId,       // the same, XDG_SESSION_ID naming no session: found by the process
};

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString NotificationsInterface = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString LoginSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString SessionId = QStringLiteral("c7");
const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c7");

// How often a watcher asks a service that sends no signals, here: often
// enough that a fraction of a second shows any polling many times over.
constexpr auto PollInterval = 10ms;
// How long a test lets the event loop run to see that nothing happens: a
// watcher that polled would have asked twenty times meanwhile.
constexpr int QuietMs = int(20 * PollInterval.count());
constexpr int TimeoutMs = 15000;

bool onSystemBus(Source source)
{
    return source == Source::LoginById || source == Source::LoginByProcess || source == Source::LoginStaleId;
}

// A stand-in for the desktop's service on a bus of the test's own: answers
// the calls a watcher makes as the real service does, counts them, and
// announces a change with the real service's signal. Qt hands it the calls
// on its D-Bus thread.
class FakeService : public QDBusVirtualObject
{
public:
    FakeService(Source source, const QDBusConnection &bus)
        : m_source(source)
        , m_bus(bus)
    {
        m_bus.registerVirtualObject(QStringLiteral("/"), this, QDBusConnection::SubPath);
    }
    ~FakeService() override { m_bus.unregisterObject(QStringLiteral("/"), QDBusConnection::UnregisterTree); }

    QString serviceName() const
    {
        switch (m_source) {
        case Source::Notifications:
            return QStringLiteral("org.freedesktop.Notifications");
        case Source::ScreenSaver:
        case Source::ScreenSaverOldPath:
            return QStringLiteral("org.freedesktop.ScreenSaver");
        default:
            return QStringLiteral("org.freedesktop.login1");
        }
    }

    bool appear() { return m_bus.registerService(serviceName()); }
    bool disappear() { return m_bus.unregisterService(serviceName()); }
    QString uniqueName() const { return m_bus.baseService(); }

    // Sets the state, and announces it where `announce`.
    void setValue(bool value, bool announce)
    {
        m_value = value;
        if (announce)
            m_bus.send(changeSignal(value));
    }
    // A service that lacks the state: a notification server from before
    // the property, a screen saver without GetActive, an old logind.
    void removeState() { m_hasState = false; }

    // The signal the real service sends when the state changes.
    QDBusMessage changeSignal(bool value) const
    {
        switch (m_source) {
        case Source::Notifications:
            return QDBusMessage::createSignal(NotificationsPath, PropertiesInterface, QStringLiteral("PropertiesChanged"))
                   << NotificationsInterface << QVariantMap{{QStringLiteral("Inhibited"), value}} << QStringList();
        case Source::ScreenSaver:
        case Source::ScreenSaverOldPath:
            return QDBusMessage::createSignal(screenSaverPath(), ScreenSaverInterface, QStringLiteral("ActiveChanged"))
                   << value;
        default:
            return QDBusMessage::createSignal(SessionPath, PropertiesInterface, QStringLiteral("PropertiesChanged"))
                   << LoginSessionInterface << QVariantMap{{QStringLiteral("LockedHint"), value}} << QStringList();
        }
    }

    // What the service says of its objects when asked (Introspect); by
    // default nothing.
    void describe(const QString &introspection)
    {
        const QMutexLocker lock(&m_mutex);
        m_introspection = introspection;
    }

    // Calls that read the state, calls of any kind, and descriptions
    // (Introspect) given, each counted once its answer is sent.
    int reads() const { return m_reads; }
    int calls() const { return m_calls; }
    int descriptionsGiven() const { return m_descriptionsGiven; }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        ++m_calls;
        connection.send(answer(message));
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable"))
            ++m_descriptionsGiven;
        return true;
    }

private:
    QString screenSaverPath() const
    {
        return m_source == Source::ScreenSaverOldPath ? QStringLiteral("/ScreenSaver")
                                                      : QStringLiteral("/org/freedesktop/ScreenSaver");
    }

    bool isPropertyGet(const QDBusMessage &message, const QString &path, const QString &interface,
                       const QString &property) const
    {
        const QVariantList arguments = message.arguments();
        return message.path() == path && message.interface() == PropertiesInterface
               && message.member() == QLatin1String("Get") && arguments.size() == 2
               && arguments.at(0).toString() == interface && arguments.at(1).toString() == property;
    }

    QDBusMessage readState(const QDBusMessage &message, bool asVariant, const char *missingError)
    {
        ++m_reads;
        if (!m_hasState)
            return message.createErrorReply(QString::fromLatin1(missingError), QStringLiteral("No such state"));
        const bool value = m_value;
        return message.createReply(asVariant ? QVariant::fromValue(QDBusVariant(value)) : QVariant(value));
    }

    QDBusMessage answer(const QDBusMessage &message)
    {
        const QVariantList arguments = message.arguments();
        if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
            const QMutexLocker lock(&m_mutex);
            if (!m_introspection.isEmpty())
                return message.createReply(m_introspection);
        }
        switch (m_source) {
        case Source::Notifications:
            if (isPropertyGet(message, NotificationsPath, NotificationsInterface, QStringLiteral("Inhibited")))
                return readState(message, true, "org.freedesktop.DBus.Error.UnknownProperty");
            break;
        case Source::ScreenSaver:
        case Source::ScreenSaverOldPath:
            if (message.path() != screenSaverPath())
                return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                                QStringLiteral("No such object"));
            if (message.interface() == ScreenSaverInterface && message.member() == QLatin1String("GetActive"))
                return readState(message, false, "org.freedesktop.DBus.Error.UnknownMethod");
            break;
        default:
            if (message.path() == LoginPath && message.interface() == LoginManagerInterface) {
                if (message.member() == QLatin1String("GetSession")) {
                    if (arguments.value(0).toString() == SessionId)
                        return message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)));
                    return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSuchSession"),
                                                    QStringLiteral("No such session"));
                }
                // A program started outside the session (by the user's
                // service manager) is in none.
                if (message.member() == QLatin1String("GetSessionByPID")) {
                    if (m_source != Source::LoginById
                        && arguments.value(0).toUInt() == uint(QCoreApplication::applicationPid()))
                        return message.createReply(QVariant::fromValue(QDBusObjectPath(SessionPath)));
                    return message.createErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                                                    QStringLiteral("No session for this process"));
                }
            }
            if (isPropertyGet(message, SessionPath, LoginSessionInterface, QStringLiteral("LockedHint")))
                return readState(message, true, "org.freedesktop.DBus.Error.UnknownProperty");
            break;
        }
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                        QStringLiteral("No such method"));
    }

    const Source m_source;
    QDBusConnection m_bus;
    std::atomic<bool> m_value{false};
    std::atomic<bool> m_hasState{true};
    std::atomic<int> m_reads{0};
    std::atomic<int> m_calls{0};
    std::atomic<int> m_descriptionsGiven{0};
    QMutex m_mutex;
    QString m_introspection;
};

// Has the event loop take in every message the bus had passed to the
// connection before now: the bus answers a call after everything it sent
// the caller earlier, and Qt posts those messages before the answer.
void takeInEverythingSent(const QDBusConnection &connection)
{
    connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                   QStringLiteral("/org/freedesktop/DBus"),
                                                   QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));
    QCoreApplication::processEvents();
}

// Every method call on a bus, as dbus-monitor reports them.
class BusMonitor
{
public:
    explicit BusMonitor(PrivateBus &bus)
        : m_probe(bus.connect(QStringLiteral("monitor probe")))
    {
        m_process.start(QStringLiteral("dbus-monitor"),
                        {QStringLiteral("--address"), bus.address(), QStringLiteral("--profile")});
    }
    ~BusMonitor()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(BusMonitor)

    // Whether the monitor reports calls: the probe calls until it sees one.
    bool waitUntilWatching()
    {
        if (!m_process.waitForStarted())
            return false;
        QDeadlineTimer deadline(TimeoutMs);
        while (!deadline.hasExpired()) {
            if (sawMarkerFrom(m_probe, 100))
                return true;
        }
        return false;
    }

    // The calls the connection has made so far, other than pings. A marker
    // it sends now is reported after all of them.
    int callsFrom(const QDBusConnection &connection)
    {
        return sawMarkerFrom(connection, TimeoutMs) ? m_calls.value(connection.baseService()) : -1;
    }

private:
    // Sends a ping with a path of its own and reads the monitor's report up
    // to it.
    bool sawMarkerFrom(const QDBusConnection &connection, int timeoutMs)
    {
        const QString marker = QStringLiteral("/marker/%1").arg(++m_markers);
        connection.call(QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), marker,
                                                       QStringLiteral("org.freedesktop.DBus.Peer"),
                                                       QStringLiteral("Ping")));
        QDeadlineTimer deadline(timeoutMs);
        while (!m_seenMarkers.contains(marker)) {
            if (deadline.hasExpired())
                return false;
            m_process.waitForReadyRead(50);
            readReport();
        }
        return true;
    }

    void readReport()
    {
        // "mc <time> <serial> <sender> <destination> <path> <interface> <member>"
        while (m_process.canReadLine()) {
            const QList<QByteArray> fields = m_process.readLine().trimmed().split('\t');
            if (fields.size() < 8 || fields.at(0) != "mc")
                continue;
            if (fields.at(6) == "org.freedesktop.DBus.Peer" && fields.at(7) == "Ping")
                m_seenMarkers.insert(QString::fromUtf8(fields.at(5)));
            else
                ++m_calls[QString::fromUtf8(fields.at(3))];
        }
    }

    QDBusConnection m_probe;
    QProcess m_process;
    QHash<QString, int> m_calls;
    QSet<QString> m_seenMarkers;
    int m_markers = 0;
};

// Counts the signals a connection receives.
class SignalCounter : public QObject
{
    Q_OBJECT

public:
    int count() const { return m_count; }

public Q_SLOTS:
    void seen(const QDBusMessage &) { ++m_count; }

private:
    int m_count = 0;
};

// The watcher that follows a source: DoNotDisturbWatch for the notification
// server, ScreenLockWatch for the others; its state and every change of it.
class WatchUnderTest
{
public:
    WatchUnderTest(Source source, const QDBusConnection &sessionBus, const QDBusConnection &systemBus)
    {
        if (source == Source::Notifications) {
            auto *watch = new DoNotDisturbWatch(sessionBus, nullptr);
            watch->setPollInterval(PollInterval);
            m_spy = std::make_unique<QSignalSpy>(watch, &DoNotDisturbWatch::inhibitedChanged);
            m_available = [watch] { return watch->isAvailable(); };
            m_state = [watch] { return watch->isInhibited(); };
            m_watch.reset(watch);
        } else {
            auto *watch = new ScreenLockWatch(sessionBus, systemBus, nullptr);
            watch->setPollInterval(PollInterval);
            m_spy = std::make_unique<QSignalSpy>(watch, &ScreenLockWatch::lockedChanged);
            m_available = [watch] { return watch->isAvailable(); };
            m_state = [watch] { return watch->isLocked(); };
            m_watch.reset(watch);
        }
    }

    bool isAvailable() const { return m_available(); }
    bool state() const { return m_state(); }
    // The values the change signal carried, in order.
    QList<bool> changes() const
    {
        QList<bool> values;
        for (const QList<QVariant> &arguments : *m_spy)
            values << arguments.at(0).toBool();
        return values;
    }

private:
    std::unique_ptr<QObject> m_watch;
    std::unique_ptr<QSignalSpy> m_spy;
    std::function<bool()> m_available;
    std::function<bool()> m_state;
};

// XDG_SESSION_ID as the case has it (naming the fake logind's session, one
// it does not know, or unset), and as it was once the case ends.
class SessionIdVariable
{
public:
    explicit SessionIdVariable(Source source)
        : m_wasSet(qEnvironmentVariableIsSet("XDG_SESSION_ID"))
        , m_previous(qgetenv("XDG_SESSION_ID"))
    {
        if (source == Source::LoginById)
            qputenv("XDG_SESSION_ID", SessionId.toUtf8());
        else if (source == Source::LoginStaleId)
            qputenv("XDG_SESSION_ID", "c99");
        else
            qunsetenv("XDG_SESSION_ID");
    }
    ~SessionIdVariable()
    {
        if (m_wasSet)
            qputenv("XDG_SESSION_ID", m_previous);
        else
            qunsetenv("XDG_SESSION_ID");
    }
    Q_DISABLE_COPY_MOVE(SessionIdVariable)

private:
    bool m_wasSet;
    QByteArray m_previous;
};

// Two buses of the test's own standing in for the session and system buses,
// the fake service of the case on the one it belongs to, and the watcher,
// each with connections of their own.
class Scene
{
public:
    explicit Scene(Source source)
        : m_sessionId(source)
        , m_source(source)
        , m_serviceBus(onSystemBus(source) ? &m_system : &m_session)
        , service(source, m_serviceBus->connect(QStringLiteral("service")))
    {
    }

    bool isRunning() const { return m_session.isRunning() && m_system.isRunning(); }
    PrivateBus &serviceBus() { return *m_serviceBus; }
    // The watcher's connection to the bus the service is on.
    QDBusConnection watchConnection() { return m_serviceBus->connect(QStringLiteral("watch")); }

    WatchUnderTest &startWatch()
    {
        m_watch = std::make_unique<WatchUnderTest>(m_source, m_session.connect(QStringLiteral("watch")),
                                                   m_system.connect(QStringLiteral("watch")));
        return *m_watch;
    }

private:
    SessionIdVariable m_sessionId;
    Source m_source;
    PrivateBus m_session;
    PrivateBus m_system;
    PrivateBus *m_serviceBus;

public:
    FakeService service;

private:
    std::unique_ptr<WatchUnderTest> m_watch;
};

} // namespace

Q_DECLARE_METATYPE(Source)

// The do-not-disturb and screen-lock watchers against stand-ins for the
// notification server, the screen saver and logind on private buses.
class tst_BusStateWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void readsStateAtStart_data() { addSources(); }
    void readsStateAtStart();
    void followsChangeSignals_data() { addSources(); }
    void followsChangeSignals();
    void followsServiceComingAndGoing_data() { addSources(); }
    void followsServiceComingAndGoing();
    void ignoresSignalsFromOthers_data() { addSources(); }
    void ignoresSignalsFromOthers();
    void pollsSilentServiceUntilItSignals_data() { addSources(); }
    void pollsSilentServiceUntilItSignals();
    void declaredSignalsAreTrusted_data();
    void declaredSignalsAreTrusted();
    void serviceWithoutStateIsUnavailable_data() { addSources(); }
    void serviceWithoutStateIsUnavailable();
    void noServiceMeansNoCalls();
    void lockedByEitherSource_data();
    void lockedByEitherSource();

private:
    static void addSources();

    QTemporaryDir m_emptyDataFolder;
};

void tst_BusStateWatch::initTestCase()
{
    // GNOME's banner setting is the other source of do not disturb: here
    // there is none, whatever this machine has installed.
    QVERIFY(m_emptyDataFolder.isValid());
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_emptyDataFolder.path()));
    qunsetenv("GSETTINGS_SCHEMA_DIR");
    qputenv("GSETTINGS_BACKEND", "memory");
}

void tst_BusStateWatch::addSources()
{
    QTest::addColumn<Source>("source");
    QTest::newRow("notification server") << Source::Notifications;
    QTest::newRow("screen saver") << Source::ScreenSaver;
    QTest::newRow("screen saver, old path") << Source::ScreenSaverOldPath;
    QTest::newRow("logind, session by id") << Source::LoginById;
    QTest::newRow("logind, session by process") << Source::LoginByProcess;
    QTest::newRow("logind, stale session id") << Source::LoginStaleId;
}

// Waits for the condition, looking every few milliseconds (QTRY_VERIFY looks
// every 50, which the many short waits here would add up).
#define WAIT_UNTIL(condition) QVERIFY2(QTest::qWaitFor([&] { return bool(condition); }, TimeoutMs), #condition)

#define START_SCENE(scene, source)                                                                                     \
    Scene scene(source);                                                                                               \
    if (!scene.isRunning())                                                                                            \
        QSKIP("dbus-daemon cannot be started here");

void tst_BusStateWatch::readsStateAtStart()
{
    QFETCH(Source, source);
    for (const bool value : {false, true}) {
        START_SCENE(scene, source);
        scene.service.setValue(value, false);
        QVERIFY(scene.service.appear());
        WatchUnderTest &watch = scene.startWatch();
        WAIT_UNTIL(watch.isAvailable());
        QCOMPARE(watch.state(), value);
        QCOMPARE(watch.changes(), value ? QList<bool>{true} : QList<bool>{});
    }
}

void tst_BusStateWatch::followsChangeSignals()
{
    QFETCH(Source, source);
    START_SCENE(scene, source);
    QVERIFY(scene.service.appear());
    WatchUnderTest &watch = scene.startWatch();
    WAIT_UNTIL(watch.isAvailable());
    QVERIFY(!watch.state());

    scene.service.setValue(true, true);
    WAIT_UNTIL(watch.state());
    scene.service.setValue(false, true);
    WAIT_UNTIL(!watch.state());
    QCOMPARE(watch.changes(), (QList<bool>{true, false}));
    QVERIFY(watch.isAvailable());
}

void tst_BusStateWatch::followsServiceComingAndGoing()
{
    QFETCH(Source, source);
    START_SCENE(scene, source);
    WatchUnderTest &watch = scene.startWatch();
    QVERIFY(!watch.isAvailable());

    // A service that starts after the watcher, already in the state.
    scene.service.setValue(true, false);
    QVERIFY(scene.service.appear());
    WAIT_UNTIL(watch.isAvailable());
    QVERIFY(watch.state());

    // Gone: nothing holds any more.
    QVERIFY(scene.service.disappear());
    WAIT_UNTIL(!watch.isAvailable());
    QVERIFY(!watch.state());

    // Back, and read afresh.
    scene.service.setValue(false, false);
    QVERIFY(scene.service.appear());
    WAIT_UNTIL(watch.isAvailable());
    QVERIFY(!watch.state());
    QCOMPARE(watch.changes(), (QList<bool>{true, false}));
}

void tst_BusStateWatch::ignoresSignalsFromOthers()
{
    QFETCH(Source, source);
    START_SCENE(scene, source);
    QVERIFY(scene.service.appear());
    WatchUnderTest &watch = scene.startWatch();
    WAIT_UNTIL(watch.isAvailable());

    // Another program on the bus sends the service's signal, saying the
    // state is on. Once a probe has heard it, the bus has passed it on to
    // the watcher as well, which has taken it in after a call of its own.
    const QDBusMessage forged = scene.service.changeSignal(true);
    QDBusConnection probe = scene.serviceBus().connect(QStringLiteral("probe"));
    SignalCounter heard;
    QVERIFY(probe.connect(QString(), forged.path(), forged.interface(), forged.member(), &heard,
                          SLOT(seen(QDBusMessage))));
    // A call answered by the bus: the probe's match rule is in place.
    QVERIFY(probe.interface()->isServiceRegistered(scene.service.serviceName()).value());
    QDBusConnection other = scene.serviceBus().connect(QStringLiteral("other"));
    QVERIFY(other.baseService() != scene.service.uniqueName());
    QVERIFY(other.send(forged));
    WAIT_UNTIL(heard.count() > 0);
    QCOMPARE(heard.count(), 1);
    takeInEverythingSent(scene.watchConnection());
    QVERIFY(!watch.state());
    QVERIFY(watch.changes().isEmpty());

    // The same signal from the owner counts.
    scene.service.setValue(true, true);
    WAIT_UNTIL(watch.state());
    QCOMPARE(watch.changes(), QList<bool>{true});
}

void tst_BusStateWatch::pollsSilentServiceUntilItSignals()
{
    QFETCH(Source, source);
    START_SCENE(scene, source);
    QVERIFY(scene.service.appear());
    WatchUnderTest &watch = scene.startWatch();
    WAIT_UNTIL(watch.isAvailable());

    // A service that never announces a change is asked again.
    scene.service.setValue(true, false);
    WAIT_UNTIL(watch.state());
    scene.service.setValue(false, false);
    WAIT_UNTIL(!watch.state());

    // Once it has announced one, it is trusted to announce the next. A
    // question already on its way may still arrive.
    scene.service.setValue(true, true);
    WAIT_UNTIL(watch.state());
    const int readsAfterSignal = scene.service.reads();
    QTest::qWait(QuietMs);
    QVERIFY2(scene.service.reads() <= readsAfterSignal + 1,
             qPrintable(QStringLiteral("%1 reads after the signal").arg(scene.service.reads() - readsAfterSignal)));
}

void tst_BusStateWatch::declaredSignalsAreTrusted_data()
{
    QTest::addColumn<Source>("source");
    QTest::addColumn<QString>("introspection");
    QTest::addColumn<bool>("polled");

    // An object's description: the interface's members, after another
    // interface's.
    auto node = [](const QString &interface, const QString &members) {
        return QStringLiteral("<node><interface name=\"org.freedesktop.DBus.Peer\"><method name=\"Ping\"/></interface>"
                              "<interface name=\"%1\">%2</interface></node>")
            .arg(interface, members);
    };
    // Whether a property sends PropertiesChanged, where an annotation says.
    auto emits = [](const QString &value) {
        return QStringLiteral("<annotation name=\"org.freedesktop.DBus.Property.EmitsChangedSignal\" value=\"%1\"/>")
            .arg(value);
    };
    auto property = [](const QString &name, const QString &annotations = QString()) {
        return QStringLiteral("<property name=\"%1\" type=\"b\" access=\"read\">%2</property>").arg(name, annotations);
    };
    const QString notifications = QStringLiteral("org.freedesktop.Notifications");
    const QString inhibited = QStringLiteral("Inhibited");

    // A property sends PropertiesChanged unless its description says not.
    QTest::newRow("property") << Source::Notifications << node(notifications, property(inhibited)) << false;
    QTest::newRow("property, emits true")
        << Source::Notifications << node(notifications, property(inhibited, emits(QStringLiteral("true")))) << false;
    QTest::newRow("property, emits invalidates")
        << Source::Notifications << node(notifications, property(inhibited, emits(QStringLiteral("invalidates"))))
        << false;
    QTest::newRow("property, emits false")
        << Source::Notifications << node(notifications, property(inhibited, emits(QStringLiteral("false")))) << true;
    QTest::newRow("interface, emits const")
        << Source::Notifications << node(notifications, emits(QStringLiteral("const")) + property(inhibited)) << true;
    QTest::newRow("interface false, property true")
        << Source::Notifications
        << node(notifications, emits(QStringLiteral("false")) + property(inhibited, emits(QStringLiteral("true"))))
        << false;
    QTest::newRow("another property emits false")
        << Source::Notifications
        << node(notifications, property(QStringLiteral("Other"), emits(QStringLiteral("false"))) + property(inhibited))
        << false;
    QTest::newRow("property of another interface")
        << Source::Notifications << node(QStringLiteral("org.example.Other"), property(inhibited)) << true;
    QTest::newRow("not described") << Source::Notifications << node(notifications, QString()) << true;
    QTest::newRow("not valid") << Source::Notifications << QStringLiteral("<node><interface name=") << true;

    // The screen saver's signal, where it declares it.
    const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
    const QString getActive = QStringLiteral(R"(<method name="GetActive"><arg type="b" direction="out"/></method>)");
    QTest::newRow("screen saver signal")
        << Source::ScreenSaver
        << node(screenSaver, getActive + QStringLiteral(R"(<signal name="ActiveChanged"><arg type="b"/></signal>)"))
        << false;
    QTest::newRow("screen saver without signal") << Source::ScreenSaver << node(screenSaver, getActive) << true;

    QTest::newRow("logind session")
        << Source::LoginByProcess
        << node(QStringLiteral("org.freedesktop.login1.Session"), property(QStringLiteral("LockedHint"))) << false;
}

void tst_BusStateWatch::declaredSignalsAreTrusted()
{
    QFETCH(Source, source);
    QFETCH(QString, introspection);
    QFETCH(bool, polled);
    START_SCENE(scene, source);
    scene.service.describe(introspection);
    QVERIFY(scene.service.appear());
    WatchUnderTest &watch = scene.startWatch();
    WAIT_UNTIL(watch.isAvailable());
    // Counted from the moment the watcher has the description: the first
    // answer may come before it, and one more question may be on its way by
    // then. Polling asks many times over.
    WAIT_UNTIL(scene.service.descriptionsGiven() > 0);
    takeInEverythingSent(scene.watchConnection());
    const int reads = scene.service.reads();
    if (polled) {
        WAIT_UNTIL(scene.service.reads() - reads > 2);
    } else {
        QTest::qWait(QuietMs);
        const int readsSince = scene.service.reads() - reads;
        QVERIFY2(readsSince <= 1, qPrintable(QString::number(readsSince)));
    }

    // Either way the watcher follows the service's signal.
    scene.service.setValue(true, true);
    WAIT_UNTIL(watch.state());
}

void tst_BusStateWatch::serviceWithoutStateIsUnavailable()
{
    QFETCH(Source, source);
    START_SCENE(scene, source);
    scene.service.removeState();
    scene.service.setValue(true, false);
    QVERIFY(scene.service.appear());
    WatchUnderTest &watch = scene.startWatch();
    WAIT_UNTIL(scene.service.reads() > 0);

    // Asked once (at each place the state may be), then left alone.
    QTest::qWait(QuietMs);
    const int calls = scene.service.calls();
    QTest::qWait(QuietMs);
    QCOMPARE(scene.service.calls(), calls);
    QVERIFY(!watch.isAvailable());
    QVERIFY(!watch.state());
    QVERIFY(watch.changes().isEmpty());
}

void tst_BusStateWatch::noServiceMeansNoCalls()
{
    const SessionIdVariable sessionId(Source::LoginByProcess);
    PrivateBus session;
    PrivateBus system;
    if (!session.isRunning() || !system.isRunning())
        QSKIP("dbus-daemon cannot be started here");
    BusMonitor sessionMonitor(session);
    BusMonitor systemMonitor(system);
    QVERIFY2(sessionMonitor.waitUntilWatching(), "dbus-monitor did not start");
    QVERIFY2(systemMonitor.waitUntilWatching(), "dbus-monitor did not start");
    QDBusConnection sessionWatch = session.connect(QStringLiteral("watch"));
    QDBusConnection systemWatch = system.connect(QStringLiteral("watch"));

    DoNotDisturbWatch doNotDisturb(sessionWatch, nullptr);
    ScreenLockWatch screenLock(sessionWatch, systemWatch, nullptr);
    doNotDisturb.setPollInterval(PollInterval);
    screenLock.setPollInterval(PollInterval);
    takeInEverythingSent(sessionWatch);
    takeInEverythingSent(systemWatch);
    const int sessionBefore = sessionMonitor.callsFrom(sessionWatch);
    const int systemBefore = systemMonitor.callsFrom(systemWatch);

    QTest::qWait(QuietMs);
    QCOMPARE(sessionMonitor.callsFrom(sessionWatch), sessionBefore);
    QCOMPARE(systemMonitor.callsFrom(systemWatch), systemBefore);
    QVERIFY(!doNotDisturb.isAvailable());
    QVERIFY(!doNotDisturb.isInhibited());
    QVERIFY(!screenLock.isAvailable());
    QVERIFY(!screenLock.isLocked());
}

void tst_BusStateWatch::lockedByEitherSource_data()
{
    QTest::addColumn<bool>("screenSaverActive");
    QTest::addColumn<bool>("lockedHint");
    QTest::newRow("neither") << false << false;
    QTest::newRow("screen saver") << true << false;
    QTest::newRow("logind") << false << true;
    QTest::newRow("both") << true << true;
}

void tst_BusStateWatch::lockedByEitherSource()
{
    QFETCH(bool, screenSaverActive);
    QFETCH(bool, lockedHint);
    const SessionIdVariable sessionId(Source::LoginByProcess);
    PrivateBus session;
    PrivateBus system;
    if (!session.isRunning() || !system.isRunning())
        QSKIP("dbus-daemon cannot be started here");
    FakeService screenSaver(Source::ScreenSaver, session.connect(QStringLiteral("service")));
    FakeService login(Source::LoginByProcess, system.connect(QStringLiteral("service")));
    screenSaver.setValue(screenSaverActive, false);
    login.setValue(lockedHint, false);
    QVERIFY(screenSaver.appear());
    QVERIFY(login.appear());
    ScreenLockWatch watch(session.connect(QStringLiteral("watch")), system.connect(QStringLiteral("watch")), nullptr);
    QSignalSpy changes(&watch, &ScreenLockWatch::lockedChanged);
    const bool locked = screenSaverActive || lockedHint;
    WAIT_UNTIL(watch.isAvailable() && watch.isLocked() == locked);

    // Unlocked only once both say so, in whichever order their word comes.
    screenSaver.setValue(false, true);
    login.setValue(false, true);
    WAIT_UNTIL(!watch.isLocked());
    QCOMPARE(changes.count(), locked ? 2 : 0);
}

QTEST_GUILESS_MAIN(tst_BusStateWatch)

#include "tst_busstatewatch.moc"
