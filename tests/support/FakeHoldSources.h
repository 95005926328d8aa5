#pragma once

#include "alarm/HoldSource.h"
#include "alarm/IdleTimeSource.h"
#include "platform/Clock.h"

// A hold source the test turns on and off, as the desktop would.
class FakeHoldSource final : public HoldSource
{
public:
    using HoldSource::HoldSource;

    bool isHolding() const override
    {
        ++m_asked;
        return m_holding;
    }
    void setHolding(bool holding)
    {
        if (holding == m_holding)
            return;
        m_holding = holding;
        Q_EMIT holdingChanged();
    }
    // How often the engine asked.
    int asked() const { return m_asked; }

private:
    bool m_holding = false;
    mutable int m_asked = 0;
};

// The user's last input, on the program's clock: the idle time grows as the
// test clock runs.
class FakeIdleTime final : public IdleTimeSource
{
public:
    bool isAvailable() const override { return m_available; }
    qint64 idleMSecs() const override { return m_available ? Clock::elapsedMSecs() - m_lastInput : -1; }

    void inputMinutesAgo(int minutes) { m_lastInput = Clock::elapsedMSecs() - qint64(minutes) * 60 * 1000; }
    void setAvailable(bool available) { m_available = available; }

private:
    bool m_available = true;
    qint64 m_lastInput = 0;
};
