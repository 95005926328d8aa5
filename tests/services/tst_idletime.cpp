// How long the user has been away, as GNOME's compositor tells it on the
// session bus: a stand-in IdleMonitor on a private bus answers, or does not.
// (The X screen saver extension is the real X server's; tests/desktop uses it.)

#include "desktop/IdleTime.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
#include <QtTest>

#include <memory>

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

} // namespace

class TestIdleTime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theBusAnswers_data();
    void theBusAnswers();
};

void TestIdleTime::theBusAnswers_data()
{
    QTest::addColumn<bool>("serviceNamed");
    QTest::addColumn<bool>("monitorThere");
    QTest::addColumn<bool>("available");
    QTest::addColumn<qint64>("idle");

    QTest::newRow("the monitor answers") << true << true << true << qint64(754321);
    // The compositor owns the name but answers no question: no idle time
    // this time, and the alarm is not skipped for it.
    QTest::newRow("the name without the monitor") << true << false << true << qint64(-1);
    // Not GNOME, and no X server (the offscreen platform): nothing answers.
    QTest::newRow("no monitor on the bus") << false << false << false << qint64(-1);
}

void TestIdleTime::theBusAnswers()
{
    QFETCH(bool, serviceNamed);
    QFETCH(bool, monitorThere);
    QFETCH(bool, available);
    QFETCH(qint64, idle);

    PrivateSessionBus bus;
    if (!bus.isRunning())
        QSKIP("dbus-daemon cannot be started here");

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
        QCOMPARE(idleTime.isAvailable(), available);
        QCOMPARE(idleTime.source(), available ? IdleTime::Source::Mutter : IdleTime::Source::None);
        QCOMPARE(idleTime.idleMSecs(), idle);
    }
    service.unregisterObject(QStringLiteral("/org/gnome/Mutter/IdleMonitor/Core"));
}

QTEST_MAIN(TestIdleTime)
#include "tst_idletime.moc"
