// Snooze and pause as the alarm model keeps them: the snoozed firing comes
// once and leaves the regular schedule as it was; a pause ends at a moment on
// the clock, also across midnight.

#include "alarm/AlarmPause.h"
#include "alarm/AlarmSetting.h"
#include "support/TestClock.h"

#include <QtTest>

namespace {

// March 2024: Monday the 4th.
QDateTime dt(int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

// Used to write `NextDue` by hand, which places an alarm at a chosen moment without running its
// own scheduling.
TDateTime at(const QDateTime &moment)
{
    return DateTime::fromQDateTime(moment);
}

// Passes on any difference under 1000 ms in either direction: 999 ms matches, 1000 ms does not. It
// cannot settle which side of a moment the clock is on, so the edges are checked through `IsDue`
// and `isPaused` instead.
bool sameSecond(TDateTime value, const QDateTime &expected)
{
    return qAbs(DateTime::toQDateTime(value).msecsTo(expected)) < 1000;
}

// An unknown kind raises no error: it falls to the last branch and gives a non-repeating alarm at
// 10:00. "one-time" relies on that, so a misspelt kind in a data row would quietly test the wrong
// alarm.
std::unique_ptr<TAlarmSetting> makeAlarm(const QString &kind)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    if (kind == QLatin1String("repeating")) {
        alarm->Repeating = true;
        alarm->SetStartTime(DateTime::encodeTimeClamped(8, 0));
        alarm->SetEndTime(DateTime::encodeTimeClamped(17, 0));
        alarm->SetInterval(15);
    } else if (kind == QLatin1String("across midnight")) {
        alarm->Repeating = true;
        alarm->SetStartTime(DateTime::encodeTimeClamped(22, 0));
        // An end earlier than the start makes the window run over midnight, so 23:58 and 0:58 the
        // next day both lie inside it.
        alarm->SetEndTime(DateTime::encodeTimeClamped(6, 0));
        alarm->SetInterval(60);
        alarm->SetDays(AlarmDays::All);
    } else if (kind == QLatin1String("no day")) {
        alarm->SetStartTime(DateTime::encodeTimeClamped(10, 0));
        alarm->SetDays(0);
    } else {
        alarm->SetStartTime(DateTime::encodeTimeClamped(10, 0));
    }
    return alarm;
}

} // namespace

// Each test installs the test clock, moves it by hand and asks the model again; nothing waits for
// real time. Expected moments are therefore exact sums from the clock's last setting.
class TestSnoozeAndPause : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every data row, also when a failed check has left the test early, so
    // no row inherits the clock of the one before.
    void cleanup() { TestClock::uninstall(); }

    // The pop-up of a firing at `fired` is closed by Snooze at `closed`: the
    // alarm comes back `minutes` later, once, and then keeps the schedule it
    // would have had without the snooze.
    void snoozeFiresOnceAndKeepsTheSchedule_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QDateTime>("fired");
        QTest::addColumn<QDateTime>("closed");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("regular");  // the next regular firing, snoozed or not

        QTest::newRow("one-time")
            << "one-time" << dt(4, 10, 0) << dt(4, 10, 0, 20) << 5 << dt(5, 10, 0);
        // The regular firing counts from the closing, not from the firing: 9:00:20 plus 15 minutes
        // is 9:15:20. The snooze, at 9:05:20, comes before it.
        QTest::newRow("repeating, snooze shorter than the interval")
            << "repeating" << dt(4, 9, 0) << dt(4, 9, 0, 20) << 5 << dt(4, 9, 15, 20);
        // The snooze falls at 0:03 on the 5th and the regular firing, 60 minutes after 23:58, at
        // 0:58.
        QTest::newRow("across midnight, snooze past midnight")
            << "across midnight" << dt(4, 23, 58) << dt(4, 23, 58) << 5 << dt(5, 0, 58);
        QTest::newRow("one-time, longest snooze")
            << "one-time" << dt(4, 10, 0) << dt(4, 10, 1) << 60 << dt(5, 10, 0);
    }

    void snoozeFiresOnceAndKeepsTheSchedule()
    {
        QFETCH(QString, kind);
        QFETCH(QDateTime, fired);
        QFETCH(QDateTime, closed);
        QFETCH(int, minutes);
        QFETCH(QDateTime, regular);

        TestClock::install(fired.addSecs(-1));
        auto alarm = makeAlarm(kind);
        // Due one second before `fired`, because an alarm is due only once the clock has passed
        // its moment, not when it equals it.
        alarm->NextDue = at(fired.addSecs(-1));
        TestClock::set(fired);
        QVERIFY(alarm->IsDue());
        QVERIFY(!alarm->isSnoozedFiringNext());

        TestClock::set(closed);
        alarm->Snooze(minutes);
        const QDateTime snoozed = closed.addSecs(60 * minutes);
        QVERIFY(alarm->isSnoozed());
        // `NextDue` already holds the regular firing while the snoozed moment is kept apart from
        // it; `dueAt()` gives the earlier of the two.
        QVERIFY(sameSecond(alarm->NextDue, regular));
        QVERIFY(sameSecond(alarm->dueAt(), snoozed));
        QVERIFY(alarm->isSnoozedFiringNext());

        // Not due at the snoozed moment itself, due just after it.
        TestClock::set(snoozed);
        QVERIFY(!alarm->IsDue());
        TestClock::set(snoozed.addMSecs(15));
        QVERIFY(alarm->IsDue());

        // Closing that pop-up ends the snooze; the regular firing stays.
        alarm->FiringDone();
        QVERIFY(!alarm->isSnoozed());
        QVERIFY(!alarm->IsDue());
        // Ending a snoozed firing must not count a new interval: the repeating row stays at
        // 9:15:20, although the pop-up is closed just after 9:05:20.
        QVERIFY(sameSecond(alarm->NextDue, regular));
        QVERIFY(sameSecond(alarm->dueAt(), regular));
    }

    void snoozeAgainAndWaysItEnds_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("snooze again in the later pop-up") << "again";
        QTest::newRow("Reset Alarm cancels it") << "reset";
        QTest::newRow("the regular firing comes first and drops it") << "regular first";
        QTest::newRow("an alarm with no day chosen fires its snooze") << "no day";
    }

    void snoozeAgainAndWaysItEnds()
    {
        QFETCH(QString, then);
        const QDateTime closed = dt(4, 9, 0, 20);
        TestClock::install(closed);
        auto alarm = makeAlarm(then == QLatin1String("no day") ? QStringLiteral("no day")
                                                                : QStringLiteral("repeating"));
        alarm->ResetAlarm();
        // Twenty minutes puts the snooze at 9:20:20, behind the regular 9:15:20; five puts it at
        // 9:05:20, ahead of it.
        alarm->Snooze(then == QLatin1String("regular first") ? 20 : 5);
        const TDateTime regular = alarm->NextDue;

        if (then == QLatin1String("again")) {
            TestClock::set(closed.addSecs(5 * 60 + 1));
            QVERIFY(alarm->IsDue());
            TestClock::set(closed.addSecs(5 * 60 + 30));
            alarm->Snooze(5);
            QVERIFY(sameSecond(alarm->dueAt(), closed.addSecs(10 * 60 + 30)));
            // Compared exactly, since a second snooze must leave the regular firing untouched.
            // Counting anew from 9:05:50 would have moved it to 9:20:50.
            QCOMPARE(alarm->NextDue, regular);
        } else if (then == QLatin1String("reset")) {
            TestClock::set(closed.addSecs(60));
            alarm->ResetAlarm();
            QVERIFY(!alarm->isSnoozed());
            // The reset happens at 9:01:20 and counts the full 15 minutes from there, giving
            // 9:16:20.
            QVERIFY(sameSecond(alarm->dueAt(), closed.addSecs(16 * 60)));
        } else if (then == QLatin1String("regular first")) {
            // Snoozed for 20 minutes, the 15-minute alarm comes back first: that
            // firing reminds the user, and the snooze goes with it.
            QVERIFY(sameSecond(alarm->dueAt(), dt(4, 9, 15, 20)));
            QVERIFY(!alarm->isSnoozedFiringNext());
            TestClock::set(dt(4, 9, 15, 21));
            QVERIFY(alarm->IsDue());
            alarm->FiringDone();
            QVERIFY(!alarm->isSnoozed());
            // After a regular firing the interval does count from the closing: 9:15:21 plus 15
            // minutes.
            QVERIFY(sameSecond(alarm->NextDue, dt(4, 9, 30, 21)));
        } else {
            QVERIFY(!alarm->IsDue());
            TestClock::set(closed.addSecs(5 * 60 + 1));
            QVERIFY(alarm->IsDue());
            alarm->FiringDone();
            QVERIFY(!alarm->IsDue());
            QVERIFY(!alarm->isSnoozed());
        }
    }

    void pauseEnds_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");

        QTest::newRow("15 minutes") << int(AlarmPause::FifteenMinutes) << dt(4, 11, 0) << dt(4, 11, 15);
        QTest::newRow("30 minutes") << int(AlarmPause::ThirtyMinutes) << dt(4, 11, 0, 30) << dt(4, 11, 30, 30);
        QTest::newRow("1 hour") << int(AlarmPause::OneHour) << dt(4, 11, 0) << dt(4, 12, 0);
        QTest::newRow("2 hours across midnight") << int(AlarmPause::TwoHours) << dt(4, 23, 30) << dt(5, 1, 30);
        // Ends at the next midnight, 13 hours on, not after 24 hours.
        QTest::newRow("until tomorrow") << int(AlarmPause::UntilTomorrow) << dt(4, 11, 0) << dt(5, 0, 0);
        // Started exactly at midnight, the pause lasts the whole day that begins then; it must not
        // end at the moment it starts.
        QTest::newRow("until tomorrow at midnight")
            << int(AlarmPause::UntilTomorrow) << dt(5, 0, 0) << dt(6, 0, 0);
        QTest::newRow("until tomorrow a second before midnight")
            << int(AlarmPause::UntilTomorrow) << dt(4, 23, 59, 59) << dt(5, 0, 0);
    }

    void pauseEnds()
    {
        QFETCH(int, length);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);

        TestClock::install(start);
        AlarmPause pause;
        QVERIFY(!pause.isPaused());
        // The data column carries the length as a plain int, so it is cast back here.
        pause.pauseFor(AlarmPause::Length(length));
        QVERIFY(sameSecond(pause.end(), end));
        QVERIFY(pause.isPaused());
        // The end is exclusive: still paused one millisecond before it, no longer at it.
        TestClock::set(end.addMSecs(-1));
        QVERIFY(pause.isPaused());
        // It ends by itself at its time.
        TestClock::set(end);
        QVERIFY(!pause.isPaused());

        // Resume ends it at once.
        TestClock::set(start);
        // Being paused is worked out from the clock at each call. Running past the end did not
        // discard the pause, so setting the clock back brings it into force again, and only
        // `resume()` can account for the next result.
        QVERIFY(pause.isPaused());
        pause.resume();
        QVERIFY(!pause.isPaused());
    }
};

// The guiless main creates no GUI application, so this test runs without a display.
QTEST_GUILESS_MAIN(TestSnoozeAndPause)
#include "tst_snoozeandpause.moc"
