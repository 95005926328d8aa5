#pragma once

#include "desktop/Form.h"

#include <QPointer>

class QGroupBox;
class QTimer;
class QToolButton;
class QWidget;
class TAlarm_Form;
class TKwIniFile;
class TKwIniForm;
class TKwIniFormSource;
class TSettings;

// The small clock window. Its one-second tick drives the whole program: it
// refreshes the indicator and the application title from the two caption
// modes, fires the alarm that is due (sound and pop-up) and chooses the next
// alarm. It holds no alarm data of its own: the alarms and the clock options
// live in the preferences dialog, and are read at the moment of use.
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
    void setAboutBox(TForm *aboutBox);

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

public Q_SLOTS:
    void TM_ClockTimer();
    void Reset1Click();
    void Settings1Click();
    void SpeedButton3Click();
    void PlayAlarmSound();
    void ShowAlarmPopup();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createPreferenceComponents();
    void FormCreate();
    void FormDestroy();
    void armClockTimer();
    QString remainingText() const;
    int windowCaptionMode() const;
    int taskbarCaptionMode() const;

    // The clock window's place and font in section "Clock".
    TKwIniForm *m_storedPlaceAndFont = nullptr;
    // "Setup" opens the preferences dialog, "About" the About box.
    QToolButton *m_setupButton = nullptr;
    QToolButton *m_aboutButton = nullptr;

    QPointer<TSettings> m_settings;
    QPointer<TAlarm_Form> m_alarmForm;
    QPointer<TForm> m_aboutBox;
};
