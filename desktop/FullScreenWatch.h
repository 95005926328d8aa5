#pragma once

#include <QObject>

// Whether another program's window fills the screen: the active window
// (_NET_ACTIVE_WINDOW) is in the full-screen state. It looks only when asked
// and at most once every CheckIntervalMSecs, answering with what it saw last
// in between, so a caller that asks at every tick costs the window system
// little. Where the window system does not tell (Wayland itself), no window
// is ever full screen.
class FullScreenWatch final : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 CheckIntervalMSecs = 2000;

    explicit FullScreenWatch(QObject *parent = nullptr);

    bool isAvailable() const;
    bool isFullScreen();

private:
    bool m_fullScreen = false;
    bool m_checked = false;
    qint64 m_checkedAt = 0;  // Clock::elapsedMSecs()
};
