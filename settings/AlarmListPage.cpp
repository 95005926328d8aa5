#include "AlarmListPage.h"

#include "AlarmListBox.h"

#include "alarm/AlarmSetting.h"
#include "desktop/RadioGroup.h"
#include "platform/DateTimeFormat.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Enter must not press a button the user never chose: a dialog would
    // otherwise make the first button its default.
    button->setAutoDefault(false);
    button->setFixedWidth(66);
    return button;
}

QCheckBox *makeCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    return check;
}

// The words between the quoted parts of the pattern are shown as they stand,
// so the pattern is translated as a whole.
QString nextAtText(TDateTime due)
{
    return FormatDateTime(AlarmListPage::tr("h:nnam/pm\" on \"dd mmm"), due);
}

} // namespace

AlarmListPage::AlarmListPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_Alarms"));
    setWindowTitle(tr("Alarms"));

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(createAlarmsBox(), 1);
    pageLayout->addWidget(createOptionsBox());
}

QWidget *AlarmListPage::createAlarmsBox()
{
    auto *alarmsBox = new QGroupBox(tr("Alarms"), this);
    alarmsBox->setObjectName(QStringLiteral("GroupBox3"));

    m_alarmList = new TAlarmListBox(alarmsBox);
    m_alarmList->setObjectName(QStringLiteral("AlarmList"));
    connect(m_alarmList, &TAlarmListBox::userSelected, this, &AlarmListPage::alarmSelected);
    connect(m_alarmList, &TAlarmListBox::editRequested, this, &AlarmListPage::editRequested);

    m_nextAtLabel = new QLabel(alarmsBox);
    m_nextAtLabel->setObjectName(QStringLiteral("LB_NextAt"));
    // Wide enough for the longest text it shows.
    m_nextAtLabel->setFixedWidth(
        m_nextAtLabel->fontMetrics().horizontalAdvance(tr("12:00pm on 30 Dec", "the widest time it is due")) + 8);

    auto *addButton = makeButton(QStringLiteral("BT_Add"), tr("Add"), alarmsBox);
    auto *editButton = makeButton(QStringLiteral("BT_Edit"), tr("Edit"), alarmsBox);
    m_removeButton = makeButton(QStringLiteral("BT_Remove"), tr("Remove"), alarmsBox);
    auto *testButton = makeButton(QStringLiteral("BT_Test"), tr("Test"), alarmsBox);
    m_removeButton->setEnabled(false);
    connect(addButton, &QPushButton::clicked, this, &AlarmListPage::addClicked);
    connect(editButton, &QPushButton::clicked, this, &AlarmListPage::editRequested);
    connect(m_removeButton, &QPushButton::clicked, this, &AlarmListPage::removeClicked);
    connect(testButton, &QPushButton::clicked, this, &AlarmListPage::testClicked);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_nextAtLabel);
    buttonRow->addStretch(1);
    for (QPushButton *button : {addButton, editButton, m_removeButton, testButton})
        buttonRow->addWidget(button);
    auto *alarmsLayout = new QVBoxLayout(alarmsBox);
    alarmsLayout->setContentsMargins(6, 4, 6, 6);
    alarmsLayout->addWidget(m_alarmList, 1);
    alarmsLayout->addLayout(buttonRow);
    return alarmsBox;
}

QWidget *AlarmListPage::createOptionsBox()
{
    auto *optionsBox = new QGroupBox(tr("Settings"), this);
    optionsBox->setObjectName(QStringLiteral("GB_Settings"));
    const QStringList captionModes = {tr("Application Name"), tr("Current Time"),
                                      tr("Time of next alarm"), tr("Time til next alarm")};
    m_taskbarCaptionGroup = new TRadioGroup(tr("Taskbar"), captionModes, optionsBox);
    m_taskbarCaptionGroup->setObjectName(QStringLiteral("ApplicationCaptionRG"));
    m_taskbarCaptionGroup->setItemIndex(TaskbarCaptionModeAtStart);
    m_windowCaptionGroup = new TRadioGroup(tr("Window"), captionModes, optionsBox);
    m_windowCaptionGroup->setObjectName(QStringLiteral("WindowCaptionRG"));
    m_windowCaptionGroup->setItemIndex(WindowCaptionModeAtStart);

    auto *statusBox = new QGroupBox(tr("Application Settings"), optionsBox);
    statusBox->setObjectName(QStringLiteral("CurrentStatusGB"));
    m_alarmInFrontCheck = makeCheckBox(QStringLiteral("CB_AlarmInFront"), tr("Alarm In Front"), statusBox);
    m_agressiveCheck = makeCheckBox(QStringLiteral("CB_Agressive"), tr("Agressive"), statusBox);
    m_minimizeToTrayCheck = makeCheckBox(QStringLiteral("CB_MinToTray"), tr("Minimize to Tray"), statusBox);
    m_minimizeToTrayCheck->setChecked(true);
    // toggled, not clicked: the rule follows every change of the check state,
    // also one made when the options are read from the settings file.
    connect(m_alarmInFrontCheck, &QCheckBox::toggled, this, &AlarmListPage::alarmInFrontToggled);

    auto *statusLayout = new QVBoxLayout(statusBox);
    statusLayout->addWidget(m_alarmInFrontCheck);
    auto *indented = new QHBoxLayout;
    indented->addSpacing(16);
    indented->addWidget(m_agressiveCheck);
    statusLayout->addLayout(indented);
    statusLayout->addWidget(m_minimizeToTrayCheck);
    statusLayout->addStretch(1);

    auto *optionsLayout = new QHBoxLayout(optionsBox);
    optionsLayout->setContentsMargins(4, 2, 4, 4);
    optionsLayout->setSpacing(4);
    for (QGroupBox *box : {static_cast<QGroupBox *>(m_taskbarCaptionGroup),
                           static_cast<QGroupBox *>(m_windowCaptionGroup), statusBox}) {
        box->layout()->setContentsMargins(2, 2, 0, 2);
        box->layout()->setSpacing(2);
        optionsLayout->addWidget(box, 1);
    }
    return optionsBox;
}

int AlarmListPage::taskbarCaptionMode() const
{
    return m_taskbarCaptionGroup->itemIndex();
}

void AlarmListPage::setTaskbarCaptionMode(int mode)
{
    m_taskbarCaptionGroup->setItemIndex(mode);
}

int AlarmListPage::windowCaptionMode() const
{
    return m_windowCaptionGroup->itemIndex();
}

void AlarmListPage::setWindowCaptionMode(int mode)
{
    m_windowCaptionGroup->setItemIndex(mode);
}

bool AlarmListPage::alarmInFront() const
{
    return m_alarmInFrontCheck->isChecked();
}

void AlarmListPage::setAlarmInFront(bool inFront)
{
    m_alarmInFrontCheck->setChecked(inFront);
}

bool AlarmListPage::agressive() const
{
    return m_agressiveCheck->isChecked();
}

void AlarmListPage::setAgressive(bool agressive)
{
    m_agressiveCheck->setChecked(agressive);
}

bool AlarmListPage::minimizeToTray() const
{
    return m_minimizeToTrayCheck->isChecked();
}

void AlarmListPage::setMinimizeToTray(bool toTray)
{
    m_minimizeToTrayCheck->setChecked(toTray);
}

void AlarmListPage::showSelectedAlarm()
{
    const int row = m_alarmList->selectedRow();
    if (row < 0) {
        m_removeButton->setEnabled(false);
        return;
    }
    m_nextAtLabel->setText(nextAtText(m_alarmList->alarmAt(row)->NextDue));
    m_removeButton->setEnabled(true);
}

void AlarmListPage::followAlarmInFront()
{
    m_agressiveCheck->setEnabled(m_alarmInFrontCheck->isChecked());
}

void AlarmListPage::removeSelectedAlarm()
{
    const int row = m_alarmList->selectedRow();
    if (row < 0)
        return;
    m_alarmList->removeAlarm(row);
    deselect();
}

void AlarmListPage::deselect()
{
    m_alarmList->selectRow(-1);
    m_removeButton->setEnabled(false);
}
