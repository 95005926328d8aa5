/*
 * Converts between day-count doubles and Qt dates, times and their parts. The decoding functions
 * round a value to whole milliseconds first and then split off the day by floor division, so date,
 * time of day and weekday agree even just before midnight and for values below zero.
 */
#include "DateTime.h"

#include "Clock.h"

#include <cmath>

namespace DateTime {

namespace {

const QDate &epoch()
{
    static const QDate day0(1899, 12, 30);
    return day0;
}

constexpr qint64 MSecsPerDayInt = 86400000;

// Whole milliseconds since the epoch; rounding here keeps 0.1 + 0.2 style
// float noise from moving a value across a second or a midnight.
qint64 totalMSecs(TDateTime value)
{
    // Bounded (NaN and infinities included) well inside qint64, so that the
    // day arithmetic on the result cannot overflow.
    return std::llround(qBound(-4e18, value * MSecsPerDay, 4e18));
}

qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division truncates toward zero, so a negative quotient with a remainder steps down by
    // one. The value -0.25 is -21600000 ms: day -1, with 64800000 ms left over, which is 18:00.
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

} // namespace

TDateTime fromQDateTime(const QDateTime &local)
{
    const qint64 days = epoch().daysTo(local.date());
    return double(days) + double(local.time().msecsSinceStartOfDay()) / MSecsPerDay;
}

QDateTime toQDateTime(TDateTime value)
{
    const qint64 ms = totalMSecs(value);
    const qint64 days = floorDiv(ms, MSecsPerDayInt);
    const int msOfDay = int(ms - days * MSecsPerDayInt);
    return QDateTime(epoch().addDays(days), QTime::fromMSecsSinceStartOfDay(msOfDay));
}

TDateTime Now()
{
    // A single clock reading gives both date and time; adding Date() to Time() could straddle
    // midnight and be a day out.
    return fromQDateTime(Clock::currentDateTime());
}

TDateTime Date()
{
    return double(epoch().daysTo(Clock::currentDateTime().date()));
}

TDateTime Time()
{
    return double(Clock::currentDateTime().time().msecsSinceStartOfDay()) / MSecsPerDay;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return false;
    result = (double(hour) * 3600000.0 + double(minute) * 60000.0 + double(second) * 1000.0
              + double(msec))
             / MSecsPerDay;
    return true;
}

TDateTime encodeTimeClamped(int hour, int minute, int second, int msec)
{
    TDateTime result = 0;
    // The clamped parts are always in range, so the call cannot fail and its result is ignored.
    tryEncodeTime(qBound(0, hour, 23), qBound(0, minute, 59), qBound(0, second, 59),
                  qBound(0, msec, 999), result);
    return result;
}

TimeParts decodeTime(TDateTime value)
{
    const qint64 ms = totalMSecs(value);
    qint64 ofDay = ms - floorDiv(ms, MSecsPerDayInt) * MSecsPerDayInt;
    TimeParts parts;
    parts.hour = int(ofDay / 3600000);
    ofDay %= 3600000;
    parts.minute = int(ofDay / 60000);
    ofDay %= 60000;
    parts.second = int(ofDay / 1000);
    parts.msec = int(ofDay % 1000);
    return parts;
}

QDate decodeDate(TDateTime value)
{
    return epoch().addDays(floorDiv(totalMSecs(value), MSecsPerDayInt));
}

int dayOfWeek(TDateTime value)
{
    // Day 0, 30 December 1899, was a Saturday (7).
    const qint64 days = floorDiv(totalMSecs(value), MSecsPerDayInt);
    // Day 1 gives (1 + 6) % 7 = 0, hence 1, Sunday. The second + 7 lifts negative remainders: day
    // -8 gives -2, then 5, hence 6, Friday.
    return int(((days + 6) % 7 + 7) % 7) + 1;
}

} // namespace DateTime
