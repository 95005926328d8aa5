/*
 * Passes the static calls on to one shared, replaceable clock, made on first use.
 */
#include "Clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    // Started here because an unstarted QElapsedTimer has no defined elapsed time.
    SystemClock() { m_running.start(); }

protected:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    // On Linux the monotonic clock, which stops while the system is suspended.
    qint64 elapsed() const override { return m_running.elapsed(); }

private:
    QElapsedTimer m_running;
};

std::unique_ptr<Clock>& instance()
{
    static std::unique_ptr<Clock> clock = std::make_unique<SystemClock>();
    return clock;
}

} // namespace

QDateTime Clock::currentDateTime()
{
    return instance()->now();
}

qint64 Clock::elapsedMSecs()
{
    return instance()->elapsed();
}

void Clock::setInstance(std::unique_ptr<Clock> clock)
{
    // The previous clock is destroyed; a new SystemClock counts from zero, so earlier readings no
    // longer compare.
    instance() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}
