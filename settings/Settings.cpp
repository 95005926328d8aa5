#include "Settings.h"

#include "AlarmListBox.h"

#include "alarm/AlarmSetting.h"
#include "alarm/NextAlarm.h"
#include "platform/MessageBox.h"
#include "prefs/KwIniFormSource.h"

#include <QStackedWidget>
#include <QVBoxLayout>

// The dialog's life: its window, its two pages, its creation and showing, and
// the alarm list with NextAlarm. The list page is built in
// SettingsAlarmsPage.cpp, the alarm editor in SettingsDetailPage.cpp.

TSettings::TSettings(TKwIniPrefSource *prefSource, QWidget *parent)
    : TForm(parent,
            Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Settings"));
    setCaption(tr("Restiq Alarm Preferences"));
    QFont designFont(QStringLiteral("MS Sans Serif"));
    designFont.setPointSize(8);
    setFont(designFont);
    setPosition(poScreenCenter);

    PC_Pages = new QStackedWidget(this);
    PC_Pages->setObjectName(QStringLiteral("PC_Pages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PC_Pages);

    TS_Alarms = createAlarmsPage();
    TS_AlarmDetail = createAlarmDetailPage();
    PC_Pages->addWidget(TS_Alarms);
    PC_Pages->addWidget(TS_AlarmDetail);
    PC_Pages->setCurrentWidget(TS_Alarms);

    setFixedSize(427, 389);

    createPreferenceComponents(prefSource);
    FormCreate();
}

// The records go with the list items, which the list deletes with itself.
// That happens after this destructor, among the child widgets, so the list
// must no longer report to the dialog: its handlers would run on a dialog that
// is already gone.
TSettings::~TSettings()
{
    FormDestroy();
    m_alarmList->disconnect(this);
    m_alarmList->model()->disconnect(this);
    NextAlarm = nullptr;
}

void TSettings::FormCreate()
{
    // The settings file is read first, so that a list read from the file never
    // receives the default alarm. An error while reading ends the creation
    // there: the dialog keeps the alarms read so far.
    if (Kw_IniFormSource->PrefSource()
        && !MessageBox::reportErrors([this] { Kw_IniFormSource->Load(); }, this))
        return;
    if (alarmCount() == 0)
        addAlarm(CreateDefaultAlarm(), true);
}

void TSettings::FormDestroy()
{
    if (Kw_IniFormSource->PrefSource())
        MessageBox::reportErrors([this] { Kw_IniFormSource->Save(); });
}

void TSettings::showEvent(QShowEvent *event)
{
    FormShow();
    TForm::showEvent(event);
}

// Every showing opens on the list, whatever page the dialog was closed on.
void TSettings::FormShow()
{
    PC_Pages->setCurrentWidget(TS_Alarms);
    m_alarmList->setFocus(Qt::OtherFocusReason);
}

void TSettings::FindNextAlarm()
{
    NextAlarm = ::FindNextAlarm(m_alarmList->entries());
}

int TSettings::alarmCount() const
{
    return m_alarmList->count();
}

TAlarmSetting *TSettings::alarmAt(int row) const
{
    return m_alarmList->alarmAt(row);
}

bool TSettings::isAlarmChecked(int row) const
{
    return m_alarmList->isChecked(row);
}

void TSettings::setAlarmChecked(int row, bool checked)
{
    m_alarmList->setChecked(row, checked);
}

int TSettings::addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked)
{
    return m_alarmList->addAlarm(std::move(alarm), checked);
}

// NextAlarm must never outlive its record, however an item leaves the list.
void TSettings::forgetNextAlarmIn(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow && NextAlarm; ++row) {
        if (alarmAt(row) == NextAlarm)
            NextAlarm = nullptr;
    }
}
