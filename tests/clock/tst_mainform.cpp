#include "clock/AlarmForm.h"
#include "clock/MainForm.h"

#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "desktop/Application.h"
#include "platform/DateTimeFormat.h"
#include "desktop/RadioGroup.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "platform/IniFile.h"
#include "support/ErrorReportingTestMain.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>
#include <memory>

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
    void firingWithoutPopupReschedulesAtOnce();
    void firingShowsThePopup_data();
    void firingShowsThePopup();
    void foregroundGoesBackAfterThePopup();
    void indicatorResetsTheNextAlarm();
    void buttonsOpenTheirDialogs();
    void errorInAHandlerLeavesTheClockTicking();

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
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TMain_Form> m_main;
    std::unique_ptr<TSettings> m_settings;
    std::unique_ptr<TAlarm_Form> m_popup;
    std::unique_ptr<TFR_AboutBox> m_about;
};

void TestMainForm::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(m_home.path()));
    applyProgramDateTimeDefaults();
}

void TestMainForm::init()
{
    TestClock::install(QDateTime(Saturday, QTime(10, 0)));
    m_messages = std::make_unique<MessageRecorder>();
    m_main = std::make_unique<TMain_Form>();
    Application::instance().setMainWindow(m_main.get());
    m_settings = std::make_unique<TSettings>();
    m_main->setSettings(m_settings.get());
    m_popup = std::make_unique<TAlarm_Form>(m_settings.get());
    m_main->setAlarmForm(m_popup.get());
    m_about = std::make_unique<TFR_AboutBox>();
    m_main->setAboutBox(m_about.get());
    m_main->show();
}

void TestMainForm::cleanup()
{
    m_about.reset();
    m_popup.reset();
    m_settings.reset();
    m_main.reset();
    m_messages.reset();
    TestClock::uninstall();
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
        shown = modal == m_popup.get();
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
            QTest::keyClick(m_popup.get(), Qt::Key_Return);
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
        QTRY_COMPARE(QApplication::activeWindow(), m_popup.get());
        activeDuringPopup = QApplication::activeWindow();
        QTRY_VERIFY(m_popup->BT_OK->isEnabled());
        QTest::mouseClick(m_popup->BT_OK, Qt::LeftButton);
    });
    m_main->TM_ClockTimer();

    QCOMPARE(activeDuringPopup, static_cast<QWidget *>(m_popup.get()));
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
    QCOMPARE(opened, static_cast<QWidget *>(m_settings.get()));

    opened = nullptr;
    whenModal(&watch, [&opened](QWidget *modal) {
        opened = modal;
        modal->close();
    });
    QTest::mouseClick(m_main->findChild<QToolButton *>(QStringLiteral("SpeedButton3")), Qt::LeftButton);
    QCOMPARE(opened, static_cast<QWidget *>(m_about.get()));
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
    connect(m_main->IndicatorLB, &QToolButton::clicked, m_main.get(),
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

RESTIQ_TEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
