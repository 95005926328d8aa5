#include "FullScreenWatch.h"

#include "Foreground.h"

#include "platform/Clock.h"

FullScreenWatch::FullScreenWatch(QObject *parent)
    : QObject(parent)
{
}

bool FullScreenWatch::isAvailable() const
{
    return Foreground::canTellFullScreen();
}

bool FullScreenWatch::isFullScreen()
{
    const qint64 now = Clock::elapsedMSecs();
    if (m_checked && now - m_checkedAt < CheckIntervalMSecs)
        return m_fullScreen;
    m_checked = true;
    m_checkedAt = now;
    // The program's own windows do not count: its pop-up or a window the
    // user made full screen is no film or presentation of someone else's.
    const Foreground::WindowId active = Foreground::current();
    m_fullScreen = active && !Foreground::isOwn(active) && Foreground::isFullScreen(active);
    return m_fullScreen;
}
