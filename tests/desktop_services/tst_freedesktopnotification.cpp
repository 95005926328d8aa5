#include "desktop/FreedesktopNotification.h"

#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The client of the desktop's notification server, against a fake server on
// a bus of the test's own: what a notice carries, which of the server's
// signals are heard, that every notice shown is taken away again, and that
// without a server nothing is started and nothing waits.
class TestFreedesktopNotification : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<FakeNotificationServer> m_server;
    std::unique_ptr<FreedesktopNotification> m_client;

    static FreedesktopNotification::Sender sender()
    {
        return {QStringLiteral("Restiq Alarm"), QStringLiteral("restiq-alarm"),
                QStringLiteral("org.restiq.RestiqAlarm")};
    }

    static DesktopNotification::Content alarmNotice()
    {
        DesktopNotification::Content content;
        content.summary = QStringLiteral("Time to stretch <now> & then");
        content.body = QStringLiteral("It is now 14:05:07");
        content.actions = {{QStringLiteral("default"), QStringLiteral("Show")},
                           {QStringLiteral("ok"), QStringLiteral("OK")},
                           {QStringLiteral("snooze"), QStringLiteral("Snooze")}};
        content.critical = true;
        return content;
    }

    // Shows the alarm's notice and waits until the client knows the id the
    // server gave it: until the client hears the server speak of it.
    uint showNotice()
    {
        const qsizetype before = m_server->notices.size();
        m_client->show(alarmNotice());
        if (!QTest::qWaitFor([&] { return m_server->notices.size() > before; }))
            return 0;
        const uint id = m_server->ids.last();
        QSignalSpy heard(m_client.get(), &DesktopNotification::actionInvoked);
        const bool known = QTest::qWaitFor([&] {
            m_server->sendActionInvoked(id, QStringLiteral("probe"));
            return heard.wait(100);
        });
        return known ? id : 0;
    }

    // Sends the signal, then one the client must hear from its server, and
    // waits for that one: by then the client has read the first as well.
    // What the client reported for the first, if anything.
    QList<QVariantList> reportsFor(const std::function<void()> &sendSignal, uint id)
    {
        QSignalSpy actions(m_client.get(), &DesktopNotification::actionInvoked);
        QSignalSpy closings(m_client.get(), &DesktopNotification::closed);
        sendSignal();
        m_server->sendActionInvoked(id, QStringLiteral("sentinel"));
        if (!QTest::qWaitFor([&] {
                return !actions.isEmpty() && actions.last().first().toString() == QLatin1String("sentinel");
            })) {
            return {{QStringLiteral("sentinel never arrived")}};
        }
        QList<QVariantList> reports;
        for (qsizetype i = 0; i + 1 < actions.size(); ++i)
            reports << QVariantList{QStringLiteral("action")} + actions.at(i);
        for (qsizetype i = 0; i < closings.size(); ++i)
            reports << QVariantList{QStringLiteral("closed")};
        return reports;
    }

private Q_SLOTS:
    void init()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        if (!m_bus->isRunning())
            QSKIP("dbus-daemon cannot be started here");
        QVERIFY(m_bus->connection(QStringLiteral("client")).isConnected());
        m_server = std::make_unique<FakeNotificationServer>(m_bus->connection(QStringLiteral("server")));
        QVERIFY(m_server->start());
        m_client = std::make_unique<FreedesktopNotification>(sender(), QStringLiteral("client"));
    }

    void cleanup()
    {
        m_client.reset();
        m_server.reset();
        m_bus.reset();
    }

    // The notice names the program, its icon and desktop entry, carries the
    // texts and actions as given, and a critical one says so and stays.
    void notifyCarriesTheNotice_data()
    {
        QTest::addColumn<bool>("critical");
        QTest::newRow("critical") << true;
        QTest::newRow("normal") << false;
    }

    void notifyCarriesTheNotice()
    {
        QFETCH(bool, critical);
        DesktopNotification::Content content = alarmNotice();
        content.critical = critical;
        m_client->show(content);
        QTRY_COMPARE(m_server->notices.size(), 1);

        const FakeNotificationServer::Notice &notice = m_server->notices.first();
        QCOMPARE(notice.appName, QStringLiteral("Restiq Alarm"));
        QCOMPARE(notice.icon, QStringLiteral("restiq-alarm"));
        QCOMPARE(notice.replacesId, 0u);
        QCOMPARE(notice.summary, content.summary);
        QCOMPARE(notice.body, content.body);
        QCOMPARE(notice.actions, QStringList({QStringLiteral("default"), QStringLiteral("Show"), QStringLiteral("ok"),
                                              QStringLiteral("OK"), QStringLiteral("snooze"),
                                              QStringLiteral("Snooze")}));
        QCOMPARE(notice.hints.value(QStringLiteral("desktop-entry")).toString(),
                 QStringLiteral("org.restiq.RestiqAlarm"));
        if (critical) {
            // A byte, as the notification protocol types the hint: servers read
            // another type as no urgency at all.
            const QVariant urgency = notice.hints.value(QStringLiteral("urgency"));
            QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>());
            QCOMPARE(urgency.value<uchar>(), uchar(2));
            QCOMPARE(notice.timeout, 0);
        } else {
            QVERIFY(!notice.hints.contains(QStringLiteral("urgency")));
            QCOMPARE(notice.timeout, -1);
        }
    }

    // Only the server that gave the notice its id is heard, and only about
    // that notice; a token it sends just before an action goes with that
    // action.
    void signalsHeardOnlyFromTheServerAboutItsNotice()
    {
        const uint id = showNotice();
        QVERIFY(id != 0);
        QDBusConnection other = m_bus->connection(QStringLiteral("other"));
        QVERIFY(other.isConnected());

        QCOMPARE(reportsFor([&] { m_server->sendActionInvoked(id, QStringLiteral("ok")); }, id),
                 QList<QVariantList>({{QStringLiteral("action"), QStringLiteral("ok"), QString()}}));
        QCOMPARE(reportsFor([&] {
                     m_server->sendActivationToken(id, QStringLiteral("token-7"));
                     m_server->sendActionInvoked(id, QStringLiteral("default"));
                 }, id),
                 QList<QVariantList>({{QStringLiteral("action"), QStringLiteral("default"), QStringLiteral("token-7")}}));

        // Another notice's id, from the server.
        QCOMPARE(reportsFor([&] {
                     m_server->sendActionInvoked(id + 1, QStringLiteral("ok"));
                     m_server->sendNotificationClosed(id + 1, 2);
                 }, id),
                 QList<QVariantList>());
        // The right id, from a program that is not the server.
        QCOMPARE(reportsFor([&] {
                     FakeNotificationServer::sendActivationToken(other, id, QStringLiteral("forged"));
                     FakeNotificationServer::sendActionInvoked(other, id, QStringLiteral("snooze"));
                     FakeNotificationServer::sendNotificationClosed(other, id, 2);
                 }, id),
                 QList<QVariantList>());
        // A token from the server that cannot be one goes nowhere.
        QCOMPARE(reportsFor([&] {
                     m_server->sendActivationToken(id, QStringLiteral("not a token"));
                     m_server->sendActionInvoked(id, QStringLiteral("default"));
                 }, id),
                 QList<QVariantList>({{QStringLiteral("action"), QStringLiteral("default"), QString()}}));

        // Closed by the server: said once, and nothing more is heard of it.
        QSignalSpy closings(m_client.get(), &DesktopNotification::closed);
        m_server->sendNotificationClosed(id, 2);
        QTRY_COMPARE(closings.size(), 1);
        QSignalSpy actions(m_client.get(), &DesktopNotification::actionInvoked);
        m_server->sendActionInvoked(id, QStringLiteral("ok"));
        const uint next = showNotice();
        QVERIFY(next != 0);
        m_server->sendActionInvoked(next, QStringLiteral("sentinel"));
        QTRY_COMPARE(actions.last().first().toString(), QStringLiteral("sentinel"));
        for (const QVariantList &action : std::as_const(actions))
            QVERIFY(action.first().toString() != QLatin1String("ok"));
        // Nor is it withdrawn: the server has closed it already.
        QCOMPARE(m_server->closedIds, QList<uint>());
    }

    // Every notice shown is closed again: when withdrawn, when replaced, at
    // the client's end, and also one the server had not yet answered for
    // when it was withdrawn (a server that hangs holds up nothing).
    void everyNoticeIsClosed()
    {
        const uint first = showNotice();
        QVERIFY(first != 0);
        m_client->withdraw();
        QTRY_COMPARE(m_server->closedIds, QList<uint>({first}));

        const uint second = showNotice();
        const uint third = showNotice();
        QTRY_COMPARE(m_server->closedIds, QList<uint>({first, second}));
        m_client.reset();
        QTRY_COMPARE(m_server->closedIds, QList<uint>({first, second, third}));

        m_client = std::make_unique<FreedesktopNotification>(sender(), QStringLiteral("client"));
        m_server->holdAnswers();
        m_client->show(alarmNotice());
        QTRY_COMPARE(m_server->notices.size(), 4);
        m_client->withdraw();
        m_server->answerHeld();
        QTRY_COMPARE(m_server->closedIds.size(), 4);
        QCOMPARE(m_server->closedIds.last(), m_server->ids.last());
    }

    // Without a server on the bus, or without a bus, a notice is not shown;
    // nothing is reported and nothing is started: the bus is not asked to
    // start a server it knows how to start.
    void withoutServer()
    {
        m_server.reset();
        m_client.reset();
        QTemporaryDir services;
        QVERIFY(services.isValid());
        const QString started = services.filePath(QStringLiteral("started"));
        QFile service(services.filePath(QStringLiteral("org.freedesktop.Notifications.service")));
        QVERIFY(service.open(QIODevice::WriteOnly));
        service.write("[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/usr/bin/touch "
                      + QFile::encodeName(started) + "\n");
        service.close();
        m_bus.reset();
        m_bus = std::make_unique<PrivateSessionBus>(PrivateSessionBus::Users::One, services.path());
        QVERIFY(m_bus->isRunning());
        QDBusConnection client = m_bus->connection(QStringLiteral("client"));
        QVERIFY(client.isConnected());
        QVERIFY(client.interface()->activatableServiceNames().value().contains(
            FreedesktopNotification::serviceName()));

        FreedesktopNotification notification(sender(), QStringLiteral("client"));
        QSignalSpy actions(&notification, &DesktopNotification::actionInvoked);
        notification.show(alarmNotice());
        // A server started for the notice would show up within moments:
        // this waits for it a while, and must not see it.
        QVERIFY(!QTest::qWaitFor([&] { return QFileInfo::exists(started); }, 1000));
        notification.withdraw();
        QVERIFY(!client.interface()->isServiceRegistered(FreedesktopNotification::serviceName()).value());
        QCOMPARE(actions.size(), 0);

        FreedesktopNotification nowhere(sender(), QStringLiteral("never connected"));
        nowhere.show(alarmNotice());
        nowhere.withdraw();
    }
};

QTEST_GUILESS_MAIN(TestFreedesktopNotification)
#include "tst_freedesktopnotification.moc"
