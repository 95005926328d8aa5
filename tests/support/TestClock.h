#pragma once

#include "platform/Clock.h"

#include <QDateTime>

// A clock that stands still until a test sets or advances it. Creating a
// TestClock::Scope installs one for the scope's lifetime; the system clock
// comes back when the scope ends.
//
// Advancing is time passing while the program runs: the local time and the
// elapsed time move together. Setting is the clock being set, or the computer
// waking from sleep: the local time jumps and the elapsed time stays.
class TestClock final : public Clock
{
public:
    static TestClock &install(const QDateTime &start);
    static void uninstall();

    // Local time; a jump.
    static void set(const QDateTime &moment);
    static void set(int year, int month, int day, int hour, int minute, int second = 0, int msec = 0);
    static void advanceMSecs(qint64 msecs);
    static void advanceSecs(qint64 secs) { advanceMSecs(secs * 1000); }
    // Moves the clock on by that much after every reading, as time passes
    // while code runs; 0 (the default) stops it again.
    static void stepOnEachReading(qint64 msecs);

    class Scope
    {
    public:
        explicit Scope(const QDateTime &start) { install(start); }
        ~Scope() { uninstall(); }
        Q_DISABLE_COPY_MOVE(Scope)
    };

protected:
    QDateTime now() const override;
    qint64 elapsed() const override { return m_elapsed; }

private:
    explicit TestClock(const QDateTime &start) : m_now(start) {}
    mutable QDateTime m_now;
    mutable qint64 m_elapsed = 0;
    qint64 m_step = 0;
};
