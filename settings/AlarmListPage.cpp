#include "AlarmListPage.h"

#include "AlarmListBox.h"
#include "FittingButton.h"
#include "SpinEdit.h"

#include "alarm/AlarmList.h"
#include "alarm/AlarmOptions.h"
#include "alarm/AlarmSetting.h"
#include "desktop/AutostartEntry.h"
#include "desktop/MessageBox.h"
#include "desktop/RadioGroup.h"
#include "platform/DateTimeFormat.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent)
{
    auto *button = new FittingButton(text, 66, parent);
    button->setObjectName(name);
    // Enter must not press a button the user never chose: a dialog would
    // otherwise make the first button its default.
    button->setAutoDefault(false);
    return button;
}

// The line under the list: a line of its own, as wide as the list, so that
// the longest time it names (snoozed, in any language) fits whole beside
// nothing. Empty, it keeps its height, and the list does not jump.
class StatusLineLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override
    {
        return {QLabel::sizeHint().width(), qMax(QLabel::sizeHint().height(), fontMetrics().height())};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }
};

QCheckBox *makeCheckBox(const QString &name, const QString &text, QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    // Never narrower than its text: the options' columns give way to it.
    check->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    return check;
}

// The time in the clock window's own pattern, so that the two always read
// alike, in every language.
QString nextAtText(TDateTime due)
{
    return AlarmListPage::tr("%1 on %2", "the time an alarm is due, then its day")
        .arg(FormatDateTime(clockTimePattern(), due),
             FormatDateTime(AlarmListPage::tr("dd mmm", "the day an alarm is due"), due));
}

// When the alarm fires next: for a checked alarm the firing the clock window
// counts down to, snoozed or regular, also one that is due and waits its
// turn; an unchecked alarm is not moved on as it falls due, and names the
// firing it would have next, as its row does, never one that has passed.
TDateTime shownDue(const TAlarmSetting &alarm, bool checked)
{
    const TDateTime due = alarm.dueAt();
    const TDateTime now = DateTime::Now();
    if (checked || due >= now)
        return due;
    return alarm.NextDueAsOf(now);
}

// A snoozed alarm shows its snoozed firing, marked as such: that is when it
// comes back, and the mark tells it from the regular schedule.
QString snoozedText(const QString &nextAt)
{
    return AlarmListPage::tr("%1, snoozed").arg(nextAt);
}

// The entry names the program as the user knows it, the name its windows show.
AutostartEntry programAutostartEntry()
{
    return AutostartEntry(QCoreApplication::translate("ProgramName", "Restiq Alarm"));
}

} // namespace

AlarmListPage::AlarmListPage(AlarmList &alarms, AlarmOptions &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    setObjectName(QStringLiteral("TS_Alarms"));
    setWindowTitle(tr("Alarms"));

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(4, 4, 4, 4);
    pageLayout->setSpacing(4);
    pageLayout->addWidget(createAlarmsBox(alarms), 1);
    pageLayout->addWidget(createOptionsBox());
    showOptions();
    bindOptions();
}

QWidget *AlarmListPage::createAlarmsBox(AlarmList &alarms)
{
    auto *alarmsBox = new QGroupBox(this);
    setTitleWhenPolished(alarmsBox, tr("A&larms"));
    alarmsBox->setObjectName(QStringLiteral("GroupBox3"));

    m_alarmList = new TAlarmListBox(alarms, alarmsBox);
    m_alarmList->setObjectName(QStringLiteral("AlarmList"));
    m_alarmList->setAccessibleName(tr("Alarms"));
    connect(m_alarmList, &TAlarmListBox::userSelected, this, &AlarmListPage::alarmSelected);
    connect(m_alarmList, &TAlarmListBox::editRequested, this, &AlarmListPage::editRequested);
    connect(m_alarmList, &TAlarmListBox::checkToggledByUser, this, &AlarmListPage::alarmCheckToggled);

    m_nextAtLabel = new StatusLineLabel(alarmsBox);
    m_nextAtLabel->setObjectName(QStringLiteral("LB_NextAt"));

    auto *addButton = makeButton(QStringLiteral("BT_Add"), tr("&Add"), alarmsBox);
    auto *editButton = makeButton(QStringLiteral("BT_Edit"), tr("&Edit"), alarmsBox);
    m_removeButton = makeButton(QStringLiteral("BT_Remove"), tr("&Remove"), alarmsBox);
    auto *testButton = makeButton(QStringLiteral("BT_Test"), tr("&Test"), alarmsBox);
    m_removeButton->setEnabled(false);
    // Remove asks nothing: Undo puts the alarm back, until the dialog closes.
    m_undoButton = makeButton(QStringLiteral("BT_Undo"), tr("&Undo"), alarmsBox);
    m_undoButton->setToolTip(tr("Puts back the alarm removed last (Ctrl+Z)"));
    m_undoButton->hide();
    connect(addButton, &QPushButton::clicked, this, &AlarmListPage::addClicked);
    connect(editButton, &QPushButton::clicked, this, &AlarmListPage::editRequested);
    connect(m_removeButton, &QPushButton::clicked, this, &AlarmListPage::removeClicked);
    connect(testButton, &QPushButton::clicked, this, &AlarmListPage::testClicked);
    connect(m_undoButton, &QPushButton::clicked, this, &AlarmListPage::undoRequested);
    connect(m_alarmList, &TAlarmListBox::undoRequested, this, &AlarmListPage::undoRequested);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_undoButton);
    buttonRow->addStretch(1);
    for (QPushButton *button : {addButton, editButton, m_removeButton, testButton})
        buttonRow->addWidget(button);
    auto *alarmsLayout = new QVBoxLayout(alarmsBox);
    alarmsLayout->setContentsMargins(6, 4, 6, 6);
    alarmsLayout->setSpacing(2);
    alarmsLayout->addWidget(m_alarmList, 1);
    alarmsLayout->addWidget(m_nextAtLabel);
    alarmsLayout->addLayout(buttonRow);
    return alarmsBox;
}

QWidget *AlarmListPage::createOptionsBox()
{
    auto *optionsBox = new QGroupBox(this);
    setTitleWhenPolished(optionsBox, tr("Settings"));
    optionsBox->setObjectName(QStringLiteral("GB_Settings"));
    const QStringList captionModes = {tr("Application Name"), tr("Current Time"),
                                      tr("Time of next alarm"), tr("Time til next alarm")};
    m_taskbarCaptionGroup = new TRadioGroup(QString(), captionModes, optionsBox);
    setTitleWhenPolished(m_taskbarCaptionGroup, tr("Tas&kbar"));
    m_taskbarCaptionGroup->setObjectName(QStringLiteral("ApplicationCaptionRG"));
    m_windowCaptionGroup = new TRadioGroup(QString(), captionModes, optionsBox);
    setTitleWhenPolished(m_windowCaptionGroup, tr("&Window"));
    m_windowCaptionGroup->setObjectName(QStringLiteral("WindowCaptionRG"));

    auto *statusBox = new QGroupBox(optionsBox);
    setTitleWhenPolished(statusBox, tr("Application Settings"));
    statusBox->setObjectName(QStringLiteral("CurrentStatusGB"));
    m_alarmInFrontCheck = makeCheckBox(QStringLiteral("CB_AlarmInFront"), tr("Alarm &In Front"), statusBox);
    m_agressiveCheck = makeCheckBox(QStringLiteral("CB_Agressive"), tr("A&gressive"), statusBox);
    m_minimizeToTrayCheck = makeCheckBox(QStringLiteral("CB_MinToTray"), tr("&Minimize to Tray"), statusBox);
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

    m_startAtLoginCheck = makeCheckBox(QStringLiteral("CB_StartAtLogin"), tr("&Start at login"), statusBox);
    // clicked, not toggled: only the user's click writes or removes the
    // entry; showing its state does not.
    connect(m_startAtLoginCheck, &QCheckBox::clicked, this, &AlarmListPage::startAtLoginClicked);
    statusLayout->addWidget(m_startAtLoginCheck);

    // The snooze field itself comes between the two labels when the page
    // is completed for showing.
    m_snoozeLabel = new QLabel(tr("S&nooze:"), statusBox);
    m_snoozeLabel->setObjectName(QStringLiteral("LB_SnoozeMinutes"));
    m_snoozeLabel->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    m_snoozeRow = new QHBoxLayout;
    // The label's last letter stands clear of the field it names.
    m_snoozeRow->setSpacing(6);
    m_snoozeRow->addWidget(m_snoozeLabel);
    m_snoozeRow->addWidget(new QLabel(tr("min"), statusBox));
    m_snoozeRow->addStretch(1);
    statusLayout->addLayout(m_snoozeRow);
    statusLayout->addStretch(1);

    auto *boxesRow = new QHBoxLayout;
    boxesRow->setSpacing(4);
    for (QGroupBox *box : {static_cast<QGroupBox *>(m_taskbarCaptionGroup),
                           static_cast<QGroupBox *>(m_windowCaptionGroup), statusBox}) {
        box->layout()->setContentsMargins(2, 2, 0, 2);
        box->layout()->setSpacing(2);
        // The options' column takes what its texts and the snooze field
        // need, the caption modes' columns share the rest.
        boxesRow->addWidget(box, box == statusBox ? 0 : 1);
    }
    auto *optionsLayout = new QVBoxLayout(optionsBox);
    optionsLayout->setContentsMargins(4, 2, 4, 4);
    optionsLayout->setSpacing(2);
    optionsLayout->addLayout(boxesRow);
    optionsLayout->addLayout(createHoldOptions(optionsBox));
    return optionsBox;
}

// When alarms wait or are skipped: while another program is full screen,
// while the desktop is not to disturb, while the user is away.
QLayout *AlarmListPage::createHoldOptions(QWidget *parent)
{
    m_holdWhenFullScreenCheck =
        makeCheckBox(QStringLiteral("CB_HoldWhenFullScreen"), tr("&Hold alarms during full screen"), parent);
    m_holdWhenFullScreenCheck->setToolTip(
        tr("An alarm that falls due while another program fills the screen waits until it no longer does."));
    m_followDoNotDisturbCheck =
        makeCheckBox(QStringLiteral("CB_FollowDoNotDisturb"), tr("Follow &do not disturb"), parent);
    m_followDoNotDisturbCheck->setToolTip(
        tr("Alarms wait while the desktop's notifications are silenced or the screen is locked."));
    auto *holdRow = new QHBoxLayout;
    holdRow->addWidget(m_holdWhenFullScreenCheck);
    holdRow->addWidget(m_followDoNotDisturbCheck);
    holdRow->addStretch(1);

    // "Skip break reminders while I am away for [N] minutes": the minutes
    // field joins the row when the page is completed for showing.
    m_skipWhenAwayCheck = makeCheckBox(QStringLiteral("CB_SkipWhenAway"),
                                       tr("Skip &break reminders while I am away for"), parent);
    m_awayMinutesLabel = new QLabel(tr("minutes", "away for N minutes"), parent);
    m_awayMinutesLabel->setObjectName(QStringLiteral("LB_AwayMinutes"));
    connect(m_skipWhenAwayCheck, &QCheckBox::clicked, this, &AlarmListPage::skipWhenAwayToggled);
    m_awayRow = new QHBoxLayout;
    m_awayRow->addWidget(m_skipWhenAwayCheck);
    m_awayRow->addWidget(m_awayMinutesLabel);
    m_awayRow->addStretch(1);

    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(2, 0, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(holdRow);
    rows->addLayout(m_awayRow);
    return rows;
}

void AlarmListPage::bindOptions()
{
    connect(m_taskbarCaptionGroup, &TRadioGroup::itemIndexChanged, &m_options, &AlarmOptions::setTaskbarCaptionMode);
    connect(m_windowCaptionGroup, &TRadioGroup::itemIndexChanged, &m_options, &AlarmOptions::setWindowCaptionMode);
    connect(m_alarmInFrontCheck, &QCheckBox::toggled, &m_options, &AlarmOptions::setAlarmInFront);
    connect(m_agressiveCheck, &QCheckBox::toggled, &m_options, &AlarmOptions::setAgressive);
    connect(m_minimizeToTrayCheck, &QCheckBox::toggled, &m_options, &AlarmOptions::setMinimizeToTray);
    connect(m_holdWhenFullScreenCheck, &QCheckBox::toggled, &m_options, &AlarmOptions::setHoldWhenFullScreen);
    connect(m_followDoNotDisturbCheck, &QCheckBox::toggled, &m_options, &AlarmOptions::setFollowDoNotDisturb);
    connect(&m_options, &AlarmOptions::changed, this, &AlarmListPage::showOptions);
}

void AlarmListPage::showOptions()
{
    m_taskbarCaptionGroup->setItemIndex(m_options.taskbarCaptionMode());
    m_windowCaptionGroup->setItemIndex(m_options.windowCaptionMode());
    // A check box set to another state than it shows raises its handlers, as
    // a user's click does: "Agressive" follows "Alarm In Front".
    m_alarmInFrontCheck->setChecked(m_options.alarmInFront());
    m_agressiveCheck->setChecked(m_options.agressive());
    m_minimizeToTrayCheck->setChecked(m_options.minimizeToTray());
    // Not while the user is typing a number the option already holds: the
    // field would be set under the user's fingers.
    if (m_snoozeMinutesEdit && m_snoozeMinutesEdit->valueInRange() != m_options.snoozeMinutes())
        m_snoozeMinutesEdit->setValue(m_options.snoozeMinutes());
    m_holdWhenFullScreenCheck->setChecked(m_options.holdWhenFullScreen());
    m_followDoNotDisturbCheck->setChecked(m_options.followDoNotDisturb());
    // The stored 0 is the check box cleared; the field keeps the minutes
    // last chosen, for when the user checks it again.
    const int awayMinutes = m_options.skipWhenAwayMinutes();
    m_skipWhenAwayCheck->setChecked(awayMinutes > 0);
    if (awayMinutes > 0)
        m_awayMinutesWhenOff = awayMinutes;
    if (m_awayMinutesEdit) {
        if (awayMinutes > 0 && m_awayMinutesEdit->valueInRange() != awayMinutes)
            m_awayMinutesEdit->setValue(awayMinutes);
        m_awayMinutesEdit->setEnabled(awayMinutes > 0 && m_skipWhenAwayCheck->isEnabled());
    }
}

void AlarmListPage::skipWhenAwayToggled(bool skip)
{
    m_options.setSkipWhenAwayMinutes(skip ? m_awayMinutesWhenOff : 0);
}

void AlarmListPage::setSkipWhenAwayAvailable(bool available)
{
    const QString why = available ? QString() : tr("This desktop does not tell how long you have been away.");
    for (QWidget *control : {static_cast<QWidget *>(m_skipWhenAwayCheck), static_cast<QWidget *>(m_awayMinutesLabel)}) {
        control->setEnabled(available);
        control->setToolTip(why);
    }
    if (m_awayMinutesEdit) {
        m_awayMinutesEdit->setToolTip(why);
        m_awayMinutesEdit->setEnabled(available && m_skipWhenAwayCheck->isChecked());
    }
}

bool AlarmListPage::event(QEvent *event)
{
    // Sent before the page's children are polished and it is laid out.
    if (event->type() == QEvent::Polish)
        completeForShowing();
    return QWidget::event(event);
}

void AlarmListPage::setTitleWhenPolished(QGroupBox *box, const QString &title)
{
    m_titlesToSet.emplace_back(box, title);
}

void AlarmListPage::completeForShowing()
{
    for (const auto &[box, title] : m_titlesToSet)
        box->setTitle(title);
    m_titlesToSet.clear();

    if (m_snoozeMinutesEdit)
        return;
    QWidget *statusBox = m_snoozeLabel->parentWidget();
    m_snoozeMinutesEdit = new TSpinEdit(AlarmOptions::FewestSnoozeMinutes, AlarmOptions::MostSnoozeMinutes,
                                        m_options.snoozeMinutes(), statusBox);
    m_snoozeMinutesEdit->setObjectName(QStringLiteral("ED_SnoozeMinutes"));
    connect(m_snoozeMinutesEdit, &TSpinEdit::changed, this,
            [this] { m_options.setSnoozeMinutes(m_snoozeMinutesEdit->valueInRange()); });
    m_snoozeRow->insertWidget(1, m_snoozeMinutesEdit);
    m_snoozeLabel->setBuddy(m_snoozeMinutesEdit);
    // Made last, the field is last in the tab order, as it is on the page.
    QWidget::setTabOrder(m_startAtLoginCheck, m_snoozeMinutesEdit);

    m_awayMinutesEdit = new TSpinEdit(1, AlarmOptions::MostAwayMinutes, m_awayMinutesWhenOff,
                                      m_skipWhenAwayCheck->parentWidget());
    m_awayMinutesEdit->setObjectName(QStringLiteral("ED_AwayMinutes"));
    m_awayMinutesEdit->setAccessibleName(tr("Minutes away before break reminders are skipped"));
    m_awayMinutesEdit->setToolTip(m_skipWhenAwayCheck->toolTip());
    m_awayMinutesEdit->setEnabled(m_skipWhenAwayCheck->isEnabled() && m_skipWhenAwayCheck->isChecked());
    connect(m_awayMinutesEdit, &TSpinEdit::changed, this, [this] {
        m_awayMinutesWhenOff = m_awayMinutesEdit->valueInRange();
        if (m_skipWhenAwayCheck->isChecked())
            m_options.setSkipWhenAwayMinutes(m_awayMinutesWhenOff);
    });
    m_awayRow->insertWidget(1, m_awayMinutesEdit);
    QWidget::setTabOrder(m_skipWhenAwayCheck, m_awayMinutesEdit);
}

void AlarmListPage::showStartAtLogin()
{
    m_startAtLoginCheck->setChecked(programAutostartEntry().isEnabled());
}

void AlarmListPage::startAtLoginClicked(bool start)
{
    // The error box says why it failed; the check box shows what is.
    MessageBox::reportErrors([start] { programAutostartEntry().setEnabled(start); }, window());
    showStartAtLogin();
}

void AlarmListPage::showSelectedAlarm()
{
    showSelectedAlarmDue();
    m_removeButton->setEnabled(m_alarmList->selectedRow() >= 0);
}

void AlarmListPage::showSelectedAlarmDue()
{
    const int row = m_alarmList->selectedRow();
    const TAlarmSetting *alarm = m_alarmList->alarmAt(row);
    if (!alarm) {
        m_nextAtLabel->clear();
        return;
    }
    const bool checked = m_alarmList->alarms().isChecked(row);
    const QString nextAt = nextAtText(shownDue(*alarm, checked));
    m_nextAtLabel->setText(alarm->isSnoozedFiringNext() ? snoozedText(nextAt) : nextAt);
}

void AlarmListPage::offerUndo(bool offered)
{
    m_undoButton->setVisible(offered);
}

void AlarmListPage::followAlarmInFront()
{
    m_agressiveCheck->setEnabled(m_alarmInFrontCheck->isChecked());
}

void AlarmListPage::deselect()
{
    m_alarmList->selectRow(-1);
    showSelectedAlarm();
}
