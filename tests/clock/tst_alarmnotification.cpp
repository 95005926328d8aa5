#include "clock/AlarmForm.h"

#include "alarm/AlarmSetting.h"
#include "desktop/FreedesktopNotification.h"
#include "desktop/Sound.h"
#include "desktop/WindowSystem.h"
#include "settings/Settings.h"
#include "support/FakeNotificationServer.h"
#include "support/PrivateSessionBus.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Stands in for the desktop's notifications: records what the pop-up shows
// and withdraws, and plays the user's answers back.
class RecordingNotification final : public DesktopNotification
{
public:
    void show(const Content &content) override { shown << content; }
    void withdraw() override { ++withdrawals; }
    void answer(const QString &key, const QString &token = QString()) { Q_EMIT actionInvoked(key, token); }

    QList<Content> shown;
    int withdrawals = 0;
};

} // namespace

// The desktop notification that goes with the pop-up where the pop-up may
// be hidden: when it is sent, what it says, how its buttons answer the alarm,
// and that it goes with the pop-up. Then the same with the desktop's
// notification server (a fake one on a bus of the test's own) behind it.
class TestAlarmNotification : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void sentWhereThePopupMayBeHidden_data();
    void sentWhereThePopupMayBeHidden();
    void saysWhatThePopupSays_data();
    void saysWhatThePopupSays();
    void answersThePopup_data();
    void answersThePopup();
    void goesWithThePopup_data();
    void goesWithThePopup();
    void throughTheNotificationServer_data();
    void throughTheNotificationServer();
    void withoutNotificationServer();

private:
    // Shows the pop-up on Wayland itself, where the notification goes out
    // with it.
    void showOnWayland()
    {
        WindowSystem::setNativeWaylandFunction([] { return true; });
        m_form->show();
    }
    // One timer event after the clock has moved on by that much.
    void tickAfter(qint64 msecs)
    {
        TestClock::advanceMSecs(msecs);
        m_form->TM_DismissTimerTimer();
    }

    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // What the tests use of the windows: the dialog, the pop-up and the
    // alarm it shows.
    TSettings *m_settings = nullptr;
    TAlarm_Form *m_form = nullptr;
    TAlarmSetting *m_alarm = nullptr;
    std::unique_ptr<RecordingNotification> m_notification;
};

void TestAlarmNotification::initTestCase()
{
    QVERIFY(useTestHome(m_home));
}

void TestAlarmNotification::init()
{
    Sound::setStopFunction([] {});
    m_windows.emplace(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)), TestWindows::Windows{});
    m_settings = m_windows->settings.get();
    m_form = m_windows->popup.get();
    m_alarm = &m_windows->setNextAlarm();
    m_notification = std::make_unique<RecordingNotification>();
    m_form->setNotification(m_notification.get());
}

void TestAlarmNotification::cleanup()
{
    m_windows.reset();
    m_notification.reset();
    WindowSystem::setNativeWaylandFunction({});
    Sound::setStopFunction({});
}

void TestAlarmNotification::sentWhereThePopupMayBeHidden_data()
{
    QTest::addColumn<bool>("nativeWayland");
    QTest::addColumn<bool>("popupActive");
    QTest::addColumn<int>("atShowing");
    QTest::addColumn<int>("afterASecond");

    // Qt cannot bring the pop-up forward there: always, at once.
    QTest::newRow("Wayland itself") << true << true << 1 << 1;
    QTest::newRow("X11, pop-up in front") << false << true << 0 << 0;
    // Full screen, or the window manager kept the focus from it.
    QTest::newRow("X11, another window in front") << false << false << 0 << 1;
}

void TestAlarmNotification::sentWhereThePopupMayBeHidden()
{
    QFETCH(bool, nativeWayland);
    QFETCH(bool, popupActive);
    QFETCH(int, atShowing);
    QFETCH(int, afterASecond);

    WindowSystem::setNativeWaylandFunction([nativeWayland] { return nativeWayland; });
    m_form->show();
    m_form->TM_DismissTimer->stop();
    QWidget elsewhere;
    if (popupActive) {
        m_form->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_form);
    } else {
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
    }
    QCOMPARE(m_notification->shown.size(), atShowing);
    // The pop-up looks as its buttons come alive, a second after showing.
    tickAfter(999);
    QCOMPARE(m_notification->shown.size(), atShowing);
    tickAfter(1);
    QCOMPARE(m_notification->shown.size(), afterASecond);
    // Once only, whatever comes to the front later.
    if (popupActive) {
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
    }
    tickAfter(5000);
    QCOMPARE(m_notification->shown.size(), afterASecond);

    // The next showing looks afresh.
    m_form->close();
    m_form->show();
    m_form->TM_DismissTimer->stop();
    if (!nativeWayland) {
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
        tickAfter(1000);
    }
    QCOMPARE(m_notification->shown.size(), afterASecond + 1);
}

void TestAlarmNotification::saysWhatThePopupSays_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");

    QTest::newRow("one-time") << QStringLiteral("Time to stretch") << false << QStringLiteral("Time to stretch")
                              << QStringLiteral("It is now 14:05:07");
    QTest::newRow("repeating") << QStringLiteral("Drink <water> & rest") << true
                               << QStringLiteral("Drink <water> & rest")
                               << QStringLiteral("It is now 14:05:07\nNext alarm in 20 minute(s)");
    // A notification's summary is never empty.
    QTest::newRow("no message") << QString() << false << QStringLiteral("Restiq Alarm")
                                << QStringLiteral("It is now 14:05:07");
}

void TestAlarmNotification::saysWhatThePopupSays()
{
    QFETCH(QString, message);
    QFETCH(bool, repeating);
    QFETCH(QString, summary);
    QFETCH(QString, body);

    m_alarm->Message = message;
    m_alarm->Repeating = repeating;
    m_alarm->SetInterval(20);
    showOnWayland();
    QCOMPARE(m_notification->shown.size(), 1);
    const DesktopNotification::Content &content = m_notification->shown.first();
    QCOMPARE(content.summary, summary);
    QCOMPARE(content.body, body);
    QVERIFY(content.critical);
    // The pop-up's own buttons, as it labels them, without their mnemonics;
    // and a click on the notification itself.
    QStringList actions;
    for (const DesktopNotification::Action &action : content.actions)
        actions << action.key + QLatin1Char('=') + action.label;
    QCOMPARE(actions, QStringList({QStringLiteral("default=Show"), QStringLiteral("ok=OK"),
                                   QStringLiteral("snooze=Snooze")}));

    // Labels follow the buttons, in whatever language they are in; a
    // pop-up without Snooze offers none.
    m_form->close();
    m_form->BT_OK->setText(QStringLiteral("&Gut && schön"));
    m_form->BT_Snooze->hide();
    m_form->show();
    actions.clear();
    for (const DesktopNotification::Action &action : m_notification->shown.last().actions)
        actions << action.key + QLatin1Char('=') + action.label;
    QCOMPARE(actions, QStringList({QStringLiteral("default=Show"), QStringLiteral("ok=Gut & schön")}));
}

void TestAlarmNotification::answersThePopup_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<int>("result");

    // In the pop-up's first second too, when its own buttons are still dead:
    // a click on the notification is no stray key.
    QTest::newRow("OK") << QStringLiteral("ok") << false << int(QDialog::Accepted);
    QTest::newRow("Snooze") << QStringLiteral("snooze") << false << TAlarm_Form::SnoozeResult;
    // The pop-up comes forward, to be answered there.
    QTest::newRow("click on the notification") << QStringLiteral("default") << true << -1;
    QTest::newRow("an action the pop-up does not know") << QStringLiteral("quit") << true << -1;
}

void TestAlarmNotification::answersThePopup()
{
    QFETCH(QString, key);
    QFETCH(bool, staysOpen);
    QFETCH(int, result);

    showOnWayland();
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
    m_form->setResult(-1);

    m_notification->answer(key, QStringLiteral("token-1"));
    QCOMPARE(m_form->isVisible(), staysOpen);
    QCOMPARE(m_form->result(), result);
    if (key == QLatin1String("default"))
        QTRY_COMPARE(QApplication::activeWindow(), m_form);
    QCOMPARE(m_notification->withdrawals, staysOpen ? 0 : 1);

    // Once the pop-up has closed, a late answer does nothing.
    m_form->close();
    m_form->setResult(-1);
    m_notification->answer(QStringLiteral("snooze"));
    QCOMPARE(m_form->result(), -1);
}

void TestAlarmNotification::goesWithThePopup_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << QStringLiteral("OK");
    QTest::newRow("Snooze") << QStringLiteral("Snooze");
    QTest::newRow("close box") << QStringLiteral("close box");
    QTest::newRow("auto-dismiss") << QStringLiteral("auto-dismiss");
    QTest::newRow("program ends") << QStringLiteral("program ends");
}

void TestAlarmNotification::goesWithThePopup()
{
    QFETCH(QString, how);

    m_alarm->SetAutoDismiss(how == QLatin1String("auto-dismiss"));
    m_alarm->DismissSeconds = 5;
    showOnWayland();
    m_form->TM_DismissTimer->stop();
    QCOMPARE(m_notification->shown.size(), 1);
    tickAfter(1000);
    QCOMPARE(m_notification->withdrawals, 0);

    if (how == QLatin1String("OK"))
        QTest::mouseClick(m_form->BT_OK, Qt::LeftButton);
    else if (how == QLatin1String("Snooze"))
        QTest::mouseClick(m_form->BT_Snooze, Qt::LeftButton);
    else if (how == QLatin1String("close box"))
        m_form->close();
    else if (how == QLatin1String("auto-dismiss"))
        tickAfter(4000);
    else
        m_windows->popup.reset();
    if (m_windows->popup)
        QVERIFY(!m_form->isVisible());
    QCOMPARE(m_notification->withdrawals, 1);
}

void TestAlarmNotification::throughTheNotificationServer_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("forThisNotice");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("result");  // -1: the pop-up stays open

    QTest::newRow("OK") << QStringLiteral("server") << true << QStringLiteral("ok") << int(QDialog::Accepted);
    QTest::newRow("Snooze") << QStringLiteral("server") << true << QStringLiteral("snooze")
                            << TAlarm_Form::SnoozeResult;
    QTest::newRow("another notice's OK") << QStringLiteral("server") << false << QStringLiteral("ok") << -1;
    QTest::newRow("OK from another program") << QStringLiteral("other") << true << QStringLiteral("ok") << -1;
}

void TestAlarmNotification::throughTheNotificationServer()
{
    QFETCH(QString, from);
    QFETCH(bool, forThisNotice);
    QFETCH(QString, key);
    QFETCH(int, result);

    PrivateSessionBus bus;
    if (!bus.isRunning())
        QSKIP("dbus-daemon cannot be started here");
    FakeNotificationServer server(bus.connection(QStringLiteral("server")));
    QVERIFY(server.start());
    QDBusConnection other = bus.connection(QStringLiteral("other"));
    QVERIFY(bus.connection(QStringLiteral("program")).isConnected());
    auto *notification = new FreedesktopNotification(
        {QStringLiteral("Restiq Alarm"), QStringLiteral("restiq-alarm"), QStringLiteral("org.restiq.RestiqAlarm")},
        QStringLiteral("program"), m_form);
    m_form->setNotification(notification);

    showOnWayland();
    m_form->setResult(-1);
    QTRY_COMPARE(server.notices.size(), 1);
    QCOMPARE(server.notices.first().summary, QStringLiteral("Time to stretch"));
    QCOMPARE(server.notices.first().body, QStringLiteral("It is now 14:05:07"));
    const uint id = server.ids.first();
    // The client must know its id before the server speaks of it.
    QSignalSpy answers(notification, &DesktopNotification::actionInvoked);
    QVERIFY(QTest::qWaitFor([&] {
        server.sendActionInvoked(id, QStringLiteral("probe"));
        return answers.wait(200);
    }));

    const uint aboutId = forThisNotice ? id : id + 1;
    if (from == QLatin1String("server"))
        server.sendActionInvoked(aboutId, key);
    else
        FakeNotificationServer::sendActionInvoked(other, aboutId, key);
    if (result >= 0) {
        QTRY_VERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), result);
        // Closed with the pop-up.
        QTRY_COMPARE(server.closedIds, QList<uint>({id}));
    } else {
        // What the server says next arrives after it.
        server.sendActionInvoked(id, QStringLiteral("probe"));
        QVERIFY(answers.wait());
        QVERIFY(m_form->isVisible());
        QCOMPARE(server.closedIds, QList<uint>());
        m_form->close();
        QTRY_COMPARE(server.closedIds, QList<uint>({id}));
    }
}

void TestAlarmNotification::withoutNotificationServer()
{
    // A bus with no notification server, and no bus at all: the pop-up
    // shows, counts down and closes as it would without notifications.
    PrivateSessionBus bus;
    if (!bus.isRunning())
        QSKIP("dbus-daemon cannot be started here");
    QVERIFY(bus.connection(QStringLiteral("program")).isConnected());
    for (const QString &connection : {QStringLiteral("program"), QStringLiteral("no such connection")}) {
        m_form->setNotification(new FreedesktopNotification({}, connection, m_form));
        m_alarm->SetAutoDismiss(true);
        m_alarm->DismissSeconds = 2;
        showOnWayland();
        m_form->TM_DismissTimer->stop();
        m_form->setResult(-1);
        tickAfter(1000);
        QVERIFY(m_form->BT_OK->isEnabled());
        QVERIFY(m_form->isVisible());
        tickAfter(1000);
        QVERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), int(QDialog::Accepted));
    }
}

QTEST_MAIN(TestAlarmNotification)
#include "tst_alarmnotification.moc"
