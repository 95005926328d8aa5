// The preferences dialog's list page: the alarm list with Add, Edit, Remove
// and Test, the clock options, and the dialog's life.

#include "DialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include "alarm/AlarmSetting.h"
#include "platform/RadioGroup.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString DefaultAlarmText =
    QStringLiteral("From 8:00am to 5:00pm on MTWTF, \"Time to stretch\" every 15 minutes");
const QString NewAlarmText = QStringLiteral("At 12:00am on 30 Dec 1899");

// A repeating alarm from start (whole hours) to 17:00 every 30 minutes.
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
    void addThenCancelLeavesAnUncheckedNewAlarm();
    void clickingAnItemShowsItsNextFiringAndEnablesRemove();
    void keyboardMovesTheSelectionAndTogglesTheCheckMark();
    void enterAndDoubleClickOpenTheEditor();
    void escapeClosesTheDialogAndTheNextShowingOpensOnTheList();
    void removingTheNextAlarmChoosesAnotherAtOnce();
    void nextAlarmNeverOutlivesItsRecord();
    void testMakesACheckedAlarmDueWithinASecond();
    void testFiresAnAlarmWithNoDayChosen();
    void testSkipsAnUncheckedAlarm();
    void alarmInFrontEnablesAgressive();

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

    QCOMPARE(dialog.ApplicationCaptionRG->itemIndex(), 3);
    QCOMPARE(dialog.WindowCaptionRG->itemIndex(), 2);
    QCOMPARE(dialog.ApplicationCaptionRG->button(3)->text(), QStringLiteral("Time til next alarm"));
    QVERIFY(!dialog.CB_AlarmInFront->isChecked());
    QVERIFY(!dialog.CB_Agressive->isChecked());
    QVERIFY(dialog.CB_Agressive->isEnabled());
    QVERIFY(dialog.CB_MinToTray->isChecked());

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
    QCOMPARE(dialog.NextAlarm, nullptr);
    dialog.FindNextAlarm();
    QCOMPARE(dialog.NextAlarm, &alarm);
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

void tst_SettingsListPage::addThenCancelLeavesAnUncheckedNewAlarm()
{
    m_driver->click("BT_Add");
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(m_driver->itemTexts(), (QStringList{NewAlarmText, DefaultAlarmText}));
    QCOMPARE(m_driver->selectedRow(), 0);
    // The program selected the item, so Remove stays as it was.
    QVERIFY(!m_driver->isEnabled("BT_Remove"));

    m_driver->click("BT_Cancel");
    QVERIFY(m_driver->onListPage());
    QCOMPARE(m_dialog->alarmCount(), 2);
    QCOMPARE(m_driver->itemTexts().at(0), NewAlarmText);
    QVERIFY(!m_dialog->isAlarmChecked(0));
    QCOMPARE(m_dialog->alarmAt(0)->NextDue, 0.0);

    m_dialog->FindNextAlarm();
    QCOMPARE(m_dialog->NextAlarm, m_dialog->alarmAt(1));
}

void tst_SettingsListPage::clickingAnItemShowsItsNextFiringAndEnablesRemove()
{
    // Add selects the new item as the program, which leaves Remove alone.
    m_driver->click("BT_Add");
    m_driver->click("BT_Cancel");
    QCOMPARE(m_driver->selectedRow(), 0);
    QVERIFY(!m_driver->isEnabled("BT_Remove"));

    // A click on the item that is already selected counts.
    m_driver->clickRow(0);
    QVERIFY(m_driver->isEnabled("BT_Remove"));
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("12:00am on 30 Dec"));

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
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), QStringLiteral("12:00am on 30 Dec"));
    QTest::keyClick(list, Qt::Key_Space);
    QVERIFY(m_dialog->isAlarmChecked(0));

    // The check marks decide which alarm comes next.
    m_dialog->FindNextAlarm();
    QCOMPARE(m_dialog->NextAlarm, m_dialog->alarmAt(0));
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

void tst_SettingsListPage::escapeClosesTheDialogAndTheNextShowingOpensOnTheList()
{
    m_dialog->hide();
    bool escaped = false;
    QTimer::singleShot(0, this, [&] {
        m_driver->clickRow(0);
        m_driver->click("BT_Edit");
        escaped = m_driver->onDetailPage();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    QCOMPARE(m_dialog->exec(), int(QDialog::Rejected));
    QVERIFY(escaped);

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
    QCOMPARE(dialog.NextAlarm, dialog.alarmAt(defaultRow));

    m_driver->clickRow(defaultRow);
    const QString shown = m_driver->control<QLabel>("LB_NextAt")->text();
    m_driver->click("BT_Remove");

    QCOMPARE(dialog.alarmCount(), 1);
    QCOMPARE(dialog.NextAlarm, second);
    QCOMPARE(m_driver->selectedRow(), -1);
    QVERIFY(!m_driver->isEnabled("BT_Remove"));
    // The label goes on showing the removed alarm's time until another click.
    QCOMPARE(m_driver->control<QLabel>("LB_NextAt")->text(), shown);

    // Remove with nothing selected only chooses the next alarm.
    dialog.NextAlarm = nullptr;
    dialog.BT_RemoveClick();
    QCOMPARE(dialog.alarmCount(), 1);
    QCOMPARE(dialog.NextAlarm, second);

    m_driver->clickRow(0);
    m_driver->click("BT_Remove");
    QCOMPARE(dialog.alarmCount(), 0);
    QCOMPARE(dialog.NextAlarm, nullptr);
}

// However an item leaves the list, NextAlarm is not left pointing at its
// freed record.
void tst_SettingsListPage::nextAlarmNeverOutlivesItsRecord()
{
    TSettings &dialog = *m_dialog;
    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("second")), false);
    dialog.FindNextAlarm();
    const int defaultRow = m_driver->itemTexts().indexOf(DefaultAlarmText);
    QCOMPARE(dialog.NextAlarm, dialog.alarmAt(defaultRow));

    delete m_driver->list()->takeItem(1 - defaultRow);
    QCOMPARE(dialog.NextAlarm, dialog.alarmAt(0));
    delete m_driver->list()->takeItem(0);
    QCOMPARE(dialog.NextAlarm, nullptr);

    dialog.addAlarm(repeatingAlarm(9, QStringLiteral("third")), true);
    dialog.FindNextAlarm();
    QVERIFY(dialog.NextAlarm);
    m_driver->list()->clear();
    QCOMPARE(dialog.NextAlarm, nullptr);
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

    QCOMPARE(dialog.NextAlarm, alarm);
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
    QCOMPARE(dialog.NextAlarm, nullptr);

    m_driver->clickRow(0);
    m_driver->click("BT_Test");
    QCOMPARE(dialog.NextAlarm, alarm);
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
    QCOMPARE(dialog.NextAlarm, nullptr);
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
    QVERIFY(dialog.CB_AlarmInFront->isChecked());
    QVERIFY(dialog.CB_Agressive->isEnabled());
    m_driver->click("CB_AlarmInFront");
    QVERIFY(!dialog.CB_Agressive->isEnabled());

    // The rule follows changes made by the program too, as when the options
    // are read from the settings file.
    dialog.CB_AlarmInFront->setChecked(true);
    QVERIFY(dialog.CB_Agressive->isEnabled());
    dialog.CB_AlarmInFront->setChecked(false);
    QVERIFY(!dialog.CB_Agressive->isEnabled());
}

QTEST_MAIN(tst_SettingsListPage)
#include "tst_settingslistpage.moc"
