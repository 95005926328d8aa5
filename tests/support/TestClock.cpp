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
}
