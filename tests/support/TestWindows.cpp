/*
 * Builds the windows a widget test needs on top of the test clock and one settings object, and
 * takes them down again. The clock is installed first and removed last, so everything between runs
 * on test time.
 */
#include "support/TestWindows.h"

#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "platform/DateTime.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "support/TestClock.h"

#include <QDir>
#include <QTemporaryDir>

bool useTestHome(const QTemporaryDir &home)
{
    if (!home.isValid())
        return false;
    // The environment and the current folder keep pointing at this folder, so it must outlive the
    // tests.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    applyProgramDateTimeDefaults();
    return QDir::setCurrent(home.path());
}

TestWindows::TestWindows(const QDateTime &clockStart, Windows windows)
{
    TestClock::install(clockStart);
    settings = std::make_unique<TSettings>();
    if (windows.clockWindow) {
        clockWindow = std::make_unique<TMain_Form>();
        clockWindow->setSettings(settings.get());
    }
    popup = std::make_unique<TAlarm_Form>(settings.get());
    if (clockWindow)
        clockWindow->setAlarmForm(popup.get());
    if (windows.aboutBox) {
        aboutBox = std::make_unique<TFR_AboutBox>();
        if (clockWindow)
            clockWindow->setAboutBox(aboutBox.get());
    }
}

TestWindows::~TestWindows()
{
    // The pop-up was built on the settings, so it goes before them.
    popup.reset();
    clockWindow.reset();
    aboutBox.reset();
    settings.reset();
    // The settings were given a plain pointer to this alarm, so it is released after them.
    nextAlarm.reset();
    TestClock::uninstall();
}

TAlarmSetting &TestWindows::setNextAlarm(bool dueTomorrow)
{
    nextAlarm = std::make_unique<TAlarmSetting>();
    nextAlarm->Message = QStringLiteral("Time to stretch");
    nextAlarm->ShowDialog = true;
    if (dueTomorrow)
        nextAlarm->NextDue = DateTime::Now() + 1;
    SettingsTestAccess::setNextAlarm(*settings, nextAlarm.get());
    return *nextAlarm;
}
