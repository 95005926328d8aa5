#include "NextAlarm.h"

#include "AlarmSetting.h"

#include "platform/DateTime.h"


namespace {

constexpr std::size_t PrefetchDistance = 64;

inline void prefetch([[maybe_unused]] const void *address)
{
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#endif
}

} // namespace

TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list)
{
    return FindNextAlarm(list, DateTime::Now());
}

TAlarmSetting *FindNextAlarm(const std::vector<AlarmListEntry> &list, TDateTime now)
{
    // One reading of the clock for the whole list: reading it costs a local
    // time conversion, which paid once per alarm made a tick with thousands
    // of alarms slow; and every alarm is judged against the same moment.
    TAlarmSetting *next = nullptr;
    TDateTime nextDue = 0;
    const std::size_t count = list.size();
    for (std::size_t index = 0; index < count; ++index) {
        // A second after the last tick the records are out of the cache:
        // asking for a few records ahead lets those trips to memory overlap
        // instead of taking turns.
        if (index + PrefetchDistance < count)
            prefetch(list[index + PrefetchDistance].alarm);
        const AlarmListEntry &entry = list[index];
        TAlarmSetting *alarm = entry.alarm;
        // Unchecked alarms stay as they are, stale NextDue included, until
        // they are checked again. An alarm with no chosen day never fires,
        // unless the user is testing it.
        if (!entry.checked || !alarm)
            continue;
        // A snoozed firing that is already past was not fired: another alarm
        // fell due with it, or the computer slept through it. Like a missed
        // regular firing it is dropped, so a wake-up shows one pop-up, not a
        // burst.
        if (alarm->isSnoozed() && now > alarm->snoozedUntil())
            alarm->CancelSnooze();
        const bool hasDay = (alarm->Days & AlarmDays::All) != 0;
        if (!hasDay && !alarm->isArmedForTest() && !alarm->isSnoozed())
            continue;
        if (now > alarm->NextDue)
            alarm->ComputeNextDue();
        // The recomputation after a test firing ends the test.
        if (!hasDay && !alarm->isArmedForTest() && !alarm->isSnoozed())
            continue;
        // Most alarms are not snoozed, and their firing is simply NextDue.
        const TDateTime due = alarm->isSnoozed() ? alarm->dueAt() : alarm->NextDue;
        if (!next || due < nextDue) {
            next = alarm;
            nextDue = due;
        }
    }
    return next;
}

std::unique_ptr<TAlarmSetting> CreateDefaultAlarm()
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(DateTime::encodeTimeClamped(8, 0));
    alarm->SetEndTime(DateTime::encodeTimeClamped(17, 0));
    alarm->SetInterval(15);
    // The message is the user's own text, kept in the settings file like any
    // other: it stays as it is whatever language the program is shown in.
    alarm->Message = QStringLiteral("Time to stretch");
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
