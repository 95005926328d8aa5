#include "AlarmPause.h"

#include <cmath>

namespace {

// On the clock's millisecond, so that "Paused until 11:15am" never reads
// 11:14 for want of a hair.
TDateTime onMillisecond(TDateTime value)
{
    return std::round(value * DateTime::MSecsPerDay) / DateTime::MSecsPerDay;
}

} // namespace

TDateTime AlarmPause::endFor(Length length, TDateTime now)
{
    switch (length) {
    case FifteenMinutes:
        return onMillisecond(now + 15 * DateTime::OneMinute);
    case ThirtyMinutes:
        return onMillisecond(now + 30 * DateTime::OneMinute);
    case OneHour:
        return onMillisecond(now + 60 * DateTime::OneMinute);
    case TwoHours:
        return onMillisecond(now + 120 * DateTime::OneMinute);
    case UntilTomorrow:
        break;
    }
    return std::floor(now) + 1;
}

void AlarmPause::pauseFor(Length length)
{
    m_pausedUntil = endFor(length, DateTime::Now());
}

bool AlarmPause::isPaused() const
{
    // Compared in whole milliseconds, the clock's resolution: a sum of days
    // and minutes as doubles can miss the end by a hair either way.
    const auto msecs = [](TDateTime value) { return std::llround(value * DateTime::MSecsPerDay); };
    return m_pausedUntil != 0 && msecs(DateTime::Now()) < msecs(m_pausedUntil);
}
