#pragma once

#include <QDateTime>

// A moment as the settings, schedules and texts of this program count it: the
// integral part counts days since 30 December 1899, the fraction is the time of
// day (0.5 is noon). Times of day such as an alarm's start are fractions alone.
using TDateTime = double;

namespace DateTime {

constexpr double MSecsPerDay = 86400000.0;
constexpr double OneHour = 1.0 / 24.0;
constexpr double OneMinute = 1.0 / (24.0 * 60.0);
constexpr double OneSecond = 1.0 / (24.0 * 60.0 * 60.0);
constexpr double OneMillisecond = 1.0 / MSecsPerDay;

// The three clock readings, local time with millisecond resolution, read
// through the replaceable Clock.
TDateTime Date();  // today at 00:00
TDateTime Time();  // current time of day, 0 <= Time() < 1
TDateTime Now();   // Date() + Time()

TDateTime fromQDateTime(const QDateTime &local);
QDateTime toQDateTime(TDateTime value);  // local time

// A time of day from its parts. Returns false (and leaves result alone) for
// parts out of range: hour 0..23, minute and second 0..59, msec 0..999.
bool tryEncodeTime(int hour, int minute, int second, int msec, TDateTime &result);
// As tryEncodeTime, with parts out of range brought into range first.
TDateTime encodeTimeClamped(int hour, int minute, int second = 0, int msec = 0);

struct TimeParts { int hour = 0, minute = 0, second = 0, msec = 0; };
// The time-of-day parts of a value, rounded to the nearest millisecond.
TimeParts decodeTime(TDateTime value);

// The calendar date of a value (its integral part), rounded to the nearest
// millisecond like decodeTime, so that the two always agree.
QDate decodeDate(TDateTime value);

// 1 = Sunday ... 7 = Saturday.
int dayOfWeek(TDateTime value);

} // namespace DateTime
