#pragma once

#include <QString>

#include <memory>

class TAlarmSetting;

// The alarm an empty list receives at the first start.
std::unique_ptr<TAlarmSetting> CreateDefaultAlarm();

// The alarm the user adds: the record's defaults, with no picture and no
// sound, until the user chooses them.
std::unique_ptr<TAlarmSetting> CreateNewAlarm();

// The picture that ships with the program, as alarms name it.
QString DefaultPictureName();
