#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class AlarmList;
class AlarmOptions;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLayout;
class TSpinEdit;
class QPushButton;
class TAlarmListBox;
class TRadioGroup;

// The dialog's first page: the alarm list with its buttons, and the clock
// options. The option controls show the options and change them as the user
// works them, so a toggle takes effect at once; a change of the options made
// elsewhere (the settings file read) shows in them.
class AlarmListPage final : public QWidget
{
    Q_OBJECT

public:
    AlarmListPage(AlarmList &alarms, AlarmOptions &options, QWidget *parent = nullptr);

    TAlarmListBox &alarms() const { return *m_alarmList; }

    // "Start at login" shows whether the desktop starts the program with the
    // session: read from the autostart entry itself each time the page is
    // shown, since the desktop's own settings may have changed it.
    void showStartAtLogin();

    // Shows when the selected alarm is due and lets it be removed; with no
    // selection nothing is shown and Remove is disabled.
    void showSelectedAlarm();
    // Shows when the selected alarm is due, as the clock window counts to
    // it, and leaves Remove as it is: after every change of the alarms and
    // at every tick of the clock while the dialog is shown.
    void showSelectedAlarmDue();
    // Undo is offered from the first Remove until the dialog closes, while
    // there is a removed alarm to put back.
    void offerUndo(bool offered);
    // "Agressive" can be changed only while "Alarm In Front" is checked.
    void followAlarmInFront();
    // Whether the desktop tells how long the user has been away: where it
    // does not, the option to skip reminders while away is disabled and its
    // tooltip says why.
    void setSkipWhenAwayAvailable(bool available);
    // Selects nothing, as the program does: Remove is disabled.
    void deselect();

Q_SIGNALS:
    // The user chose an item by click or keyboard.
    void alarmSelected();
    void addClicked();
    // Edit, a double click on the list, or Enter on it.
    void editRequested();
    void removeClicked();
    // Undo, or Ctrl+Z on the list.
    void undoRequested();
    void testClicked();
    void alarmInFrontToggled();
    // The user set or cleared an alarm's check mark.
    void alarmCheckToggled();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *createAlarmsBox(AlarmList &alarms);
    QWidget *createOptionsBox();
    // The controls change the options; the options show in the controls.
    void bindOptions();
    void showOptions();
    void startAtLoginClicked(bool start);
    QLayout *createHoldOptions(QWidget *parent);
    void skipWhenAwayToggled(bool skip);
    // What needs the dialog's font is made when the page is first polished,
    // just before it is first shown (see event()): the group boxes' titles
    // and the snooze field. Made with the page, either would load the font
    // and lay out text at every start, for a dialog most starts never open.
    void setTitleWhenPolished(QGroupBox *box, const QString &title);
    void completeForShowing();

    AlarmOptions &m_options;
    TAlarmListBox *m_alarmList = nullptr;
    QLabel *m_nextAtLabel = nullptr;
    QPushButton *m_removeButton = nullptr;
    QPushButton *m_undoButton = nullptr;

    TRadioGroup *m_taskbarCaptionGroup = nullptr;
    TRadioGroup *m_windowCaptionGroup = nullptr;
    QCheckBox *m_alarmInFrontCheck = nullptr;
    QCheckBox *m_agressiveCheck = nullptr;
    QCheckBox *m_minimizeToTrayCheck = nullptr;
    TSpinEdit *m_snoozeMinutesEdit = nullptr;
    QCheckBox *m_startAtLoginCheck = nullptr;

    QCheckBox *m_holdWhenFullScreenCheck = nullptr;
    QCheckBox *m_followDoNotDisturbCheck = nullptr;
    QCheckBox *m_skipWhenAwayCheck = nullptr;
    TSpinEdit *m_awayMinutesEdit = nullptr;
    QLabel *m_awayMinutesLabel = nullptr;
    QHBoxLayout *m_awayRow = nullptr;
    // The minutes the field offers while the option is off.
    int m_awayMinutesWhenOff = DefaultAwayMinutes;
    static constexpr int DefaultAwayMinutes = 10;

    std::vector<std::pair<QGroupBox *, QString>> m_titlesToSet;
    QLabel *m_snoozeLabel = nullptr;
    QHBoxLayout *m_snoozeRow = nullptr;
};
