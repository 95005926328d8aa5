// The alarm editor on its own: what it loads from a record is what it writes
// back, and each weekday box stands for its own day.

#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include "alarm/AlarmSetting.h"
#include "platform/DateTime.h"
#include "settings/AlarmEditor.h"

#include <QCheckBox>
#include <QTest>

#include <memory>

class tst_AlarmEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachWeekdayBoxStandsForItsDay_data();
    void eachWeekdayBoxStandsForItsDay();
    void savesWhatItLoaded();

private:
    QCheckBox *box(const QString &name) const;

    std::unique_ptr<TestClock::Scope> m_clock;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<AlarmEditor> m_editor;
};

void tst_AlarmEditor::init()
{
    m_clock = std::make_unique<TestClock::Scope>(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    m_messages = std::make_unique<MessageRecorder>();
    m_editor = std::make_unique<AlarmEditor>();
}

void tst_AlarmEditor::cleanup()
{
    m_editor.reset();
    m_messages.reset();
    m_clock.reset();
}

QCheckBox *tst_AlarmEditor::box(const QString &name) const
{
    auto *check = m_editor->findChild<QCheckBox *>(name);
    if (!check)
        qFatal("The editor has no check box %s", qPrintable(name));
    return check;
}

void tst_AlarmEditor::eachWeekdayBoxStandsForItsDay_data()
{
    QTest::addColumn<QString>("boxName");
    QTest::addColumn<quint8>("day");

    QTest::newRow("Monday") << "CB_Monday" << AlarmDays::Monday;
    QTest::newRow("Tuesday") << "CB_Tuesday" << AlarmDays::Tuesday;
    QTest::newRow("Wednesday") << "CB_Wednesday" << AlarmDays::Wednesday;
    QTest::newRow("Thursday") << "CB_Thursday" << AlarmDays::Thursday;
    QTest::newRow("Friday") << "CB_Friday" << AlarmDays::Friday;
    QTest::newRow("Saturday") << "CB_Saturday" << AlarmDays::Saturday;
    QTest::newRow("Sunday") << "CB_Sunday" << AlarmDays::Sunday;
}

// Loading the day alone checks its box alone; clearing its box alone in a
// full week leaves every other day.
void tst_AlarmEditor::eachWeekdayBoxStandsForItsDay()
{
    QFETCH(QString, boxName);
    QFETCH(quint8, day);
    const QStringList allBoxes = {"CB_Monday", "CB_Tuesday", "CB_Wednesday", "CB_Thursday",
                                  "CB_Friday", "CB_Saturday", "CB_Sunday"};

    TAlarmSetting oneDay;
    oneDay.SetDays(day);
    m_editor->load(oneDay);
    for (const QString &name : allBoxes)
        QCOMPARE(box(name)->isChecked(), name == boxName);

    TAlarmSetting everyDay;
    everyDay.SetDays(AlarmDays::All);
    m_editor->load(everyDay);
    box(boxName)->setChecked(false);
    TAlarmSetting saved;
    m_editor->saveInto(saved);
    QCOMPARE(saved.Days, quint8(AlarmDays::All & ~day));
}

void tst_AlarmEditor::savesWhatItLoaded()
{
    TAlarmSetting stored;
    stored.SetStartTime(DateTime::encodeTimeClamped(6, 45, 0, 0));
    stored.SetEndTime(DateTime::encodeTimeClamped(21, 15, 0, 0));
    stored.SetInterval(50);
    stored.Repeating = true;
    stored.SetDays(AlarmDays::Monday | AlarmDays::Thursday | AlarmDays::Sunday);
    stored.Message = QStringLiteral("Look out of the window");
    stored.ShowDialog = true;
    stored.SetAutoDismiss(true);
    stored.DismissSeconds = 75;
    stored.SoundFile = QStringLiteral("chime.wav");
    stored.PlaySound = true;
    m_editor->load(stored);

    TAlarmSetting saved;
    m_editor->saveInto(saved);
    QCOMPARE(saved.StartTime, stored.StartTime);
    QCOMPARE(saved.EndTime, stored.EndTime);
    QCOMPARE(saved.Interval, stored.Interval);
    QCOMPARE(saved.Repeating, stored.Repeating);
    QCOMPARE(saved.Days, stored.Days);
    QCOMPARE(saved.Message, stored.Message);
    QCOMPARE(saved.ShowDialog, stored.ShowDialog);
    QCOMPARE(saved.AutoDismiss, stored.AutoDismiss);
    QCOMPARE(saved.DismissSeconds, stored.DismissSeconds);
    QCOMPARE(saved.PictureFile, stored.PictureFile);
    QCOMPARE(saved.SoundFile, stored.SoundFile);
    QCOMPARE(saved.PlaySound, stored.PlaySound);
    QVERIFY(m_messages->texts().isEmpty());
}

QTEST_MAIN(tst_AlarmEditor)
#include "tst_alarmeditor.moc"
