// The alarm editor on its own: what it loads from a record is what it writes
// back, each weekday box stands for its own day, and a time typed into the
// start or end field is the time saved.

#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include "alarm/AlarmSetting.h"
#include "platform/DateTime.h"
#include "settings/AlarmEditor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>

#include <memory>

// Passes TAlarmSetting records into a bare AlarmEditor with load() and reads them back with
// saveInto(), so a fault found here lies in the editor and not in the dialog around it. QTest runs
// init() and cleanup() around each data row, which gives every row a new editor, clock scope and
// message recorder. A slot ending in _data fills the table for the slot of the same name, and the
// values reach it through QFETCH, matched by column name and type. The typed-time test also needs
// an active window, because it works through real focus changes and key events.
class tst_AlarmEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachWeekdayBoxStandsForItsDay_data();
    void eachWeekdayBoxStandsForItsDay();
    void savesWhatItLoaded();
    void typedTimeIsTheTime_data();
    void typedTimeIsTheTime();

private:
    QCheckBox *box(const QString &name) const;

    // Declared in the order init() fills them: members are destroyed in reverse, so the editor
    // would still go first and the clock scope last if cleanup() had not run.
    std::unique_ptr<TestClock::Scope> m_clock;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<AlarmEditor> m_editor;
};

void tst_AlarmEditor::init()
{
    // The clock is fixed before the editor is made, so the editor is built and used entirely at
    // Saturday 2 March 2024, 11:30.
    m_clock = std::make_unique<TestClock::Scope>(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    m_messages = std::make_unique<MessageRecorder>();
    m_editor = std::make_unique<AlarmEditor>();
}

void tst_AlarmEditor::cleanup()
{
    // The reverse of init(): the editor is destroyed while the recorder and the clock scope are
    // still in place.
    m_editor.reset();
    m_messages.reset();
    m_clock.reset();
}

QCheckBox *tst_AlarmEditor::box(const QString &name) const
{
    // findChild gives null for an unknown name. Stopping the program here lets callers use the
    // result unchecked.
    auto *check = m_editor->findChild<QCheckBox *>(name);
    if (!check)
        qFatal("The editor has no check box %s", qPrintable(name));
    return check;
}

void tst_AlarmEditor::eachWeekdayBoxStandsForItsDay_data()
{
    QTest::addColumn<QString>("boxName");
    // QTest checks the type of each value streamed into a row against its column, so this must be
    // the type of the AlarmDays constants.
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
    // In the Monday row, CB_Monday must be checked and the other six clear, so two boxes swapped
    // in the editor would fail in both their rows.
    for (const QString &name : allBoxes)
        QCOMPARE(box(name)->isChecked(), name == boxName);

    TAlarmSetting everyDay;
    everyDay.SetDays(AlarmDays::All);
    m_editor->load(everyDay);
    box(boxName)->setChecked(false);
    TAlarmSetting saved;
    m_editor->saveInto(saved);
    // The ~ operator promotes day to int, so the result is cast back to the type of Days. For
    // Monday this leaves Tuesday to Sunday.
    QCOMPARE(saved.Days, quint8(AlarmDays::All & ~day));
}

void tst_AlarmEditor::savesWhatItLoaded()
{
    TAlarmSetting stored;
    stored.SetStartTime(DateTime::encodeTimeClamped(6, 45, 0, 0));
    stored.SetEndTime(DateTime::encodeTimeClamped(21, 15, 0, 0));
    // This and the 75 seconds below lie within the spin fields' ranges, 1 to 600 and 1 to 999. A
    // value outside would come back changed and fail the comparison.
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
    // The picture was not set above, so this checks that a new record's own value comes back
    // unchanged.
    QCOMPARE(saved.PictureFile, stored.PictureFile);
    QCOMPARE(saved.SoundFile, stored.SoundFile);
    QCOMPARE(saved.PlaySound, stored.PlaySound);
    QVERIFY(m_messages->texts().isEmpty());
}

// How the user reaches the field before typing.
enum class Approach { Tab, TabThenHome, ClickAtEnd };
// QTest columns and QFETCH carry only types known to the meta-type system, so the enum has to be
// declared to it before the table uses it.
Q_DECLARE_METATYPE(Approach)

void tst_AlarmEditor::typedTimeIsTheTime_data()
{
    QTest::addColumn<QTime>("shown");
    QTest::addColumn<Approach>("approach");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QTime>("taken");

    const QTime midnight(0, 0);
    const QTime eight(8, 0);
    // Tab selects the hour: what QTimeEdit made of typing over it.
    QTest::newRow("14 over a selected hour of 0") << midnight << Approach::Tab << "14" << QTime(14, 0);
    QTest::newRow("1430") << midnight << Approach::Tab << "1430" << QTime(14, 30);
    QTest::newRow("14:30") << midnight << Approach::Tab << "14:30" << QTime(14, 30);
    QTest::newRow("2:30pm") << midnight << Approach::Tab << "2:30pm" << QTime(14, 30);
    QTest::newRow("2:30 pm") << midnight << Approach::Tab << "2:30 pm" << QTime(14, 30);
    QTest::newRow("Home, then 10") << midnight << Approach::TabThenHome << "10" << QTime(10, 0);
    QTest::newRow("typed at the end of the text") << eight << Approach::ClickAtEnd << "1745" << QTime(17, 45);
    // With three digits the last two are the minutes: 9 and 30, not 93 and 0.
    QTest::newRow("930") << midnight << Approach::Tab << "930" << QTime(9, 30);
    QTest::newRow("0930") << midnight << Approach::Tab << "0930" << QTime(9, 30);
    QTest::newRow("14.30") << midnight << Approach::Tab << "14.30" << QTime(14, 30);
    QTest::newRow("seconds") << midnight << Approach::Tab << "14:30:15" << QTime(14, 30, 15);
    QTest::newRow("2PM") << midnight << Approach::Tab << "2PM" << QTime(14, 0);
    QTest::newRow("2:30 p.m.") << midnight << Approach::Tab << "2:30 p.m." << QTime(14, 30);
    // Twelve counts as hour 0 before pm adds its 12 hours, so 12am is 0:00 and 12pm is 12:00. The
    // field starts at 8:00 because a field that ignored the typing would pass if it already showed
    // midnight.
    QTest::newRow("12am is midnight") << eight << Approach::Tab << "12am" << midnight;
    QTest::newRow("12pm is noon") << eight << Approach::Tab << "12pm" << QTime(12, 0);
    QTest::newRow("0 is midnight") << eight << Approach::Tab << "0" << midnight;
    QTest::newRow("23:59") << eight << Approach::Tab << "23:59" << QTime(23, 59);
    // Half-typed or impossible: the time that was there stays.
    QTest::newRow("half-typed 14:3") << eight << Approach::Tab << "14:3" << eight;
    // A bare "14" is taken as 14:00, but the colon announces minutes that have not come.
    QTest::newRow("half-typed 14:") << eight << Approach::Tab << "14:" << eight;
    QTest::newRow("hour 24") << eight << Approach::Tab << "24" << eight;
    // Read as 10 and 60, and minutes end at 59.
    QTest::newRow("minute 60") << eight << Approach::Tab << "1060" << eight;
    // With am or pm the hour runs from 1 to 12, which rules out 13pm and the 0am below.
    QTest::newRow("13pm") << eight << Approach::Tab << "13pm" << eight;
    QTest::newRow("0am") << eight << Approach::Tab << "0am" << eight;
    // Letters that can make no time are refused as they are typed.
    QTest::newRow("letters refused") << midnight << Approach::Tab << "1x4" << QTime(14, 0);
}

// The start field and the end field alike: the time typed is the time shown
// once the user leaves the field, and the time saved, whether Save comes
// after leaving the field or straight from it.
void tst_AlarmEditor::typedTimeIsTheTime()
{
    QFETCH(QTime, shown);
    QFETCH(Approach, approach);
    QFETCH(QString, typed);
    QFETCH(QTime, taken);

    TAlarmSetting stored;
    const TDateTime shownValue = DateTime::encodeTimeClamped(shown.hour(), shown.minute());
    stored.SetStartTime(shownValue);
    stored.SetEndTime(shownValue);
    stored.Repeating = true;
    m_editor->show();
    m_editor->activateWindow();
    // A widget has keyboard focus only in an active window, so the hasFocus() checks below depend
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(m_editor.get()));
    const TDateTime takenValue = DateTime::encodeTimeClamped(taken.hour(), taken.minute(), taken.second());

    for (const char *fieldName : {"ED_TimeStart", "ED_TimeEnd"}) {
        for (const bool leaveFirst : {true, false}) {
            const QString round = QStringLiteral("%1, %2").arg(QLatin1String(fieldName),
                leaveFirst ? QStringLiteral("left before Save") : QStringLiteral("saved while typing"));
            m_editor->load(stored);
            // The dialog runs the enabling rule of Repeating; the end field
            // takes typing only once enabled.
            m_editor->followRepeating();
            // Makes the loaded state the saved one, so Save is greyed and can become enabled only
            // through the typing that follows.
            m_editor->markSaved();
            auto *field = m_editor->findChild<QTimeEdit *>(QLatin1String(fieldName));
            QVERIFY2(field, fieldName);
            auto *saveButton = m_editor->findChild<QPushButton *>(QStringLiteral("BT_Save"));
            QVERIFY(!saveButton->isEnabled());

            // The reason matters: focus that arrives by Tab is what selects the hour, which a
            // plain setFocus() would not imitate.
            field->setFocus(Qt::TabFocusReason);
            QVERIFY(field->hasFocus());
            if (approach == Approach::TabThenHome)
                QTest::keyClick(field, Qt::Key_Home);
            if (approach == Approach::ClickAtEnd)
                QTest::mouseClick(field->findChild<QLineEdit *>(), Qt::LeftButton, {},
                                  field->rect().center() + QPoint(field->width() / 3, 0));
            QTest::keyClicks(field, typed);
            // Holds for the half-typed and impossible rows too: the keystrokes count as a change
            // even where the old time will stay.
            QVERIFY2(saveButton->isEnabled(), qPrintable(round));

            if (leaveFirst) {
                QTest::keyClick(field, Qt::Key_Tab);
                QVERIFY2(!field->hasFocus(), qPrintable(round));
                QVERIFY2(field->time() == taken, qPrintable(round + QStringLiteral(": shows ") + field->time().toString()));
                // Leaving the field rewrites the text in one form: "2:30pm" becomes "14:30:00" and
                // "930" becomes "9:30:00".
                QCOMPARE(field->text(), taken.toString(QStringLiteral("H:mm:ss")));
            }
            TAlarmSetting saved;
            // In the second round the field still has the focus here, so the editor must take the
            // time from text that is still being typed.
            m_editor->saveInto(saved);
            const TDateTime savedValue = QLatin1String(fieldName) == QLatin1String("ED_TimeStart")
                                             ? saved.StartTime : saved.EndTime;
            // The tolerance is absolute because times are floating-point numbers and midnight is
            // 0, where a relative comparison would accept nothing but an exact match.
            QVERIFY2(qAbs(savedValue - takenValue) < DateTime::OneMillisecond,
                     qPrintable(round + QStringLiteral(": saved ")
                                + DateTime::toQDateTime(savedValue).time().toString()));
        }
    }
}

// Supplies main() with a QApplication, which widgets need. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_AlarmEditor)
#include "tst_alarmeditor.moc"
