#include "Settings.h"

#include "AlarmListBox.h"

#include "alarm/AlarmSetting.h"
#include "alarm/NextAlarm.h"
#include "desktop/MessageBox.h"
#include "prefs/KwIniFormSource.h"

#include <QHideEvent>
#include <QPushButton>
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

    m_previousPictureReporter = PictureStore::instance().setReporter(this);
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
    m_newAlarm = nullptr;
    if (PictureStore::instance().reporter() == this)
        PictureStore::instance().setReporter(m_previousPictureReporter);
}

void TSettings::FormCreate()
{
    // The settings file is read first, so that a list read from the file never
    // receives the default alarm. An error while reading ends the creation
    // there: the dialog keeps the alarms read so far.
    m_gatheringPictureProblems = true;
    const bool read = !Kw_IniFormSource->PrefSource()
                   || MessageBox::reportErrors([this] { Kw_IniFormSource->Load(); }, this);
    if (read && alarmCount() == 0)
        addAlarm(CreateDefaultAlarm(), true);
    m_gatheringPictureProblems = false;
    reportStartProblems();
}

void TSettings::FormDestroy()
{
    // An alarm still being added when the program ends was never saved.
    discardNewAlarm();
    if (Kw_IniFormSource->PrefSource())
        MessageBox::reportErrors([this] { Kw_IniFormSource->Save(); });
}

void TSettings::pictureNotLoaded(const QString &name)
{
    if (m_gatheringPictureProblems) {
        m_picturesNotLoaded.append(name);
        return;
    }
    MessageBox::showError(tr("I had problems loading the picture ") + name, isVisible() ? this : nullptr);
}

void TSettings::reportStartProblems()
{
    QStringList paragraphs;
    if (m_picturesNotLoaded.size() == 1) {
        paragraphs << tr("I had problems loading the picture ") + m_picturesNotLoaded.first();
    } else if (!m_picturesNotLoaded.isEmpty()) {
        // A box taller than the screen would hide its own OK button.
        constexpr int MostNamesShown = 15;
        QStringList lines = m_picturesNotLoaded.mid(0, MostNamesShown);
        if (m_picturesNotLoaded.size() > MostNamesShown)
            lines << tr("and %n more", nullptr, int(m_picturesNotLoaded.size() - MostNamesShown));
        paragraphs << tr("I had problems loading these pictures:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
    }
    if (m_alarmsLeftUnread) {
        paragraphs << tr("The settings file lists more than %L1 alarms, the most this program keeps. "
                         "Only the first %L1 were read; the others stay in the file as they are.")
                          .arg(MostAlarms);
    }
    m_picturesNotLoaded.clear();
    m_alarmsLeftUnread = false;
    if (!paragraphs.isEmpty())
        MessageBox::showError(paragraphs.join(QStringLiteral("\n\n")));
}

void TSettings::showEvent(QShowEvent *event)
{
    FormShow();
    TForm::showEvent(event);
}

void TSettings::hideEvent(QHideEvent *event)
{
    // Closing the dialog while a new alarm is being added abandons it, as
    // Cancel does. A window manager that hides the dialog with the clock
    // window (the hide then comes from outside) closes nothing.
    if (!event->spontaneous())
        discardNewAlarm();
    TForm::hideEvent(event);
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

// NextAlarm must never outlive its record, however an item leaves the list;
// nor must the note of the alarm being added.
void TSettings::forgetNextAlarmIn(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow && (NextAlarm || m_newAlarm); ++row) {
        const TAlarmSetting *leaving = alarmAt(row);
        if (leaving == NextAlarm)
            NextAlarm = nullptr;
        if (leaving == m_newAlarm)
            m_newAlarm = nullptr;
    }
}

bool TSettings::isEditingNewAlarm() const
{
    const int row = m_alarmList->selectedRow();
    return m_newAlarm && row >= 0 && alarmAt(row) == m_newAlarm;
}

void TSettings::discardNewAlarm()
{
    if (!m_newAlarm)
        return;
    for (int row = 0; row < alarmCount(); ++row) {
        if (alarmAt(row) == m_newAlarm) {
            m_alarmList->removeAlarm(row);
            break;
        }
    }
    m_newAlarm = nullptr;
    m_alarmList->selectRow(-1);
    BT_Remove->setEnabled(false);
}
