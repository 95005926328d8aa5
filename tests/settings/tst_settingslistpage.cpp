// The preferences dialog's list page: the alarm list with Add, Edit, Remove
// and Test, the clock options, and the dialog's life.

#include "DialogDriver.h"
#include "SettingsTestAccess.h"
#include "support/FakeHoldSources.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include "alarm/AlarmSetting.h"
#include "alarm/PictureStore.h"
#include "desktop/RadioGroup.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QRegularExpression>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>

#include <memory>

namespace {

const QString DefaultAlarmText =
    QStringLiteral("From 8:00am to 5:00pm on MTWTF, \"Time to stretch\" every 15 minutes");
// A new alarm has no next firing yet; its text names the one to come (the
// tests start on Saturday 2 March 2024; Monday is its first day), never 30
// December 1899.
const QString NewAlarmText = QStringLiteral("At 12:00am on 04 Mar 2024");

// A repeating alarm from start (whole hours) to 17:00 every 30 minutes.
// An alarm that fires once a day, at that time on weekdays.
std::unique_ptr<TAlarmSetting> onceADayAlarm(int hour, int minute, const QString &message)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(hour * DateTime::OneHour + minute * DateTime::OneMinute);
    alarm->Message = message;
    alarm->ResetAlarm();
    return alarm;
}

std::unique_ptr<TAlarmSetting> repeatingAlarm(int startHour, const QString &message)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(startHour * DateTime::OneHour);
    alarm->SetEndTime(17 * DateTime::OneHour);
    alarm->SetInterval(30);
    alarm->Message = message;
    alarm->Repeating = true;
    alarm->ResetAlarm();
    return alarm;
}

} // namespace

class tst_SettingsListPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsWithTheDesignedOptionsAndTheDefaultAlarm();
    void newItemsLandAtTheirSortedPlace();
    void anAddedAlarmStaysOnlyWhenSaved_data();
    void anAddedAlarmStaysOnlyWhenSaved();
    void addIsRefusedWhenTheListIsFull();
    void clickingAnItemShowsItsNextFiringAndEnablesRemove();
    void keyboardMovesTheSelectionAndTogglesTheCheckMark();
    void enterAndDoubleClickOpenTheEditor();
    void escapeLeavesTheEditorThenClosesTheDialog();
    void removingTheNextAlarmChoosesAnotherAtOnce();
    void theNextAlarmFollowsEveryChangeToTheList_data();
    void theNextAlarmFollowsEveryChangeToTheList();
    void nextAlarmNeverOutlivesItsRecord();
    void testMakesACheckedAlarmDueWithinASecond();
    void testFiresAnAlarmWithNoDayChosen();
    void testSkipsAnUncheckedAlarm();
    void alarmInFrontEnablesAgressive();
    void holdAndAwayOptionsFollowTheirControls();
    void awayIsDisabledWhereTheDesktopDoesNotTellIdleTime();
    void aOneTimeAlarmsTextNeverNamesADayPast_data();
    void aOneTimeAlarmsTextNeverNamesADayPast();
    void aTextTooLongForTheListShowsWholeInItsTooltip();
    void aOnceADayRowShowsItsMessage_data();
    void aOnceADayRowShowsItsMessage();
    void theLineUnderTheListSaysWhatTheClockWindowSays_data();
    void theLineUnderTheListSaysWhatTheClockWindowSays();
    void undoPutsRemovedAlarmsBackUntilTheDialogCloses();

private:
    std::unique_ptr<TestClock::Scope> m_clock;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TSettings> m_dialog;
    std::unique_ptr<DialogDriver> m_driver;
};

void tst_SettingsListPage::init()
{
    // Saturday 2 March 2024, 11:30.
    m_clock = std::make_unique<TestClock::Scope>(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    m_messages = std::make_unique<MessageRecorder>();
    // Each test starts as a new run would, with no picture reported yet.
    PictureStore::instance().clear();
    m_dialog = std::make_unique<TSettings>();
    m_driver = std::make_unique<DialogDriver>(*m_dialog);
    QVERIFY(m_driver->show());
}

void tst_SettingsListPage::cleanup()
{
    m_driver.reset();
    m_dialog.reset();
    m_messages.reset();
    m_clock.reset();
}

void tst_SettingsListPage::startsWithTheDesignedOptionsAndTheDefaultAlarm()
{
    TSettings &dialog = *m_dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Restiq Alarm Preferences"));
    QCOMPARE(dialog.size(), QSize(427, 389));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(m_driver->onListPage());

    QCOMPARE(dialog.taskbarCaptionMode(), 3);
    QCOMPARE(dialog.windowCaptionMode(), 2);
    QCOMPARE(m_driver->control<TRadioGroup>("ApplicationCaptionRG")->button(3)->text(), QStringLiteral("Time til next alarm"));
    QVERIFY(!dialog.alarmInFront());
    QVERIFY(!dialog.agressive());
    QVERIFY(m_driver->isEnabled("CB_Agressive"));
    QVERIFY(dialog.minimizeToTray());

    QVERIFY(!m_driver->isEnabled("BT_Remove"));
    QVERIFY(m_driver->control<QLabel>("LB_NextAt")->text().isEmpty());

    // The default alarm, checked; NextAlarm waits for the first clock tick.
    QCOMPARE(dialog.alarmCount(), 1);
    QVERIFY(dialog.isAlarmChecked(0));
    QCOMPARE(m_driver->itemTexts(), QStringList{DefaultAlarmText});
    const TAlarmSetting &alarm = *dialog.alarmAt(0);
    QVERIFY(alarm.Repeating);
    QVERIFY(!alarm.ShowDialog);
    QVERIFY(!alarm.PlaySound);
    QCOMPARE(dialog.nextAlarm(), nullptr);
    dialog.FindNextAlarm();
    QCOMPARE(dialog.nextAlarm(), &alarm);
}

void tst_SettingsListPage::newItemsLandAtTheirSortedPlace()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("zebra")), true);
    dialog.addAlarm(repeatingAlarm(8, QStringLiteral("Banana")), false);
    dialog.addAlarm(repeatingAlarm(8, QStringLiteral("apple")), true);
    dialog.addAlarm(repeatingAlarm(10, QStringLiteral("later")), true);
    dialog.addAlarm(std::make_unique<TAlarmSetting>(), false);

    // Alphabetical without regard to case; one-time alarms (At) before
    // repeating ones (From); "From 10" sorts before "From 8" as text.
    const QStringList texts = m_driver->itemTexts();
    QCOMPARE(texts.size(), 6);
    QCOMPARE(texts.at(0), NewAlarmText);
    QVERIFY(texts.at(1).startsWith(QStringLiteral("From 10:00am")));
    QVERIFY(texts.at(2).contains(QStringLiteral("\"apple\"")));
    QVERIFY(texts.at(3).contains(QStringLiteral("\"Banana\"")));
    QCOMPARE(texts.at(4), DefaultAlarmText);
    QVERIFY(texts.at(5).contains(QStringLiteral("\"zebra\"")));

    // Each item keeps its own record and check mark.
    QCOMPARE(dialog.alarmAt(2)->Message, QStringLiteral("apple"));
    QVERIFY(dialog.isAlarmChecked(2));
    QCOMPARE(dialog.alarmAt(3)->Message, QStringLiteral("Banana"));
    QVERIFY(!dialog.isAlarmChecked(3));
}

void tst_SettingsListPage::anAddedAlarmStaysOnlyWhenSaved_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("kept");
    QTest::newRow("Cancel") << QStringList{"edit", "BT_Cancel"} << false;
    QTest::newRow("Cancel with nothing changed") << QStringList{"BT_Cancel"} << false;
    QTest::newRow("Revert goes on editing, then Cancel") << QStringList{"edit", "BT_Revert", "BT_Cancel"} << false;
    QTest::newRow("closing the dialog") << QStringList{"edit", "close"} << false;
    QTest::newRow("Escape") << QStringList{"edit", "escape"} << false;
    QTest::newRow("Save") << QStringList{"edit", "BT_Save"} << true;
    QTest::newRow("Revert, then Save") << QStringList{"edit", "BT_Revert", "edit", "BT_Save"} << true;
    QTest::newRow("Save, then Edit and Cancel") << QStringList{"edit", "BT_Save", "BT_Edit", "edit", "BT_Cancel"} << true;
    // Saved as it was added, the alarm neither shows nor sounds: the editor
    // stays on the line that says so, and Cancel leaves it saved.
    QTest::newRow("Save as added, then Cancel") << QStringList{"BT_Save", "BT_Cancel"} << true;
}

// Add puts a new alarm into the list for the editor; until it is saved it is
// not the user's alarm yet, and Cancel (or closing the dialog) takes it out
// again rather than leaving an unchecked alarm for 30 Dec 1899 behind.
void tst_SettingsListPage::anAddedAlarmStaysOnlyWhenSaved()
{
    QFETCH(QStringList, steps);
    QFETCH(bool, kept);

    m_driver->click("BT_Add");
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(m_driver->itemTexts(), (QStringList{NewAlarmText, DefaultAlarmText}));
    QCOMPARE(m_driver->selectedRow(), 0);
    // The program selected the item, so Remove stays as it was.
    QVERIFY(!m_driver->isEnabled("BT_Remove"));
    TAlarmSetting *added = m_dialog->alarmAt(0);

    for (const QString &step : steps) {
        if (step == QLatin1String("edit")) {
            m_driver->retype(m_driver->control<QLineEdit>("ED_Message"), QStringLiteral("Stretch"));
            // A pop-up to show: an alarm that does nothing is saved with a
            // word under the fields, and the editor stays.
            if (!m_driver->control<QCheckBox>("CB_Dialog")->isChecked())
                m_driver->click("CB_Dialog");
        } else if (step == QLatin1String("close")) {
            m_dialog->close();
            QVERIFY(!m_dialog->isVisible());
        } else if (step == QLatin1String("escape")) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(m_driver->onListPage());
        } else {
            m_driver->click(step.toLatin1().constData());
        }
        if (step == QLatin1String("BT_Revert")) {
            // Nothing stored to go back to: the editor stays, on the new alarm.
            QVERIFY(m_driver->onDetailPage());
            QCOMPARE(m_driver->control<QLineEdit>("ED_Message")->text(), QString());
            QVERIFY(!m_driver->isEnabled("BT_Save"));
            QVERIFY(!m_driver->isEnabled("BT_Revert"));
            QVERIFY(m_driver->isEnabled("BT_Cancel"));
        }
    }

    // A dialog that was closed opens on the list at its next showing.
    if (!m_dialog->isVisible())
        QVERIFY(m_driver->show());
    QVERIFY(m_driver->onListPage());
    QCOMPARE(m_dialog->alarmCount(), kept ? 2 : 1);
    if (kept) {
        QVERIFY(m_dialog->isAlarmChecked(0));
        QCOMPARE(m_dialog->alarmAt(0), added);
    } else {
        QCOMPARE(m_driver->itemTexts(), QStringList{DefaultAlarmText});
        QCOMPARE(m_driver->selectedRow(), -1);
        QVERIFY(!m_driver->isEnabled("BT_Remove"));
    }
    m_dialog->FindNextAlarm();
    QVERIFY(m_dialog->nextAlarm());
}

// The list never holds more alarms than are read back from the settings
// file at the next start.
void tst_SettingsListPage::addIsRefusedWhenTheListIsFull()
{
    TSettings &dialog = *m_dialog;
    while (dialog.alarmCount() < TSettings::MostAlarms)
        dialog.addAlarm(std::make_unique<TAlarmSetting>(), false);
    m_messages->clear();

    m_driver->click("BT_Add");
    QVERIFY(m_driver->onListPage());
    QCOMPARE(dialog.alarmCount(), TSettings::MostAlarms);
    QCOMPARE(m_messages->texts().size(), 1);
    QVERIFY(m_messages->texts().first().contains(QLocale().toString(TSettings::MostAlarms)));

    m_driver->clickRow(0);
    m_driver->click("BT_Remove");
    m_driver->click("BT_Add");
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(dialog.alarmCount(), TSettings::MostAlarms);
    QCOMPARE(m_messages->texts().size(), 1);
}

void tst_SettingsListPage::clickingAnItemShowsItsNextFiringAndEnablesRemove()
{
    // Add selects the new item as the program, which leaves Remove alone;
    // so does Save. Saved on Saturday, the new alarm fires on Monday.
    m_driver->click("BT_Add");
    m_driver->click("BT_Save");
    QCOMPARE(m_driver->selectedRow(), 0);
    QVERIFY(!m_driver->isEnabled("BT_Remove"));

    // A click on the item that is already selected counts.
    m_driver->clickRow(0);
    QVERIFY(m_driver->isEnabled("BT_Remove"));
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("12:00am on 04 Mar"));

    // Reset at Saturday 11:30: one interval on, carried over the weekend.
    m_driver->clickRow(1);
    QCOMPARE(m_driver->selectedRow(), 1);
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("11:45am on 04 Mar"));
}

void tst_SettingsListPage::keyboardMovesTheSelectionAndTogglesTheCheckMark()
{
    m_dialog->addAlarm(std::make_unique<TAlarmSetting>(), false);
    QListWidget *list = m_driver->list();
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(m_dialog->focusWidget(), list);

    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(m_driver->selectedRow(), 0);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(m_driver->selectedRow(), 1);
    QVERIFY(m_driver->isEnabled("BT_Remove"));
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("11:45am on 04 Mar"));

    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(!m_dialog->isAlarmChecked(1));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(m_driver->selectedRow(), 0);
    // An alarm never scheduled names the firing it would have, as its row
    // does, not 30 December 1899.
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("12:00am on 04 Mar"));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(m_dialog->isAlarmChecked(0));

    // The check marks decide which alarm comes next.
    m_dialog->FindNextAlarm();
    QCOMPARE(m_dialog->nextAlarm(), m_dialog->alarmAt(0));
}

void tst_SettingsListPage::enterAndDoubleClickOpenTheEditor()
{
    m_driver->doubleClickRow(0);
    QVERIFY(m_driver->onDetailPage());
    m_driver->click("BT_Cancel");
    QVERIFY(m_driver->onListPage());

    m_driver->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_driver->list(), Qt::Key_Return);
    QVERIFY(m_driver->onDetailPage());
    // Enter pressed no button on its way.
    QCOMPARE(m_dialog->alarmCount(), 1);
    QVERIFY(m_dialog->isVisible());
}

// Escape on the editor is its Cancel: back to the list with what was typed
// dropped; a time picker that is being typed into takes the first Escape for
// itself. On the list Escape closes the dialog, and the next showing opens on
// the list.
void tst_SettingsListPage::escapeLeavesTheEditorThenClosesTheDialog()
{
    const QString stored = m_dialog->alarmAt(0)->Message;
    m_dialog->hide();
    QStringList seen;
    QTimer::singleShot(0, this, [&] {
        m_driver->clickRow(0);
        m_driver->click("BT_Edit");
        m_driver->retype(m_driver->control<QLineEdit>("ED_Message"), QStringLiteral("Typed, then escaped"));
        m_driver->retype(m_driver->control<QWidget>("ED_TimeStart"), QStringLiteral("14"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        seen << (m_driver->onDetailPage() ? "editor" : "list");
        for (const char *field : {"ED_Message", "ED_Picture", "ED_Interval"}) {
            m_driver->control<QWidget>(field)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            seen << (m_driver->onListPage() && m_dialog->isVisible() ? "list" : "not the list");
            m_driver->click("BT_Edit");
        }
        seen << m_driver->control<QLineEdit>("ED_Message")->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QCOMPARE(m_dialog->exec(), int(QDialog::Rejected));
    QCOMPARE(seen, (QStringList{"editor", "list", "list", "list", stored}));
    QCOMPARE(m_dialog->alarmAt(0)->Message, stored);

    QVERIFY(m_driver->show());
    QVERIFY(m_driver->onListPage());
}

void tst_SettingsListPage::removingTheNextAlarmChoosesAnotherAtOnce()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("second")), true);
    const int defaultRow = m_driver->itemTexts().indexOf(DefaultAlarmText);
    TAlarmSetting *second = dialog.alarmAt(1 - defaultRow);
    // Make the default alarm the one due first.
    dialog.alarmAt(defaultRow)->NextDue = DateTime::Now() + DateTime::OneMinute;
    second->NextDue = DateTime::Now() + DateTime::OneHour;
    dialog.FindNextAlarm();
    QCOMPARE(dialog.nextAlarm(), dialog.alarmAt(defaultRow));

    m_driver->clickRow(defaultRow);
    const QString shown = m_driver->control<QLabel>("LB_NextAt")->text();
    m_driver->click("BT_Remove");

    QCOMPARE(dialog.alarmCount(), 1);
    QCOMPARE(dialog.nextAlarm(), second);
    QCOMPARE(m_driver->selectedRow(), -1);
    QVERIFY(!m_driver->isEnabled("BT_Remove"));
    // The label no longer shows the removed alarm's time.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QString());

    // Remove with nothing selected only chooses the next alarm.
    SettingsTestAccess::setNextAlarm(dialog, nullptr);
    dialog.BT_RemoveClick();
    QCOMPARE(dialog.alarmCount(), 1);
    QCOMPARE(dialog.nextAlarm(), second);

    m_driver->clickRow(0);
    m_driver->click("BT_Remove");
    QCOMPARE(dialog.alarmCount(), 0);
    QCOMPARE(dialog.nextAlarm(), nullptr);
}

void tst_SettingsListPage::theNextAlarmFollowsEveryChangeToTheList_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expected");
    QTest::newRow("the user checks an earlier alarm") << "user checks earlier" << "earlier";
    QTest::newRow("the program checks an earlier alarm") << "program checks earlier" << "earlier";
    QTest::newRow("the user unchecks the next alarm") << "user unchecks later" << "default";
    QTest::newRow("an earlier alarm is added") << "add" << "added";
    QTest::newRow("the next alarm is removed") << "remove later" << "default";
}

// The list is read afresh for every choice after a change, however it came:
// the choice made a moment before must not stand.
void tst_SettingsListPage::theNextAlarmFollowsEveryChangeToTheList()
{
    QFETCH(QString, change);
    QFETCH(QString, expected);
    TSettings &dialog = *m_dialog;
    const auto dueIn = [](std::unique_ptr<TAlarmSetting> alarm, TDateTime fromNow) {
        alarm->SetDays(AlarmDays::All);
        alarm->NextDue = DateTime::Now() + fromNow;
        return alarm;
    };
    const auto rowOf = [&dialog](const TAlarmSetting *alarm) {
        for (int row = 0; row < dialog.alarmCount(); ++row) {
            if (dialog.alarmAt(row) == alarm)
                return row;
        }
        return -1;
    };
    const auto pressSpaceOn = [this](int row) {
        m_driver->clickRow(row);
        QTest::keyClick(m_driver->list(), Qt::Key_Space);
    };
    // The default alarm comes on Monday; "later" within the hour; "earlier",
    // unchecked, within the minute.
    TAlarmSetting *defaultAlarm = dialog.alarmAt(0);
    TAlarmSetting *later = dialog.alarmAt(dialog.addAlarm(dueIn(repeatingAlarm(9, QStringLiteral("later")), DateTime::OneHour), true));
    TAlarmSetting *earlier = dialog.alarmAt(dialog.addAlarm(dueIn(repeatingAlarm(9, QStringLiteral("earlier")), DateTime::OneMinute), false));
    dialog.FindNextAlarm();
    QCOMPARE(dialog.nextAlarm(), later);

    std::unique_ptr<TAlarmSetting> addedAlarm = dueIn(repeatingAlarm(9, QStringLiteral("added")), 30 * DateTime::OneSecond);
    TAlarmSetting *added = addedAlarm.get();
    if (change == QLatin1String("user checks earlier")) {
        pressSpaceOn(rowOf(earlier));
        QVERIFY(dialog.isAlarmChecked(rowOf(earlier)));
    } else if (change == QLatin1String("program checks earlier")) {
        dialog.setAlarmChecked(rowOf(earlier), true);
    } else if (change == QLatin1String("user unchecks later")) {
        pressSpaceOn(rowOf(later));
        QVERIFY(!dialog.isAlarmChecked(rowOf(later)));
    } else if (change == QLatin1String("add")) {
        dialog.addAlarm(std::move(addedAlarm), true);
    } else if (change == QLatin1String("remove later")) {
        m_driver->clickRow(rowOf(later));
        m_driver->click("BT_Remove");
        QCOMPARE(rowOf(later), -1);
    }
    dialog.FindNextAlarm();
    const QMap<QString, TAlarmSetting *> alarms{
        {QStringLiteral("earlier"), earlier}, {QStringLiteral("default"), defaultAlarm}, {QStringLiteral("added"), added}};
    QCOMPARE(dialog.nextAlarm(), alarms.value(expected));
}

// However an alarm leaves the list, NextAlarm is not left pointing at its
// freed record, and the list shows what the alarm list holds.
void tst_SettingsListPage::nextAlarmNeverOutlivesItsRecord()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("second")), false);
    dialog.FindNextAlarm();
    const int defaultRow = m_driver->itemTexts().indexOf(DefaultAlarmText);
    QCOMPARE(dialog.nextAlarm(), dialog.alarmAt(defaultRow));

    dialog.alarms().remove(1 - defaultRow);
    QCOMPARE(dialog.nextAlarm(), dialog.alarmAt(0));
    QCOMPARE(m_driver->itemTexts(), QStringList{DefaultAlarmText});
    dialog.alarms().remove(0);
    QCOMPARE(dialog.nextAlarm(), nullptr);
    QCOMPARE(m_driver->list()->count(), 0);
}

void tst_SettingsListPage::testMakesACheckedAlarmDueWithinASecond()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("other")), true);
    dialog.FindNextAlarm();
    const int defaultRow = m_driver->itemTexts().indexOf(DefaultAlarmText);
    TAlarmSetting *alarm = dialog.alarmAt(defaultRow);
    const TDateTime now = DateTime::Now();

    m_driver->clickRow(defaultRow);
    m_driver->click("BT_Test");

    QCOMPARE(dialog.nextAlarm(), alarm);
    QVERIFY(qAbs(alarm->NextDue - (now + 500 * DateTime::OneMillisecond)) < DateTime::OneMillisecond);
    QVERIFY(!alarm->IsDue());
    TestClock::advanceMSecs(501);
    QVERIFY(alarm->IsDue());
    // Nothing else about the alarm changed.
    QCOMPARE(m_driver->itemTexts().at(defaultRow), DefaultAlarmText);
    QVERIFY(alarm->Repeating);
    QCOMPARE(alarm->Interval, 15);
}

void tst_SettingsListPage::testFiresAnAlarmWithNoDayChosen()
{
    TSettings &dialog = *m_dialog;
    TAlarmSetting *alarm = dialog.alarmAt(0);
    alarm->SetDays(0);
    dialog.FindNextAlarm();
    QCOMPARE(dialog.nextAlarm(), nullptr);

    m_driver->clickRow(0);
    m_driver->click("BT_Test");
    QCOMPARE(dialog.nextAlarm(), alarm);
    TestClock::advanceMSecs(501);
    QVERIFY(alarm->IsDue());
}

void tst_SettingsListPage::testSkipsAnUncheckedAlarm()
{
    TSettings &dialog = *m_dialog;
    TAlarmSetting *alarm = dialog.alarmAt(0);
    const TDateTime due = alarm->NextDue;
    m_driver->clickRow(0);
    QTest::keyClick(m_driver->list(), Qt::Key_Space);
    QVERIFY(!dialog.isAlarmChecked(0));

    m_driver->click("BT_Test");
    QCOMPARE(dialog.nextAlarm(), nullptr);
    QCOMPARE(alarm->NextDue, DateTime::Now() + 500 * DateTime::OneMillisecond);
    QCOMPARE(m_driver->itemTexts(), QStringList{DefaultAlarmText});

    // Nothing selected: Test does nothing at all.
    m_driver->list()->clearSelection();
    alarm->NextDue = due;
    m_driver->click("BT_Test");
    QCOMPARE(alarm->NextDue, due);
}

void tst_SettingsListPage::alarmInFrontEnablesAgressive()
{
    TSettings &dialog = *m_dialog;
    m_driver->click("CB_AlarmInFront");
    QVERIFY(dialog.alarmInFront());
    QVERIFY(m_driver->isEnabled("CB_Agressive"));
    m_driver->click("CB_AlarmInFront");
    QVERIFY(!m_driver->isEnabled("CB_Agressive"));

    // The rule follows changes made by the program too, as when the options
    // are read from the settings file.
    m_driver->control<QCheckBox>("CB_AlarmInFront")->setChecked(true);
    QVERIFY(m_driver->isEnabled("CB_Agressive"));
    m_driver->control<QCheckBox>("CB_AlarmInFront")->setChecked(false);
    QVERIFY(!m_driver->isEnabled("CB_Agressive"));
}

// The hold options are plain check boxes, on by default. "Skip break
// reminders while I am away for [N] minutes" is a check box and a field: the
// option holds the minutes while checked and 0 while not, and the field keeps
// its minutes for the next time the box is checked.
void tst_SettingsListPage::holdAndAwayOptionsFollowTheirControls()
{
    FakeIdleTime idleTime;
    m_dialog->engine().setIdleTimeSource(&idleTime);
    m_dialog->hide();
    QVERIFY(m_driver->show());
    AlarmOptions &options = m_dialog->options();

    QVERIFY(m_driver->control<QCheckBox>("CB_HoldWhenFullScreen")->isChecked());
    QVERIFY(m_driver->control<QCheckBox>("CB_FollowDoNotDisturb")->isChecked());
    m_driver->click("CB_HoldWhenFullScreen");
    QVERIFY(!options.holdWhenFullScreen());
    m_driver->click("CB_FollowDoNotDisturb");
    QVERIFY(!options.followDoNotDisturb());

    auto *minutes = m_driver->control<QSpinBox>("ED_AwayMinutes");
    QCOMPARE(options.skipWhenAwayMinutes(), 0);
    QVERIFY(!minutes->isEnabled());
    m_driver->click("CB_SkipWhenAway");
    QCOMPARE(options.skipWhenAwayMinutes(), minutes->value());
    QVERIFY(minutes->isEnabled());
    m_driver->retype(minutes, QStringLiteral("25"));
    QCOMPARE(options.skipWhenAwayMinutes(), 25);
    m_driver->click("CB_SkipWhenAway");
    QCOMPARE(options.skipWhenAwayMinutes(), 0);
    QVERIFY(!minutes->isEnabled());
    m_driver->click("CB_SkipWhenAway");
    QCOMPARE(options.skipWhenAwayMinutes(), 25);

    // Options read from the settings file show in the controls.
    options.setSkipWhenAwayMinutes(40);
    options.setHoldWhenFullScreen(true);
    QCOMPARE(minutes->value(), 40);
    QVERIFY(m_driver->control<QCheckBox>("CB_HoldWhenFullScreen")->isChecked());
    options.setSkipWhenAwayMinutes(0);
    QVERIFY(!m_driver->control<QCheckBox>("CB_SkipWhenAway")->isChecked());
    QVERIFY(!minutes->isEnabled());
    m_dialog->engine().setIdleTimeSource(nullptr);
}

// Where no idle time comes from the desktop, the away option cannot work:
// its controls are disabled and their tooltip says why.
void tst_SettingsListPage::awayIsDisabledWhereTheDesktopDoesNotTellIdleTime()
{
    auto *check = m_driver->control<QCheckBox>("CB_SkipWhenAway");
    QVERIFY(!check->isEnabled());
    QVERIFY(!m_driver->isEnabled("ED_AwayMinutes"));
    QCOMPARE(check->toolTip(), QStringLiteral("This desktop does not tell how long you have been away."));

    FakeIdleTime idleTime;
    m_dialog->engine().setIdleTimeSource(&idleTime);
    m_dialog->hide();
    QVERIFY(m_driver->show());
    QVERIFY(check->isEnabled());
    QVERIFY(check->toolTip().isEmpty());
    m_dialog->engine().setIdleTimeSource(nullptr);
}

void tst_SettingsListPage::aOneTimeAlarmsTextNeverNamesADayPast_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("shownThroughout");
    QTest::addColumn<QDateTime>("later");
    QTest::addColumn<QString>("text");

    // The alarm: 9:00 on weekdays, read on Saturday 2 March at 11:30, so its
    // text names Monday 4 March.
    const QDateTime mondayTen(QDate(2024, 3, 4), QTime(10, 0));
    const QDateTime fridayTen(QDate(2024, 3, 8), QTime(10, 0));
    QTest::newRow("unchecked, the dialog opened again on Monday at 10:00")
        << false << false << mondayTen << "At 9:00am on 05 Mar 2024";
    QTest::newRow("unchecked, the dialog open from Saturday to Monday at 10:00")
        << false << true << mondayTen << "At 9:00am on 05 Mar 2024";
    QTest::newRow("unchecked, the next firing after a weekend")
        << false << true << fridayTen << "At 9:00am on 11 Mar 2024";
    QTest::newRow("checked, the dialog open while it fires")
        << true << true << mondayTen << "At 9:00am on 05 Mar 2024";
    QTest::newRow("checked, the dialog opened after it fired")
        << true << false << mondayTen << "At 9:00am on 05 Mar 2024";
}

// The text of an alarm that fires once a day names the day it fires next,
// whether it is checked (the engine moves it on as it fires) or not (its
// recorded next firing stays as it was), with the dialog open or opened
// afresh.
void tst_SettingsListPage::aOneTimeAlarmsTextNeverNamesADayPast()
{
    QFETCH(bool, checked);
    QFETCH(bool, shownThroughout);
    QFETCH(QDateTime, later);
    QFETCH(QString, text);

    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(9 * DateTime::OneHour);
    alarm->SetDays(AlarmDays::MondayToFriday);
    const int row = m_dialog->addAlarm(std::move(alarm), checked);
    QCOMPARE(m_driver->itemTexts().at(row), QStringLiteral("At 9:00am on 04 Mar 2024"));
    m_dialog->FindNextAlarm();

    if (!shownThroughout)
        m_dialog->hide();
    // The clock window asks for the next alarm every second.
    for (QDateTime moment = DateTime::toQDateTime(DateTime::Now()); moment < later; moment = moment.addSecs(600)) {
        TestClock::set(moment);
        m_dialog->FindNextAlarm();
    }
    TestClock::set(later);
    m_dialog->FindNextAlarm();
    if (!shownThroughout)
        QVERIFY(m_driver->show());
    QCOMPARE(m_driver->itemTexts().at(row), text);
}

void tst_SettingsListPage::aTextTooLongForTheListShowsWholeInItsTooltip()
{
    const QString message = QStringLiteral("Stand up, walk to the window, look at something far away, and breathe");
    m_dialog->addAlarm(repeatingAlarm(9, message), true);
    m_dialog->addAlarm(std::make_unique<TAlarmSetting>(), false);
    const QStringList texts = m_driver->itemTexts();
    const int longRow = int(texts.indexOf(QRegularExpression(QStringLiteral(".*") + QRegularExpression::escape(message) + QStringLiteral(".*"))));
    const int shortRow = int(texts.indexOf(NewAlarmText));
    QVERIFY(longRow >= 0 && shortRow >= 0);
    const QString longText = texts.at(longRow);
    QListWidget *list = m_driver->list();

    const auto tooltipOver = [list](int row) {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("<the previous tooltip stays>");
        const QRect rect = list->visualItemRect(list->item(row));
        const QPoint at(rect.left() + 40, rect.center().y());
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tooltipOver(longRow), longText);
    QCOMPARE(tooltipOver(shortRow), QString());

    // A once-a-day alarm's long message too; the rows stay within the list,
    // which never scrolls sideways.
    const int onceRow = m_dialog->addAlarm(onceADayAlarm(12, 30, message), true);
    QCOMPARE(tooltipOver(onceRow), QStringLiteral("At 12:30pm on 04 Mar 2024, \"%1\"").arg(message));
    for (int row = 0; row < list->count(); ++row)
        QVERIFY(list->visualItemRect(list->item(row)).right() <= list->viewport()->rect().right());
    QCOMPARE(list->horizontalScrollBar()->maximum(), 0);
}

void tst_SettingsListPage::aOnceADayRowShowsItsMessage_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QString>("row");
    QTest::newRow("the message after the time")
        << "Lunch" << false << "At 12:30pm on 04 Mar 2024, \"Lunch\"";
    QTest::newRow("no message: the time alone") << "" << false << "At 12:30pm on 04 Mar 2024";
    QTest::newRow("blanks only: the time alone") << "   " << false << "At 12:30pm on 04 Mar 2024";
    QTest::newRow("line breaks from the settings file: one line")
        << "Call\nAnna " << false << "At 12:30pm on 04 Mar 2024, \"Call Anna\"";
    QTest::newRow("a repeating alarm names its message once")
        << "Eyes" << true << "From 9:00am to 5:00pm on MTWTF, \"Eyes\" every 30 minutes";
}

// Two alarms at the same time on the same day told apart by their messages;
// the time text itself stays as it was, and a message saved without a
// change of time shows at once.
void tst_SettingsListPage::aOnceADayRowShowsItsMessage()
{
    QFETCH(QString, message);
    QFETCH(bool, repeating);
    QFETCH(QString, row);

    const int added = m_dialog->addAlarm(repeating ? repeatingAlarm(9, message) : onceADayAlarm(12, 30, message), true);
    QCOMPARE(m_driver->itemTexts().at(added), row);
    QCOMPARE(m_dialog->alarms().textAt(added).startsWith(QStringLiteral("At ")), !repeating);

    if (repeating)
        return;
    m_driver->clickRow(added);
    m_driver->click("BT_Edit");
    m_driver->retype(m_driver->control<QLineEdit>("ED_Message"), QStringLiteral("Dentist"));
    m_driver->click("BT_Save");
    QCOMPARE(m_driver->itemTexts().at(added), QStringLiteral("At 12:30pm on 04 Mar 2024, \"Dentist\""));
}

void tst_SettingsListPage::theLineUnderTheListSaysWhatTheClockWindowSays_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("line");
    // Saturday 11:30; the default alarm runs on weekdays every 15 minutes.
    QTest::newRow("Add, then Save") << "add" << "12:00am on 04 Mar";
    QTest::newRow("a break's interval changed and saved") << "interval" << "11:50am on 04 Mar";
    QTest::newRow("a new alarm being added, seen from the list") << "add, cancel" << "";
    QTest::newRow("snoozed") << "snooze" << "11:35am on 02 Mar, snoozed";
    QTest::newRow("unchecked, after its time passed") << "uncheck" << "9:00am on 05 Mar";
    QTest::newRow("checked again") << "uncheck, check" << "9:00am on 05 Mar";
    QTest::newRow("a removed alarm put back") << "remove, undo" << "11:45am on 04 Mar";
}

// The line under the list names the selected alarm's next firing as the
// clock window names it, after every kind of change, and fits.
void tst_SettingsListPage::theLineUnderTheListSaysWhatTheClockWindowSays()
{
    QFETCH(QString, change);
    QFETCH(QString, line);
    auto *label = m_driver->control<QLabel>("LB_NextAt");
    m_driver->clickRow(0);
    QCOMPARE(label->text(), QStringLiteral("11:45am on 04 Mar"));

    if (change == QLatin1String("add")) {
        m_driver->click("BT_Add");
        m_driver->click("BT_Save");
    } else if (change == QLatin1String("interval")) {
        m_driver->click("BT_Edit");
        m_driver->retype(m_driver->control<QWidget>("ED_Interval"), QStringLiteral("20"));
        m_driver->click("BT_Save");
    } else if (change == QLatin1String("add, cancel")) {
        m_driver->click("BT_Add");
        m_driver->click("BT_Cancel");
    } else if (change == QLatin1String("snooze")) {
        m_dialog->alarmAt(0)->ShowDialog = true;
        m_driver->click("BT_Test");
        TestClock::advanceSecs(1);
        m_dialog->FindNextAlarm();
        QCOMPARE(m_dialog->engine().openFiring(), m_dialog->alarmAt(0));
        m_dialog->engine().closeFiring(AlarmEngine::Closed::Snoozed);
    } else if (change.startsWith(QLatin1String("uncheck"))) {
        // Nine o'clock on Monday and Tuesday, unchecked on Monday at 8:00.
        const int row = m_dialog->addAlarm(onceADayAlarm(9, 0, QString()), true);
        TestClock::set(QDateTime(QDate(2024, 3, 4), QTime(8, 0)));
        m_dialog->FindNextAlarm();
        m_driver->clickRow(row);
        QTest::keyClick(m_driver->list(), Qt::Key_Space);
        TestClock::set(QDateTime(QDate(2024, 3, 4), QTime(10, 0)));
        m_dialog->FindNextAlarm();
        if (change.endsWith(QLatin1String("check")))
            QTest::keyClick(m_driver->list(), Qt::Key_Space);
        m_dialog->FindNextAlarm();
    } else if (change == QLatin1String("remove, undo")) {
        m_driver->click("BT_Remove");
        QCOMPARE(label->text(), QString());
        m_driver->click("BT_Undo");
    }
    QCOMPARE(label->text(), line);

    const int row = m_driver->selectedRow();
    if (!line.isEmpty() && m_dialog->isAlarmChecked(row)) {
        // The clock window's "Time of next alarm", for the same alarm.
        SettingsTestAccess::setNextAlarm(*m_dialog, m_dialog->alarmAt(row));
        QVERIFY2(line.startsWith(FormatDateTime(QStringLiteral("h:nnam/pm"), m_dialog->nextAlarm()->dueAt()) + QLatin1Char(' ')),
                 qPrintable(line));
    }
    QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px in %2").arg(label->fontMetrics().horizontalAdvance(label->text())).arg(label->contentsRect().width())));
}

// Remove asks nothing; Undo (the button, or Ctrl+Z on the list) puts the
// alarms back, the last removed first, each with its place, check mark and
// schedule, until the dialog closes.
void tst_SettingsListPage::undoPutsRemovedAlarmsBackUntilTheDialogCloses()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(onceADayAlarm(12, 30, QStringLiteral("Lunch")), true);
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("Eyes")), false);
    const QStringList texts = m_driver->itemTexts();
    QList<TAlarmSetting *> records;
    QList<bool> checks;
    for (int row = 0; row < dialog.alarmCount(); ++row) {
        records << dialog.alarmAt(row);
        checks << dialog.isAlarmChecked(row);
    }
    // A snooze is part of the schedule the alarm gets back.
    TAlarmSetting *snoozed = records.at(0);
    snoozed->Snooze(5);
    const TDateTime nextDue = snoozed->NextDue;
    const TDateTime snoozedUntil = snoozed->snoozedUntil();
    QVERIFY(!m_driver->control<QWidget>("BT_Undo")->isVisible());

    m_driver->clickRow(0);
    m_driver->click("BT_Remove");
    m_driver->clickRow(1);
    m_driver->click("BT_Remove");
    QCOMPARE(dialog.alarmCount(), 1);
    QVERIFY(m_driver->control<QWidget>("BT_Undo")->isVisible());

    // Ctrl+Z puts back the one removed last, then the button the first.
    m_driver->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_driver->list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dialog.alarmCount(), 2);
    QVERIFY(m_driver->control<QWidget>("BT_Undo")->isVisible());
    m_driver->click("BT_Undo");
    QCOMPARE(m_driver->itemTexts(), texts);
    for (int row = 0; row < dialog.alarmCount(); ++row) {
        QCOMPARE(dialog.alarmAt(row), records.at(row));
        QCOMPARE(dialog.isAlarmChecked(row), checks.at(row));
    }
    QCOMPARE(snoozed->NextDue, nextDue);
    QCOMPARE(snoozed->snoozedUntil(), snoozedUntil);
    QCOMPARE(m_driver->selectedRow(), 0);
    QVERIFY(!m_driver->control<QWidget>("BT_Undo")->isVisible());
    // Nothing more to put back.
    QTest::keyClick(m_driver->list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dialog.alarmCount(), 3);
    // The engine sees the alarms again.
    dialog.FindNextAlarm();
    QCOMPARE(dialog.nextAlarm(), snoozed);

    // Closing the dialog ends what can be undone.
    m_driver->clickRow(2);
    m_driver->click("BT_Remove");
    dialog.hide();
    QVERIFY(m_driver->show());
    QVERIFY(!m_driver->control<QWidget>("BT_Undo")->isVisible());
    m_driver->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(m_driver->list(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(dialog.alarmCount(), 2);
}

QTEST_MAIN(tst_SettingsListPage)
#include "tst_settingslistpage.moc"
