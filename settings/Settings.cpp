#include "Settings.h"

#include "AlarmEditor.h"
#include "AlarmListBox.h"
#include "AlarmListPage.h"

#include "alarm/AlarmSetting.h"
#include "alarm/NextAlarm.h"
#include "desktop/MessageBox.h"
#include "prefs/KwIniFormSource.h"

#include <QHideEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

// The dialog's life: its window, its two pages, its creation and showing, the
// alarm list with NextAlarm, and the handlers that pass an alarm between the
// list page and the editor. The settings file is read and written in
// SettingsFile.cpp.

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

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("PC_Pages"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    // The editor page is made when it is first needed (editor()): many
    // starts never open it, and its fields, preview and icons would cost
    // every start time and memory.
    m_listPage = new AlarmListPage(m_pages);

    connect(m_listPage, &AlarmListPage::alarmSelected, this, &TSettings::AlarmListClick);
    connect(m_listPage, &AlarmListPage::addClicked, this, &TSettings::BT_AddClick);
    connect(m_listPage, &AlarmListPage::editRequested, this, &TSettings::BT_EditClick);
    connect(m_listPage, &AlarmListPage::removeClicked, this, &TSettings::BT_RemoveClick);
    connect(m_listPage, &AlarmListPage::testClicked, this, &TSettings::BT_TestClick);
    connect(m_listPage, &AlarmListPage::alarmInFrontToggled, this, &TSettings::CB_AlarmInFrontClick);

    // NextAlarm must never outlive its record, however an item leaves the
    // list; nor must the note of the alarm being added.
    connect(alarmList().model(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) { forgetNextAlarmIn(first, last); });
    connect(alarmList().model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_nextAlarm = nullptr;
        m_newAlarm = nullptr;
    });

    setFixedSize(427, 389);

    m_previousPictureReporter = PictureStore::instance().setReporter(this);
    createPreferenceComponents(prefSource);
    FormCreate();
}

// The list page joins the page stack when the dialog is first polished, just
// before it is first shown: a page in the stack counts as shown, which lays
// it out and loads its fonts, and a clock that never opens the dialog need
// not wait for that at start.
bool TSettings::event(QEvent *event)
{
    if (event->type() == QEvent::Polish)
        stackPages();
    return TForm::event(event);
}

void TSettings::stackPages()
{
    if (m_pages->indexOf(m_listPage) >= 0)
        return;
    m_pages->insertWidget(0, m_listPage);
    m_pages->setCurrentWidget(m_listPage);
}

AlarmEditor *TSettings::editor()
{
    if (m_editor)
        return m_editor;
    stackPages();
    m_editor = new AlarmEditor(m_pages);
    m_pages->addWidget(m_editor);
    connect(m_editor, &AlarmEditor::repeatingToggled, this, &TSettings::CB_RepeatingClick);
    connect(m_editor, &AlarmEditor::autoDismissToggled, this, &TSettings::CB_DismissClick);
    connect(m_editor, &AlarmEditor::choosePictureClicked, this, &TSettings::BT_ChoosePictureClick);
    connect(m_editor, &AlarmEditor::chooseSoundClicked, this, &TSettings::SB_ChooseSoundClick);
    connect(m_editor, &AlarmEditor::playSoundClicked, this, &TSettings::BT_PlaySoundClick);
    connect(m_editor, &AlarmEditor::saveClicked, this, &TSettings::BT_SaveClick);
    connect(m_editor, &AlarmEditor::revertClicked, this, &TSettings::BT_RevertClick);
    connect(m_editor, &AlarmEditor::cancelClicked, this, &TSettings::BT_CancelClick);
    return m_editor;
}

// The records go with the list items, which the list deletes with itself.
// That happens after this destructor, among the child widgets, so the list
// must no longer report to the dialog: its handlers would run on a dialog that
// is already gone.
TSettings::~TSettings()
{
    FormDestroy();
    m_listPage->disconnect(this);
    if (m_editor)
        m_editor->disconnect(this);
    alarmList().model()->disconnect(this);
    m_nextAlarm = nullptr;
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
    const bool read = !m_formSource->PrefSource()
                   || MessageBox::reportErrors([this] { m_formSource->Load(); }, this);
    if (read && alarmCount() == 0)
        addAlarm(CreateDefaultAlarm(), true);
    m_gatheringPictureProblems = false;
    reportStartProblems();
}

void TSettings::FormDestroy()
{
    // An alarm still being added when the program ends was never saved.
    discardNewAlarm();
    if (m_formSource->PrefSource())
        MessageBox::reportErrors([this] { m_formSource->Save(); });
}

void TSettings::pictureNotLoaded(const QString &name)
{
    if (m_gatheringPictureProblems) {
        m_picturesNotLoaded.append(name);
        return;
    }
    MessageBox::showError(tr("I had problems loading the picture ") + name, this);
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
    showListPage();
    m_listPage->showStartAtLogin();
}

void TSettings::showListPage()
{
    stackPages();
    m_pages->setCurrentWidget(m_listPage);
    alarmList().setFocus(Qt::OtherFocusReason);
}

int TSettings::taskbarCaptionMode() const
{
    return m_listPage->taskbarCaptionMode();
}

int TSettings::windowCaptionMode() const
{
    return m_listPage->windowCaptionMode();
}

bool TSettings::alarmInFront() const
{
    return m_listPage->alarmInFront();
}

bool TSettings::agressive() const
{
    return m_listPage->agressive();
}

bool TSettings::minimizeToTray() const
{
    return m_listPage->minimizeToTray();
}

int TSettings::snoozeMinutes() const
{
    return m_listPage->snoozeMinutes();
}

void TSettings::FindNextAlarm()
{
    m_nextAlarm = ::FindNextAlarm(alarmList().entries());
}

void TSettings::FindNextAlarm(TDateTime now)
{
    m_nextAlarm = ::FindNextAlarm(alarmList().entries(), now);
}

TAlarmListBox &TSettings::alarmList() const
{
    return m_listPage->alarms();
}

int TSettings::alarmCount() const
{
    return alarmList().count();
}

TAlarmSetting *TSettings::alarmAt(int row) const
{
    return alarmList().alarmAt(row);
}

bool TSettings::isAlarmChecked(int row) const
{
    return alarmList().isChecked(row);
}

void TSettings::setAlarmChecked(int row, bool checked)
{
    alarmList().setChecked(row, checked);
}

int TSettings::addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked)
{
    return alarmList().addAlarm(std::move(alarm), checked);
}

void TSettings::forgetNextAlarmIn(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow && (m_nextAlarm || m_newAlarm); ++row) {
        const TAlarmSetting *leaving = alarmAt(row);
        if (leaving == m_nextAlarm)
            m_nextAlarm = nullptr;
        if (leaving == m_newAlarm)
            m_newAlarm = nullptr;
    }
}

bool TSettings::isEditingNewAlarm() const
{
    const int row = alarmList().selectedRow();
    return m_newAlarm && row >= 0 && alarmAt(row) == m_newAlarm;
}

void TSettings::discardNewAlarm()
{
    if (!m_newAlarm)
        return;
    for (int row = 0; row < alarmCount(); ++row) {
        if (alarmAt(row) == m_newAlarm) {
            alarmList().removeAlarm(row);
            break;
        }
    }
    m_newAlarm = nullptr;
    m_listPage->deselect();
}

// The handlers of the list page.

void TSettings::AlarmListClick()
{
    m_listPage->showSelectedAlarm();
}

void TSettings::BT_AddClick()
{
    // A longer list could not be read back whole at the next start.
    if (alarmCount() >= MostAlarms) {
        MessageBox::showError(tr("The list holds %L1 alarms, the most this program keeps. "
                                 "Remove an alarm before you add another.")
                                  .arg(MostAlarms),
                              this);
        return;
    }
    auto alarm = CreateNewAlarm();
    m_newAlarm = alarm.get();
    const int row = addAlarm(std::move(alarm), false);
    alarmList().selectRow(row);
    BT_EditClick();
}

void TSettings::BT_EditClick()
{
    const int row = alarmList().selectedRow();
    if (row < 0)
        return;
    editor()->load(*alarmAt(row));
    m_pages->setCurrentWidget(m_editor);
    m_editor->focusFirstField();
}

void TSettings::BT_RemoveClick()
{
    m_listPage->removeSelectedAlarm();
    FindNextAlarm();
}

void TSettings::BT_TestClick()
{
    const int row = alarmList().selectedRow();
    if (row < 0)
        return;
    alarmAt(row)->ArmForTest();
    FindNextAlarm();
}

void TSettings::CB_AlarmInFrontClick()
{
    m_listPage->followAlarmInFront();
}

// The handlers of the alarm editor.

void TSettings::CB_RepeatingClick()
{
    editor()->followRepeating();
}

void TSettings::CB_DismissClick()
{
    editor()->followAutoDismiss();
}

void TSettings::BT_SaveClick()
{
    const int row = alarmList().selectedRow();
    if (row >= 0) {
        TAlarmSetting &alarm = *alarmAt(row);
        // A new alarm, once saved, is an alarm like any other.
        if (&alarm == m_newAlarm)
            m_newAlarm = nullptr;
        editor()->saveInto(alarm);
        showListPage();
        alarm.ResetAlarm();
        editor()->markSaved();
        alarmList().setItemText(row, alarm.Describe());
        alarmList().selectRow(row);
        alarmList().setChecked(row, true);
    }
    FindNextAlarm();
}

// Reload the stored alarm over the edits. A new alarm has nothing stored to
// go back to the list with: Revert starts its editing afresh, and it is left
// through Save or Cancel.
void TSettings::BT_RevertClick()
{
    BT_EditClick();
    editor()->markReverted();
    if (!isEditingNewAlarm())
        showListPage();
}

// Revert by another name, except for an alarm that was just added and never
// saved: Cancel takes it out of the list again.
void TSettings::BT_CancelClick()
{
    if (!isEditingNewAlarm()) {
        BT_RevertClick();
        return;
    }
    discardNewAlarm();
    editor()->markReverted();
    showListPage();
}

void TSettings::BT_ChoosePictureClick()
{
    editor()->choosePicture();
}

void TSettings::SB_ChooseSoundClick()
{
    editor()->chooseSound();
}

void TSettings::BT_PlaySoundClick()
{
    editor()->playSound();
}
