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

    // Replaces the clock in use; nullptr restores the system clock.
    static void setInstance(std::unique_ptr<Clock> clock);

protected:
    virtual QDateTime now() const = 0;
};
