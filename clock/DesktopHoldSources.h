#pragma once

#include <QObject>

#include <memory>
#include <vector>

class AlarmEngine;
class FullScreenWatch;
class HoldSource;
class IdleTime;
class IdleTimeSource;

// What the desktop tells the alarm engine about the user's moment: a window
// of another program shown full screen, silenced notifications, a locked
// screen, and how long the user has been away. It makes the desktop's
// watchers and hands them to the engine as its hold sources and idle time;
// whether each one counts is the options' affair, which the engine reads.
class DesktopHoldSources final : public QObject
{
    Q_OBJECT

public:
    explicit DesktopHoldSources(QObject *parent = nullptr);
    ~DesktopHoldSources() override;
    Q_DISABLE_COPY_MOVE(DesktopHoldSources)

    // The engine asks the sources from now on; they must outlive its use of
    // them, or be detached first.
    void attachTo(AlarmEngine &engine);
    void detachFrom(AlarmEngine &engine);

    // Milliseconds since the user last touched the keyboard or the mouse, -1
    // where the desktop does not say: the pop-up asks whether the user is
    // typing as it appears.
    qint64 idleMSecs() const;

private:
    void watchNotificationsAndLock(AlarmEngine &engine);

    FullScreenWatch *m_fullScreen = nullptr;
    IdleTime *m_idleTime = nullptr;
    std::unique_ptr<IdleTimeSource> m_idleTimeSource;
    std::vector<std::unique_ptr<HoldSource>> m_holdSources;
};
