#pragma once

#include "alarm/PictureStore.h"
#include "desktop/Form.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QWidget;
class TAlarmListBox;
class TKwIniForm;
class TKwIniFormSource;
class TKwIniPrefSource;
class TAlarmSetting;
class TRadioGroup;
class TSpinEdit;
class TTimePicker;

// The preferences dialog. It holds the alarm list (every alarm record of the
// program) and NextAlarm, and its radio groups and check boxes are the live
// store of the clock options that the clock window reads every second.
//
// Two pages share the window, with no tabs to switch them: the list of alarms
// with the options, and the editor of one alarm, which is reached only through
// Edit (or Add) and left through Save, Revert or Cancel.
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

    // The checked alarm due first, or nullptr; chosen by FindNextAlarm.
    TAlarmSetting *NextAlarm = nullptr;
    void FindNextAlarm();

    // The alarm list: each item carries one record, which the list owns, and a
    // check mark that enables it.
    int alarmCount() const;
    TAlarmSetting *alarmAt(int row) const;
    bool isAlarmChecked(int row) const;
    void setAlarmChecked(int row, bool checked);
    // Adds an item at its sorted place; returns its row.
    int addAlarm(std::unique_ptr<TAlarmSetting> alarm, bool checked);

    // The most alarms the list holds, and so the most read from one settings
    // file: far more than anyone sets, few enough that a start stays quick.
    // The sections of any further alarms stay in the file as they are.
    static constexpr int MostAlarms = 10000;

    // The settings file: the dialog's form source and its stored window.
    TKwIniFormSource *Kw_IniFormSource = nullptr;
    TKwIniForm *Kw_IniForm = nullptr;
    // Read the options and fill the (empty) alarm list after the stored window
    // keys are loaded; write them after those keys are saved.
    void Kw_IniAlarmsAfterLoad();
    void Kw_IniAlarmsAfterSave();

    // Controls that other windows read.
    QListWidget *AlarmList = nullptr;
    TRadioGroup *ApplicationCaptionRG = nullptr;  // "Taskbar" caption mode
    TRadioGroup *WindowCaptionRG = nullptr;       // "Window" caption mode
    QCheckBox *CB_AlarmInFront = nullptr;
    QCheckBox *CB_Agressive = nullptr;
    QCheckBox *CB_MinToTray = nullptr;

public Q_SLOTS:
    // The list page.
    void AlarmListClick();
    void BT_AddClick();
    void BT_RemoveClick();
    void BT_TestClick();
    void CB_AlarmInFrontClick();

    // The alarm editor.
    void BT_EditClick();
    void ED_TimeStartChange();
    void CB_RepeatingClick();
    void CB_DismissClick();
    void BT_SaveClick();
    void BT_RevertClick();
    void BT_CancelClick();
    void BT_ChoosePictureClick();
    void SB_ChooseSoundClick();
    void BT_PlaySoundClick();

public:
    // Loads the picture named in the editor's picture field into the preview
    // and fits it to the preview's frame.
    void PreviewPicture();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void FormCreate();
    void FormDestroy();
    void createPreferenceComponents(TKwIniPrefSource *prefSource);
    void FormShow();

    QWidget *createAlarmsPage();
    QWidget *createAlarmDetailPage();
    void loadEditor(const TAlarmSetting &alarm);
    void saveEditor(TAlarmSetting &alarm);
    void forgetNextAlarmIn(int firstRow, int lastRow);

    void pictureNotLoaded(const QString &name) override;
    // The one box of a start: the pictures that could not be loaded and the
    // alarms that were left unread, if any.
    void reportStartProblems();
    // An alarm that was added and never saved leaves the list again.
    bool isEditingNewAlarm() const;
    void discardNewAlarm();

    PictureReporter *m_previousPictureReporter = nullptr;
    // While the settings file is read, pictures that cannot be loaded are
    // gathered here rather than shown one by one.
    bool m_gatheringPictureProblems = false;
    QStringList m_picturesNotLoaded;
    bool m_alarmsLeftUnread = false;
    // The alarm Add put into the list, until it is saved or cancelled.
    TAlarmSetting *m_newAlarm = nullptr;

    TAlarmListBox *m_alarmList = nullptr;  // AlarmList, with its own interface

    QStackedWidget *PC_Pages = nullptr;
    QWidget *TS_Alarms = nullptr;
    QWidget *TS_AlarmDetail = nullptr;

    // The list page.
    QLabel *LB_NextAt = nullptr;
    QPushButton *BT_Add = nullptr;
    QPushButton *BT_Edit = nullptr;
    QPushButton *BT_Remove = nullptr;
    QPushButton *BT_Test = nullptr;

    // The alarm editor.
    TTimePicker *ED_TimeStart = nullptr;
    QCheckBox *CB_Repeating = nullptr;
    QGroupBox *GB_Repeating = nullptr;
    TSpinEdit *ED_Interval = nullptr;
    TTimePicker *ED_TimeEnd = nullptr;
    QCheckBox *CB_Monday = nullptr;
    QCheckBox *CB_Tuesday = nullptr;
    QCheckBox *CB_Wednesday = nullptr;
    QCheckBox *CB_Thursday = nullptr;
    QCheckBox *CB_Friday = nullptr;
    QCheckBox *CB_Saturday = nullptr;
    QCheckBox *CB_Sunday = nullptr;
    QCheckBox *CB_Dialog = nullptr;
    QLineEdit *ED_Message = nullptr;
    QCheckBox *CB_Dismiss = nullptr;
    TSpinEdit *ED_Dismiss = nullptr;
    QPlainTextEdit *ED_Picture = nullptr;
    QToolButton *SB_ChoosePicture = nullptr;
    QFrame *PA_Image = nullptr;
    QLabel *IM_Picture = nullptr;
    QCheckBox *CB_Sound = nullptr;
    QLineEdit *ED_Sound = nullptr;
    QToolButton *SB_ChooseSound = nullptr;
    QToolButton *BT_PlaySound = nullptr;
    QPushButton *BT_Save = nullptr;
    QPushButton *BT_Revert = nullptr;
    QPushButton *BT_Cancel = nullptr;
};
