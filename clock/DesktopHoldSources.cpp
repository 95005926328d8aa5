/*
 * Adapts the desktop watchers to the interfaces the alarm engine asks, with small adapters that
 * keep no state of their own and query the watcher at each call. Attaching builds the hold
 * adapters and gives the engine plain pointers to them, while this object keeps ownership.
 * Detaching therefore has to come before destruction if the engine lives on.
 */
#include "DesktopHoldSources.h"

#include "alarm/AlarmEngine.h"
#include "alarm/HoldSource.h"
#include "alarm/IdleTimeSource.h"
#include "desktop/DoNotDisturbWatch.h"
#include "desktop/FullScreenWatch.h"
#include "desktop/IdleTime.h"
#include "desktop/ScreenLockWatch.h"

#include <functional>

namespace {

// A hold source over one of the desktop's watchers: it asks the watcher's
// state, and passes the watcher's change signal on.
class WatchHoldSource final : public HoldSource
{
public:
    // Connects no change signal, so a source built this way is read by asking and never announces
    // a change itself.
    explicit WatchHoldSource(std::function<bool()> isHolding)
        : m_isHolding(std::move(isHolding))
    {
    }

    template <typename Watch, typename ChangeSignal>
    WatchHoldSource(Watch *watch, ChangeSignal changed, std::function<bool()> isHolding)
        : WatchHoldSource(std::move(isHolding))
    {
        // Signal to signal: the watcher's change is re-emitted as this source's own, and Qt drops
        // the connection when either object is destroyed.
        connect(watch, changed, this, &HoldSource::holdingChanged);
    }

    bool isHolding() const override { return m_isHolding(); }

private:
    std::function<bool()> m_isHolding;
};

class DesktopIdleTime final : public IdleTimeSource
{
public:
    explicit DesktopIdleTime(IdleTime &idleTime) : m_idleTime(idleTime) {}

    bool isAvailable() const override { return m_idleTime.isAvailable(); }
    qint64 idleMSecs() const override { return m_idleTime.idleMSecs(); }

private:
    IdleTime &m_idleTime;
};

} // namespace

DesktopHoldSources::DesktopHoldSources(QObject *parent)
    : QObject(parent)
    , m_fullScreen(new FullScreenWatch(this))
    , m_idleTime(new IdleTime(this))
    , m_idleTimeSource(std::make_unique<DesktopIdleTime>(*m_idleTime))
{
}

// Defaulted here, where the source types are complete, as unique_ptr needs to delete them. The
// adapters go before the child watchers they point to, which the QObject base deletes last.
DesktopHoldSources::~DesktopHoldSources() = default;

qint64 DesktopHoldSources::idleMSecs() const
{
    return m_idleTime->idleMSecs();
}

void DesktopHoldSources::attachTo(AlarmEngine &engine)
{
    FullScreenWatch *fullScreen = m_fullScreen;
    // The reference is into the vector and may dangle after the next emplace_back; the pointer
    // from get() stays good, since the source itself does not move.
    auto &fullScreenSource =
        m_holdSources.emplace_back(std::make_unique<WatchHoldSource>([fullScreen] { return fullScreen->isFullScreen(); }));
    engine.setHoldSource(HoldReason::FullScreen, fullScreenSource.get());
    watchNotificationsAndLock(engine);
    engine.setIdleTimeSource(m_idleTimeSource.get());
}

void DesktopHoldSources::detachFrom(AlarmEngine &engine)
{
    // Clears the engine's pointers only; the sources and watchers live on in this object.
    for (const HoldReason reason : {HoldReason::FullScreen, HoldReason::DoNotDisturb, HoldReason::ScreenLocked})
        engine.setHoldSource(reason, nullptr);
    engine.setIdleTimeSource(nullptr);
}

void DesktopHoldSources::watchNotificationsAndLock(AlarmEngine &engine)
{
    auto *doNotDisturb = new DoNotDisturbWatch(this);
    // Availability is asked first, so a desktop that cannot tell counts as not holding and alarms
    // are not held back for it.
    auto &doNotDisturbSource = m_holdSources.emplace_back(std::make_unique<WatchHoldSource>(
        doNotDisturb, &DoNotDisturbWatch::inhibitedChanged,
        [doNotDisturb] { return doNotDisturb->isAvailable() && doNotDisturb->isInhibited(); }));
    engine.setHoldSource(HoldReason::DoNotDisturb, doNotDisturbSource.get());

    auto *screenLock = new ScreenLockWatch(this);
    auto &screenLockSource = m_holdSources.emplace_back(std::make_unique<WatchHoldSource>(
        screenLock, &ScreenLockWatch::lockedChanged,
        [screenLock] { return screenLock->isAvailable() && screenLock->isLocked(); }));
    engine.setHoldSource(HoldReason::ScreenLocked, screenLockSource.get());
}
