#pragma once

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmList.h"
#include "alarm/AlarmOptions.h"
#include "alarm/PictureStore.h"
#include "desktop/Form.h"

#include <QHash>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class AlarmEditor;
class PreferenceAccess;
class AlarmListPage;
class QStackedWidget;
class QWidget;
class TAlarmListBox;
class TAlarmSetting;
class TKwIniForm;
class TKwIniFormSource;
class TKwIniPrefSource;

// The preferences dialog. It holds the alarm list (every alarm record of the
// program), the clock options and the alarm engine that chooses NextAlarm
// and decides when alarms fire; its pages edit the list and the options, so
// a change takes effect at once. Other windows read the options, the alarms
// and the engine through the accessors below, never through the dialog's
// controls.
//
// Two pages share the window, with no tabs to switch them: the list of alarms
// with the options (AlarmListPage), and the editor of one alarm (AlarmEditor),
// which is reached only through Edit (or Add) and left through Save, Revert or
// Cancel. The dialog passes alarms between the two.
//
// While it exists the dialog is the one that tells the user about pictures
// that cannot be loaded: those met while the settings file is read are listed
// together in one box, any later one in a box of its own.
class TSettings : public TForm, private PictureReporter
{
    Q_OBJECT

public:
    // The dialog reads its options and alarms through prefSource when it is
    // created and writes them back when it is destroyed; without one it keeps
    // nothing and starts with the default alarm.
    explicit TSettings(TKwIniPrefSource *prefSource = nullptr, QWidget *parent = nullptr);
    ~TSettings() override;

    AlarmList &alarms() { return m_alarms; }
    AlarmOptions &options() { return m_options; }
    const AlarmOptions &options() const { return m_options; }
    AlarmEngine &engine() { return m_engine; }

    // The options, as AlarmOptions describes them.
    int taskbarCaptionMode() const { return m_options.taskbarCaptionMode(); }
    int windowCaptionMode() const { return m_options.windowCaptionMode(); }
    bool alarmInFront() const { return m_options.alarmInFront(); }
    bool agressive() const { return m_options.agressive(); }
    bool minimizeToTray() const { return m_options.minimizeToTray(); }
    int snoozeMinutes() const { return m_options.snoozeMinutes(); }

    // NextAlarm, as the engine chooses it.
    TAlarmSetting *nextAlarm() const { return m_engine.nextAlarm(); }
    void FindNextAlarm();

    // The alarm list: each row carries one record, which the list owns, and a
    // check mark that enables it.
    int alarmCount() const { return m_alarms.count(); }

    // The very first start: the dialog opens beside the clock window, on the
    // first alarm, with a line saying that it stays silent until the user
    // chooses a pop-up or a sound. It changes nothing.
    void showFirstStart();
    TAlarmSetting *alarmAt(int row) const { return m_alarms.alarmAt(row); }
    bool isAlarmChecked(int row) const { return m_alarms.isChecked(row); }
    void setAlarmChecked(int row, bool checked) { m_alarms.setChecked(row, checked); }
    // Adds a row at its sorted place; returns it.
    int addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked);

    // Writes the dialog's window keys, the options and the alarms to the
    // settings file, as at the end; raises the file's error.
    void saveToFile();
    // How a settings file that another program changed reads: whole; in
    // doubt, as a file caught half-written reads (cut short, or with fewer
    // alarms or sections than it had); or not a settings file at all.
    enum class FileReading { Whole, InDoubt, NotSettings };
    // Takes over what another program changed in the settings file (an
    // editor, a sync tool): its alarms, options and the dialog's place, with
    // the changes the user made since the last save applied on top, so that
    // the next save keeps both. Alarms that did not change keep their state
    // (next firing, snooze, a firing that waits), and so does an alarm
    // changed in its place in the file, as long as its schedule is the one
    // it had. A file in doubt is taken over only when `takeInDoubt` says it
    // has stayed so; one that is no settings file, never. Returns how the
    // file read.
    FileReading reloadFromFile(bool takeInDoubt = false);
    // How the settings file read when the dialog was made: NotSettings also
    // when there was no file.
    FileReading readingAtStart() const { return m_readingAtStart; }

    // The most alarms the list holds, and so the most read from one settings
    // file: far more than anyone sets, few enough that a start stays quick.
    // The sections of any further alarms stay in the file as they are.
    static constexpr int MostAlarms = 10000;

Q_SIGNALS:
    // The user changed what the settings file keeps: an alarm saved or
    // removed, a check mark, an option.
    void changedByUser();

public Q_SLOTS:
    // The list page.
    void AlarmListClick();
    void BT_AddClick();
    void BT_EditClick();
    void BT_RemoveClick();
    void BT_UndoClick();
    void BT_TestClick();
    void CB_AlarmInFrontClick();

    // The alarm editor.
    void CB_RepeatingClick();
    void CB_DismissClick();
    void BT_SaveClick();
    void BT_RevertClick();
    void BT_CancelClick();
    void BT_ChoosePictureClick();
    void SB_ChooseSoundClick();
    void BT_PlaySoundClick();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void FormShow();
    void stackPages();
    void createPreferenceComponents(TKwIniPrefSource *prefSource);
    // Read the options and fill the (empty) alarm list after the stored window
    // keys are loaded; write them after those keys are saved.
    void Kw_IniAlarmsAfterLoad();
    void Kw_IniAlarmsAfterSave();

    // The dialog's part of the settings file in a form that tells two states
    // of it apart: the options, each alarm with its check mark as the file
    // keeps it, and the dialog's window keys.
    struct FileState
    {
        std::vector<int> options;
        std::vector<QByteArray> alarms;  // digests (see AlarmText)
        QString window;
        FileReading reading = FileReading::Whole;
        // The file's last section, where it is an alarm's, holds every key
        // of an alarm (hand-written files may leave keys out all along).
        bool completeEnd = true;
    };
    // The options, and the alarms unless told otherwise, in list order.
    FileState stateInMemory(bool withAlarms = true) const;
    // Also hands out the alarms read, in the file's order.
    FileState stateInFile(PreferenceAccess &source, std::vector<std::unique_ptr<TAlarmSetting>> &alarms,
                          std::vector<bool> &checked);
    // The file now holds what the program read or wrote.
    void rememberFileState();
    // How a file read reads, against what it held when last read or written.
    FileReading judge(PreferenceAccess &source, const FileState &inFile) const;
    // Brings the list to the alarms `wanted` (counts of digests) from the
    // file's alarms, keeping the records of alarms that stay and of alarms
    // changed in their place in the file.
    void mergeAlarms(const FileState &inFile, std::vector<std::unique_ptr<TAlarmSetting>> &fileAlarms,
                     const std::vector<bool> &fileChecks, QHash<QByteArray, int> &wanted);

    TAlarmListBox &alarmList() const;
    // The editor page, made at its first use.
    AlarmEditor *editor();
    void showListPage();
    // The texts and the selected alarm's next firing as they are now.
    void renewAlarmTexts();
    void showRescheduled(const TAlarmSetting *alarm);

    void pictureNotLoaded(const QString &name) override;
    // The one box of a start: the pictures that could not be loaded and the
    // alarms that were left unread, if any.
    void reportStartProblems();
    // An alarm that was added and never saved leaves the list again.
    bool isEditingNewAlarm() const;
    void discardNewAlarm();

    // The editor shows that alarm, whatever row it is in by then.
    void openEditor(TAlarmSetting &alarm);

    AlarmList m_alarms;
    AlarmOptions m_options;
    AlarmEngine m_engine;
    // The alarms Remove took out, the last one last, for Undo to put back
    // until the dialog closes.
    std::vector<AlarmList::TakenRow> m_removed;
    // The alarm Add put into the list, until it is saved or cancelled.
    TAlarmSetting *m_newAlarm = nullptr;
    // The alarm the editor is open on. Save writes into it, never into
    // another row: a change of the file by another program may move rows or
    // the selection meanwhile. When that program removes it, the editor's
    // Save puts it back (m_editedAlarmRemoved).
    TAlarmSetting *m_editedAlarm = nullptr;
    bool m_editedAlarmRemoved = false;

    PictureReporter *m_previousPictureReporter = nullptr;
    // While the settings file is read, pictures that cannot be loaded are
    // gathered here rather than shown one by one.
    bool m_gatheringPictureProblems = false;
    QStringList m_picturesNotLoaded;
    bool m_alarmsLeftUnread = false;
    // While Save writes the editor into an alarm, the editor's own line tells
    // of a picture that cannot be loaded.
    bool m_pictureProblemsOnEditorLine = false;

    // What the settings file held when the program last read or wrote it;
    // what the user changed since is the difference from it.
    std::optional<FileState> m_synced;
    // The alarms as the file held them when it was read at the start, in the
    // file's order, which the list's need not be.
    std::optional<std::vector<QByteArray>> m_alarmsAsLoaded;
    FileReading m_readingAtStart = FileReading::NotSettings;
    // Changes of the options made while the file is taken over are not the
    // user's.
    bool m_reloading = false;

    // The settings file: the dialog's form source and its stored window.
    TKwIniFormSource *m_formSource = nullptr;
    TKwIniForm *m_storedForm = nullptr;

    QStackedWidget *m_pages = nullptr;
    AlarmListPage *m_listPage = nullptr;
    AlarmEditor *m_editor = nullptr;  // see editor()
};
