#include "AlarmEngine.h"

#include "AlarmList.h"
#include "AlarmOptions.h"
#include "AlarmSetting.h"
#include "IdleTimeSource.h"

#include "platform/Clock.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

qint64 msecsBetween(TDateTime from, TDateTime to)
{
    return std::llround((to - from) * DateTime::MSecsPerDay);
}

bool hasChosenDay(const TAlarmSetting &alarm)
{
    return (alarm.Days & AlarmDays::All) != 0;
}

// An alarm with no chosen day never falls due, unless the user is testing
// it or it is snoozed.
bool canFallDue(const TAlarmSetting &alarm)
{
    return hasChosenDay(alarm) || alarm.isArmedForTest() || alarm.isSnoozed();
}

bool presentsNothing(const TAlarmSetting &alarm)
{
    return !alarm.PlaySound && !alarm.ShowDialog;
}

// A pause is for breaks: a break reminder that falls due during it is moved
// on, since the user is having the break anyway. An alarm at a fixed time of
// day (a meeting, lunch) is an appointment the pause must not swallow: it
// waits for the pause to end. The dialog's Test is silenced like a reminder.
bool waitsOutAPause(const TAlarmSetting &alarm, bool test)
{
    return !alarm.Repeating && !test;
}

} // namespace

AlarmEngine::AlarmEngine(AlarmList &alarms, const AlarmOptions &options, QObject *parent)
    : QObject(parent)
    , m_alarms(alarms)
    , m_options(options)
    , m_lastLook(DateTime::Now())
    , m_lastLookElapsed(Clock::elapsedMSecs())
{
    // The program watches from now on: an alarm that falls due while the
    // settings are still being read fires at the first tick.
    connect(&m_alarms, &AlarmList::rowAboutToBeRemoved, this,
            [this](int row) { forget(m_alarms.alarmAt(row)); });
}

AlarmEngine::~AlarmEngine() = default;

void AlarmEngine::FindNextAlarm()
{
    lookAt(DateTime::Now(), Clock::elapsedMSecs());
}

void AlarmEngine::FirstDue::consider(TAlarmSetting *candidate)
{
    if (!canFallDue(*candidate))
        return;
    const TDateTime candidateDue = candidate->dueAt();
    if (!alarm || candidateDue < due) {
        alarm = candidate;
        due = candidateDue;
    }
}

void AlarmEngine::lookAt(TDateTime now, qint64 elapsed)
{
    // Local time that ran on while the program was not awake to see it: the
    // computer slept, or the clock was set forward.
    const qint64 unwatched = msecsBetween(m_lastLook, now) - (elapsed - m_lastLookElapsed);
    const bool jumped = unwatched > JumpToleranceMSecs;

    // The checked alarm due first among those that do not wait, in case none
    // waits. At equal times the first in the list stays.
    FirstDue first;
    std::vector<Firing> fellDue = findFellDue(now, first);
    std::stable_sort(fellDue.begin(), fellDue.end(),
                     [](const Firing &a, const Firing &b) { return a.due < b.due; });
    // Of the alarms that fell due in a jump, only the first fires.
    if (jumped && fellDue.size() > 1) {
        for (auto missed = fellDue.begin() + 1; missed != fellDue.end(); ++missed) {
            moveOn(*missed->alarm, now, missed->row);
            first.consider(missed->alarm);
        }
        fellDue.resize(1);
    }
    const bool paused = m_pause.isPaused();
    for (const Firing &firing : fellDue) {
        if (presentsNothing(*firing.alarm) || (paused && !waitsOutAPause(*firing.alarm, firing.test))) {
            fireSilently(*firing.alarm, firing.row);
            first.consider(firing.alarm);
        } else if (userIsAway(*firing.alarm)) {
            skipWhileAway(firing);
            first.consider(firing.alarm);
        } else {
            queue(firing);
        }
    }

    m_lastLook = now;
    m_lastLookElapsed = elapsed;

    if (!m_waiting.empty())
        dropStaleWaiting(now);
    // The hold sources are asked only while something waits: a source that
    // has to look at the desktop looks only when it matters.
    m_heldBy = m_openedAlarm || m_waiting.empty() ? std::nullopt : activeHold();
    if (m_openedAlarm)
        m_nextAlarm = m_openedAlarm;
    else if (!m_waiting.empty())
        m_nextAlarm = m_waiting.front().alarm;
    else
        m_nextAlarm = first.alarm;
}

std::vector<AlarmEngine::Firing> AlarmEngine::findFellDue(TDateTime now, FirstDue &first)
{
    std::vector<Firing> fellDue;
    // One reading of the clock for the whole list: every alarm is judged
    // against the same moment, and an alarm found not due cannot fall due
    // during the look and be moved on unfired.
    const std::vector<AlarmListEntry> &entries = m_alarms.entries();
    for (std::size_t row = 0; row < entries.size(); ++row) {
        const AlarmListEntry &entry = entries[row];
        TAlarmSetting *alarm = entry.alarm;
        // Unchecked alarms stay as they are, stale NextDue included, until
        // they are checked again.
        if (!entry.checked || !alarm || !canFallDue(*alarm))
            continue;
        const TDateTime due = alarm->dueAt();
        if (now > due) {
            if (m_waitingAlarms.count(alarm) != 0 || alarm == m_openedAlarm)
                continue;
            // Not due yet at the last look (due is strictly after): it fell
            // due since.
            if (due >= m_lastLook) {
                fellDue.push_back({alarm, due, int(row), alarm->isArmedForTest()});
                continue;
            }
            moveOn(*alarm, now, int(row));
        }
        first.consider(alarm);
    }
    return fellDue;
}

void AlarmEngine::queue(const Firing &firing)
{
    // After the firings due at the same moment or earlier.
    const auto place = std::upper_bound(m_waiting.begin(), m_waiting.end(), firing.due,
                                        [](TDateTime due, const Firing &waiting) { return due < waiting.due; });
    m_waiting.insert(place, firing);
    m_waitingAlarms.insert(firing.alarm);
}

void AlarmEngine::moveOn(TAlarmSetting &alarm, TDateTime now, int row)
{
    // A snoozed firing that passed unseen is dropped, as a regular one is.
    if (alarm.isSnoozed() && now > alarm.snoozedUntil())
        alarm.CancelSnooze();
    if (now > alarm.NextDue)
        alarm.ComputeNextDue();
    renew(alarm, row);
}

void AlarmEngine::fireSilently(TAlarmSetting &alarm, int row)
{
    alarm.FiringDone();
    renew(alarm, row);
}

void AlarmEngine::renew(TAlarmSetting &alarm, int row)
{
    if (m_alarms.alarmAt(row) != &alarm)
        row = m_alarms.rowOf(&alarm);
    m_alarms.renewText(row);
    Q_EMIT rescheduled(&alarm);
}

void AlarmEngine::dropStaleWaiting(TDateTime now)
{
    const auto stale = [this, now](const Firing &firing) {
        const int row = m_alarms.rowOf(firing.alarm);
        return !m_alarms.isChecked(row) || !firing.alarm->IsDue(now);
    };
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (stale(*it)) {
            m_waitingAlarms.erase(it->alarm);
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
}

TAlarmSetting *AlarmEngine::openFiring()
{
    if (m_openedAlarm)
        return nullptr;
    dropStaleWaiting(DateTime::Now());
    if (m_waiting.empty()) {
        m_heldBy.reset();
        return nullptr;
    }
    // A pause wins over a hold: the reminders that wait move on silently,
    // also those a hold that has just ended kept waiting; the alarms at a
    // fixed time go on waiting, for the pause's end.
    if (m_pause.isPaused()) {
        std::vector<Firing> silenced;
        const auto waitsOn = [](const Firing &firing) { return waitsOutAPause(*firing.alarm, firing.test); };
        const auto moving = std::stable_partition(m_waiting.begin(), m_waiting.end(), waitsOn);
        silenced.assign(moving, m_waiting.end());
        m_waiting.erase(moving, m_waiting.end());
        for (const Firing &firing : silenced) {
            m_waitingAlarms.erase(firing.alarm);
            fireSilently(*firing.alarm, firing.row);
        }
        if (!silenced.empty())
            FindNextAlarm();
        return nullptr;
    }
    m_heldBy = activeHold();
    auto next = m_waiting.begin();
    // The user testing an alarm wants to see it now.
    if (m_heldBy)
        next = std::find_if(m_waiting.begin(), m_waiting.end(), [](const Firing &firing) { return firing.test; });
    if (next == m_waiting.end())
        return nullptr;
    m_openedAlarm = next->alarm;
    m_waitingAlarms.erase(m_openedAlarm);
    m_waiting.erase(next);
    m_nextAlarm = m_openedAlarm;
    m_heldBy.reset();
    return m_openedAlarm;
}

void AlarmEngine::closeFiring(Closed how)
{
    if (TAlarmSetting *alarm = std::exchange(m_openedAlarm, nullptr)) {
        if (how == Closed::Snoozed)
            alarm->Snooze(m_options.snoozeMinutes());
        else
            alarm->FiringDone();
        renew(*alarm, -1);
    }
    // The pop-up may have stood open a while: what fell due meanwhile is
    // judged by the clock as it is now.
    FindNextAlarm();
}

void AlarmEngine::resetNextAlarm()
{
    if (m_nextAlarm) {
        m_nextAlarm->ResetAlarm();
        renew(*m_nextAlarm, -1);
    }
    FindNextAlarm();
}

void AlarmEngine::testAlarm(TAlarmSetting *alarm)
{
    if (alarm)
        alarm->ArmForTest();
    FindNextAlarm();
}

void AlarmEngine::watchFrom(TDateTime startedAt, qint64 startedElapsed)
{
    m_lastLook = startedAt;
    m_lastLookElapsed = startedElapsed;
    const TDateTime now = DateTime::Now();
    for (const AlarmListEntry &entry : m_alarms.entries()) {
        TAlarmSetting *alarm = entry.alarm;
        if (!entry.checked || !alarm || alarm->Repeating || !hasChosenDay(*alarm))
            continue;
        const TDateTime duringStart = alarm->NextDueAsOf(startedAt);
        if (duringStart < now && duringStart < alarm->NextDue)
            alarm->NextDue = duringStart;
    }
}

void AlarmEngine::setHoldSource(HoldReason reason, HoldSource *source)
{
    m_holdSources[std::size_t(reason)] = source;
}

void AlarmEngine::setIdleTimeSource(const IdleTimeSource *source)
{
    m_idleTime = source;
}

bool AlarmEngine::canTellWhenAway() const
{
    return m_idleTime && m_idleTime->isAvailable();
}

std::optional<HoldReason> AlarmEngine::activeHold() const
{
    for (const HoldReason reason : {HoldReason::ScreenLocked, HoldReason::DoNotDisturb, HoldReason::FullScreen}) {
        const bool allowed = reason == HoldReason::FullScreen ? m_options.holdWhenFullScreen()
                                                              : m_options.followDoNotDisturb();
        const HoldSource *source = m_holdSources[std::size_t(reason)];
        if (allowed && source && source->isHolding())
            return reason;
    }
    return std::nullopt;
}

bool AlarmEngine::userIsAway(const TAlarmSetting &alarm) const
{
    const int minutes = m_options.skipWhenAwayMinutes();
    if (minutes <= 0 || !alarm.Repeating || alarm.isArmedForTest() || !m_idleTime)
        return false;
    return m_idleTime->idleMSecs() >= qint64(minutes) * 60 * 1000;
}

void AlarmEngine::skipWhileAway(const Firing &firing)
{
    // The program's record of what it did not show: a user who wonders why
    // no reminder came finds the answer in its output.
    qInfo().noquote() << QStringLiteral("Skipped the alarm \"%1\" due at %2: no input for %3 minutes or more")
                             .arg(firing.alarm->Message,
                                  DateTime::toQDateTime(firing.due).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                             .arg(m_options.skipWhenAwayMinutes());
    fireSilently(*firing.alarm, firing.row);
    Q_EMIT skippedWhileAway(firing.alarm, firing.due);
}

void AlarmEngine::pauseFor(AlarmPause::Length length)
{
    m_pause.pauseFor(length);
}

void AlarmEngine::resume()
{
    m_pause.resume();
}

void AlarmEngine::forget(const TAlarmSetting *alarm)
{
    if (!alarm)
        return;
    if (m_waitingAlarms.erase(alarm) != 0) {
        m_waiting.erase(std::remove_if(m_waiting.begin(), m_waiting.end(),
                                       [alarm](const Firing &firing) { return firing.alarm == alarm; }),
                        m_waiting.end());
    }
    if (m_openedAlarm == alarm)
        m_openedAlarm = nullptr;
    if (m_nextAlarm == alarm)
        m_nextAlarm = nullptr;
}
