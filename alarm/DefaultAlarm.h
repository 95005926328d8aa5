#pragma once

#include <QString>

#include <memory>

class TAlarmSetting;

// The alarm an empty list receives at the first start.
std::unique_ptr<TAlarmSetting> CreateDefaultAlarm();

// The alarm the user adds: the record's defaults, with the picture every
// alarm starts with, so that the editor shows a picture of its own.
std::unique_ptr<TAlarmSetting> CreateNewAlarm();

// The picture that ships with the program, as alarms name it.
QString DefaultPictureName();
