// When an alarm fires next.

#include "AlarmSetting.h"

namespace {

// Whether the alarm may fire at all: one with no chosen weekday never does.
bool hasAnyDay(quint8 days)
{
    return (days & AlarmDays::All) != 0;
}

// A candidate time of day, above 1 when it lies on the next day, fitted to the
// alarm's daily window from start to end.
TDateTime fitToWindow(TDateTime c, TDateTime start, TDateTime end)
{
    if (end >= start) {
        if (c > end)
            return start + 1;  // the window's start tomorrow
        if (c < start)
            return start;
        return c;
    }
    // The window runs across midnight. A candidate past midnight is fitted
    // like any other, on the next day: otherwise a long interval could place
    // the alarm after the window's end on the next morning.
    const TDateTime day = c >= 1 ? 1 : 0;
    const TDateTime timeOfDay = c - day;
    if (timeOfDay <= end || timeOfDay >= start)
        return c;
    return day + start;
}

} // namespace

void TAlarmSetting::ComputeNextDue()
{
    const TDateTime now = DateTime::Now();
    TDateTime c = 0;
    if (Repeating) {
        const TDateTime inc = (Interval / 60) * DateTime::OneHour + (Interval % 60) * DateTime::OneMinute;
        // A firing already planned within one interval from now stands.
        if (now <= NextDue && now + inc >= NextDue)
            return;
        c = fitToWindow(DateTime::Time() + inc, StartTime, EndTime);
    } else {
        c = StartTime;
        if (DateTime::Time() > StartTime)
            c = StartTime + 1;
    }

    NextDue = DateTime::Date() + c;
    for (int check = 0; check < 7; ++check) {
        if (Days & (1u << (DateTime::dayOfWeek(NextDue) - 1)))
            break;
        NextDue += 1;
    }
}

void TAlarmSetting::ResetAlarm()
{
    NextDue = DateTime::Date();
    ComputeNextDue();
}

bool TAlarmSetting::IsDue() const
{
    return hasAnyDay(Days) && DateTime::Now() > NextDue;
}
