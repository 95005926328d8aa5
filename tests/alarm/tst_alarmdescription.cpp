/*
 * Checks the sentence that an alarm setting gives about itself and the way it loads its picture.
 * describe() fills a TAlarmSetting from a data row and compares the whole text, with hours and
 * interval fixed so that only the kind of alarm, days, message and due time vary. loadPicture() is
 * one sequence on a single alarm: each step builds on the file name and picture left by the step
 * before, so the order matters. Failed loads are observed through a recorder that collects the
 * reported names.
 */
#include "alarm/AlarmSetting.h"
#include "alarm/PictureStore.h"
#include "support/PictureReportRecorder.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

class TestAlarmDescription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void describe_data()
    {
        // The values in each row must follow the order and the exact types of these columns. That
        // is why the day flags are cast to int.
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QDateTime>("nextDue");
        QTest::addColumn<QString>("expected");

        using namespace AlarmDays;
        // An invalid date stands for "not scheduled". describe() turns it into 0, which is
        // midnight on 30 Dec 1899, the date the first row expects.
        const QDateTime none;
        const QDateTime monday10(QDate(2024, 3, 4), QTime(10, 0));

        QTest::newRow("never scheduled") << false << int(MondayToFriday) << "" << none
                                         << "At 12:00am on 30 Dec 1899";
        QTest::newRow("once, days not shown") << false << 0 << "x" << monday10 << "At 10:00am on 04 Mar 2024";
        // Together with the row for 0, this covers both ends of the 12-hour clock: midnight is
        // 12:00am, noon 12:00pm.
        QTest::newRow("noon is pm") << false << int(All) << "" << QDateTime(QDate(2024, 3, 4), QTime(12, 0))
                                    << "At 12:00pm on 04 Mar 2024";
        QTest::newRow("Monday to Friday") << true << int(MondayToFriday) << "Time to stretch" << none
                                          << "From 8:00am to 5:00pm on MTWTF, \"Time to stretch\" every 15 minutes";
        QTest::newRow("all seven") << true << int(All) << "m" << none
                                   << "From 8:00am to 5:00pm on SMTWTFS, \"m\" every 15 minutes";
        // The more days, the shorter their names: one or two are written in full, three
        // abbreviated, and five, six or seven shrink to initials.
        QTest::newRow("six letters") << true << int(All & ~Sunday) << "m" << none
                                     << "From 8:00am to 5:00pm on MTWTFS, \"m\" every 15 minutes";
        QTest::newRow("no day") << true << 0 << "m" << none
                                << "From 8:00am to 5:00pm on <never>, \"m\" every 15 minutes";
        QTest::newRow("one full name") << true << int(Monday) << "m" << none
                                       << "From 8:00am to 5:00pm on Monday, \"m\" every 15 minutes";
        QTest::newRow("two, Sunday first") << true << int(Saturday | Sunday) << "m" << none
                                           << "From 8:00am to 5:00pm on Sunday, Saturday, \"m\" every 15 minutes";
        QTest::newRow("three abbreviated") << true << int(Monday | Wednesday | Friday) << "m" << none
                                           << "From 8:00am to 5:00pm on Mon, Wed, Fri, \"m\" every 15 minutes";
        // Days are listed in week order from Sunday, so Saturday comes last although the three
        // days are consecutive.
        QTest::newRow("three across the weekend") << true << int(Saturday | Sunday | Monday) << "m" << none
                                                  << "From 8:00am to 5:00pm on Sun, Mon, Sat, \"m\" every 15 minutes";
        // The message goes in unchanged: quotes inside it are neither doubled nor escaped.
        QTest::newRow("quotes in the message") << true << int(Monday) << "say \"hi\"" << none
                                               << "From 8:00am to 5:00pm on Monday, \"say \"hi\"\" every 15 minutes";
    }

    void describe()
    {
        QFETCH(bool, repeating);
        QFETCH(int, days);
        QFETCH(QString, message);
        QFETCH(QDateTime, nextDue);
        QFETCH(QString, expected);

        TAlarmSetting alarm;
        alarm.Repeating = repeating;
        // Times of day are multiples of OneHour, so 8 and 17 give the 8:00am and 5:00pm in the
        // expected texts.
        alarm.StartTime = 8 * DateTime::OneHour;
        alarm.EndTime = 17 * DateTime::OneHour;
        alarm.Interval = 15;
        alarm.Days = quint8(days);
        alarm.Message = message;
        alarm.NextDue = nextDue.isValid() ? DateTime::fromQDateTime(nextDue) : 0;
        QCOMPARE(alarm.Describe(), expected);
    }

    void loadPicture()
    {
        QTemporaryDir dir;
        const QString good = TestFiles::writePicture(dir.filePath(QStringLiteral("good.bmp")), 4, 3);
        const QString missing = dir.filePath(QStringLiteral("missing.bmp"));
        const QString garbage =
            TestFiles::writeBytes(dir.filePath(QStringLiteral("garbage.bmp")), "BM this is no picture");

        // The store is a single shared instance, so it is emptied to begin without pictures from
        // elsewhere.
        PictureStore::instance().clear();
        PictureReportRecorder reporter;
        TAlarmSetting alarm;
        alarm.LoadPicture(good);
        QCOMPARE(alarm.picture().size(), QSize(4, 3));
        QVERIFY(reporter.names.isEmpty());

        // The same name again loads nothing, even when the file has gone.
        QVERIFY(QFile::remove(good));
        alarm.LoadPicture(good);
        QCOMPARE(alarm.picture().size(), QSize(4, 3));
        QVERIFY(reporter.names.isEmpty());

        // A failed load is reported by the name as given, keeps the new name
        // and the old picture.
        for (const QString &bad : {missing, garbage}) {
            // Cleared in each pass, so the comparison shows exactly one report, for this name. The
            // picture is still the 4 by 3 one from the first load, even after two failures in a
            // row.
            reporter.names.clear();
            alarm.LoadPicture(bad);
            QCOMPARE(reporter.names, QStringList{bad});
            QCOMPARE(alarm.PictureFile, bad);
            QCOMPARE(alarm.picture().size(), QSize(4, 3));
        }

        reporter.names.clear();
        alarm.LoadPicture(QString());
        // This is a list with one empty name, not an empty list: clearing the name counts as a
        // failed load and is reported too.
        QCOMPARE(reporter.names, QStringList{QString()});
        QVERIFY(alarm.PictureFile.isEmpty());
    }
};

// Runs on a QCoreApplication, so describing an alarm and loading its picture must work without a
// GUI application.
QTEST_GUILESS_MAIN(TestAlarmDescription)
#include "tst_alarmdescription.moc"
