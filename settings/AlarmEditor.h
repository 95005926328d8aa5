#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TAlarmSetting;
class TSpinEdit;
class TTimePicker;

// The dialog's second page: every field of one alarm in its own control.
// The editor holds a copy of the fields; it writes them into a record only
// when asked (Save), and Revert and Cancel load the record again.
//
// Save, Revert and Cancel are enabled by the first change of any field, made
// by the user or by loading another alarm.
class AlarmEditor final : public QWidget
{
    Q_OBJECT

public:
    explicit AlarmEditor(QWidget *parent = nullptr);

    void load(const TAlarmSetting &alarm);
    void saveInto(TAlarmSetting &alarm) const;
    // The keyboard goes on where the user's work is: the first field.
    void focusFirstField();

    // After Save: nothing is left to save or revert.
    void markSaved();
    // After Save: a line under the fields says what will happen when the
    // saved alarm falls due, where that is not what its fields suggest (no
    // pop-up and no sound, a window that runs across midnight, a sound or
    // picture that cannot be read). Returns whether there was anything to
    // say; the line goes at the next change or the next alarm loaded.
    bool explainSaved(const TAlarmSetting &alarm);
    // What explainSaved says of an alarm, one line a point.
    static QStringList savedAlarmWarnings(const TAlarmSetting &alarm);
    // The same line with a note about the alarm just loaded; it goes as the
    // explanation does.
    void showNote(const QString &note);

    // What the choosers offer: every kind of file the program reads, each
    // kind of its own, and all files.
    static QString pictureFilter();
    static QString soundFilter();
    // After Revert or Cancel: as after Save, and Cancel stays available.
    void markReverted();

    // The enabling rules of "Repeating" and "Auto Dismiss"; each also counts
    // as an edit.
    void followRepeating();
    void followAutoDismiss();

    // Lets the user choose a picture or a sound file for the fields.
    void choosePicture();
    void chooseSound();
    // Plays the sound file named in the field, whatever the alarm's own sound
    // setting: Play is for trying the file.
    void playSound();
    // Loads the picture named in the picture field into the preview and fits
    // it to the preview's frame.
    void previewPicture();

Q_SIGNALS:
    void repeatingToggled();
    void autoDismissToggled();
    void choosePictureClicked();
    void chooseSoundClicked();
    void playSoundClicked();
    void saveClicked();
    void revertClicked();
    void cancelClicked();

protected:
    // Escape on the editor is its Cancel: it goes back to the list rather
    // than closing the dialog and dropping what was typed.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *createTimingBox();
    QWidget *createPopupBox();
    QWidget *createSoundBox();
    // Any change of a field enables Save, Revert and Cancel.
    void markEdited();

    TTimePicker *m_startTime = nullptr;
    QCheckBox *m_repeatingCheck = nullptr;
    TSpinEdit *m_intervalEdit = nullptr;
    TTimePicker *m_endTime = nullptr;
    // Monday to Sunday, in the order of the weekday table.
    std::array<QCheckBox *, 7> m_dayChecks{};
    QCheckBox *m_showDialogCheck = nullptr;
    QLineEdit *m_messageEdit = nullptr;
    QCheckBox *m_autoDismissCheck = nullptr;
    TSpinEdit *m_dismissSecondsEdit = nullptr;
    QPlainTextEdit *m_pictureEdit = nullptr;
    QToolButton *m_choosePictureButton = nullptr;
    QFrame *m_pictureFrame = nullptr;
    QLabel *m_pictureView = nullptr;
    QCheckBox *m_playSoundCheck = nullptr;
    QLineEdit *m_soundEdit = nullptr;
    QToolButton *m_chooseSoundButton = nullptr;
    QToolButton *m_playSoundButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_revertButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QLabel *m_warningLine = nullptr;
};
