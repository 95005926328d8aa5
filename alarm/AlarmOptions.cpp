/*
 * Each setter passes its value, numbers first brought into range, to assign(), which stores it and
 * sends changed() only when it differs from the stored one.
 */
#include "AlarmOptions.h"

AlarmOptions::AlarmOptions(QObject *parent)
    : QObject(parent)
{
}

template <typename Value>
void AlarmOptions::assign(Value &option, Value value)
{
    // The comparison sees the bounded value: asking for 90 snooze minutes when 60 is stored sends
    // nothing.
    if (option == value)
        return;
    // Stored before the signal, so a listener reads the new value.
    option = value;
    Q_EMIT changed();
}

void AlarmOptions::setTaskbarCaptionMode(int mode)
{
    assign(m_taskbarCaptionMode, qBound(-1, mode, LastCaptionMode));
}

void AlarmOptions::setWindowCaptionMode(int mode)
{
    assign(m_windowCaptionMode, qBound(-1, mode, LastCaptionMode));
}

void AlarmOptions::setAlarmInFront(bool inFront)
{
    assign(m_alarmInFront, inFront);
}

void AlarmOptions::setAgressive(bool agressive)
{
    assign(m_agressive, agressive);
}

void AlarmOptions::setMinimizeToTray(bool toTray)
{
    assign(m_minimizeToTray, toTray);
}

void AlarmOptions::setSnoozeMinutes(int minutes)
{
    assign(m_snoozeMinutes, qBound(FewestSnoozeMinutes, minutes, MostSnoozeMinutes));
}

void AlarmOptions::setHoldWhenFullScreen(bool hold)
{
    assign(m_holdWhenFullScreen, hold);
}

void AlarmOptions::setFollowDoNotDisturb(bool follow)
{
    assign(m_followDoNotDisturb, follow);
}

void AlarmOptions::setSkipWhenAwayMinutes(int minutes)
{
    // A negative number becomes 0, which turns skipping off.
    assign(m_skipWhenAwayMinutes, qBound(0, minutes, MostAwayMinutes));
}
