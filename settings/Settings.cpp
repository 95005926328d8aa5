#include "Settings.h"

#include "AlarmEditor.h"
#include "AlarmListBox.h"
#include "AlarmListPage.h"

#include "alarm/AlarmSetting.h"
#include "alarm/DefaultAlarm.h"
#include "desktop/MessageBox.h"
#include "prefs/KwIniFormSource.h"

#include <QHideEvent>
#include <QScopedValueRollback>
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
    , m_engine(m_alarms, m_options)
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
    m_listPage = new AlarmListPage(m_alarms, m_options, m_pages);

    const auto guarded = [this](void (TSettings::*handler)()) { return MessageBox::reportingErrors(this, handler); };
    connect(m_listPage, &AlarmListPage::alarmSelected, this, guarded(&TSettings::AlarmListClick));
    connect(m_listPage, &AlarmListPage::addClicked, this, guarded(&TSettings::BT_AddClick));
    connect(m_listPage, &AlarmListPage::editRequested, this, guarded(&TSettings::BT_EditClick));
    connect(m_listPage, &AlarmListPage::removeClicked, this, guarded(&TSettings::BT_RemoveClick));
    connect(m_listPage, &AlarmListPage::undoRequested, this, guarded(&TSettings::BT_UndoClick));
    connect(m_listPage, &AlarmListPage::testClicked, this, guarded(&TSettings::BT_TestClick));
    connect(m_listPage, &AlarmListPage::alarmInFrontToggled, this,
            guarded(&TSettings::CB_AlarmInFrontClick));
    connect(m_listPage, &AlarmListPage::alarmCheckToggled, this, &TSettings::changedByUser);
    // An unchecked alarm names the firing it would have; a checked one the
    // one the clock counts to.
    connect(&m_alarms, &AlarmList::checkChanged, m_listPage, &AlarmListPage::showSelectedAlarmDue);

    // The note of the alarm being added must never outlive its record.
    connect(&m_alarms, &AlarmList::rowAboutToBeRemoved, this, [this](int row) {
        if (m_alarms.alarmAt(row) == m_newAlarm)
            m_newAlarm = nullptr;
        if (m_alarms.alarmAt(row) == m_editedAlarm) {
            m_editedAlarm = nullptr;
            m_editedAlarmRemoved = true;
        }
    });
    connect(&m_engine, &AlarmEngine::rescheduled, this, &TSettings::showRescheduled);

    setFixedSize(427, 389);

    m_previousPictureReporter = PictureStore::instance().setReporter(this);
    createPreferenceComponents(prefSource);
    FormCreate();
    // From now on every change of an option is the user's.
    connect(&m_options, &AlarmOptions::changed, this, [this] {
        if (!m_reloading)
            Q_EMIT changedByUser();
    });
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
    const auto guarded = [this](void (TSettings::*handler)()) { return MessageBox::reportingErrors(this, handler); };
    connect(m_editor, &AlarmEditor::repeatingToggled, this, guarded(&TSettings::CB_RepeatingClick));
    connect(m_editor, &AlarmEditor::autoDismissToggled, this, guarded(&TSettings::CB_DismissClick));
    connect(m_editor, &AlarmEditor::choosePictureClicked, this,
            guarded(&TSettings::BT_ChoosePictureClick));
    connect(m_editor, &AlarmEditor::chooseSoundClicked, this,
            guarded(&TSettings::SB_ChooseSoundClick));
    connect(m_editor, &AlarmEditor::playSoundClicked, this, guarded(&TSettings::BT_PlaySoundClick));
    connect(m_editor, &AlarmEditor::saveClicked, this, guarded(&TSettings::BT_SaveClick));
    connect(m_editor, &AlarmEditor::revertClicked, this, guarded(&TSettings::BT_RevertClick));
    connect(m_editor, &AlarmEditor::cancelClicked, this, guarded(&TSettings::BT_CancelClick));
    return m_editor;
}

// The pages show the alarm list and the options, which are members of the
// dialog and go before its child widgets would: the pages go first.
TSettings::~TSettings()
{
    FormDestroy();
    m_listPage->disconnect(this);
    if (m_editor)
        m_editor->disconnect(this);
    delete m_pages;
    m_pages = nullptr;
    m_listPage = nullptr;
    m_editor = nullptr;
    m_newAlarm = nullptr;
    m_editedAlarm = nullptr;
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
    if (read && m_formSource->PrefSource())
        MessageBox::reportErrors([this] { m_readingAtStart = judge(*m_formSource, FileState()); }, this);
    if (read && alarmCount() == 0) {
        addAlarm(CreateDefaultAlarm(), true);
        // Written at the first save, as if the file had held it.
        m_alarmsAsLoaded.reset();
    }
    m_gatheringPictureProblems = false;
    if (read)
        MessageBox::reportErrors([this] { rememberFileState(); }, this);
    m_alarmsAsLoaded.reset();
    reportStartProblems();
}

void TSettings::FormDestroy()
{
    // An alarm still being added when the program ends was never saved.
    discardNewAlarm();
    if (m_formSource->PrefSource())
        MessageBox::reportErrors([this] { m_formSource->Save(); });
}

void TSettings::saveToFile()
{
    if (!m_formSource->PrefSource())
        return;
    m_formSource->Save();
    rememberFileState();
}

void TSettings::pictureNotLoaded(const QString &name)
{
    if (m_pictureProblemsOnEditorLine)
        return;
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
    if (!event->spontaneous()) {
        discardNewAlarm();
        // What was removed is gone for good once the dialog closes.
        m_removed.clear();
        m_listPage->offerUndo(false);
    }
    TForm::hideEvent(event);
}

// Every showing opens on the list, whatever page the dialog was closed on,
// with the alarms' texts and the selected one's next firing as they are now.
void TSettings::FormShow()
{
    showListPage();
    renewAlarmTexts();
    m_listPage->showSelectedAlarm();
    m_listPage->showStartAtLogin();
    m_listPage->setSkipWhenAwayAvailable(m_engine.canTellWhenAway());
}

void TSettings::renewAlarmTexts()
{
    // A one-time alarm's text names the day it fires next; a repeating
    // alarm's changes only when it is saved.
    for (int row = 0; row < m_alarms.count(); ++row) {
        if (!m_alarms.alarmAt(row)->Repeating)
            m_alarms.renewText(row);
    }
}

void TSettings::showRescheduled(const TAlarmSetting *alarm)
{
    const int row = alarmList().selectedRow();
    if (row >= 0 && alarmAt(row) == alarm)
        m_listPage->showSelectedAlarmDue();
}

void TSettings::showListPage()
{
    m_editedAlarm = nullptr;
    m_editedAlarmRemoved = false;
    stackPages();
    m_pages->setCurrentWidget(m_listPage);
    alarmList().setFocus(Qt::OtherFocusReason);
}

void TSettings::FindNextAlarm()
{
    m_engine.FindNextAlarm();
    // The clock's tick asks every second, and the dialog after each change:
    // an open list never goes on naming a firing that has passed, and the
    // line under it says what the clock window says.
    if (isVisible()) {
        m_alarms.renewPastTexts(DateTime::Now());
        m_listPage->showSelectedAlarmDue();
    }
}

TAlarmListBox &TSettings::alarmList() const
{
    return m_listPage->alarms();
}

int TSettings::addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked)
{
    return m_alarms.add(std::move(alarm), checked);
}

bool TSettings::isEditingNewAlarm() const
{
    if (m_editedAlarm)
        return m_editedAlarm == m_newAlarm;
    const int row = alarmList().selectedRow();
    return m_newAlarm && row >= 0 && alarmAt(row) == m_newAlarm;
}

void TSettings::discardNewAlarm()
{
    if (!m_newAlarm)
        return;
    m_alarms.remove(m_alarms.rowOf(m_newAlarm));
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
    openEditor(*alarmAt(row));
}

void TSettings::openEditor(TAlarmSetting &alarm)
{
    m_editedAlarm = &alarm;
    m_editedAlarmRemoved = false;
    editor()->load(alarm);
    m_pages->setCurrentWidget(m_editor);
    m_editor->focusFirstField();
}

void TSettings::showFirstStart()
{
    if (alarmCount() == 0)
        return;
    // Not modal: the clock window, its menu and Exit stay at hand.
    show();
    raise();
    activateWindow();
    alarmList().selectRow(0);
    BT_EditClick();
    // The first alarm is made with its pop-up and its sound off: without
    // this line a newcomer sees a countdown end in silence.
    editor()->showNote(tr("This alarm is silent until you choose a pop-up or a sound for it."));
}

void TSettings::BT_RemoveClick()
{
    const int row = alarmList().selectedRow();
    if (row >= 0) {
        m_removed.push_back(m_alarms.take(row));
        m_listPage->deselect();
        m_listPage->offerUndo(true);
    }
    FindNextAlarm();
    if (row >= 0)
        Q_EMIT changedByUser();
}

// Puts back the alarm removed last, with its place, check mark and schedule,
// and selects it.
void TSettings::BT_UndoClick()
{
    if (m_removed.empty())
        return;
    AlarmList::TakenRow taken = std::move(m_removed.back());
    m_removed.pop_back();
    const int row = m_alarms.putBack(std::move(taken));
    alarmList().selectRow(row);
    m_listPage->showSelectedAlarm();
    m_listPage->offerUndo(!m_removed.empty());
    FindNextAlarm();
    Q_EMIT changedByUser();
}

void TSettings::BT_TestClick()
{
    const int row = alarmList().selectedRow();
    if (row < 0)
        return;
    m_engine.testAlarm(alarmAt(row));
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
    // The alarm the editor was opened on; without an editor opened through
    // Edit, the selected one.
    int row = m_editedAlarm ? m_alarms.rowOf(m_editedAlarm)
                            : (m_editedAlarmRemoved ? -1 : alarmList().selectedRow());
    TAlarmSetting *alarm = row >= 0 ? alarmAt(row) : nullptr;
    // Another program removed the alarm while the user edited it: the edit
    // is kept, as that alarm put back.
    std::unique_ptr<TAlarmSetting> putBack;
    if (!alarm && m_editedAlarmRemoved) {
        putBack = CreateNewAlarm();
        alarm = putBack.get();
    }
    if (alarm) {
        // A new alarm, once saved, is an alarm like any other.
        if (alarm == m_newAlarm)
            m_newAlarm = nullptr;
        {
            // A picture that cannot be loaded is told of on the editor's
            // line below, not in a box of its own.
            QScopedValueRollback<bool> quietPictures(m_pictureProblemsOnEditorLine, true);
            editor()->saveInto(*alarm);
        }
        alarm->ResetAlarm();
        editor()->markSaved();
        if (putBack) {
            row = addAlarm(std::move(putBack), true);
            m_editedAlarm = alarm;
            m_editedAlarmRemoved = false;
        } else {
            m_alarms.renewText(row);
        }
        alarmList().selectRow(row);
        m_alarms.setChecked(row, true);
        // An alarm that will not do what its fields suggest is saved all the
        // same, and the editor stays open on the line that says so, where the
        // user can still put it right.
        if (!editor()->explainSaved(*alarm))
            showListPage();
    }
    FindNextAlarm();
    if (alarm)
        Q_EMIT changedByUser();
}

// Reload the stored alarm over the edits. A new alarm has nothing stored to
// go back to the list with: Revert starts its editing afresh, and it is left
// through Save or Cancel. An alarm another program removed meanwhile has
// nothing stored either: Revert lets it go.
void TSettings::BT_RevertClick()
{
    if (m_editedAlarm) {
        alarmList().selectRow(m_alarms.rowOf(m_editedAlarm));
        openEditor(*m_editedAlarm);
    } else if (!m_editedAlarmRemoved) {
        BT_EditClick();
    }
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
