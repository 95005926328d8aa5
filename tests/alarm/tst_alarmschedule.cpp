/*
 * Sets a fake clock and checks when alarms next fall due, when they count as due, how the interval
 * is limited and what the ready-made alarm holds. The rows of nextDue_data feed nextDue, which
 * fills an alarm, lets it compute and compares the one resulting moment. The clock is reached
 * through static calls rather than passed to the alarm, so a test sets it before the alarm
 * computes, and cleanup removes it afterwards.
 */
#include "alarm/AlarmSetting.h"
#include "alarm/DefaultAlarm.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include <QtTest>

namespace {

TDateTime at(const QDateTime &moment)
{
    return DateTime::fromQDateTime(moment);
}

// Rows name only the day. Besides the two dates below, the 5th is a Tuesday, the 8th a Friday and
// the 11th the following Monday.
QDateTime dt(int day, int hour, int minute, int second = 0)
{
    // March 2024: Saturday the 2nd, Monday the 4th.
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute, second));
}

TDateTime timeOfDay(const QString &hhmm)
{
    // Text that does not fit the pattern gives an invalid QTime, whose hour and minute are -1, so
    // rows write both parts with two digits, as in 09:00.
    const QTime t = QTime::fromString(hhmm, QStringLiteral("HH:mm"));
    return DateTime::encodeTimeClamped(t.hour(), t.minute());
}

} // namespace

class TestAlarmSchedule : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, even a failed one, so no row
    // inherits the clock of the one before.
    void cleanup() { TestClock::uninstall(); }

    void nextDue_data()
    {
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("days");
        QTest::addColumn<QDateTime>("previous");  // NextDue before; invalid = 0
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("reset");  // ResetAlarm instead of ComputeNextDue
        QTest::addColumn<QDateTime>("expected");

        const int weekdays = AlarmDays::MondayToFriday;
        const int all = AlarmDays::All;
        const QDateTime none;

        // A one-off alarm takes today's start time unless that has passed, then walks on to an
        // allowed day. From Saturday, both 11:30 and 9:00 therefore end at Monday 10:00.
        QTest::newRow("once: past 10:00 on Saturday -> Monday")
            << false << "10:00" << "00:00" << 0 << weekdays << none << dt(2, 11, 30) << false << dt(4, 10, 0);
        QTest::newRow("once: before 10:00 on Saturday -> Monday")
            << false << "10:00" << "00:00" << 0 << weekdays << none << dt(2, 9, 0) << false << dt(4, 10, 0);
        QTest::newRow("once: reset after firing on Monday -> Tuesday")
            << false << "10:00" << "00:00" << 0 << weekdays << dt(4, 10, 0) << dt(4, 10, 0, 30) << true << dt(5, 10, 0);
        QTest::newRow("once: at exactly the start time -> now")
            << false << "10:00" << "00:00" << 0 << weekdays << none << dt(4, 10, 0) << false << dt(4, 10, 0);

        QTest::newRow("repeat: before the window -> its start")
            << true << "09:00" << "17:00" << 45 << weekdays << none << dt(5, 7, 10) << true << dt(5, 9, 0);
        QTest::newRow("repeat: pop-up closed 09:00:25 -> 09:45:25")
            << true << "09:00" << "17:00" << 45 << weekdays << dt(5, 9, 0) << dt(5, 9, 0, 25) << true << dt(5, 9, 45, 25);
        // 16:31 plus 45 minutes is 17:16, after the 17:00 end, so the result is the next day's
        // start rather than a time outside the window.
        QTest::newRow("repeat: past the end -> tomorrow's start")
            << true << "09:00" << "17:00" << 45 << weekdays << none << dt(5, 16, 31) << true << dt(6, 9, 0);
        QTest::newRow("repeat: Friday past the end -> Monday")
            << true << "09:00" << "17:00" << 45 << weekdays << none << dt(8, 16, 31) << true << dt(11, 9, 0);
        // The interval is added first, 10:00 to 10:45, and only then does the date move from
        // Saturday to Monday, so the result is not Monday's 9:00 start.
        QTest::newRow("repeat: Saturday inside the window keeps the time of day")
            << true << "09:00" << "17:00" << 45 << weekdays << none << dt(2, 10, 0) << false << dt(4, 10, 45);
        QTest::newRow("repeat: keep rule, within one interval")
            << true << "09:00" << "17:00" << 45 << weekdays << dt(5, 10, 30, 25) << dt(5, 10, 0) << false << dt(5, 10, 30, 25);
        QTest::newRow("repeat: reset at midnight exactly -> one interval later")
            << true << "00:00" << "23:59" << 15 << all << none << dt(5, 0, 0) << true << dt(5, 0, 15);
        // The earlier time is 30 minutes 25 seconds ahead. That is within the 45 minutes of the
        // keep row above, but beyond the 15 here, so it is replaced by now plus 15 minutes.
        QTest::newRow("repeat: more than one interval ahead is pulled in")
            << true << "09:00" << "17:00" << 15 << weekdays << dt(5, 10, 30, 25) << dt(5, 10, 0) << false << dt(5, 10, 15);
        QTest::newRow("repeat: candidate past midnight in a day window -> tomorrow's start")
            << true << "08:00" << "23:30" << 120 << all << none << dt(5, 23, 0) << false << dt(6, 8, 0);

        QTest::newRow("night: noon -> tonight's start")
            << true << "22:00" << "06:00" << 60 << all << none << dt(5, 12, 0) << false << dt(5, 22, 0);
        QTest::newRow("night: 23:30 -> 00:30 tomorrow")
            << true << "22:00" << "06:00" << 60 << all << none << dt(5, 23, 30) << false << dt(6, 0, 30);
        // The end itself belongs to the window: 5:00 plus 60 minutes is exactly 6:00 and stays,
        // while 5:30 gives 6:30 in the next row and moves to 22:00.
        QTest::newRow("night: candidate at the end stays")
            << true << "22:00" << "06:00" << 60 << all << none << dt(5, 5, 0) << false << dt(5, 6, 0);
        QTest::newRow("night: candidate after the end -> tonight's start")
            << true << "22:00" << "06:00" << 60 << all << none << dt(5, 5, 30) << false << dt(5, 22, 0);
        QTest::newRow("night: long interval past the window -> tomorrow night's start")
            << true << "22:00" << "06:00" << 600 << all << none << dt(5, 23, 0) << false << dt(6, 22, 0);
        // Tuesday 23:30 plus an hour is Wednesday 00:30. The weekday test applies to that later
        // date, so the walk goes from Wednesday to Friday the 8th and keeps 00:30. The cast
        // matches the column, which was declared as int.
        QTest::newRow("night: past midnight walks the next day's weekday")
            << true << "22:00" << "06:00" << 60 << int(AlarmDays::Friday) << none << dt(5, 23, 30) << false << dt(8, 0, 30);
    }

    void nextDue()
    {
        QFETCH(bool, repeating);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, interval);
        QFETCH(int, days);
        QFETCH(QDateTime, previous);
        QFETCH(QDateTime, now);
        QFETCH(bool, reset);
        QFETCH(QDateTime, expected);

        MessageRecorder messages;
        TestClock::set(now);
        TAlarmSetting alarm;
        // The fields are assigned directly because a setter such as SetInterval recomputes
        // NextDue, which would replace the row's previous value before the call under test.
        alarm.Repeating = repeating;
        alarm.StartTime = timeOfDay(start);
        alarm.EndTime = timeOfDay(end);
        alarm.Interval = interval;
        alarm.Days = quint8(days);
        alarm.NextDue = previous.isValid() ? at(previous) : 0;

        if (reset)
            alarm.ResetAlarm();
        else
            alarm.ComputeNextDue();
        // The comparison is exact, so converting to TDateTime and back must keep whole seconds, as
        // in 09:45:25.
        QCOMPARE(DateTime::toQDateTime(alarm.NextDue), expected);
        QVERIFY(messages.messages().isEmpty());
    }

    // The comparison is strict: at 10:00:00.000 the alarm is not yet due, and one millisecond
    // later it is.
    void isDueOnlyStrictlyAfterNextDue()
    {
        TestClock::set(dt(4, 10, 0));
        TAlarmSetting alarm;
        alarm.NextDue = at(dt(4, 10, 0));
        QVERIFY(!alarm.IsDue());
        TestClock::advanceMSecs(1);
        QVERIFY(alarm.IsDue());
    }

    void alarmWithoutDaysNeverFallsDue()
    {
        TestClock::set(dt(4, 10, 0));
        TAlarmSetting alarm;
        // NextDue is overwritten after this call, so the result rests on the empty set of days and
        // not on a time SetDays may have left.
        alarm.SetDays(0);
        alarm.NextDue = 0;  // long overdue
        QVERIFY(!alarm.IsDue());
    }

    // Stored intervals run from 1 to 600 minutes, and the rows sit on and just beyond both limits.
    void setIntervalClampsAndRecomputes_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("stored");
        QTest::newRow("0") << 0 << 1;
        QTest::newRow("-5") << -5 << 1;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("600") << 600 << 600;
        QTest::newRow("601") << 601 << 600;
    }

    void setIntervalClampsAndRecomputes()
    {
        QFETCH(int, minutes);
        QFETCH(int, stored);
        TestClock::set(dt(4, 10, 0));
        TAlarmSetting alarm;
        alarm.Repeating = true;
        alarm.EndTime = timeOfDay(QStringLiteral("23:59"));
        alarm.SetInterval(minutes);
        QCOMPARE(alarm.Interval, stored);
        QVERIFY(alarm.NextDue > 0);  // every call recomputes
    }

    void defaultAlarm()
    {
        MessageRecorder messages;
        TestClock::set(dt(4, 11, 30));  // a Monday
        const auto alarm = CreateDefaultAlarm();
        QVERIFY(alarm->Repeating);
        QCOMPARE(alarm->Interval, 15);
        QCOMPARE(alarm->Message, QStringLiteral("Time to stretch"));
        QCOMPARE(alarm->Days, AlarmDays::MondayToFriday);
        QCOMPARE(alarm->PictureFile, QStringLiteral("Alarm.bmp"));
        QVERIFY(!alarm->ShowDialog);
        QVERIFY(!alarm->PlaySound);
        QVERIFY(!alarm->AutoDismiss);
        QCOMPARE(alarm->DismissSeconds, 0);
        // The clock must be set before the alarm is created, since its next time counts from then:
        // 11:30 plus 15 minutes is 11:45, inside the 8:00am to 5:00pm window.
        QCOMPARE(DateTime::toQDateTime(alarm->NextDue), dt(4, 11, 45));
        QCOMPARE(alarm->Describe(),
                 QStringLiteral("From 8:00am to 5:00pm on MTWTF, \"Time to stretch\" every 15 minutes"));
    }
};

QTEST_GUILESS_MAIN(TestAlarmSchedule)
#include "tst_alarmschedule.moc"
