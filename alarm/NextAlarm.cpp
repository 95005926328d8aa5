#include "NextAlarm.h"

#include "AlarmSetting.h"

#include "platform/DateTime.h"

#include <QCoreApplication>

TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list)
{
    TAlarmSetting *next = nullptr;
    for (const AlarmListEntry &entry : list) {
        TAlarmSetting *alarm = entry.alarm;
        // Unchecked alarms stay as they are, stale NextDue included, until
        // they are checked again. An alarm with no chosen day never fires,
        // unless the user is testing it.
        if (!entry.checked || !alarm)
            continue;
        const bool hasDay = (alarm->Days & AlarmDays::All) != 0;
        if (!hasDay && !alarm->isArmedForTest())
            continue;
        if (DateTime::Now() > alarm->NextDue)
            alarm->ComputeNextDue();
        // The recomputation after a test firing ends the test.
        if (!hasDay && !alarm->isArmedForTest())
            continue;
        if (!next || alarm->NextDue < next->NextDue)
            next = alarm;
    }
    return next;
}

std::unique_ptr<TAlarmSetting> CreateDefaultAlarm()
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(DateTime::encodeTimeClamped(8, 0));
    alarm->SetEndTime(DateTime::encodeTimeClamped(17, 0));
    alarm->SetInterval(15);
    alarm->Message = QCoreApplication::translate("TAlarmSetting", "Time to stretch");
    alarm->Repeating = true;
    alarm->LoadPicture(DefaultPictureName());
    alarm->ResetAlarm();
    return alarm;
}

std::unique_ptr<TAlarmSetting> CreateNewAlarm()
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->LoadPicture(DefaultPictureName());
    return alarm;
}

QString DefaultPictureName()
{
    return QStringLiteral("Alarm.bmp");
}
