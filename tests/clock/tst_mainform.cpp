#include "clock/AlarmForm.h"
#include "clock/MainForm.h"

#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "desktop/Application.h"
#include "desktop/NotifyIcon.h"
#include "platform/DateTimeFormat.h"
#include "desktop/RadioGroup.h"
#include "desktop/WindowSystem.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "platform/IniFile.h"
#include "support/ErrorReportingTestMain.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"
#include "tray/KwTrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QMenu>
#include <QScreen>
#include <QSignalSpy>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>
#include <qpa/qwindowsysteminterface.h>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Saturday 2 March 2024: the first-start alarm (weekdays only) is far away,
// so the alarms a test adds are the ones due next.
const QDate Saturday(2024, 3, 2);

TDateTime at(int hour, int minute, int second = 0, int msec = 0, int days = 0)
{
    return DateTime::fromQDateTime(QDateTime(Saturday.addDays(days), QTime(hour, minute, second, msec)));
}

bool sameMSec(TDateTime a, TDateTime b)
{
    return std::llround(a * DateTime::MSecsPerDay) == std::llround(b * DateTime::MSecsPerDay);
}

} // namespace

// The clock window with the real preferences dialog, pop-up and About box,
// wired as at start-up, under a clock that stands still unless a test moves
// it. Ticks are run by hand; a modal window that opens is driven from a
// single-shot timer running inside its loop.
class TestMainForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void captions_data();
    void captions();
    void tickShowsBothCaptionModes_data();
    void tickShowsBothCaptionModes();
    void tickIsArmedForTheNextChange_data();
    void tickIsArmedForTheNextChange();
    void anOpenAlarmListFollowsTheTick();
    void firingWithoutPopupReschedulesAtOnce();
    void firingShowsThePopup_data();
    void firingShowsThePopup();
    void foregroundGoesBackAfterThePopup();
    void indicatorResetsTheNextAlarm();
    void buttonsOpenTheirDialogs();
    void errorInAHandlerLeavesTheClockTicking();
    void menuHoldsTheCommands();
    void rightClickAnywhereOpensTheMenu_data();
    void rightClickAnywhereOpensTheMenu();
    void minimiseAndRestore_data();
    void minimiseAndRestore();
    void trayIconClicksRestore_data();
    void trayIconClicksRestore();
    void windowManagerCannotBringBackAWindowInTheTray();
    void minimiseOnWaylandHidesForTheTray();
    void menuItemsRunTheirCommands();
    void closingEndsTheProgramAlsoFromTheTray();
    void keepsTheWindowOnScreen_data();
    void keepsTheWindowOnScreen();

private:
    // Adds a checked alarm that repeats every `interval` minutes all day on
    // every day, due at `due`.
    TAlarmSetting *addAlarm(TDateTime due, int interval = 15);
    // Runs `body` inside the loop of the next modal window, as soon as one is
    // open. Destroying `context` withdraws the request, so a window that never
    // opens leaves nothing behind; one still open after ten seconds is closed,
    // so a failing test cannot hang.
    static void whenModal(QObject *context, std::function<void(QWidget *)> body, int attempts = 1000);

    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // The windows, from m_windows; the clock window is the program's main
    // window.
    MessageRecorder *m_messages = nullptr;
    TMain_Form *m_main = nullptr;
    TSettings *m_settings = nullptr;
    TAlarm_Form *m_popup = nullptr;
    TFR_AboutBox *m_about = nullptr;

    // What the tray icon asked of the notification area, and whether the
    // desktop has one.
    QList<NotifyIcon::Operation> m_trayCalls;
    NotifyIcon::Window *m_trayWindow = nullptr;
    bool m_trayAvailable = true;
};

void TestMainForm::initTestCase()
{
    QVERIFY(useTestHome(m_home));
}

void TestMainForm::init()
{
    m_trayCalls.clear();
    m_trayWindow = nullptr;
    m_trayAvailable = true;
    NotifyIcon::setCallFunction([this](NotifyIcon::Operation operation, const NotifyIcon::Data &data) {
        m_trayCalls.append(operation);
        m_trayWindow = data.window;
        return true;
    });
    NotifyIcon::setAvailableFunction([this] { return m_trayAvailable; });
    m_windows.emplace(QDateTime(Saturday, QTime(10, 0)),
                      TestWindows::Windows{/*clockWindow=*/true, /*aboutBox=*/true});
    m_messages = &m_windows->messages;
    m_main = m_windows->clockWindow.get();
    m_settings = m_windows->settings.get();
    m_popup = m_windows->popup.get();
    m_about = m_windows->aboutBox.get();
    Application::instance().setMainWindow(m_main);
    m_main->show();
}

void TestMainForm::cleanup()
{
    m_windows.reset();
    NotifyIcon::setCallFunction({});
    NotifyIcon::setAvailableFunction({});
}

TAlarmSetting *TestMainForm::addAlarm(TDateTime due, int interval)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->Repeating = true;
    alarm->SetStartTime(0);
    alarm->SetEndTime(DateTime::encodeTimeClamped(23, 59, 59, 999));
    alarm->SetDays(AlarmDays::All);
    alarm->SetInterval(interval);
    alarm->Message = QStringLiteral("Stand up");
    alarm->NextDue = due;
    TAlarmSetting *record = alarm.get();
    m_settings->addAlarm(std::move(alarm), true);
    return record;
}

void TestMainForm::whenModal(QObject *context, std::function<void(QWidget *)> body, int attempts)
{
    QTimer::singleShot(attempts == 1000 ? 0 : 10, context, [context, body, attempts] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            body(modal);
            QTimer::singleShot(10000, context, [] {
                if (QWidget *stuck = QApplication::activeModalWidget())
                    stuck->close();
            });
        } else if (attempts > 0) {
            whenModal(context, body, attempts - 1);
        }
    });
}

void TestMainForm::captions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QTime>("now");
    QTest::addColumn<bool>("hasNext");
    QTest::addColumn<double>("nextDue");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");

    const QTime noon(12, 0);
    QTest::newRow("0: the name") << 0 << noon << true << at(12, 5) << "Restiq Alarm" << "Title";
    QTest::newRow("1: afternoon") << 1 << QTime(14, 5, 59) << false << 0.0 << "2:05pm" << "Time";
    QTest::newRow("1: midnight") << 1 << QTime(0, 0) << false << 0.0 << "12:00am" << "Time";
    QTest::newRow("2: none") << 2 << noon << false << 0.0 << "None Due" << "Next Alarm";
    QTest::newRow("2: tomorrow morning") << 2 << noon << true << at(8, 0, 0, 0, 1) << "8:00am" << "Next Alarm";
    QTest::newRow("3: none") << 3 << noon << false << 0.0 << "No Alarm Due" << "Remaining";
    QTest::newRow("3: minutes") << 3 << noon << true << at(12, 5, 7) << "5:07" << "Remaining";
    QTest::newRow("3: 59:59") << 3 << noon << true << at(12, 59, 59) << "59:59" << "Remaining";
    QTest::newRow("3: one hour") << 3 << noon << true << at(13, 0) << "1:00:00" << "Remaining";
    QTest::newRow("3: fraction of a second dropped") << 3 << QTime(11, 59, 59, 1) << true << at(13, 0)
                                                     << "1:00:00" << "Remaining";
    QTest::newRow("3: whole days not shown") << 3 << noon << true << at(15, 0, 0, 0, 2) << "3:00:00"
                                             << "Remaining";
    QTest::newRow("3: due now") << 3 << noon << true << at(12, 0) << "0:00" << "Remaining";
    // The firing tick comes just after the alarm was due: it is due now, not
    // in almost a day.
    QTest::newRow("3: overdue") << 3 << noon << true << at(11, 59, 59, 985) << "0:00" << "Remaining";
    QTest::newRow("-1: nothing chosen") << -1 << noon << true << at(12, 5) << "" << "";
    QTest::newRow("4: no such mode") << 4 << noon << true << at(12, 5) << "" << "";
}

void TestMainForm::captions()
{
    QFETCH(int, mode);
    QFETCH(QTime, now);
    QFETCH(bool, hasNext);
    QFETCH(double, nextDue);
    QFETCH(QString, text);
    QFETCH(QString, title);

    TestClock::set(QDateTime(Saturday, now));
    TAlarmSetting next;
    next.NextDue = nextDue;
    SettingsTestAccess::setNextAlarm(*m_settings, hasNext ? &next : nullptr);

    QCOMPARE(m_main->CaptionText(mode), text);
    QCOMPARE(TMain_Form::CaptionTitle(mode), title);
    SettingsTestAccess::setNextAlarm(*m_settings, nullptr);
}

void TestMainForm::tickShowsBothCaptionModes_data()
{
    QTest::addColumn<int>("windowMode");
    QTest::addColumn<int>("taskbarMode");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QString>("groupTitle");
    QTest::addColumn<QString>("applicationTitle");

    QTest::newRow("first-start modes") << 2 << 3 << "10:20am" << "Next Alarm" << "19:59";
    QTest::newRow("time and name") << 1 << 0 << "10:00am" << "Time" << "Restiq Alarm";
    QTest::newRow("nothing chosen") << -1 << -1 << "" << "" << "";
}

void TestMainForm::tickShowsBothCaptionModes()
{
    QFETCH(int, windowMode);
    QFETCH(int, taskbarMode);
    QFETCH(QString, indicator);
    QFETCH(QString, groupTitle);
    QFETCH(QString, applicationTitle);

    TestClock::set(QDateTime(Saturday, QTime(10, 0, 0, 500)));
    SettingsTestAccess::setNextAlarm(*m_settings, addAlarm(at(10, 20)));
    m_settings->findChild<TRadioGroup *>(QStringLiteral("WindowCaptionRG"))->setItemIndex(windowMode);
    m_settings->findChild<TRadioGroup *>(QStringLiteral("ApplicationCaptionRG"))->setItemIndex(taskbarMode);

    m_main->TM_ClockTimer();
    QCOMPARE(m_main->IndicatorLB->text(), indicator);
    QCOMPARE(m_main->IndicatorGB->title(), groupTitle);
    QCOMPARE(Application::instance().title(), applicationTitle);
    // The taskbar button shows the application title: it is the clock window's.
    QCOMPARE(m_main->windowTitle(), applicationTitle);
}

// While the preferences are open, the clock's tick keeps the list and the
// line under it current: an unchecked once-a-day alarm whose time passes
// names its next day at the next tick, in its row and in the line.
void TestMainForm::anOpenAlarmListFollowsTheTick()
{
    TestClock::set(QDateTime(Saturday, QTime(10, 0)));
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(DateTime::encodeTimeClamped(10, 5));
    alarm->SetDays(AlarmDays::All);
    alarm->Message = QStringLiteral("Water the plants");
    const int row = m_settings->addAlarm(std::move(alarm), false);
    m_settings->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_settings));
    auto *list = m_settings->findChild<QListWidget *>(QStringLiteral("AlarmList"));
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    auto *line = m_settings->findChild<QLabel *>(QStringLiteral("LB_NextAt"));
    QCOMPARE(line->text(), QStringLiteral("10:05am on 02 Mar"));

    TestClock::set(QDateTime(Saturday, QTime(10, 6)));
    m_main->TM_ClockTimer();
    QCOMPARE(list->item(row)->text(), QStringLiteral("At 10:05am on 03 Mar 2024, \"Water the plants\""));
    QCOMPARE(line->text(), QStringLiteral("10:05am on 03 Mar"));
    m_settings->hide();
}

void TestMainForm::tickIsArmedForTheNextChange_data()
{
    QTest::addColumn<int>("nowMSec");
    QTest::addColumn<int>("dueMSec");
    QTest::addColumn<int>("taskbarMode");
    QTest::addColumn<int>("untilChange");

    // The current time changes at the whole second ...
    QTest::newRow("whole second") << 300 << 600 << 1 << 700;
    // ... the time left when the next alarm's own fraction of a second passes.
    QTest::newRow("remaining, later this second") << 300 << 600 << 3 << 300;
    QTest::newRow("remaining, next second") << 800 << 600 << 3 << 800;
    QTest::newRow("remaining, tick ran late") << 620 << 600 << 3 << 980;
}

void TestMainForm::tickIsArmedForTheNextChange()
{
    QFETCH(int, nowMSec);
    QFETCH(int, dueMSec);
    QFETCH(int, taskbarMode);
    QFETCH(int, untilChange);

    TestClock::set(QDateTime(Saturday, QTime(10, 0, 0, nowMSec)));
    addAlarm(at(10, 20, 0, dueMSec));
    m_settings->findChild<TRadioGroup *>(QStringLiteral("WindowCaptionRG"))->setItemIndex(2);
    m_settings->findChild<TRadioGroup *>(QStringLiteral("ApplicationCaptionRG"))->setItemIndex(taskbarMode);

    m_main->TM_ClockTimer();
    QVERIFY(m_main->TM_Clock->isActive());
    QCOMPARE(m_main->TM_Clock->timerType(), Qt::PreciseTimer);
    // Just after the change, never before it.
    QVERIFY2(m_main->TM_Clock->interval() > untilChange
                 && m_main->TM_Clock->interval() <= untilChange + 50,
             qPrintable(QString::number(m_main->TM_Clock->interval())));
}

void TestMainForm::firingWithoutPopupReschedulesAtOnce()
{
    // Sound only, with a file that does not exist: no sign of firing, but the
    // same tick finds the alarm overdue and schedules its next firing.
    TAlarmSetting *alarm = addAlarm(at(10, 0, 30));
    alarm->PlaySound = true;
    alarm->SoundFile = QStringLiteral("no such sound.wav");
    alarm->ShowDialog = false;
    m_settings->FindNextAlarm();
    QCOMPARE(m_settings->nextAlarm(), alarm);
    TestClock::set(QDateTime(Saturday, QTime(10, 0, 30, 15)));

    // (The first-start alarm's picture may not be found beside a test.)
    m_messages->clear();
    bool popupShown = false;
    QObject watch;
    whenModal(&watch, [&popupShown](QWidget *modal) {
        popupShown = true;
        modal->close();
    });
    m_main->TM_ClockTimer();

    QVERIFY(!popupShown);
    QVERIFY(!m_popup->isVisible());
    QVERIFY(sameMSec(alarm->NextDue, at(10, 15, 30, 15)));
    QCOMPARE(m_settings->nextAlarm(), alarm);
    QVERIFY(m_main->TM_Clock->isActive());
    QVERIFY(m_messages->messages().isEmpty());
}

void TestMainForm::firingShowsThePopup_data()
{
    QTest::addColumn<QString>("howClosed");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("close box") << "close";
    QTest::newRow("auto-dismiss") << "auto";
}

void TestMainForm::firingShowsThePopup()
{
    QFETCH(QString, howClosed);

    TAlarmSetting *alarm = addAlarm(at(10, 0, 30));
    alarm->ShowDialog = true;
    alarm->SetAutoDismiss(howClosed == QLatin1String("auto"));
    alarm->DismissSeconds = 0;
    m_settings->FindNextAlarm();
    QCOMPARE(m_settings->nextAlarm(), alarm);
    TestClock::set(QDateTime(Saturday, QTime(10, 0, 30, 15)));
    m_settings->findChild<TRadioGroup *>(QStringLiteral("ApplicationCaptionRG"))->setItemIndex(3);

    bool shown = false;
    bool clockRunning = true;
    QString message;
    QObject watch;
    whenModal(&watch, [&](QWidget *modal) {
        shown = modal == m_popup;
        clockRunning = m_main->TM_Clock->isActive();
        message = m_popup->MessageLB->text();
        // The user reads the message for 25 seconds.
        TestClock::advanceSecs(25);
        if (howClosed == QLatin1String("auto"))
            return;
        QTRY_VERIFY(m_popup->BT_OK->isEnabled());
        if (howClosed == QLatin1String("ok"))
            QTest::mouseClick(m_popup->BT_OK, Qt::LeftButton);
        else if (howClosed == QLatin1String("enter"))
            QTest::keyClick(m_popup, Qt::Key_Return);
        else
            m_popup->close();
    });
    m_main->TM_ClockTimer();

    QVERIFY(shown);
    QCOMPARE(message, QStringLiteral("Stand up"));
    // No tick runs while the pop-up is open; the title keeps the firing tick's text.
    QVERIFY(!clockRunning);
    QCOMPARE(Application::instance().title(), QStringLiteral("0:00"));
    QVERIFY(!m_popup->isVisible());
    // However it was closed, the alarm comes back one interval after closing.
    QVERIFY(sameMSec(alarm->NextDue, at(10, 15, 55, 15)));
    QCOMPARE(m_settings->nextAlarm(), alarm);
    QVERIFY(m_main->TM_Clock->isActive());
}

void TestMainForm::foregroundGoesBackAfterThePopup()
{
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Another program"));
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);

    TAlarmSetting *alarm = addAlarm(at(10, 0, 30));
    alarm->ShowDialog = true;
    m_settings->FindNextAlarm();
    TestClock::set(QDateTime(Saturday, QTime(10, 0, 30, 15)));

    QWidget *activeDuringPopup = nullptr;
    QObject watch;
    whenModal(&watch, [&](QWidget *) {
        m_popup->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), m_popup);
        activeDuringPopup = QApplication::activeWindow();
        // OK takes a click one second after the pop-up appeared.
        TestClock::advanceSecs(1);
        QTRY_VERIFY(m_popup->BT_OK->isEnabled());
        QTest::mouseClick(m_popup->BT_OK, Qt::LeftButton);
    });
    m_main->TM_ClockTimer();

    QCOMPARE(activeDuringPopup, static_cast<QWidget *>(m_popup));
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
}

void TestMainForm::indicatorResetsTheNextAlarm()
{
    TAlarmSetting *alarm = addAlarm(at(10, 5));
    m_settings->FindNextAlarm();
    TestClock::set(QDateTime(Saturday, QTime(10, 2)));

    QTest::mouseClick(m_main->IndicatorLB, Qt::LeftButton);
    QVERIFY(sameMSec(alarm->NextDue, at(10, 17)));
    QCOMPARE(m_settings->nextAlarm(), alarm);
}

void TestMainForm::buttonsOpenTheirDialogs()
{
    QWidget *opened = nullptr;
    QObject watch;
    whenModal(&watch, [&opened](QWidget *modal) {
        opened = modal;
        modal->close();
    });
    QTest::mouseClick(m_main->findChild<QToolButton *>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
    QCOMPARE(opened, static_cast<QWidget *>(m_settings));

    opened = nullptr;
    whenModal(&watch, [&opened](QWidget *modal) {
        opened = modal;
        modal->close();
    });
    QTest::mouseClick(m_main->findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
    QCOMPARE(opened, static_cast<QWidget *>(m_about));
}

void TestMainForm::errorInAHandlerLeavesTheClockTicking()
{
    // The taskbar shows the time left until the next alarm (the first-start
    // mode), and the tick runs from the event loop as in the program.
    addAlarm(at(10, 30));
    QTRY_COMPARE(Application::instance().title(), QStringLiteral("30:00"));

    // A handler of the clock window fails with one of the program's errors
    // after the indicator's own handler has reset the alarm.
    const QString failure = QStringLiteral("Unable to write to %1/RestiqAlarm.INI").arg(m_home.path());
    connect(m_main->IndicatorLB, &QToolButton::clicked, m_main,
            [failure] { throw EIniFileException(failure); });
    QTest::mouseClick(m_main->IndicatorLB, Qt::LeftButton);
    QCOMPARE(m_messages->texts(), QStringList{failure});

    // The clock goes on: the title follows the time, second by second.
    QTRY_COMPARE(Application::instance().title(), QStringLiteral("15:00"));
    TestClock::advanceSecs(1);
    QTRY_COMPARE(Application::instance().title(), QStringLiteral("14:59"));
    TestClock::advanceSecs(1);
    QTRY_COMPARE(Application::instance().title(), QStringLiteral("14:58"));
    QCOMPARE(m_messages->texts(), QStringList{failure});
}

void TestMainForm::menuHoldsTheCommands()
{
    QStringList items;
    for (const QAction *item : m_main->MN_Main->actions())
        items << item->objectName() + QLatin1Char(' ') + (item->isSeparator() ? QStringLiteral("-") : item->text())
                     + (item->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
    QCOMPARE(items, (QStringList{QStringLiteral("Minimize1 &Minimize"), QStringLiteral("ReStore1 &Restore (disabled)"),
                                 QStringLiteral("N2 -"), QStringLiteral("Reset1 Re&set Alarm"),
                                 QStringLiteral("Pause1 Pa&use Alarms"), QStringLiteral("Settings1 &Preferences"), QStringLiteral("About1 &About"),
                                 QStringLiteral("N1 -"), QStringLiteral("Exit1 E&xit")}));
    QCOMPARE(m_main->TI_Icon->hint(), QStringLiteral("Restiq Alarm"));
    QCOMPARE(m_main->TI_Icon->popUpMenu(), m_main->MN_Main);
    QVERIFY(!m_main->TI_Icon->visible());
    QVERIFY(!m_trayCalls.contains(NotifyIcon::Operation::Add));
}

void TestMainForm::rightClickAnywhereOpensTheMenu_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << QStringLiteral("Main_Form");
    QTest::newRow("group box") << QStringLiteral("IndicatorGB");
    QTest::newRow("indicator") << QStringLiteral("IndicatorLB");
    QTest::newRow("Setup button") << QStringLiteral("SpeedButton2");
    QTest::newRow("About button") << QStringLiteral("SpeedButton3");
}

void TestMainForm::rightClickAnywhereOpensTheMenu()
{
    QFETCH(QString, target);
    QWidget *widget = target == m_main->objectName() ? m_main : m_main->findChild<QWidget *>(target);
    QVERIFY(widget);
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // The event a right click makes, sent where Qt sends it: to the widget
    // under the mouse, from which it travels up until one takes it.
    const QPoint inside(widget->width() / 2, widget->height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, widget->mapToGlobal(inside));
    QApplication::sendEvent(widget, &event);
    QTRY_VERIFY(m_main->MN_Main->isVisible());
    m_main->MN_Main->close();
}

void TestMainForm::minimiseAndRestore_data()
{
    QTest::addColumn<bool>("minimizeToTray");
    QTest::addColumn<bool>("trayAvailable");
    QTest::addColumn<bool>("toTray");
    QTest::newRow("to the tray") << true << true << true;
    QTest::newRow("option off") << false << true << false;
    // Without a notification area the icon could not be seen: the window
    // keeps its taskbar button so that it can be brought back.
    QTest::newRow("no notification area") << true << false << false;
}

void TestMainForm::minimiseAndRestore()
{
    QFETCH(bool, minimizeToTray);
    QFETCH(bool, trayAvailable);
    QFETCH(bool, toTray);
    m_settings->findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->setChecked(minimizeToTray);
    m_trayAvailable = trayAvailable;

    // Twice in a row, as a window manager may report it: one minimising.
    m_main->minimizeAction->trigger();
    m_main->minimizeAction->trigger();
    m_main->setWindowState(m_main->windowState() | Qt::WindowMinimized);
    QVERIFY(Application::instance().isMinimized());
    QCOMPARE(m_trayCalls.count(NotifyIcon::Operation::Add), toTray ? 1 : 0);
    QCOMPARE(m_main->TI_Icon->visible(), toTray);
    QCOMPARE(m_main->TI_Icon->showOnTaskbar(), !toTray);
    // Off the taskbar means the window is hidden; on it, it stays iconified.
    QCOMPARE(m_main->isVisible(), !toTray);
    QCOMPARE(m_main->minimizeAction->isEnabled(), !toTray);
    QCOMPARE(m_main->restoreAction->isEnabled(), toTray);

    // From the tray by the menu; from the taskbar by its button.
    m_trayCalls.clear();
    if (toTray)
        m_main->restoreAction->trigger();
    else
        Application::instance().restore();
    QVERIFY(!Application::instance().isMinimized());
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
    QCOMPARE(m_trayCalls.count(NotifyIcon::Operation::Delete), toTray ? 1 : 0);
    QVERIFY(!m_trayCalls.contains(NotifyIcon::Operation::Add));
    QVERIFY(!m_main->TI_Icon->visible());
    QVERIFY(m_main->TI_Icon->showOnTaskbar());
    QVERIFY(m_main->minimizeAction->isEnabled());
    QVERIFY(!m_main->restoreAction->isEnabled());
}

void TestMainForm::trayIconClicksRestore_data()
{
    QTest::addColumn<bool>("activatesOnClick");
    QTest::addColumn<QList<int>>("mouse");
    QTest::addColumn<bool>("restored");
    const QList<int> click = {NotifyIcon::LeftButtonDown, NotifyIcon::LeftButtonUp};
    // As the desktop reports a double-click: press, release, double-click, release.
    const QList<int> doubleClick = {NotifyIcon::LeftButtonDown, NotifyIcon::LeftButtonUp,
                                    NotifyIcon::LeftButtonDoubleClick, NotifyIcon::LeftButtonUp};
    // An XEmbed tray reports the first click of every double-click too.
    QTest::newRow("XEmbed tray, double-click") << false << doubleClick << true;
    QTest::newRow("XEmbed tray, one click") << false << click << false;
    // A StatusNotifierItem host's single click (Activate) is all it sends.
    QTest::newRow("StatusNotifierItem host, one click") << true << click << true;
}

void TestMainForm::trayIconClicksRestore()
{
    QFETCH(bool, activatesOnClick);
    QFETCH(QList<int>, mouse);
    QFETCH(bool, restored);
    NotifyIcon::setActivatesOnClickFunction([activatesOnClick] { return activatesOnClick; });
    const auto useDesktopsKind = qScopeGuard([] { NotifyIcon::setActivatesOnClickFunction({}); });
    m_main->minimizeAction->trigger();
    QVERIFY(m_main->TI_Icon->iconAdded());
    QVERIFY(!m_main->isVisible());
    QVERIFY(m_trayWindow);

    for (int message : mouse)
        m_trayWindow->send(NotifyIcon::CallbackMessage, message);
    QCOMPARE(m_main->isVisible(), restored);
    QCOMPARE(Application::instance().isMinimized(), !restored);
    QCOMPARE(m_main->TI_Icon->iconAdded(), !restored);
    QCOMPARE(m_main->minimizeAction->isEnabled(), restored);
    QCOMPARE(m_main->restoreAction->isEnabled(), !restored);
}

// A window hidden for the tray is withdrawn, and the window manager may then
// drop its minimised state (xfwm4 clears _NET_WM_STATE_HIDDEN), which Qt
// reports as a restore. Taken for one, it showed the window again, whose
// minimise hid it again, in a loop; only the program brings it back.
void TestMainForm::windowManagerCannotBringBackAWindowInTheTray()
{
    m_main->minimizeAction->trigger();
    QVERIFY(!m_main->isVisible());
    QVERIFY(m_main->windowHandle());
    m_trayCalls.clear();

    QWindowSystemInterface::handleWindowStateChanged(m_main->windowHandle(), Qt::WindowNoState);
    QCoreApplication::processEvents();
    QVERIFY(!m_main->isVisible());
    QVERIFY(Application::instance().isMinimized());
    QVERIFY(m_main->TI_Icon->iconAdded());
    QVERIFY(m_trayCalls.isEmpty());

    // The program still brings it back, from the menu or a second start,
    // every time.
    for (int round = 0; round < 2; ++round) {
        Application::instance().restore();
        QVERIFY(m_main->isVisible());
        QVERIFY(!m_main->isMinimized());
        QVERIFY(!m_main->TI_Icon->iconAdded());
        m_main->minimizeAction->trigger();
        QVERIFY(!m_main->isVisible());
        QVERIFY(m_main->TI_Icon->iconAdded());
    }
}

// On Wayland itself the window is hidden for the tray by the program, not
// minimised by the compositor (which Qt 6.4 would report back as a restore),
// and comes back from the tray as from any minimise.
void TestMainForm::minimiseOnWaylandHidesForTheTray()
{
    WindowSystem::setNativeWaylandFunction([] { return true; });
    const auto useQtsAnswer = qScopeGuard([] { WindowSystem::setNativeWaylandFunction({}); });
    QSignalSpy minimisedSeen(&Application::instance(), &Application::minimized);
    m_main->minimizeAction->trigger();
    // What Qt's Wayland plugin reports after a minimise: the window as it was.
    QWindowSystemInterface::handleWindowStateChanged(m_main->windowHandle(), Qt::WindowNoState);
    QCoreApplication::processEvents();
    QVERIFY(!m_main->isVisible());
    QCOMPARE(minimisedSeen.count(), 1);
    QVERIFY(m_main->TI_Icon->iconAdded());
    QVERIFY(!m_main->minimizeAction->isEnabled());

    m_main->restoreAction->trigger();
    QVERIFY(m_main->isVisible());
    QVERIFY(!m_main->isMinimized());
    QVERIFY(!m_main->TI_Icon->iconAdded());
    QVERIFY(m_main->minimizeAction->isEnabled());
}

void TestMainForm::menuItemsRunTheirCommands()
{
    QWidget *opened = nullptr;
    QObject watch;
    whenModal(&watch, [&opened](QWidget *modal) {
        opened = modal;
        modal->close();
    });
    m_main->aboutAction->trigger();
    QCOMPARE(opened, static_cast<QWidget *>(m_about));

    opened = nullptr;
    whenModal(&watch, [&opened](QWidget *modal) {
        opened = modal;
        modal->close();
    });
    m_main->preferencesAction->trigger();
    QCOMPARE(opened, static_cast<QWidget *>(m_settings));

    TAlarmSetting *alarm = addAlarm(at(10, 2));
    SettingsTestAccess::setNextAlarm(*m_settings, alarm);
    m_main->resetAction->trigger();
    QVERIFY(sameMSec(alarm->NextDue, at(10, 15)));
}

void TestMainForm::closingEndsTheProgramAlsoFromTheTray()
{
    QSignalSpy closed(m_main, &TMain_Form::closed);
    // Hiding the window for the tray is no close.
    m_main->minimizeAction->trigger();
    QVERIFY(!m_main->isVisible());
    QCOMPARE(closed.count(), 0);
    // A box or a dialog closing while the clock window is hidden ends nothing.
    whenModal(m_main, [](QWidget *modal) { modal->close(); });
    m_main->aboutAction->trigger();
    QCOMPARE(closed.count(), 0);

    m_main->exitAction->trigger();
    QCOMPARE(closed.count(), 1);

    // The close box of the shown window.
    m_main->restoreAction->trigger();
    QVERIFY(m_main->isVisible());
    QVERIFY(m_main->close());
    QCOMPARE(closed.count(), 2);
    QVERIFY(!m_main->isVisible());
}

void TestMainForm::keepsTheWindowOnScreen_data()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The whole window counts, frame included: the frame the platform gives a
    // window like the clock window, measured on one.
    QWidget probe(nullptr, Qt::Window);
    probe.resize(70, 49);
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    const QSize size = probe.frameGeometry().size();
    probe.hide();
    const int right = area.x() + area.width();
    const int bottom = area.y() + area.height();
    QTest::addColumn<QPoint>("stored");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("on the screen") << QPoint(100, 120) << QPoint(100, 120);
    QTest::newRow("below the bottom edge") << QPoint(100, bottom - 10)
                                           << QPoint(100, bottom - size.height() - 40);
    QTest::newRow("past the right edge") << QPoint(right - 30, 120) << QPoint(right - size.width() - 20, 120);
    QTest::newRow("bottom-right corner") << QPoint(right - 1, bottom - 1)
                                         << QPoint(right - size.width() - 20, bottom - size.height() - 40);
    QTest::newRow("just fitting") << QPoint(right - size.width(), bottom - size.height())
                                  << QPoint(right - size.width(), bottom - size.height());
    QTest::newRow("partly off the left and top edges") << QPoint(area.x() - 30, area.y() - 20)
                                                        << QPoint(area.x() - 30, area.y() - 20);
    QTest::newRow("where no screen is") << QPoint(-100000, 120) << QPoint(area.x(), 120);
    QTest::newRow("far below every screen") << QPoint(100, 100000) << QPoint(100, bottom - size.height() - 40);
    QTest::newRow("far above and left of every screen") << QPoint(-5000, -5000) << area.topLeft();
}

void TestMainForm::keepsTheWindowOnScreen()
{
    QFETCH(QPoint, stored);
    QFETCH(QPoint, expected);
    {
        TIniFile placeFile(QStringLiteral("RestiqAlarm.INI"));
        placeFile.WriteInteger(QStringLiteral("Clock"), QStringLiteral("Left"), stored.x());
        placeFile.WriteInteger(QStringLiteral("Clock"), QStringLiteral("Top"), stored.y());
    }
    TMain_Form placed;
    QCOMPARE(QPoint(placed.Left(), placed.Top()), expected);
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    QCOMPARE(placed.frameGeometry().topLeft(), expected);
    Application::instance().setMainWindow(m_main);
}

RESTIQ_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
