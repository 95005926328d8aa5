#pragma once

#include "platform/DateTime.h"

#include <QString>

#include <memory>
#include <vector>

class TAlarmSetting;

// One entry of the alarm list as the schedule sees it: the record and whether
// its check mark (enabled) is set.
struct AlarmListEntry
{
    TAlarmSetting *alarm = nullptr;
    bool checked = false;
};

// Chooses, among the checked entries in list order, the alarm due first;
// a checked alarm that is overdue is recomputed first. Equal times keep the
// earlier entry. Returns nullptr when no entry is checked.
TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list);
// The same, with "overdue" judged at that moment. An alarm that was found not
// due at `now` must be looked at with the same `now` here: with a later
// reading it could fall due in between and be moved on without firing.
TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list, TDateTime now);

// The alarm an empty list receives at the first start.
std::unique_ptr<TAlarmSetting> CreateDefaultAlarm();

// The alarm the user adds: the record's defaults, with the picture every
// alarm starts with, so that the editor shows a picture of its own.
std::unique_ptr<TAlarmSetting> CreateNewAlarm();

// The picture that ships with the program, as alarms name it.
QString DefaultPictureName();
