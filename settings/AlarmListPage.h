#pragma once

#include <QString>
#include <QWidget>

#include <utility>
#include <vector>

class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class TSpinEdit;
class QPushButton;
class TAlarmListBox;
class TRadioGroup;

// The dialog's first page: the alarm list with its buttons, and the clock
// options. The option controls are the live store of the options: the clock
// window reads them through the dialog every second, so a toggle takes effect
// at once.
class AlarmListPage final : public QWidget
{
    Q_OBJECT

public:
    // The caption modes a first start shows: the time till the next alarm on
    // the taskbar, and the time of the next alarm in the window.
    static constexpr int TaskbarCaptionModeAtStart = 3;
    static constexpr int WindowCaptionModeAtStart = 2;
    // How many minutes Snooze in the alarm pop-up puts an alarm off.
    static constexpr int SnoozeMinutesAtStart = 5;
    static constexpr int FewestSnoozeMinutes = 1;
    static constexpr int MostSnoozeMinutes = 60;

    explicit AlarmListPage(QWidget *parent = nullptr);

    TAlarmListBox &alarms() const { return *m_alarmList; }

    int taskbarCaptionMode() const;
    void setTaskbarCaptionMode(int mode);
    int windowCaptionMode() const;
    void setWindowCaptionMode(int mode);
    bool alarmInFront() const;
    // Setting another state than the box shows follows the rule of
    // "Alarm In Front", as a user's click does.
    void setAlarmInFront(bool inFront);
    bool agressive() const;
    void setAgressive(bool agressive);
    bool minimizeToTray() const;
    void setMinimizeToTray(bool toTray);
    // Brought into 1..60 minutes.
    int snoozeMinutes() const;
    void setSnoozeMinutes(int minutes);

    // "Start at login" shows whether the desktop starts the program with the
    // session: read from the autostart entry itself each time the page is
    // shown, since the desktop's own settings may have changed it.
    void showStartAtLogin();

    // Shows when the selected alarm is due and lets it be removed; with no
    // selection only Remove is disabled.
    void showSelectedAlarm();
    // "Agressive" can be changed only while "Alarm In Front" is checked.
    void followAlarmInFront();
    // Deletes the selected alarm, if any, and leaves nothing selected.
    void removeSelectedAlarm();
    // Selects nothing, as the program does: Remove is disabled.
    void deselect();

Q_SIGNALS:
    // The user chose an item by click or keyboard.
    void alarmSelected();
    void addClicked();
    // Edit, a double click on the list, or Enter on it.
    void editRequested();
    void removeClicked();
    void testClicked();
    void alarmInFrontToggled();

protected:
    bool event(QEvent *event) override;

private:
    QWidget *createAlarmsBox();
    QWidget *createOptionsBox();
    void startAtLoginClicked(bool start);
    // What needs the dialog's font is made when the page is first polished,
    // just before it is first shown (see event()): the group boxes' titles
    // and the snooze field. Made with the page, either would load the font
    // and lay out text at every start, for a dialog most starts never open.
    void setTitleWhenPolished(QGroupBox *box, const QString &title);
    void completeForShowing();

    TAlarmListBox *m_alarmList = nullptr;
    QLabel *m_nextAtLabel = nullptr;
    QPushButton *m_removeButton = nullptr;

    TRadioGroup *m_taskbarCaptionGroup = nullptr;
    TRadioGroup *m_windowCaptionGroup = nullptr;
    QCheckBox *m_alarmInFrontCheck = nullptr;
    QCheckBox *m_agressiveCheck = nullptr;
    QCheckBox *m_minimizeToTrayCheck = nullptr;
    TSpinEdit *m_snoozeMinutesEdit = nullptr;
    QCheckBox *m_startAtLoginCheck = nullptr;

    std::vector<std::pair<QGroupBox *, QString>> m_titlesToSet;
    // Until the snooze field is made, the option lives here.
    int m_snoozeMinutes = SnoozeMinutesAtStart;
    QLabel *m_snoozeLabel = nullptr;
    QHBoxLayout *m_snoozeRow = nullptr;
};
