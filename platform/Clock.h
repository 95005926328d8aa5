#pragma once

#include <QDateTime>

#include <memory>

// The one source of the current time for the whole program. Nothing else may
// ask the system for the time: tests install their own clock and set or
// advance it, so every schedule and countdown can be checked at any moment.
class Clock
{
public:
    virtual ~Clock() = default;

    // Local time, millisecond resolution.
    static QDateTime currentDateTime();

    // Milliseconds on a clock that only runs while the program does: it is
    // never set, and it stands still while the computer sleeps. Its origin
    // means nothing; the difference between two readings is the time the
    // program was awake in between. Beside the local time it tells a jump of
    // the clock (a wake-up, the clock set, daylight saving) from time that
    // passed.
    static qint64 elapsedMSecs();

    // Replaces the clock in use; nullptr restores the system clock.
    static void setInstance(std::unique_ptr<Clock> clock);

protected:
    virtual QDateTime now() const = 0;
    virtual qint64 elapsed() const = 0;
};
