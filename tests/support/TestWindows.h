#pragma once

#include "support/MessageRecorder.h"

#include <QDateTime>

#include <memory>

class QTemporaryDir;
class TAlarmSetting;
class TAlarm_Form;
class TFR_AboutBox;
class TMain_Form;
class TSettings;

// Points the widget tests at an empty temporary home: no test reads or writes
// the user's own settings file, and a picture name resolves against an empty
// folder. Sets the program's date and time formats too. For initTestCase().
bool useTestHome(const QTemporaryDir &home);

// The program's windows for one widget test function, wired to each other as
// the program wires them at its start, under the test clock, with message
// boxes recorded instead of shown. Built in init() and destroyed in cleanup(),
// in the reverse order of building, so that every test function starts from
// new windows.
class TestWindows
{
public:
    struct Windows
    {
        bool clockWindow = false;  // the clock window, holding the others
        bool aboutBox = false;     // the About box, held by the clock window
    };

    TestWindows(const QDateTime &clockStart, Windows windows);
    ~TestWindows();
    Q_DISABLE_COPY_MOVE(TestWindows)

    // Makes an alarm the dialog's next alarm, as the clock's tick does: the
    // pop-up shows it. The message "Time to stretch", with a pop-up and no
    // sound; `dueTomorrow` puts it a day ahead, so that no tick of the clock
    // window fires it while a test runs.
    TAlarmSetting &setNextAlarm(bool dueTomorrow = false);

    MessageRecorder messages;
    std::unique_ptr<TSettings> settings;
    std::unique_ptr<TMain_Form> clockWindow;
    std::unique_ptr<TAlarm_Form> popup;
    std::unique_ptr<TFR_AboutBox> aboutBox;
    std::unique_ptr<TAlarmSetting> nextAlarm;
};
