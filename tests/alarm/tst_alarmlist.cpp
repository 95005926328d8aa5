#include "alarm/AlarmList.h"

#include "alarm/AlarmSetting.h"
#include "platform/DateTime.h"
#include "platform/DateTimeFormat.h"
#include "support/TestClock.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

// The list of alarms read from a settings file all at once: the same rows in
// the same order, and the same signals for a view, as when they are added one
// by one.
class TestAlarmList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { applyProgramDateTimeDefaults(); }
    void init() { TestClock::install(QDateTime(QDate(2024, 3, 2), QTime(7, 0))); }
    void cleanup() { TestClock::uninstall(); }

    void addManyAsOneByOne_data();
    void addManyAsOneByOne();
};

namespace {

// A repeating alarm from that hour every 15 minutes, every day: alarms of
// the same hour have the same text, so their order tells whether equal texts
// keep theirs. The sound file, which the text leaves out, names the alarm.
std::unique_ptr<TAlarmSetting> alarmAt(int hour, const QString &name)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->Repeating = true;
    alarm->SetStartTime(DateTime::encodeTimeClamped(hour, 0, 0, 0));
    alarm->SetEndTime(DateTime::encodeTimeClamped(23, 0, 0, 0));
    alarm->SetInterval(15);
    alarm->SetDays(AlarmDays::All);
    alarm->Message = QStringLiteral("Stretch");
    alarm->SoundFile = name;
    return alarm;
}

QStringList names(const AlarmList &list)
{
    QStringList result;
    for (int row = 0; row < list.count(); ++row)
        result << list.alarmAt(row)->SoundFile + (list.isChecked(row) ? QString() : QStringLiteral(" (unchecked)"));
    return result;
}

// What a view that inserts a row at each rowInserted shows.
QStringList viewOf(const AlarmList &list, const QSignalSpy &inserted, QStringList view)
{
    for (const QList<QVariant> &signal : inserted) {
        const int row = signal.at(0).toInt();
        view.insert(row, list.alarmAt(row)->SoundFile + (list.isChecked(row) ? QString() : QStringLiteral(" (unchecked)")));
    }
    return view;
}

} // namespace

void TestAlarmList::addManyAsOneByOne_data()
{
    QTest::addColumn<QList<int>>("existingHours");
    QTest::addColumn<QList<int>>("addedHours");

    QTest::newRow("into an empty list") << QList<int>{} << QList<int>{9, 8, 14, 8, 10, 9, 8};
    QTest::newRow("between rows already there") << QList<int>{8, 10, 12} << QList<int>{12, 9, 8, 11, 13, 10};
    QTest::newRow("equal texts after the old ones") << QList<int>{9, 9} << QList<int>{9, 9, 9};
    QTest::newRow("nothing added") << QList<int>{9, 10} << QList<int>{};
    QTest::newRow("all before the old ones") << QList<int>{17, 18} << QList<int>{6, 5, 4};
}

void TestAlarmList::addManyAsOneByOne()
{
    QFETCH(QList<int>, existingHours);
    QFETCH(QList<int>, addedHours);

    AlarmList oneByOne;
    AlarmList atOnce;
    for (int i = 0; i < existingHours.size(); ++i) {
        const QString name = QStringLiteral("old %1 at %2").arg(i).arg(existingHours[i]);
        oneByOne.add(alarmAt(existingHours[i], name), true);
        atOnce.add(alarmAt(existingHours[i], name), true);
    }
    const QStringList viewBefore = names(atOnce);

    std::vector<AlarmList::NewAlarm> many;
    for (int i = 0; i < addedHours.size(); ++i) {
        const QString name = QStringLiteral("new %1 at %2").arg(i).arg(addedHours[i]);
        const bool checked = i % 2 == 0;
        oneByOne.add(alarmAt(addedHours[i], name), checked);
        many.push_back({alarmAt(addedHours[i], name), checked});
    }
    QSignalSpy inserted(&atOnce, &AlarmList::rowInserted);
    atOnce.addMany(std::move(many));

    QCOMPARE(names(atOnce), names(oneByOne));
    QCOMPARE(inserted.count(), addedHours.size());
    QCOMPARE(viewOf(atOnce, inserted, viewBefore), names(atOnce));
    // The rows the choice of the next alarm reads follow.
    QCOMPARE(int(atOnce.entries().size()), atOnce.count());
}

QTEST_GUILESS_MAIN(TestAlarmList)
#include "tst_alarmlist.moc"
