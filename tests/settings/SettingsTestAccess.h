#pragma once

#include "settings/Settings.h"

// Lets a test choose the alarm that the clock window and the pop-up show,
// which the program itself chooses only through FindNextAlarm.
class SettingsTestAccess
{
public:
    static void setNextAlarm(TSettings &settings, TAlarmSetting *alarm) { settings.m_nextAlarm = alarm; }
};
