#include "AlarmSetting.h"

#include "platform/Clock.h"

#include <cmath>

namespace {

// Date and time of day from one reading of the clock, so that the two agree
// even when the clock passes midnight between them.
struct Reading
{
    TDateTime date = 0;
    TDateTime time = 0;
    TDateTime now() const { return date + time; }
};

Reading readClock()
{
    const QDateTime moment = Clock::currentDateTime();
    Reading reading;
    const TDateTime now = DateTime::fromQDateTime(moment);
    reading.date = std::floor(now);
    reading.time = double(moment.time().msecsSinceStartOfDay()) / DateTime::MSecsPerDay;
    return reading;
}

Reading readingAt(TDateTime moment)
{
    Reading reading;
    reading.date = std::floor(moment);
    reading.time = moment - reading.date;
    return reading;
}

bool hasChosenDay(const TAlarmSetting &alarm)
{
    return (alarm.Days & AlarmDays::All) != 0;
}

// A repeating alarm's candidate moment, as days after today (a value above 1
// lies on a later day), brought into its daily window.
TDateTime fitToWindow(const TAlarmSetting &alarm, TDateTime candidate)
{
    if (alarm.EndTime >= alarm.StartTime) {
        // The window lies within one day.
        if (candidate > alarm.EndTime)
            return alarm.StartTime + 1;
        if (candidate < alarm.StartTime)
            return alarm.StartTime;
        return candidate;
    }
    // The window runs across midnight. A candidate on a later day is judged by
    // its time of day like any other: one that falls after the window's end
    // next morning waits for the window to open again that evening.
    const TDateTime day = std::floor(candidate);
    const TDateTime timeOfDay = candidate - day;
    if (timeOfDay <= alarm.EndTime || timeOfDay >= alarm.StartTime)
        return candidate;
    return day + alarm.StartTime;
}

// The alarm's next firing as computed with the clock reading `clock`.
TDateTime nextDueAt(const TAlarmSetting &alarm, const Reading &clock, bool keepRule)
{
    TDateTime candidate = 0;

    if (alarm.Repeating) {
        const TDateTime inc = double(alarm.Interval) * DateTime::OneMinute;
        const TDateTime now = clock.now();
        // A firing already planned within one interval from now stays; the
        // schedule runs from the previous firing, not from a fixed grid.
        if (keepRule && now <= alarm.NextDue && now + inc >= alarm.NextDue)
            return alarm.NextDue;
        candidate = fitToWindow(alarm, clock.time + inc);
    } else {
        candidate = alarm.StartTime;
        if (clock.time > alarm.StartTime)
            candidate += 1;
    }

    TDateTime due = clock.date + candidate;
    // At most seven steps: an alarm with no chosen day ends a week ahead and
    // never falls due (IsDue).
    for (int check = 0; check < 7; ++check) {
        const int weekday = DateTime::dayOfWeek(due);
        if (alarm.Days & (1u << (weekday - 1)))
            break;
        due += 1;
    }
    return due;
}

void computeNextDue(TAlarmSetting &alarm, bool keepRule)
{
    alarm.NextDue = nextDueAt(alarm, readClock(), keepRule);
}

} // namespace

void TAlarmSetting::ComputeNextDue()
{
    m_armedForTest = false;
    computeNextDue(*this, true);
}

void TAlarmSetting::ResetAlarm()
{
    m_armedForTest = false;
    // A reset, by the user or after a firing, starts the schedule afresh.
    m_snoozedUntil = 0;
    NextDue = DateTime::Date();
    // NextDue at today's midnight can only be kept by the keep rule when the
    // reset happens at midnight exactly, which would make the alarm fire again
    // at once; a reset always schedules a new firing.
    computeNextDue(*this, false);
}

TDateTime TAlarmSetting::NextDueAsOf(TDateTime moment) const
{
    return nextDueAt(*this, readingAt(moment), true);
}

bool TAlarmSetting::IsDue() const
{
    return IsDue(DateTime::Now());
}

bool TAlarmSetting::IsDue(TDateTime now) const
{
    if (isSnoozed() && now > m_snoozedUntil)
        return true;
    return (hasChosenDay(*this) || m_armedForTest) && now > NextDue;
}

bool TAlarmSetting::isSnoozedFiringNext() const
{
    // An alarm with no chosen day has no regular firing to come first.
    return isSnoozed()
           && (m_snoozedUntil <= NextDue || !(hasChosenDay(*this) || m_armedForTest));
}

TDateTime TAlarmSetting::dueAt() const
{
    return isSnoozedFiringNext() ? m_snoozedUntil : NextDue;
}

void TAlarmSetting::FiringDone()
{
    if (isSnoozedFiringNext())
        m_snoozedUntil = 0;
    else
        ResetAlarm();
}

void TAlarmSetting::Snooze(int minutes)
{
    FiringDone();
    // On the clock's millisecond, so that the snoozed firing falls due at
    // the first tick after that moment, never at the moment itself.
    const TDateTime until = DateTime::Now() + qMax(1, minutes) * DateTime::OneMinute;
    m_snoozedUntil = std::round(until * DateTime::MSecsPerDay) / DateTime::MSecsPerDay;
}

void TAlarmSetting::ArmForTest()
{
    NextDue = DateTime::Now() + 500 * DateTime::OneMillisecond;
    m_armedForTest = true;
}
