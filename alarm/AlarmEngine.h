#pragma once

#include "AlarmPause.h"
#include "HoldSource.h"

#include "platform/DateTime.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <optional>
#include <unordered_set>
#include <vector>

class AlarmList;
class AlarmOptions;
class IdleTimeSource;
class TAlarmSetting;

// Why firings wait: the desktop's states the options let hold the alarms, in
// the order they are named when more than one holds.
enum class HoldReason { ScreenLocked, DoNotDisturb, FullScreen };

// Every decision about when alarms fire, made in one place over the alarm
// list and the options and driven by the program's clock: which alarm is
// next, which alarms have fallen due and wait to fire, one firing at a time,
// snooze and pause. The clock window asks it at every tick, shows what it
// says and presents the firing it hands out (the sound, the pop-up); the
// preferences dialog asks it again after each change of the list.
//
// The rules:
//  - Every checked alarm that falls due while the program runs fires once.
//    Alarms that fall due in the same second, while a pop-up is open or while
//    the program starts wait their turn, in the order they fell due (alarms
//    due at the same moment in list order). A repeating alarm that would have
//    fallen due again while it waited fires once.
//  - The program does not watch while the computer sleeps, nor across the
//    clock being set forward: of the alarms that fell due in such a jump the
//    first one fires and the others move on to their next firing, so a
//    wake-up brings one pop-up, not a burst.
//  - During a pause every repeating alarm that falls due, or waits, moves
//    on to its next firing as if it had fired, silently: the pause is the
//    break it reminds of. An alarm that fires once a day at a fixed time
//    waits, and fires when the pause ends or is resumed.
//  - An alarm that was overdue before the program could see it fall due
//    (unchecked, or never scheduled) moves on to its next firing unfired.
//  - An alarm with neither sound nor pop-up fires without any sign: it moves
//    on at once.
//  - While a hold source holds (a full-screen window, silenced notifications,
//    a locked screen, each as far as its option allows), what falls due
//    waits and nothing opens; when the last hold ends, the firings that
//    waited open one by one, in the order they fell due, however long they
//    waited. A pause wins over a hold: a repeating alarm that waits during
//    a pause moves on silently. A firing already open stays open, and the dialog's Test is
//    never held.
//  - A repeating alarm that falls due after the user has been away (no
//    input) for the options' minutes moves on as if it had fired, silently:
//    the user has had the break. A one-time alarm fires, away or not.
class AlarmEngine final : public QObject
{
    Q_OBJECT

public:
    AlarmEngine(AlarmList &alarms, const AlarmOptions &options, QObject *parent = nullptr);
    ~AlarmEngine() override;
    Q_DISABLE_COPY_MOVE(AlarmEngine)

    // NextAlarm: the alarm whose firing is open; else the first one that
    // waits to fire; else the checked alarm due first (at equal times the
    // first in the list); none when no checked alarm can fall due.
    TAlarmSetting *nextAlarm() const { return m_nextAlarm; }

    // Looks at the alarms with one reading of the clock: what fell due since
    // the last look waits to fire, what is overdue but never fell due in
    // sight moves on, and NextAlarm is chosen. Run at every tick and after
    // every change of the list.
    void FindNextAlarm();

    // A firing goes: the clock window opens the first one that waits,
    // presents it (its sound, its pop-up) and closes it; only then can the
    // next one open.
    //
    // Opens the first firing that waits and returns its alarm, which is now
    // NextAlarm; nullptr when a firing is open already or none waits. During
    // a pause the waiting repeating alarms move on instead, and the others
    // go on waiting.
    TAlarmSetting *openFiring();
    TAlarmSetting *openedAlarm() const { return m_openedAlarm; }
    int waitingCount() const { return int(m_waiting.size()); }

    enum class Closed { Dismissed, Snoozed };
    // The open firing is over. Dismissed, the alarm's next firing is
    // computed afresh from now (a snoozed firing only ends its snooze);
    // snoozed, it also comes back once, the options' snooze minutes from now.
    // Then the alarms are looked at again.
    void closeFiring(Closed how);

    // The clock window's reset: NextAlarm's next firing is computed afresh
    // from now, which also cancels a pending snooze.
    void resetNextAlarm();
    // The dialog's Test: the alarm falls due half a second from now,
    // whatever its days.
    void testAlarm(TAlarmSetting *alarm);

    // The program has watched since it started, at that moment (local time,
    // and Clock::elapsedMSecs()): what fell due since then fires at the
    // first tick. A one-time alarm read after its time had come (a slow
    // start, a long list) was given its next day's firing; it gets back the
    // one that came during the start.
    void watchFrom(TDateTime startedAt, qint64 startedElapsed);

    // The sources that may hold the alarms, one per reason, and the one
    // that tells how long the user has been away; none is owned, and nullptr
    // (the default) means the desktop has none.
    void setHoldSource(HoldReason reason, HoldSource *source);
    void setIdleTimeSource(const IdleTimeSource *source);
    // Why the firing that waits first is not opened; nothing when none waits,
    // one is open, or nothing holds. As of the last look or opening.
    std::optional<HoldReason> heldBy() const { return m_heldBy; }
    // Whether the desktop tells how long the user has been away: without it
    // the option to skip alarms while away does nothing.
    bool canTellWhenAway() const;

    void pauseFor(AlarmPause::Length length);
    void resume();
    bool isPaused() const { return m_pause.isPaused(); }
    TDateTime pausedUntil() const { return m_pause.end(); }

    // How far the local time may run ahead of the time the program was
    // awake between two looks before it counts as a jump: a tick that comes
    // late on a busy machine is none, a clock put right by a second or two
    // neither.
    static constexpr qint64 JumpToleranceMSecs = 5000;

Q_SIGNALS:
    // The alarm's next firing has moved on (it fired, a pause silenced it, it
    // was found overdue); its row's text in the list is renewed already.
    void rescheduled(TAlarmSetting *alarm);
    // A repeating alarm fell due at `due` while the user was away, and moved
    // on without a sign.
    void skippedWhileAway(TAlarmSetting *alarm, TDateTime due);

private:
    friend class AlarmEngineTestAccess;

    struct Firing
    {
        TAlarmSetting *alarm = nullptr;
        TDateTime due = 0;
        int row = -1;
        // The dialog's Test, which no hold keeps waiting.
        bool test = false;
    };

    // The checked alarm due first, of those it is told of.
    struct FirstDue
    {
        TAlarmSetting *alarm = nullptr;
        TDateTime due = 0;
        void consider(TAlarmSetting *candidate);
    };

    void lookAt(TDateTime now, qint64 elapsed);
    // The alarms that fell due since the last look, in list order; moves on
    // those overdue from before it, and tells `first` of every other one.
    std::vector<Firing> findFellDue(TDateTime now, FirstDue &first);
    void queue(const Firing &firing);
    // Moves an alarm that was overdue unseen on to its next firing.
    void moveOn(TAlarmSetting &alarm, TDateTime now, int row);
    // The firing is over without being presented: a pause silenced it, or
    // the alarm has nothing to present.
    void fireSilently(TAlarmSetting &alarm, int row);
    void renew(TAlarmSetting &alarm, int row);
    // Drops waiting firings whose alarm was unchecked, or rescheduled by the
    // user, since it fell due.
    void dropStaleWaiting(TDateTime now);
    void forget(const TAlarmSetting *alarm);
    // The first reason that holds the alarms now, asking only the sources
    // whose option is on.
    std::optional<HoldReason> activeHold() const;
    bool userIsAway(const TAlarmSetting &alarm) const;
    void skipWhileAway(const Firing &firing);

    AlarmList &m_alarms;
    const AlarmOptions &m_options;
    AlarmPause m_pause;
    std::vector<Firing> m_waiting;  // in the order they fell due
    std::unordered_set<const TAlarmSetting *> m_waitingAlarms;
    TAlarmSetting *m_openedAlarm = nullptr;
    TAlarmSetting *m_nextAlarm = nullptr;
    std::array<QPointer<HoldSource>, 3> m_holdSources;
    const IdleTimeSource *m_idleTime = nullptr;
    std::optional<HoldReason> m_heldBy;
    // When the alarms were last looked at, in local time and in the time the
    // program has been awake.
    TDateTime m_lastLook = 0;
    qint64 m_lastLookElapsed = 0;
};
