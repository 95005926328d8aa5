// The alarm engine: which alarm is next, and which firings the clock window
// is handed, in what order, as time passes, jumps, pop-ups stay open and the
// user snoozes, pauses, unchecks and removes. A small script per case drives
// the engine as the clock window does, tick by tick, under the test clock.

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmList.h"
#include "alarm/AlarmOptions.h"
#include "alarm/AlarmSetting.h"
#include "support/FakeHoldSources.h"
#include "support/TestAlarms.h"
#include "support/TestClock.h"

#include <QtTest>

#include <map>
#include <memory>

namespace {

// Monday 4 March 2024.
QDateTime dt(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

QDateTime today(const QString &time)
{
    const QTime parsed = QTime::fromString(time, time.count(QLatin1Char(':')) == 2 ? QStringLiteral("H:mm:ss")
                                                                                     : QStringLiteral("H:mm"));
    return QDateTime(QDate(2024, 3, 4), parsed);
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

class TestAlarmEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void firings_data();
    void firings();
    void nextAlarmIsTheFirstDue();
    void overdueAlarmsUnseenMoveOnUnfired();
    void noDayNeverFallsDueButTestAndSnoozeDo();
    void movedOnAlarmsRenewTheirText();
    void aSlowStartStillFiresWhatFellDueDuringIt();
    void holdsAndSkips_data();
    void holdsAndSkips();
    void aSkippedFiringIsRecordedWithItsTime();
    void holdSourcesAreAskedOnlyWhileAFiringWaits();

private:
    // Adds "NAME description" (see makeTestAlarm): the engine sees it from
    // the next look on.
    TAlarmSetting *add(const QString &description, bool checked = true);
    TAlarmSetting *named(const QString &name) const;
    QString nameOf(const TAlarmSetting *alarm) const;
    // What the clock window does every second while no pop-up is open.
    void tick();
    void run(const QStringList &step);

    std::unique_ptr<AlarmList> m_alarms;
    std::unique_ptr<AlarmOptions> m_options;
    std::unique_ptr<AlarmEngine> m_engine;
    // The desktop's states, as the engine sees them.
    std::map<QString, std::unique_ptr<FakeHoldSource>> m_holds;
    FakeIdleTime m_idleTime;
    std::map<QString, TAlarmSetting *> m_names;
    QStringList m_fired;
    // A pop-up is on the screen: the clock window does not tick.
    bool m_popupOpen = false;
};

void TestAlarmEngine::cleanup()
{
    m_engine.reset();
    m_alarms.reset();
    m_options.reset();
    m_names.clear();
    m_fired.clear();
    m_holds.clear();
    m_idleTime = FakeIdleTime();
    m_popupOpen = false;
    TestClock::uninstall();
}

TAlarmSetting *TestAlarmEngine::add(const QString &description, bool checked)
{
    if (!m_engine) {
        m_alarms = std::make_unique<AlarmList>();
        m_options = std::make_unique<AlarmOptions>();
        m_engine = std::make_unique<AlarmEngine>(*m_alarms, *m_options);
        const std::pair<const char *, HoldReason> reasons[] = {
            {"fullscreen", HoldReason::FullScreen},
            {"dnd", HoldReason::DoNotDisturb},
            {"locked", HoldReason::ScreenLocked},
        };
        for (const auto &[name, reason] : reasons) {
            auto &source = m_holds[QLatin1String(name)];
            source = std::make_unique<FakeHoldSource>();
            m_engine->setHoldSource(reason, source.get());
        }
        m_engine->setIdleTimeSource(&m_idleTime);
        connect(m_engine.get(), &AlarmEngine::skippedWhileAway, this,
                [this](TAlarmSetting *alarm) { m_fired << QStringLiteral("skipped:") + nameOf(alarm); });
    }
    const QString name = description.section(QLatin1Char(' '), 0, 0);
    auto alarm = makeTestAlarm(description.section(QLatin1Char(' '), 1));
    alarm->Message = name;
    TAlarmSetting *record = alarm.get();
    m_alarms->add(std::move(alarm), checked);
    m_names[name] = record;
    return record;
}

TAlarmSetting *TestAlarmEngine::named(const QString &name) const
{
    const auto found = m_names.find(name);
    return found == m_names.end() ? nullptr : found->second;
}

QString TestAlarmEngine::nameOf(const TAlarmSetting *alarm) const
{
    return alarm ? alarm->Message : QStringLiteral("none");
}

void TestAlarmEngine::tick()
{
    if (m_popupOpen)
        return;
    m_engine->FindNextAlarm();
    if (TAlarmSetting *due = m_engine->openFiring()) {
        m_fired << nameOf(due);
        // A sound plays and is done with; a pop-up stays until closed.
        if (due->ShowDialog)
            m_popupOpen = true;
        else
            m_engine->closeFiring(AlarmEngine::Closed::Dismissed);
    }
}

// One step of a case's script:
//   run 10:05[:30]   time passes to then, a tick a second while no pop-up is open
//   wait 10:05       time passes to then without a tick (the program starting,
//                    or the user reading a pop-up)
//   sleep 17:00      the clock jumps to then (the computer slept), and a tick
//   close, snooze    the open pop-up is closed by OK, or by Snooze
//   pause 60, resume the alarms are paused for that many minutes, or resumed
//   uncheck A, remove A, reset
//   hold fullscreen|dnd|locked, release ...   the desktop's state changes
//   held fullscreen|dnd|locked|none           why the engine holds the firings now
//   option fullscreen|dnd off, option away 10 the options
//   idle 9           the user's last input was 9 minutes ago; "idle none": the
//                    desktop does not say
//   test A           the dialog's Test
//   fired A B, fired -  what has fired so far (- for nothing)
void TestAlarmEngine::run(const QStringList &step)
{
    const QString &verb = step[0];
    if (verb == QLatin1String("run") || verb == QLatin1String("wait")) {
        const QDateTime until = today(step[1]);
        while (Clock::currentDateTime() < until) {
            TestClock::advanceMSecs(qMin<qint64>(1000, Clock::currentDateTime().msecsTo(until)));
            if (verb == QLatin1String("run"))
                tick();
        }
    } else if (verb == QLatin1String("sleep")) {
        TestClock::set(today(step[1]));
        tick();
    } else if (verb == QLatin1String("close") || verb == QLatin1String("snooze")) {
        QVERIFY2(m_popupOpen, "no pop-up to close");
        m_popupOpen = false;
        m_engine->closeFiring(verb == QLatin1String("snooze") ? AlarmEngine::Closed::Snoozed
                                                              : AlarmEngine::Closed::Dismissed);
    } else if (verb == QLatin1String("pause")) {
        QCOMPARE(step[1], QStringLiteral("60"));
        m_engine->pauseFor(AlarmPause::OneHour);
    } else if (verb == QLatin1String("resume")) {
        m_engine->resume();
    } else if (verb == QLatin1String("uncheck")) {
        m_alarms->setChecked(m_alarms->rowOf(named(step[1])), false);
    } else if (verb == QLatin1String("remove")) {
        const int row = m_alarms->rowOf(named(step[1]));
        m_names.erase(step[1]);
        m_alarms->remove(row);
    } else if (verb == QLatin1String("reset")) {
        m_engine->resetNextAlarm();
    } else if (verb == QLatin1String("hold") || verb == QLatin1String("release")) {
        QVERIFY2(m_holds.count(step[1]) != 0, qPrintable(step[1]));
        m_holds[step[1]]->setHolding(verb == QLatin1String("hold"));
    } else if (verb == QLatin1String("held")) {
        const std::optional<HoldReason> held = m_engine->heldBy();
        const QString reason = !held                                  ? QStringLiteral("none")
                               : *held == HoldReason::FullScreen     ? QStringLiteral("fullscreen")
                               : *held == HoldReason::DoNotDisturb   ? QStringLiteral("dnd")
                                                                      : QStringLiteral("locked");
        QCOMPARE(reason, step[1]);
    } else if (verb == QLatin1String("option")) {
        if (step[1] == QLatin1String("fullscreen"))
            m_options->setHoldWhenFullScreen(step[2] == QLatin1String("on"));
        else if (step[1] == QLatin1String("dnd"))
            m_options->setFollowDoNotDisturb(step[2] == QLatin1String("on"));
        else
            m_options->setSkipWhenAwayMinutes(step[2].toInt());
    } else if (verb == QLatin1String("idle")) {
        m_idleTime.setAvailable(step[1] != QLatin1String("none"));
        m_idleTime.inputMinutesAgo(step[1].toInt());
    } else if (verb == QLatin1String("fired")) {
        QCOMPARE(m_fired.isEmpty() ? QStringLiteral("-") : m_fired.join(QLatin1Char(' ')),
                 step.mid(1).join(QLatin1Char(' ')));
    } else if (verb == QLatin1String("test")) {
        m_engine->testAlarm(named(step[1]));
    } else {
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step.join(QLatin1Char(' '))));
    }
}

void TestAlarmEngine::firings_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("fired");

    QTest::newRow("two due in the same second: two pop-ups, one after the other")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:03", "close", "run 10:00:10", "close", "run 10:05"} << "A B";
    QTest::newRow("a meeting due while another pop-up is open fires when it closes")
        << "13:59" << QStringList{"Break once 14:00", "Meeting once 14:30"}
        << QStringList{"run 14:00:02", "wait 14:40", "close", "run 14:40:05", "close", "run 14:45"}
        << "Break Meeting";
    // The list sorts "At 10:10am" before "At 9:50am".
    QTest::newRow("those due meanwhile fire in the order they fell due, not the list's")
        << "9:44" << QStringList{"First once 9:45", "Z once 10:20", "Y once 10:10", "X once 9:50"}
        << QStringList{"run 9:45:02", "wait 10:30", "close", "run 10:30:03", "close", "run 10:30:06",
                       "close", "run 10:30:09", "close", "run 10:35"}
        << "First X Y Z";
    QTest::newRow("a repeating alarm that fell due again while it waited fires once")
        << "9:59" << QStringList{"Long once 10:00", "Eyes every 5 all day"}
        << QStringList{"run 10:00:02", "wait 10:31", "close", "run 10:31:05", "close", "run 10:34"}
        << "Long Eyes";
    QTest::newRow("due while the program starts: fires at the first tick")
        << "9:59:58" << QStringList{"A once 10:00", "B every 15 from 8 to 17"}
        << QStringList{"wait 10:00:03", "run 10:00:05", "close", "run 10:01"} << "A";
    QTest::newRow("a pause moves break reminders on silently")
        << "9:55" << QStringList{"B every 5 all day"} << QStringList{"pause 60", "run 10:54:50"} << "";
    QTest::newRow("a fixed-time alarm due during a pause fires when it ends")
        << "12:29" << QStringList{"Lunch once 12:30", "Eyes every 20 all day"}
        << QStringList{"pause 60", "run 13:28:59", "fired -", "run 13:29:02", "fired Lunch", "close", "run 13:30", "close", "run 13:31"}
        << "Lunch Eyes";
    QTest::newRow("a fixed-time alarm due during a pause fires when it is resumed")
        << "12:29" << QStringList{"Lunch once 12:30"}
        << QStringList{"pause 60", "run 12:45", "fired -", "resume", "run 12:45:02", "close", "run 12:46"} << "Lunch";
    QTest::newRow("a pause begun while firings wait: a fixed-time alarm waits on for its end")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:02", "pause 60", "close", "run 11:00:01", "fired A", "run 11:00:04", "close",
                       "run 11:01"}
        << "A B";
    QTest::newRow("after a pause the alarms fire again")
        << "10:29" << QStringList{"B once 11:30"}
        << QStringList{"pause 60", "run 11:30:02", "close", "run 11:31"} << "B";
    QTest::newRow("snoozed: it comes back once, after the minutes")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"run 10:00:02", "snooze", "run 10:04:59", "run 10:05:05", "close", "run 10:20"} << "A A";
    QTest::newRow("a snoozed firing due under another pop-up fires when it closes")
        << "9:59" << QStringList{"A once 10:00", "B once 10:03"}
        << QStringList{"run 10:00:02", "snooze", "run 10:03:02", "wait 10:10", "close", "run 10:10:05", "close",
                       "run 10:15"}
        << "A B A";
    QTest::newRow("a jump over several due alarms brings one pop-up")
        << "9:00" << QStringList{"A once 10:00", "B once 12:00", "C every 15 from 8 to 17"}
        << QStringList{"run 9:00:05", "sleep 17:00", "run 17:00:05", "close", "run 17:10"} << "C";
    QTest::newRow("a jump past a snoozed firing and its regular one brings one pop-up")
        << "9:59" << QStringList{"A every 15 all day"}
        << QStringList{"run 10:14:02", "snooze", "sleep 11:00", "run 11:00:03", "close", "run 11:01"} << "A A";
    QTest::newRow("what waited before a jump still fires after it")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00", "C once 12:00", "D once 13:00"}
        << QStringList{"run 10:00:02", "sleep 14:00", "close", "run 14:00:03", "close", "run 14:00:06", "close",
                       "run 14:01"}
        << "A B C";
    QTest::newRow("sound-only alarms due together each play, a tick apart")
        << "9:59" << QStringList{"A once 10:00 sound", "B once 10:00 sound"} << QStringList{"run 10:00:05"}
        << "A B";
    QTest::newRow("an alarm with neither sound nor pop-up moves on without a turn")
        << "9:59" << QStringList{"Quiet once 10:00 silent", "A once 10:00"}
        << QStringList{"run 10:00:02", "close", "run 10:01"} << "A";
    QTest::newRow("an alarm unchecked while it waits does not fire")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:02", "uncheck B", "close", "run 10:01"} << "A";
    QTest::newRow("an alarm removed while it waits does not fire")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:02", "remove B", "close", "run 10:01"} << "A";
    QTest::newRow("the open alarm removed: the firing ends with the pop-up")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:02", "remove A", "close", "run 10:00:05", "close", "run 10:01"} << "A B";
    QTest::newRow("reset puts the waiting next alarm off")
        << "9:59" << QStringList{"A once 10:00", "B every 20 all day"}
        << QStringList{"run 10:00:02", "wait 10:20:30", "close", "reset", "run 10:21"} << "A";
}

void TestAlarmEngine::firings()
{
    QFETCH(QString, start);
    QFETCH(QStringList, alarms);
    QFETCH(QStringList, script);
    QFETCH(QString, fired);

    TestClock::install(today(start));
    for (const QString &alarm : alarms)
        add(alarm);
    for (const QString &step : script) {
        run(step.split(QLatin1Char(' ')));
        if (QTest::currentTestFailed())
            return;
    }
    QCOMPARE(m_fired.join(QLatin1Char(' ')), fired);

    // Nothing is left waiting or overdue: every checked alarm is due later.
    QVERIFY(!m_popupOpen);
    QVERIFY(!m_engine->openedAlarm());
    QCOMPARE(m_engine->waitingCount(), 0);
    const TDateTime now = DateTime::Now();
    for (int row = 0; row < m_alarms->count(); ++row) {
        if (m_alarms->isChecked(row))
            QVERIFY2(m_alarms->alarmAt(row)->dueAt() > now, qPrintable(m_alarms->alarmAt(row)->Message));
    }
}

// Among the checked alarms the one due first; at equal times the first in
// the list; a snoozed firing counts when it comes first.
void TestAlarmEngine::nextAlarmIsTheFirstDue()
{
    TestClock::install(today(QStringLiteral("9:00")));
    TAlarmSetting *later = add(QStringLiteral("Later once 12:00"));
    TAlarmSetting *early = add(QStringLiteral("Early once 11:00"));
    TAlarmSetting *sameAsEarly = add(QStringLiteral("Same once 11:00"));
    TAlarmSetting *unchecked = add(QStringLiteral("Unchecked once 10:00"), false);
    m_engine->FindNextAlarm();
    const int earlyRow = m_alarms->rowOf(early);
    const int sameRow = m_alarms->rowOf(sameAsEarly);
    QCOMPARE(m_engine->nextAlarm(), earlyRow < sameRow ? early : sameAsEarly);
    Q_UNUSED(later);
    Q_UNUSED(unchecked);

    // Snoozed to 9:05, an alarm due tomorrow is next; unchecked, its snooze
    // does not count.
    TAlarmSetting *snoozed = add(QStringLiteral("Snoozed once 8:00"));
    snoozed->Snooze(5);
    m_engine->FindNextAlarm();
    QCOMPARE(m_engine->nextAlarm(), snoozed);
    m_alarms->setChecked(m_alarms->rowOf(snoozed), false);
    m_engine->FindNextAlarm();
    QVERIFY(m_engine->nextAlarm() != snoozed);

    // No checked alarm, no next alarm.
    for (int row = 0; row < m_alarms->count(); ++row)
        m_alarms->setChecked(row, false);
    m_engine->FindNextAlarm();
    QCOMPARE(m_engine->nextAlarm(), nullptr);
}

// An alarm overdue before the engine could see it fall due (unchecked, never
// scheduled, a snooze passed in a run before) moves on without firing; an
// unchecked alarm keeps its stale time until it is checked again.
void TestAlarmEngine::overdueAlarmsUnseenMoveOnUnfired()
{
    TestClock::install(dt(4, 10, 0));
    TAlarmSetting *stale = add(QStringLiteral("Stale every 15 from 9 to 17"));
    stale->NextDue = at(dt(4, 9, 0));
    TAlarmSetting *unchecked = add(QStringLiteral("Unchecked once 9:30"), false);
    unchecked->NextDue = at(dt(1, 9, 30));
    TAlarmSetting *never = add(QStringLiteral("Never every 15 all day"));
    never->NextDue = 0;
    // Snoozed in a run before (the clock set back since): 9:05 is long past.
    TAlarmSetting *snoozed = add(QStringLiteral("Snoozed once 12:00"));
    TestClock::set(dt(4, 9, 0));
    snoozed->Snooze(5);
    TestClock::set(dt(4, 10, 0));

    TestClock::advanceSecs(1);
    tick();
    QVERIFY(m_fired.isEmpty());
    QCOMPARE(asDateTime(stale->NextDue), dt(4, 10, 15, 1));
    QVERIFY(asDateTime(never->NextDue) > dt(4, 10, 0));
    QVERIFY(!snoozed->isSnoozed());
    QCOMPARE(asDateTime(unchecked->NextDue), dt(1, 9, 30));

    m_alarms->setChecked(m_alarms->rowOf(unchecked), true);
    TestClock::advanceSecs(1);
    tick();
    QVERIFY(m_fired.isEmpty());
    QCOMPARE(asDateTime(unchecked->NextDue), dt(5, 9, 30));
}

// An alarm with no chosen day never falls due, unless the user tests it (once)
// or snoozed it.
void TestAlarmEngine::noDayNeverFallsDueButTestAndSnoozeDo()
{
    TestClock::install(dt(4, 10, 0));
    TAlarmSetting *noDay = add(QStringLiteral("NoDay once 10:00 dayless"));
    TAlarmSetting *later = add(QStringLiteral("Later once 11:00"));
    noDay->NextDue = 0;
    m_engine->FindNextAlarm();
    QCOMPARE(m_engine->nextAlarm(), later);

    m_engine->testAlarm(noDay);
    QCOMPARE(m_engine->nextAlarm(), noDay);
    run({QStringLiteral("run"), QStringLiteral("10:00:02")});
    QCOMPARE(m_fired, QStringList{QStringLiteral("NoDay")});
    run({QStringLiteral("snooze")});
    QCOMPARE(m_engine->nextAlarm(), noDay);
    run({QStringLiteral("run"), QStringLiteral("10:05:05")});
    QCOMPARE(m_fired, QStringList({QStringLiteral("NoDay"), QStringLiteral("NoDay")}));
    run({QStringLiteral("close")});
    QVERIFY(!noDay->isArmedForTest());
    QVERIFY(!noDay->isSnoozed());
    QCOMPARE(m_engine->nextAlarm(), later);
    TestClock::advanceSecs(8 * 24 * 3600);
    QVERIFY(!noDay->IsDue());
}

// A one-time alarm's line names the day it fires next: when it moves on, the
// list's text follows, and the change is announced.
void TestAlarmEngine::movedOnAlarmsRenewTheirText()
{
    TestClock::install(dt(4, 9, 59));
    TAlarmSetting *alarm = add(QStringLiteral("A once 10:00"));
    QVERIFY(m_alarms->textAt(0).contains(QStringLiteral("04 Mar 2024")));
    QList<TAlarmSetting *> rescheduled;
    connect(m_engine.get(), &AlarmEngine::rescheduled, this,
            [&rescheduled](TAlarmSetting *moved) { rescheduled << moved; });
    QSignalSpy textChanged(m_alarms.get(), &AlarmList::textChanged);
    run({QStringLiteral("run"), QStringLiteral("10:00:02")});
    run({QStringLiteral("close")});
    QVERIFY(m_alarms->textAt(0).contains(QStringLiteral("05 Mar 2024")));
    QCOMPARE(textChanged.count(), 1);
    QCOMPARE(rescheduled, QList<TAlarmSetting *>{alarm});
}

// The program started at 9:59:58 and read its alarms only at 10:00:02: the
// one-time alarm of 10:00 fell due during the start and fires at the first
// tick, not tomorrow.
void TestAlarmEngine::aSlowStartStillFiresWhatFellDueDuringIt()
{
    TestClock::install(dt(4, 9, 59, 58));
    const TDateTime startedAt = DateTime::Now();
    const qint64 startedElapsed = Clock::elapsedMSecs();
    TestClock::advanceSecs(4);
    TAlarmSetting *due = add(QStringLiteral("Due once 10:00"));
    TAlarmSetting *later = add(QStringLiteral("Later once 11:00"));
    TAlarmSetting *unchecked = add(QStringLiteral("Unchecked once 10:00"), false);
    TAlarmSetting *repeating = add(QStringLiteral("Repeating every 15 from 8 to 17"));
    QCOMPARE(asDateTime(due->NextDue), dt(5, 10, 0));
    const TDateTime repeatingDue = repeating->NextDue;

    m_engine->watchFrom(startedAt, startedElapsed);
    QCOMPARE(asDateTime(due->NextDue), dt(4, 10, 0));
    QCOMPARE(asDateTime(later->NextDue), dt(4, 11, 0));
    QCOMPARE(asDateTime(unchecked->NextDue), dt(5, 10, 0));
    QCOMPARE(repeating->NextDue, repeatingDue);
    run({QStringLiteral("run"), QStringLiteral("10:00:04")});
    QCOMPARE(m_fired, QStringList{QStringLiteral("Due")});
    run({QStringLiteral("close")});
    QCOMPARE(asDateTime(due->NextDue), dt(5, 10, 0));
}

// Holding and skipping: while the desktop holds the alarms (a full-screen
// window, silenced notifications, a locked screen) what falls due waits and
// fires when the last hold ends; a repeating alarm due while the user is away
// moves on silently. "skipped:X" in the fired list is such a skip.
void TestAlarmEngine::holdsAndSkips_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("alarms");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("fired");

    QTest::newRow("full screen across the due time: the pop-up waits until it ends")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"hold fullscreen", "run 10:20", "held fullscreen", "release fullscreen", "run 10:20:02",
                       "held none", "close", "run 10:21"}
        << "A";
    QTest::newRow("full screen that ended before the due time holds nothing")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"hold fullscreen", "run 9:59:30", "release fullscreen", "run 10:00:02", "close", "run 10:01"}
        << "A";
    QTest::newRow("full screen with its option off holds nothing")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"option fullscreen off", "hold fullscreen", "run 10:00:02", "held none", "close", "run 10:01"}
        << "A";
    QTest::newRow("notifications silenced: the held alarms fire in the order they fell due")
        << "9:59" << QStringList{"B once 10:10", "A once 10:00"}
        << QStringList{"hold dnd", "run 10:15", "held dnd", "release dnd", "run 10:15:02", "close", "run 10:15:05",
                       "close", "run 10:16"}
        << "A B";
    QTest::newRow("a locked screen: a repeating alarm due many times while held fires once")
        << "9:59" << QStringList{"Eyes every 5 all day"}
        << QStringList{"hold locked", "run 10:31", "held locked", "release locked", "run 10:31:02", "close", "run 10:34"}
        << "Eyes";
    QTest::newRow("do not disturb with its option off: neither it nor the lock holds")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"option dnd off", "hold dnd", "hold locked", "run 10:00:02", "close", "run 10:01"} << "A";
    QTest::newRow("two holds: the alarm waits for the last to end, and says which holds")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"hold fullscreen", "hold locked", "run 10:01", "held locked", "release locked", "run 10:01:05",
                       "held fullscreen", "release fullscreen", "run 10:01:07", "close", "run 10:02"}
        << "A";
    QTest::newRow("a sound-only alarm is held too")
        << "9:59" << QStringList{"A once 10:00 sound"}
        << QStringList{"hold fullscreen", "run 10:02", "held fullscreen", "release fullscreen", "run 10:02:02"} << "A";
    QTest::newRow("a pop-up open when a hold starts stays; the next waits for the hold")
        << "9:59" << QStringList{"A once 10:00", "B once 10:00"}
        << QStringList{"run 10:00:02", "hold fullscreen", "wait 10:01", "close", "run 10:01:05", "held fullscreen",
                       "release fullscreen", "run 10:01:07", "close", "run 10:02"}
        << "A B";
    QTest::newRow("a hold released during a pause: the reminder that waited moves on, the fixed-time alarm waits on")
        << "9:59" << QStringList{"A once 10:00", "B every 5 all day"}
        << QStringList{"hold fullscreen", "run 10:00:02", "held fullscreen", "pause 60", "release fullscreen",
                       "run 10:30", "held none", "fired -", "run 11:00:03", "fired A", "close", "run 11:06", "close",
                       "run 11:07"}
        << "A B";
    QTest::newRow("a pause that ends while held: what fell due during and after it waits for the hold")
        << "9:59" << QStringList{"A once 10:30", "B once 11:30"}
        << QStringList{"pause 60", "hold dnd", "run 11:31", "held dnd", "fired -", "release dnd", "run 11:31:02",
                       "close", "run 11:31:05", "close", "run 11:32"}
        << "A B";
    QTest::newRow("the dialog's Test is never held")
        << "9:59" << QStringList{"B once 10:00", "A once 12:00"}
        << QStringList{"hold fullscreen", "run 10:00:30", "held fullscreen", "test A", "run 10:00:32", "close",
                       "run 10:00:35", "held fullscreen", "release fullscreen", "run 10:00:37", "close", "run 10:01"}
        << "A B";
    QTest::newRow("away one minute less than the option's: the reminder fires")
        << "9:45" << QStringList{"Eyes every 15 all day"}
        << QStringList{"option away 10", "run 9:59", "idle 8", "run 10:00:02", "close", "run 10:01"} << "Eyes";
    QTest::newRow("away one minute more: it moves on silently, and comes once the user is back")
        << "9:45" << QStringList{"Eyes every 15 all day"}
        << QStringList{"option away 10", "run 9:59", "idle 10", "run 10:10", "idle 0", "run 10:15:02", "close",
                       "run 10:16"}
        << "skipped:Eyes Eyes";
    QTest::newRow("a one-time alarm fires however long the user is away")
        << "9:59" << QStringList{"A once 10:00"}
        << QStringList{"option away 10", "idle 60", "run 10:00:02", "close", "run 10:01"} << "A";
    QTest::newRow("away with the option off: the reminder fires")
        << "9:45" << QStringList{"Eyes every 15 all day"}
        << QStringList{"idle 60", "run 10:00:02", "close", "run 10:01"} << "Eyes";
    QTest::newRow("the desktop does not say how long: the reminder fires")
        << "9:45" << QStringList{"Eyes every 15 all day"}
        << QStringList{"option away 10", "idle none", "run 10:00:02", "close", "run 10:01"} << "Eyes";
    QTest::newRow("away behind a locked screen: skipped, not held for the return")
        << "9:45" << QStringList{"Eyes every 15 all day"}
        << QStringList{"option away 10", "idle 30", "hold locked", "run 10:05", "held none", "release locked",
                       "run 10:06"}
        << "skipped:Eyes";
    QTest::newRow("a Test while away still fires")
        << "9:59" << QStringList{"Eyes every 15 from 8 to 9"}
        << QStringList{"option away 10", "idle 30", "test Eyes", "run 10:00:02", "close", "run 10:01"} << "Eyes";
}

void TestAlarmEngine::holdsAndSkips()
{
    firings();
}

// The skipped firing leaves a line on standard error that names the alarm
// and the moment it fell due.
void TestAlarmEngine::aSkippedFiringIsRecordedWithItsTime()
{
    TestClock::install(today(QStringLiteral("9:45")));
    add(QStringLiteral("Eyes every 15 all day"));
    m_options->setSkipWhenAwayMinutes(5);
    m_idleTime.inputMinutesAgo(30);
    QTest::ignoreMessage(QtInfoMsg, QRegularExpression(QStringLiteral(
                                        "^Skipped the alarm \"Eyes\" due at 2024-03-04 10:00:00: no input for 5 minutes")));
    run({QStringLiteral("run"), QStringLiteral("10:00:02")});
    QCOMPARE(m_fired, QStringList{QStringLiteral("skipped:Eyes")});
}

// A source that has to look at the desktop to answer (the full-screen
// window) is asked only while a firing waits to open, not at every tick.
void TestAlarmEngine::holdSourcesAreAskedOnlyWhileAFiringWaits()
{
    TestClock::install(today(QStringLiteral("9:00")));
    add(QStringLiteral("A once 10:00"));
    FakeHoldSource &fullScreen = *m_holds[QStringLiteral("fullscreen")];
    fullScreen.setHolding(true);
    run({QStringLiteral("run"), QStringLiteral("9:59:59")});
    QCOMPARE(fullScreen.asked(), 0);
    run({QStringLiteral("run"), QStringLiteral("10:00:10")});
    QVERIFY(fullScreen.asked() > 0);
    fullScreen.setHolding(false);
    run({QStringLiteral("run"), QStringLiteral("10:00:12")});
    run({QStringLiteral("close")});
    const int askedWhileWaiting = fullScreen.asked();
    run({QStringLiteral("run"), QStringLiteral("10:30")});
    QCOMPARE(fullScreen.asked(), askedWhileWaiting);
    QCOMPARE(m_fired, QStringList{QStringLiteral("A")});
}

QTEST_GUILESS_MAIN(TestAlarmEngine)
#include "tst_alarmengine.moc"
