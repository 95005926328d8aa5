#pragma once

#include "settings/Settings.h"
#include "support/AlarmEngineTestAccess.h"

// Lets a test choose the alarm that the clock window and the pop-up show,
// which the program itself chooses only through FindNextAlarm.
class SettingsTestAccess
{
public:
    static void setNextAlarm(TSettings &settings, TAlarmSetting *alarm)
    {
        AlarmEngineTestAccess::setNextAlarm(settings.engine(), alarm);
    }
};
