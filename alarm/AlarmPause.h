#pragma once

#include "platform/DateTime.h"

// A pause of all alarms, for a meeting or a call: while it lasts no alarm
// sounds or shows, and each alarm that falls due is moved on to its next
// firing as if it had fired. It ends by itself at its end time or when
// resumed, and lives in memory only: a restart ends it.
//
// The end is a moment on the clock (date and time), the one "Paused until"
// shows, so a pause across midnight ends the next day and a pause still holds
// at that moment after the computer slept or the clock was set.
class AlarmPause
{
public:
    // The lengths the clock window's menu offers, in its order.
    enum Length { FifteenMinutes, ThirtyMinutes, OneHour, TwoHours, UntilTomorrow };

    // When a pause of that length, begun at now, ends; "until tomorrow" is
    // the next midnight.
    static TDateTime endFor(Length length, TDateTime now);

    void pauseFor(Length length);
    void pauseUntil(TDateTime end) { m_pausedUntil = end; }
    void resume() { m_pausedUntil = 0; }

    // Whether the pause holds now, by the program's clock.
    bool isPaused() const;
    TDateTime end() const { return m_pausedUntil; }

private:
    TDateTime m_pausedUntil = 0;  // 0: never paused, or resumed
};
