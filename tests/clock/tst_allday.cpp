// Living with the program all day, through the real clock window, dialog and
// pop-up under a clock that stands still unless a test moves it: Snooze in
// the pop-up, pausing the alarms from the menu, and the clock jumping between
// two ticks (the computer slept, the clock was set).

#include "clock/AlarmForm.h"
#include "clock/MainForm.h"

#include "alarm/AlarmSetting.h"
#include "desktop/Application.h"
#include "desktop/AutostartEntry.h"
#include "desktop/NotifyIcon.h"
#include "desktop/RadioGroup.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"
#include "support/ErrorReportingTestMain.h"
#include "support/FakeHoldSources.h"
#include "support/TestAlarms.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"
#include "tray/KwTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <optional>

namespace {

// March 2024: Monday the 4th.
QDateTime dt(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

TDateTime at(const QDateTime &moment)
{
    return DateTime::fromQDateTime(moment);
}

QDateTime asDateTime(TDateTime value)
{
    return DateTime::toQDateTime(value);
}

} // namespace

class TestAllDay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void snoozeBringsThePopupBack();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void pauseSilencesAndShows_data();
    void pauseSilencesAndShows();
    void trayIconFollowsTheProgramIcon();
    void trayTipNamesTheNextAlarm_data();
    void trayTipNamesTheNextAlarm();
    void heldAlarmsSayWhyAndWait_data();
    void heldAlarmsSayWhyAndWait();
    void clockJumps_data();
    void clockJumps();
    void dueMomentWithinATick();
    void startAtLoginFollowsTheEntry();

private:
    // One alarm with its pop-up on, by a short name: "once 10:00",
    // "every 15 from 8 to 17", "every 60 from 22 to 6", "every 20 all day".
    TAlarmSetting *addAlarm(const QString &kind);
    // Runs ticks as the clock timer would, the clock moving a second between
    // them; the pop-ups they show are answered with m_answer.
    void tick(int count = 1);

    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // The windows, from m_windows; the clock window is the program's main
    // window.
    MessageRecorder *m_messages = nullptr;
    TMain_Form *m_main = nullptr;
    TSettings *m_settings = nullptr;
    TAlarm_Form *m_popup = nullptr;
    QTimer m_popupWatch;
    QString m_answer = QStringLiteral("ok");
    bool m_secondLent = false;  // the watch moved the clock on for the pop-up
    QStringList m_popupsShown;  // the message of each pop-up, in order
};

void TestAllDay::initTestCase()
{
    QVERIFY(useTestHome(m_home));
    NotifyIcon::setCallFunction([](NotifyIcon::Operation, const NotifyIcon::Data &) { return true; });
    NotifyIcon::setAvailableFunction([] { return true; });
    // A coloured icon, so that its greyed form shows.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    QApplication::setWindowIcon(QIcon(red));

    // Answers every pop-up as the test says, from inside its modal loop.
    m_popupWatch.setInterval(5);
    connect(&m_popupWatch, &QTimer::timeout, this, [this] {
        if (!m_popup || !m_popup->isVisible())
            return;
        // The buttons take a click one second after the pop-up appeared, by
        // the program's clock: the watch lets that second pass, and takes it
        // back once it has answered, so that every answer here counts from
        // the firing.
        QPushButton *button = m_answer == QLatin1String("snooze") ? m_popup->BT_Snooze : m_popup->BT_OK;
        if (!button->isEnabled()) {
            if (!m_secondLent) {
                TestClock::advanceSecs(1);
                m_secondLent = true;
            }
            return;
        }
        QTest::mouseClick(button, Qt::LeftButton);
        if (m_secondLent) {
            TestClock::advanceSecs(-1);
            m_secondLent = false;
        }
    });
}

void TestAllDay::init()
{
    m_windows.emplace(dt(4, 9, 0), TestWindows::Windows{/*clockWindow=*/true, /*aboutBox=*/false});
    m_messages = &m_windows->messages;
    m_main = m_windows->clockWindow.get();
    m_settings = m_windows->settings.get();
    m_popup = m_windows->popup.get();
    Application::instance().setMainWindow(m_main);
    // The first-start alarm shows nothing; it is left out of the way.
    m_settings->setAlarmChecked(0, false);
    m_popup->installEventFilter(this);
    m_main->show();
    m_answer = QStringLiteral("ok");
    m_popupsShown.clear();
    m_secondLent = false;
    m_popupWatch.start();
}

void TestAllDay::cleanup()
{
    m_popupWatch.stop();
    m_windows.reset();
    m_popup = nullptr;
}

TAlarmSetting *TestAllDay::addAlarm(const QString &kind)
{
    auto alarm = makeTestAlarm(kind);
    TAlarmSetting *record = alarm.get();
    m_settings->addAlarm(std::move(alarm), true);
    return record;
}

bool TestAllDay::eventFilter(QObject *watched, QEvent *event)
{
    // Every showing of the pop-up counts, however fast one follows another.
    if (watched == m_popup && event->type() == QEvent::Show)
        m_popupsShown << m_popup->MessageLB->text();
    return QObject::eventFilter(watched, event);
}

void TestAllDay::tick(int count)
{
    for (int i = 0; i < count; ++i) {
        m_main->TM_ClockTimer();
        TestClock::advanceSecs(1);
    }
}

void TestAllDay::snoozeBringsThePopupBack()
{
    TAlarmSetting *alarm = addAlarm(QStringLiteral("every 15 from 8 to 17"));
    alarm->NextDue = at(dt(4, 9, 0, 30));
    m_settings->findChild<TRadioGroup *>(QStringLiteral("ApplicationCaptionRG"))->setItemIndex(3);
    tick();
    QVERIFY(m_popupsShown.isEmpty());

    // Snoozed at 9:00:31: back at 9:05:31, counted down in the title.
    TestClock::set(dt(4, 9, 0, 31));
    m_answer = QStringLiteral("snooze");
    tick();
    QCOMPARE(m_popupsShown.size(), 1);
    const QDateTime regular = asDateTime(alarm->NextDue);
    QCOMPARE(regular.time().toString(QStringLiteral("HH:mm")), QStringLiteral("09:15"));
    QCOMPARE(asDateTime(m_settings->nextAlarm()->dueAt()).time().toString(QStringLiteral("HH:mm:ss")),
             QStringLiteral("09:05:31"));
    TestClock::set(dt(4, 9, 1, 31));
    tick();
    QCOMPARE(Application::instance().title(), QStringLiteral("4:00"));

    // The list shows the snoozed firing, marked as such.
    auto *list = m_settings->findChild<QListWidget *>(QStringLiteral("AlarmList"));
    for (int row = 0; row < m_settings->alarmCount(); ++row) {
        if (m_settings->alarmAt(row) == alarm)
            list->setCurrentRow(row);
    }
    m_settings->AlarmListClick();
    QCOMPARE(m_settings->findChild<QLabel *>(QStringLiteral("LB_NextAt"))->text(),
             QStringLiteral("9:05am on 04 Mar, snoozed"));

    // Snooze again in the later pop-up, then OK: the regular schedule stays.
    TestClock::set(dt(4, 9, 5, 31));
    tick();
    QCOMPARE(m_popupsShown.size(), 1);
    tick();
    QCOMPARE(m_popupsShown.size(), 2);
    m_answer = QStringLiteral("ok");
    TestClock::set(dt(4, 9, 10, 33));
    tick(2);
    QCOMPARE(m_popupsShown.size(), 3);
    QVERIFY(!alarm->isSnoozed());
    QCOMPARE(asDateTime(alarm->NextDue), regular);
    tick(3);
    QCOMPARE(m_popupsShown.size(), 3);

    // Re-set Alarm cancels a pending snooze.
    TestClock::set(dt(4, 9, 15, 40));
    m_answer = QStringLiteral("snooze");
    tick();
    QCOMPARE(m_popupsShown.size(), 4);
    QVERIFY(alarm->isSnoozed());
    m_main->resetAction->trigger();
    QVERIFY(!alarm->isSnoozed());
    QCOMPARE(asDateTime(alarm->NextDue).time().toString(QStringLiteral("HH:mm")), QStringLiteral("09:30"));
}

void TestAllDay::pauseSilencesAndShows_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("until");

    QTest::newRow("15 minutes") << "Pause15Minutes" << dt(4, 11, 0) << dt(4, 11, 15) << "11:15am";
    QTest::newRow("2 hours across midnight") << "Pause2Hours" << dt(4, 23, 30) << dt(5, 1, 30) << "1:30am";
    QTest::newRow("until tomorrow") << "PauseUntilTomorrow" << dt(4, 16, 10) << dt(5, 0, 0) << "12:00am";
}

void TestAllDay::pauseSilencesAndShows()
{
    QFETCH(QString, item);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(QString, until);

    TestClock::set(start);
    TAlarmSetting *alarm = addAlarm(QStringLiteral("every 5 all day"));
    tick();
    const QIcon icon = m_main->TI_Icon->icon();
    QVERIFY(!m_main->resumeAction->isEnabled());

    auto *pauseItem = m_main->MN_Pause->findChild<QAction *>(item);
    QVERIFY(pauseItem);
    TestClock::set(start);
    pauseItem->trigger();
    const QString pausedUntil = QStringLiteral("Paused until ") + until;
    // Shown at once, without waiting for the next tick.
    QCOMPARE(m_main->IndicatorLB->text(), QStringLiteral("Paused"));
    QCOMPARE(Application::instance().title(), pausedUntil);
    QCOMPARE(m_main->TI_Icon->hint(), pausedUntil);
    const QColor greyed = m_main->TI_Icon->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    QVERIFY(greyed.red() == greyed.green() && greyed.green() == greyed.blue());
    QVERIFY(greyed.alpha() > 0);
    QVERIFY(m_main->resumeAction->isEnabled());

    // No pop-up while paused; each due firing is moved on as if it had fired.
    int silenced = 0;
    while (Clock::currentDateTime() < end.addSecs(-60)) {
        const TDateTime before = alarm->NextDue;
        TestClock::set(asDateTime(alarm->NextDue).addMSecs(15));
        if (Clock::currentDateTime() >= end)
            break;
        tick();
        QVERIFY(alarm->NextDue > before);
        ++silenced;
    }
    QVERIFY(silenced >= 2);
    QVERIFY(m_popupsShown.isEmpty());
    QCOMPARE(m_main->IndicatorLB->text(), QStringLiteral("Paused"));

    // It ends by itself at its time: the icon, the tip and the alarms come back.
    TestClock::set(end);
    tick();
    QVERIFY(m_main->IndicatorLB->text() != QStringLiteral("Paused"));
    QVERIFY(m_main->TI_Icon->hint().startsWith(QStringLiteral("Restiq Alarm\nNext ")));
    QCOMPARE(m_main->TI_Icon->icon().cacheKey(), icon.cacheKey());
    QVERIFY(!m_main->resumeAction->isEnabled());
    TestClock::set(asDateTime(alarm->NextDue).addMSecs(15));
    tick();
    QCOMPARE(m_popupsShown.size(), 1);

    // Resume ends a pause at once.
    m_main->MN_Pause->findChild<QAction *>(QStringLiteral("Pause1Hour"))->trigger();
    QCOMPARE(m_main->IndicatorLB->text(), QStringLiteral("Paused"));
    m_main->resumeAction->trigger();
    QVERIFY(m_main->IndicatorLB->text() != QStringLiteral("Paused"));
    QVERIFY(m_main->TI_Icon->hint().startsWith(QStringLiteral("Restiq Alarm\nNext ")));
}

void TestAllDay::trayTipNamesTheNextAlarm_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QString>("alarm");   // empty: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("tip");

    const QString legs = QStringLiteral("Stretch your legs");
    QTest::newRow("no alarm") << dt(4, 9, 45) << QString() << legs << "Restiq Alarm";
    QTest::newRow("a quarter of an hour") << dt(4, 9, 45) << "once 10:00" << legs
                                          << "Restiq Alarm\nNext 10:00am, in 15 min: Stretch your legs";
    QTest::newRow("seconds round up") << dt(4, 9, 59, 1) << "once 10:00" << legs
                                      << "Restiq Alarm\nNext 10:00am, in 1 min: Stretch your legs";
    QTest::newRow("hours") << dt(4, 8, 20) << "once 10:00" << legs
                           << "Restiq Alarm\nNext 10:00am, in 1 h 40 min: Stretch your legs";
    QTest::newRow("no message") << dt(4, 9, 45) << "once 10:00" << QString()
                                << "Restiq Alarm\nNext 10:00am, in 15 min";
    QTest::newRow("a long message is cut to the tip's 63 characters")
        << dt(4, 9, 45) << "once 10:00" << "Drink a glass of water and look out of the window"
        << QStringLiteral("Restiq Alarm\nNext 10:00am, in 15 min: Drink a glass of water a") + QChar(0x2026);
}

// The tray icon's tip names the program and, on a second line, the next
// alarm: its time, the time left and its message.
void TestAllDay::trayTipNamesTheNextAlarm()
{
    QFETCH(QDateTime, now);
    QFETCH(QString, alarm);
    QFETCH(QString, message);
    QFETCH(QString, tip);

    TestClock::set(now);
    if (!alarm.isEmpty())
        addAlarm(alarm)->Message = message;
    m_main->TM_ClockTimer();
    QCOMPARE(m_main->TI_Icon->hint(), tip);
    QVERIFY(m_main->TI_Icon->hint().size() <= NotifyIcon::MaxTipLength);
}

// While the desktop holds an alarm that fell due, the clock window's value
// reads "Held" and the taskbar title and the tray tip name the reason; the
// pop-up shows once the hold ends, and the texts go back.
void TestAllDay::heldAlarmsSayWhyAndWait_data()
{
    QTest::addColumn<int>("reason");
    QTest::addColumn<QString>("why");
    QTest::newRow("full screen") << int(HoldReason::FullScreen) << "Held: full screen";
    QTest::newRow("do not disturb") << int(HoldReason::DoNotDisturb) << "Held: do not disturb";
    QTest::newRow("screen locked") << int(HoldReason::ScreenLocked) << "Held: screen locked";
}

void TestAllDay::heldAlarmsSayWhyAndWait()
{
    QFETCH(int, reason);
    QFETCH(QString, why);

    FakeHoldSource source;
    m_settings->engine().setHoldSource(HoldReason(reason), &source);
    TestClock::set(dt(4, 9, 59, 58));
    addAlarm(QStringLiteral("once 10:00"));
    source.setHolding(true);
    tick(5);
    QVERIFY(m_popupsShown.isEmpty());
    QCOMPARE(m_main->IndicatorLB->text(), QStringLiteral("Held"));
    QCOMPARE(Application::instance().title(), why);
    QCOMPARE(m_main->TI_Icon->hint(), QStringLiteral("Restiq Alarm\n") + why);

    source.setHolding(false);
    tick(2);
    QCOMPARE(m_popupsShown.size(), 1);
    QVERIFY(m_main->IndicatorLB->text() != QStringLiteral("Held"));
    QVERIFY(!Application::instance().title().startsWith(QStringLiteral("Held")));
    QVERIFY(m_main->TI_Icon->hint().startsWith(QStringLiteral("Restiq Alarm\nNext ")));
    m_settings->engine().setHoldSource(HoldReason(reason), nullptr);
}

// The program's icon is set just after the clock window is shown; the tray
// icon, plain or greyed for a pause, is made from the icon there is then.
void TestAllDay::trayIconFollowsTheProgramIcon()
{
    const QIcon atStart = QApplication::windowIcon();
    const auto iconOf = [](Qt::GlobalColor colour) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    };

    QApplication::setWindowIcon(iconOf(Qt::blue));
    QCOMPARE(m_main->TI_Icon->icon().cacheKey(), QApplication::windowIcon().cacheKey());

    auto *pauseItem = m_main->MN_Pause->findChild<QAction *>(QStringLiteral("Pause15Minutes"));
    QVERIFY(pauseItem);
    pauseItem->trigger();
    QApplication::setWindowIcon(iconOf(Qt::green));
    const QColor greyed = m_main->TI_Icon->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
    QVERIFY(greyed.red() == greyed.green() && greyed.green() == greyed.blue());
    QVERIFY(greyed.alpha() > 0);

    m_main->resumeAction->trigger();
    QCOMPARE(m_main->TI_Icon->icon().cacheKey(), QApplication::windowIcon().cacheKey());
    QApplication::setWindowIcon(atStart);
}

void TestAllDay::clockJumps_data()
{
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<QDateTime>("before");
    QTest::addColumn<QDateTime>("after");
    QTest::addColumn<QString>("meanwhile");  // "", "pause 1 hour", "pause until tomorrow", "snooze"
    QTest::addColumn<int>("popups");

    const QStringList dayAlarms{QStringLiteral("once 10:00"), QStringLiteral("every 15 from 8 to 17"),
                                QStringLiteral("every 20 all day")};
    const QStringList nightAlarms{QStringLiteral("every 60 from 22 to 6"), QStringLiteral("once 1:00"),
                                  QStringLiteral("every 20 all day")};

    QTest::newRow("slept 8 hours over three due alarms")
        << dayAlarms << dt(4, 9, 0) << dt(4, 17, 0) << QString() << 1;
    QTest::newRow("slept over midnight")
        << nightAlarms << dt(4, 23, 30) << dt(5, 7, 30) << QString() << 1;
    QTest::newRow("slept a whole day")
        << dayAlarms << dt(4, 9, 0) << dt(5, 9, 30) << QString() << 1;
    QTest::newRow("slept while paused")
        << dayAlarms << dt(4, 9, 0) << dt(4, 17, 0) << QStringLiteral("pause until tomorrow") << 0;
    QTest::newRow("slept past the end of a pause")
        << dayAlarms << dt(4, 9, 0) << dt(4, 17, 0) << QStringLiteral("pause 1 hour") << 1;
    QTest::newRow("slept over a snoozed firing")
        << dayAlarms << dt(4, 9, 0) << dt(4, 17, 0) << QStringLiteral("snooze") << 1;
    QTest::newRow("daylight saving: an hour forward over one firing")
        << QStringList{QStringLiteral("once 2:30")} << dt(4, 2, 0) << dt(4, 3, 0) << QString() << 1;
    QTest::newRow("clock set back two hours")
        << dayAlarms << dt(4, 12, 0) << dt(4, 10, 0) << QString() << 0;
    QTest::newRow("clock set back over midnight")
        << nightAlarms << dt(5, 0, 30) << dt(4, 23, 10) << QString() << 0;
    QTest::newRow("clock set back with a snooze pending")
        << dayAlarms << dt(4, 12, 0) << dt(4, 10, 0) << QStringLiteral("snooze") << 0;
}

void TestAllDay::clockJumps()
{
    QFETCH(QStringList, alarms);
    QFETCH(QDateTime, before);
    QFETCH(QDateTime, after);
    QFETCH(QString, meanwhile);
    QFETCH(int, popups);

    TestClock::set(before);
    for (const QString &kind : alarms)
        addAlarm(kind);
    m_settings->findChild<TRadioGroup *>(QStringLiteral("ApplicationCaptionRG"))->setItemIndex(3);
    tick();
    if (meanwhile == QLatin1String("snooze")) {
        // An alarm fires and is snoozed just before the jump.
        m_answer = QStringLiteral("snooze");
        TAlarmSetting *first = m_settings->nextAlarm();
        first->NextDue = at(Clock::currentDateTime().addMSecs(500));
        m_settings->FindNextAlarm();
        QCOMPARE(m_settings->nextAlarm(), first);
        tick(2);
        QCOMPARE(m_popupsShown.size(), 1);
        QVERIFY(m_settings->nextAlarm()->isSnoozed());
        m_popupsShown.clear();
        m_answer = QStringLiteral("ok");
    } else if (meanwhile == QLatin1String("pause 1 hour")) {
        m_main->MN_Pause->findChild<QAction *>(QStringLiteral("Pause1Hour"))->trigger();
    } else if (meanwhile == QLatin1String("pause until tomorrow")) {
        m_main->MN_Pause->findChild<QAction *>(QStringLiteral("PauseUntilTomorrow"))->trigger();
    }
    QVERIFY(m_popupsShown.isEmpty());

    // The clock jumps between two ticks; a few more ticks follow.
    TestClock::set(after);
    tick(5);
    QCOMPARE(m_popupsShown.size(), popups);

    // No alarm is left overdue, and the time left is counted from the new
    // time: the title shows what the next alarm is really due in.
    const QDateTime now = Clock::currentDateTime();
    for (int row = 0; row < m_settings->alarmCount(); ++row) {
        if (m_settings->isAlarmChecked(row))
            QVERIFY2(asDateTime(m_settings->alarmAt(row)->dueAt()) > now, qPrintable(m_settings->alarmAt(row)->Message));
    }
    const TAlarmSetting *next = m_settings->nextAlarm();
    QVERIFY(next);
    if (!m_main->isPaused()) {
        const qint64 left = now.msecsTo(asDateTime(next->dueAt()));
        QVERIFY(left > 0);
        QVERIFY2(left < 24 * 3600 * 1000, qPrintable(asDateTime(next->dueAt()).toString()));
        m_main->TM_ClockTimer();
        const QString expected = FormatDateTime(left < 3600 * 1000 ? QStringLiteral("n:ss") : QStringLiteral("h:nn:ss"),
                                                double((left + 999) / 1000 * 1000) / DateTime::MSecsPerDay);
        const QString lessASecond = FormatDateTime(left < 3600 * 1000 ? QStringLiteral("n:ss") : QStringLiteral("h:nn:ss"),
                                                   double(left / 1000 * 1000) / DateTime::MSecsPerDay);
        const QString title = Application::instance().title();
        QVERIFY2(title == expected || title == lessASecond, qPrintable(title + QStringLiteral(" vs ") + expected));
    }
}

// "Start at login" on the list page writes and removes the autostart entry,
// and shows what the entry says each time the dialog opens.
// Time passes while a tick runs. Wherever in the tick the due moment falls,
// the alarm fires, in that tick or the next: a tick that found it not yet due
// and then moved it on as overdue would skip it without a pop-up.
void TestAllDay::dueMomentWithinATick()
{
    TAlarmSetting *alarm = addAlarm(QStringLiteral("once 10:00"));
    // Well past the number of readings one tick makes, a millisecond apart.
    for (int early = 0; early <= 40; ++early) {
        TestClock::set(dt(4, 9, 59));
        alarm->ResetAlarm();
        m_settings->FindNextAlarm();
        QCOMPARE(asDateTime(alarm->NextDue), dt(4, 10, 0));
        m_popupsShown.clear();

        TestClock::set(dt(4, 10, 0).addMSecs(-early));
        TestClock::stepOnEachReading(1);
        tick(2);
        TestClock::stepOnEachReading(0);
        QVERIFY2(m_popupsShown.size() == 1,
                 qPrintable(QStringLiteral("%1 pop-ups when the tick began %2 ms early")
                                .arg(m_popupsShown.size())
                                .arg(early)));
        QCOMPARE(asDateTime(alarm->NextDue), dt(5, 10, 0));
    }
}

void TestAllDay::startAtLoginFollowsTheEntry()
{
    const QString entry = AutostartEntry::path();
    QFile::remove(entry);
    auto *startAtLogin = m_settings->findChild<QCheckBox *>(QStringLiteral("CB_StartAtLogin"));
    QVERIFY(startAtLogin);
    m_settings->show();
    QVERIFY(!startAtLogin->isChecked());

    QTest::mouseClick(startAtLogin, Qt::LeftButton);
    QVERIFY(startAtLogin->isChecked());
    QVERIFY(QFile::exists(entry));
    QVERIFY(AutostartEntry(QStringLiteral("Restiq Alarm")).isEnabled());

    // The desktop's session settings switch it off: the next showing says so.
    m_settings->hide();
    QFile file(entry);
    QVERIFY(file.open(QIODevice::Append));
    file.write("Hidden=true\n");
    file.close();
    m_settings->show();
    QVERIFY(!startAtLogin->isChecked());

    // On again rewrites the entry whole; off removes it.
    QTest::mouseClick(startAtLogin, Qt::LeftButton);
    QVERIFY(startAtLogin->isChecked());
    QVERIFY(AutostartEntry(QStringLiteral("Restiq Alarm")).isEnabled());
    QTest::mouseClick(startAtLogin, Qt::LeftButton);
    QVERIFY(!startAtLogin->isChecked());
    QVERIFY(!QFile::exists(entry));
    m_settings->hide();
    // Nothing of it went into the settings file's options.
    QVERIFY(m_messages->messages().isEmpty());
}

RESTIQ_TEST_MAIN(TestAllDay)
#include "tst_allday.moc"
