#pragma once

#include "alarm/AlarmEngine.h"

// Lets a test choose the alarm that the clock window and the pop-up show,
// which the program itself chooses only by looking at the alarms.
class AlarmEngineTestAccess
{
public:
    static void setNextAlarm(AlarmEngine &engine, TAlarmSetting *alarm) { engine.m_nextAlarm = alarm; }
};
