#include "Clock.h"

namespace {

class SystemClock final : public Clock
{
protected:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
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

void Clock::setInstance(std::unique_ptr<Clock> clock)
{
    instance() = clock ? std::move(clock) : std::make_unique<SystemClock>();
}
