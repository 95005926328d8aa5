#pragma once

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmPause.h"
#include "desktop/Form.h"

#include <functional>

#include <QIcon>

#include <QPoint>
#include <QPointer>

class FileChangeWatch;
class QAction;
class QGroupBox;
class QMenu;
class QTimer;
class QToolButton;
class QWidget;
class TAlarm_Form;
class TKwIniFile;
class TKwIniForm;
class TKwIniFormSource;
class TKwTrayIcon;
class TSettings;

// The small clock window. Its one-second tick drives the whole program: it
// asks the alarm engine to look at the alarms, refreshes the indicator and
// the application title from the two caption modes, and presents the firing
// the engine hands out (sound and pop-up). It holds no alarm data and makes
// no decision about alarms of its own: the alarms, the options and the
// engine live in the preferences dialog, and are read at the moment of use.
//
// It also keeps the settings file up to date: a change the user makes is
// saved within a second or so, as well as at the end.
class TMain_Form : public TForm
{
    Q_OBJECT

public:
    explicit TMain_Form(QWidget *parent = nullptr);
    ~TMain_Form() override;

    // The windows created after this one. The clock window uses them from its
    // first tick on, so they are handed over before the event loop starts.
    void setSettings(TSettings *settings);
    void setAlarmForm(TAlarm_Form *alarmForm);
    // The pop-up made when the first alarm fires instead: making it would
    // only delay the clock window at start.
    void setAlarmFormMaker(std::function<TAlarm_Form *()> makeAlarmForm);
    void setAboutBox(TForm *aboutBox);
    // The About box made at its first use instead: its picture and text cost
    // memory that a clock waiting in the tray all day never needs.
    void setAboutBoxMaker(std::function<TForm *()> makeAboutBox);

    // How long after a change the settings file is written: changes made in
    // a burst (typing a number, clicking through check marks) are saved
    // together.
    static constexpr int SaveDelayMSecs = 1000;
    bool isSavePending() const;

    // The caption modes: 0 the program's name, 1 the current time, 2 the time
    // of the next alarm, 3 the time left until it; anything else shows nothing.
    QString CaptionText(int mode) const;
    static QString CaptionTitle(int mode);

    // The program's one settings file, which the preferences dialog uses too,
    // and the clock window's own part of it (its place and font, "Clock").
    TKwIniFile *Kw_IniFile = nullptr;
    TKwIniFormSource *Kw_IniFormSource = nullptr;

    QWidget *PA_Controls = nullptr;
    QGroupBox *IndicatorGB = nullptr;
    QToolButton *IndicatorLB = nullptr;
    QTimer *TM_Clock = nullptr;

    // The window's pop-up menu, also opened from the tray icon. Its items'
    // object names are the design's: "Minimize1", "ReStore1", "Reset1",
    // "Resume1", "Settings1", "About1" and "Exit1".
    QMenu *MN_Main = nullptr;
    QAction *minimizeAction = nullptr;
    QAction *restoreAction = nullptr;
    QAction *resetAction = nullptr;
    // "Pause Alarms": a submenu of pause lengths, and Resume.
    QMenu *MN_Pause = nullptr;
    QAction *resumeAction = nullptr;
    QAction *preferencesAction = nullptr;
    QAction *aboutAction = nullptr;
    QAction *exitAction = nullptr;

    // The icon in the notification area, shown while the program is
    // minimised with "Minimize to Tray" on.
    TKwTrayIcon *TI_Icon = nullptr;

Q_SIGNALS:
    // The window was closed (its close box, Exit, the session): the program
    // ends. Hiding the window, as the tray does, is no close.
    void closed();
    // The window manager has framed the shown window, and it has been
    // brought onto the screen with its real frame. Sent once; never where
    // the window system tells no frame (Wayland itself).
    void framed();

public Q_SLOTS:
    void TM_ClockTimer();
    void Reset1Click();
    void Settings1Click();
    void SpeedButton3Click();
    void PlayAlarmSound();
    void ShowAlarmPopup();
    void Minimize1Click();
    void ReStore1Click();
    void Exit1Click();
    void ApplicationMinimized();
    void ApplicationRestored();
    // Pauses every alarm for one of the menu's lengths, or ends the pause.
    void PauseAlarms(AlarmPause::Length length);
    void Resume1Click();
    // Writes the settings file soon, once for a burst of changes.
    void saveSoon();
    // Writes the settings file now: the dialog's part, then the clock
    // window's, in one rewrite of the file; shows a failure.
    void saveSettings();
    // Another program changed the settings file: takes over what it changed,
    // so that the next save keeps it. A file still being written, or one
    // that reads as if caught half-written and has not stayed so for long,
    // waits; one that holds no settings is never taken.
    void reloadSettings();
    // The same at the end, before the settings are written, when the file
    // has changed since the program last read or wrote it: a file still
    // being written is given a moment to settle, and if it does not, or
    // reads as if caught half-written, the user's settings are written over
    // it.
    void reloadIfChangedElsewhere();

public:
    // Whether the alarms are paused now, and until when.
    bool isPaused() const;
    TDateTime pausedUntil() const;
    // Why an alarm that fell due waits, if the desktop holds it; a pause
    // holds nothing (it silences instead).
    std::optional<HoldReason> heldBy() const;
    // What the taskbar and the tray tip show while an alarm is held.
    static QString heldText(HoldReason reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void createPreferenceComponents();
    AlarmEngine *engine() const;
    void FormCreate();
    void FormDestroy();
    void createMenuAndTrayIcon();
    // Brings the window, frame and all, onto the free area of the screen it
    // is on, or of the primary screen when no screen shows any of it.
    void keepOnScreen(const QPoint &storedPlace, const QSize &frame);
    void armClockTimer();
    void updateIndicatorAccessibleName();
    void openMenuFromKeyboard();
    QString remainingText() const;
    QString pausedUntilText() const;
    int windowCaptionMode() const;
    int taskbarCaptionMode() const;
    // The pause and the hold as the menu, the tray icon and its tip show
    // them; run when either begins or ends, also when it ends by itself.
    void showPauseState();
    // The tray icon's tip: the program's name, and on a second line the next
    // alarm's time, the time left and its message, or why it is held; the
    // end of a pause while paused.
    QString trayTip() const;
    void showTrayTip();
    void followWindowIcon();
    void fitButtonsToTexts();
    void showPauseAtOnce();

    // The clock window's place and font in section "Clock".
    TKwIniForm *m_storedPlaceAndFont = nullptr;
    // "Setup" opens the preferences dialog, "About" the About box.
    QToolButton *m_setupButton = nullptr;
    QToolButton *m_aboutButton = nullptr;

    QPointer<TSettings> m_settings;
    QPointer<TAlarm_Form> m_alarmForm;
    std::function<TAlarm_Form *()> m_makeAlarmForm;
    QPointer<TForm> m_aboutBox;
    std::function<TForm *()> m_makeAboutBox;

    // The place read from the settings file, and whether it still has to be
    // checked against the real frame once the window manager has framed the
    // window: before that the frame's size is only a guess.
    QPoint m_storedPlace;
    bool m_placeCheckPending = true;

    // What became of a change another program made to the settings file.
    enum class ChangeElsewhere { Taken, Waits, Refused };
    ChangeElsewhere takeOverChangeElsewhere();
    // A file that is no settings file at all, found at the start, is kept
    // aside before the first save writes over it.
    void keepAsideIfNoSettings();
    bool m_keptAside = false;

    QTimer *m_saveTimer = nullptr;
    // How many times in a row a save waited for a change of the file by
    // another program to settle.
    int m_savesPutOff = 0;
    // A save waits at most this many times for another program to finish
    // writing the file; then the user's settings are written over it.
    static constexpr int MostSavesPutOff = 10;
    // How long the end waits for another program to finish writing.
    static constexpr int EndWaitMSecs = 1000;
    // Tells when someone else changes the settings file, and the clock
    // window's keys as the file held them when the program last read or
    // wrote it.
    FileChangeWatch *m_fileWatch = nullptr;
    QString m_syncedPlace;
    void rememberFileState();
    // Whether the menu and the tray icon show the pause now.
    bool m_showsPause = false;
    std::optional<HoldReason> m_showsHold;
    QIcon m_trayIcon;
};
