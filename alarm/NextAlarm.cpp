#include "NextAlarm.h"

#include "AlarmSetting.h"

TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list)
{
    TAlarmSetting *next = nullptr;
    for (const AlarmListEntry &entry : list) {
        TAlarmSetting *alarm = entry.alarm;
        // An alarm with no chosen weekday never falls due, so it is never next.
        if (!entry.checked || !alarm || (alarm->Days & AlarmDays::All) == 0)
            continue;
        if (DateTime::Now() > alarm->NextDue)
            alarm->ComputeNextDue();
        if (!next || alarm->NextDue < next->NextDue)
            next = alarm;
    }
    return next;
}

std::unique_ptr<TAlarmSetting> CreateDefaultAlarm()
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(8 * DateTime::OneHour);
    alarm->SetEndTime(17 * DateTime::OneHour);
    alarm->SetInterval(15);
    alarm->Message = QStringLiteral("Time to stretch");
    alarm->Repeating = true;
    alarm->LoadPicture(QStringLiteral("Alarm.bmp"));
    alarm->ResetAlarm();
    return alarm;
}
