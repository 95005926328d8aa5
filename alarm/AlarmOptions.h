#pragma once

#include <QObject>

// The clock options: what the clock window and the taskbar show, how an
// alarm's pop-up takes the screen, where the program goes when minimised,
// and how long Snooze puts an alarm off. The preferences dialog edits them;
// the clock window, the pop-up and the alarm engine read them at the moment
// of use, so a change takes effect at once.
class AlarmOptions final : public QObject
{
    Q_OBJECT

public:
    // The caption modes, as item indexes of "Application Name", "Current
    // Time", "Time of next alarm" and "Time til next alarm"; -1 for none.
    // A mode past the last one (only a hand-edited file holds one) means the
    // last, one below -1 none, as the dialog's choice shows them. A first start shows the time till the next alarm on the taskbar and
    // the time of the next alarm in the window.
    static constexpr int TaskbarCaptionModeAtStart = 3;
    static constexpr int WindowCaptionModeAtStart = 2;
    static constexpr int LastCaptionMode = 3;
    static constexpr int SnoozeMinutesAtStart = 5;
    static constexpr int FewestSnoozeMinutes = 1;
    static constexpr int MostSnoozeMinutes = 60;
    // Skipping repeating alarms while the user is away: 0 is off.
    static constexpr int MostAwayMinutes = 240;

    explicit AlarmOptions(QObject *parent = nullptr);

    int taskbarCaptionMode() const { return m_taskbarCaptionMode; }
    void setTaskbarCaptionMode(int mode);
    int windowCaptionMode() const { return m_windowCaptionMode; }
    void setWindowCaptionMode(int mode);
    // "Alarm In Front": the pop-up takes the foreground when it opens.
    bool alarmInFront() const { return m_alarmInFront; }
    void setAlarmInFront(bool inFront);
    // "Agressive": the pop-up takes the foreground back whenever it loses it.
    bool agressive() const { return m_agressive; }
    void setAgressive(bool agressive);
    // "Minimize to Tray".
    bool minimizeToTray() const { return m_minimizeToTray; }
    void setMinimizeToTray(bool toTray);
    // How many minutes Snooze puts an alarm off, brought into its range.
    int snoozeMinutes() const { return m_snoozeMinutes; }
    void setSnoozeMinutes(int minutes);
    // "Hold alarms during full screen": an alarm that falls due while the
    // active window is full screen waits until it is not.
    bool holdWhenFullScreen() const { return m_holdWhenFullScreen; }
    void setHoldWhenFullScreen(bool hold);
    // "Follow do not disturb": alarms wait while the desktop's notifications
    // are silenced or the screen is locked.
    bool followDoNotDisturb() const { return m_followDoNotDisturb; }
    void setFollowDoNotDisturb(bool follow);
    // "Skip break reminders while I am away": after that many minutes
    // without input a repeating alarm moves on silently; 0 is off. Brought
    // into 0..MostAwayMinutes.
    int skipWhenAwayMinutes() const { return m_skipWhenAwayMinutes; }
    void setSkipWhenAwayMinutes(int minutes);

Q_SIGNALS:
    // One of the options has a new value, whoever set it.
    void changed();

private:
    template <typename Value>
    void assign(Value &option, Value value);

    int m_taskbarCaptionMode = TaskbarCaptionModeAtStart;
    int m_windowCaptionMode = WindowCaptionModeAtStart;
    bool m_alarmInFront = false;
    bool m_agressive = false;
    bool m_minimizeToTray = true;
    int m_snoozeMinutes = SnoozeMinutesAtStart;
    bool m_holdWhenFullScreen = true;
    bool m_followDoNotDisturb = true;
    int m_skipWhenAwayMinutes = 0;
};
