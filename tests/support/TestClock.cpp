/*
 * Gives tests one replaceable clock: Clock owns it, while installed is a plain pointer through
 * which the static methods reach it. uninstall() must therefore clear both.
 */
#include "TestClock.h"

#include <memory>

namespace {
TestClock *installed = nullptr;
}

TestClock &TestClock::install(const QDateTime &start)
{
    auto clock = std::unique_ptr<TestClock>(new TestClock(start));
    installed = clock.get();
    Clock::setInstance(std::move(clock));
    return *installed;
}

void TestClock::uninstall()
{
    installed = nullptr;
    Clock::setInstance(nullptr);
}

void TestClock::set(const QDateTime &moment)
{
    // Setting without a clock installs one, which stays until uninstall().
    if (!installed)
        install(moment);
    else
        installed->m_now = moment;
}

void TestClock::set(int year, int month, int day, int hour, int minute, int second, int msec)
{
    set(QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec)));
}

void TestClock::advanceMSecs(qint64 msecs)
{
    Q_ASSERT(installed);
    installed->m_now = installed->m_now.addMSecs(msecs);
    installed->m_elapsed += msecs;
}

void TestClock::stepOnEachReading(qint64 msecs)
{
    Q_ASSERT(installed);
    installed->m_step = msecs;
}

QDateTime TestClock::now() const
{
    // The step applies after the reading: with a step of 10, two readings give t and t+10.
    const QDateTime reading = m_now;
    if (m_step != 0) {
        m_now = m_now.addMSecs(m_step);
        m_elapsed += m_step;
    }
    return reading;
}
