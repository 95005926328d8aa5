/*
 * Builds the dialog's page with the alarm list and the clock options, and answers its buttons. The
 * handlers find their alarm through the list's selected row, so a row has to be selected before
 * Edit, Remove or Test can act. Add creates a record, selects its row and passes on to the editor
 * through the Edit button. NextAlarm and m_newAlarm are plain pointers to records in the list, so
 * they are cleared when their rows go. Remove and Test finish with FindNextAlarm, because both can
 * change which alarm comes next.
 */
#include "Settings.h"

#include "AlarmListBox.h"

#include "alarm/AlarmSetting.h"
#include "alarm/NextAlarm.h"
#include "platform/DateTime.h"
#include "platform/DateTimeFormat.h"
#include "desktop/MessageBox.h"
#include "desktop/RadioGroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

// The list page: the alarm list with its buttons, and the clock options.

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter must not press a button the user never chose: a dialog would
    // otherwise make the first button its default.
    button->setAutoDefault(false);
    return button;
}

// The quoted part of the format is literal text, so 7:05 in the morning of 3 March reads "7:05am
// on 03 Mar".
QString nextAtText(TDateTime due)
{
    return FormatDateTime(QStringLiteral("h:nnam/pm\" on \"dd mmm"), due);
}

} // namespace

// PC_Pages must exist already, since it becomes the page's parent. The page is returned to the
// caller, not put on show here.
QWidget *TSettings::createAlarmsPage()
{
    auto *page = new QWidget(PC_Pages);
    page->setObjectName(QStringLiteral("TS_Alarms"));
    page->setWindowTitle(tr("Alarms"));

    auto *alarmsBox = new QGroupBox(tr("Alarms"), page);
    alarmsBox->setObjectName(QStringLiteral("GroupBox3"));

    m_alarmList = new TAlarmListBox(alarmsBox);
    m_alarmList->setObjectName(QStringLiteral("AlarmList"));
    AlarmList = m_alarmList;
    connect(m_alarmList, &TAlarmListBox::userSelected, this, &TSettings::AlarmListClick);
    connect(m_alarmList, &TAlarmListBox::editRequested, this, &TSettings::BT_EditClick);
    // The model sends this before the rows go, while their records can still be compared with
    // NextAlarm; first and last are both included.
    connect(m_alarmList->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { forgetNextAlarmIn(first, last); });
    // A reset drops all rows at once without naming them, so both pointers are cleared whatever
    // they point to.
    connect(m_alarmList->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        NextAlarm = nullptr;
        m_newAlarm = nullptr;
    });

    LB_NextAt = new QLabel(alarmsBox);
    LB_NextAt->setObjectName(QStringLiteral("LB_NextAt"));
    // Wide enough for the longest text it shows, such as "12:00pm on 30 Dec".
    LB_NextAt->setFixedWidth(LB_NextAt->fontMetrics().horizontalAdvance(QStringLiteral("12:00pm on 30 Dec")) + 8);

    BT_Add = makeButton(QStringLiteral("BT_Add"), tr("Add"), alarmsBox);
    BT_Edit = makeButton(QStringLiteral("BT_Edit"), tr("Edit"), alarmsBox);
    BT_Remove = makeButton(QStringLiteral("BT_Remove"), tr("Remove"), alarmsBox);
    BT_Test = makeButton(QStringLiteral("BT_Test"), tr("Test"), alarmsBox);
    // Nothing is selected yet. AlarmListClick enables Remove once a row is; Edit and Test stay
    // enabled and simply return without one.
    BT_Remove->setEnabled(false);
    connect(BT_Add, &QPushButton::clicked, this, &TSettings::BT_AddClick);
    connect(BT_Edit, &QPushButton::clicked, this, &TSettings::BT_EditClick);
    connect(BT_Remove, &QPushButton::clicked, this, &TSettings::BT_RemoveClick);
    connect(BT_Test, &QPushButton::clicked, this, &TSettings::BT_TestClick);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(LB_NextAt);
    buttonRow->addStretch(1);
    for (QPushButton *button : {BT_Add, BT_Edit, BT_Remove, BT_Test}) {
        button->setFixedWidth(66);
        buttonRow->addWidget(button);
    }
    auto *alarmsLayout = new QVBoxLayout(alarmsBox);
    alarmsLayout->setContentsMargins(6, 4, 6, 6);
    alarmsLayout->addWidget(m_alarmList, 1);
    alarmsLayout->addLayout(buttonRow);

    auto *settingsBox = new QGroupBox(tr("Settings"), page);
    settingsBox->setObjectName(QStringLiteral("GB_Settings"));
    // The position in this list is the item index in both groups: 3 below starts the taskbar on
    // "Time til next alarm", 2 the window on "Time of next alarm". A new order would change what
    // those numbers pick.
    const QStringList captionModes = {tr("Application Name"), tr("Current Time"),
                                      tr("Time of next alarm"), tr("Time til next alarm")};
    ApplicationCaptionRG = new TRadioGroup(tr("Taskbar"), captionModes, settingsBox);
    ApplicationCaptionRG->setObjectName(QStringLiteral("ApplicationCaptionRG"));
    ApplicationCaptionRG->setItemIndex(3);
    WindowCaptionRG = new TRadioGroup(tr("Window"), captionModes, settingsBox);
    WindowCaptionRG->setObjectName(QStringLiteral("WindowCaptionRG"));
    WindowCaptionRG->setItemIndex(2);

    auto *statusBox = new QGroupBox(tr("Application Settings"), settingsBox);
    statusBox->setObjectName(QStringLiteral("CurrentStatusGB"));
    CB_AlarmInFront = new QCheckBox(tr("Alarm In Front"), statusBox);
    CB_AlarmInFront->setObjectName(QStringLiteral("CB_AlarmInFront"));
    CB_Agressive = new QCheckBox(tr("Agressive"), statusBox);
    CB_Agressive->setObjectName(QStringLiteral("CB_Agressive"));
    CB_MinToTray = new QCheckBox(tr("Minimize to Tray"), statusBox);
    CB_MinToTray->setObjectName(QStringLiteral("CB_MinToTray"));
    CB_MinToTray->setChecked(true);
    // toggled, not clicked: the rule follows every change of the check state,
    // also one made when the options are read from the settings file.
    connect(CB_AlarmInFront, &QCheckBox::toggled, this, &TSettings::CB_AlarmInFrontClick);

    auto *statusLayout = new QVBoxLayout(statusBox);
    statusLayout->addWidget(CB_AlarmInFront);
    auto *indented = new QHBoxLayout;
    indented->addSpacing(16);
    indented->addWidget(CB_Agressive);
    statusLayout->addLayout(indented);
    statusLayout->addWidget(CB_MinToTray);
    statusLayout->addStretch(1);

    auto *settingsLayout = new QHBoxLayout(settingsBox);
    settingsLayout->setContentsMargins(4, 2, 4, 4);
    settingsLayout->setSpacing(4);
    // The casts give the braced list one element type, which the loop needs. Each box must have
    // its layout by now, so statusLayout is made earlier.
    for (QGroupBox *box : {static_cast<QGroupBox *>(ApplicationCaptionRG),
                           static_cast<QGroupBox *>(WindowCaptionRG), statusBox}) {
        box->layout()->setContentsMargins(2, 2, 0, 2);
        box->layout()->setSpacing(2);
        settingsLayout->addWidget(box, 1);
    }

    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(alarmsBox, 1);
    pageLayout->addWidget(settingsBox);
    return page;
}

// A negative row means no selection and must be caught before alarmAt is asked for a record.
void TSettings::AlarmListClick()
{
    const int row = m_alarmList->selectedRow();
    if (row < 0) {
        BT_Remove->setEnabled(false);
        return;
    }
    LB_NextAt->setText(nextAtText(alarmAt(row)->NextDue));
    BT_Remove->setEnabled(true);
}

void TSettings::BT_AddClick()
{
    // A longer list could not be read back whole at the next start.
    if (alarmCount() >= MostAlarms) {
        // The check comes before the adding: with 9999 alarms one more still fits, with 10000 none
        // does.
        MessageBox::showError(tr("The list holds %L1 alarms, the most this program keeps. "
                                 "Remove an alarm before you add another.")
                                  .arg(MostAlarms),
                              this);
        return;
    }
    auto alarm = CreateNewAlarm();
    // The pointer is taken before the move below empties the unique_ptr. It marks the alarm as
    // never saved, so that Cancel can take it out again.
    m_newAlarm = alarm.get();
    const int row = addAlarm(std::move(alarm), false);
    // The new row may land anywhere in the sorted list, so the returned index is selected; Edit
    // then opens whatever is selected.
    m_alarmList->selectRow(row);
    BT_Edit->click();
}

void TSettings::BT_RemoveClick()
{
    const int row = m_alarmList->selectedRow();
    if (row >= 0) {
        // Compared while the record is still in the list, so NextAlarm never outlives the alarm it
        // points to.
        if (alarmAt(row) == NextAlarm)
            NextAlarm = nullptr;
        m_alarmList->removeAlarm(row);
        // With the selection cleared, a second press of Remove cannot take a neighbouring alarm.
        m_alarmList->selectRow(-1);
        BT_Remove->setEnabled(false);
    }
    FindNextAlarm();
}

void TSettings::BT_TestClick()
{
    const int row = m_alarmList->selectedRow();
    if (row < 0)
        return;
    // Arming changes the record itself, so the search for the next alarm has to come after it.
    alarmAt(row)->ArmForTest();
    FindNextAlarm();
}

// Only the enabling follows Alarm In Front: Agressive keeps its own check mark while greyed.
void TSettings::CB_AlarmInFrontClick()
{
    CB_Agressive->setEnabled(CB_AlarmInFront->isChecked());
}
