#pragma once

#include "platform/DateTime.h"

#include <QImage>
#include <QString>

class PreferenceAccess;

// Weekday bits of TAlarmSetting::Days: bit (weekday - 1), weekday 1 = Sunday.
namespace AlarmDays {
constexpr quint8 Sunday = 1u << 0;
constexpr quint8 Monday = 1u << 1;
constexpr quint8 Tuesday = 1u << 2;
constexpr quint8 Wednesday = 1u << 3;
constexpr quint8 Thursday = 1u << 4;
constexpr quint8 Friday = 1u << 5;
constexpr quint8 Saturday = 1u << 6;
constexpr quint8 MondayToFriday = 62;
constexpr quint8 All = 127;
} // namespace AlarmDays

// One alarm: when it fires, what it does when it fires, and when it is due next.
//
// Message, SoundFile, DismissSeconds, Repeating, ShowDialog, PlaySound and
// NextDue are plain fields; assigning them recomputes nothing. StartTime,
// EndTime, Interval and Days change only through their setters, which
// recompute NextDue on every call; PictureFile and Bitmap through LoadPicture.
//
// LoadPicture only makes sure the file is there and starts as a picture; it is
// decoded the first time it is asked for (picture()), so that a list of
// thousands of alarms, each naming a picture of its own, costs no time and
// no memory at start for pictures that may never be shown.
class TAlarmSetting
{
public:
    TAlarmSetting();
    ~TAlarmSetting();
    Q_DISABLE_COPY_MOVE(TAlarmSetting)

    TDateTime NextDue = 0;    // 0 until first computed
    quint8 Days = AlarmDays::MondayToFriday;  // bit 7 always clear
    TDateTime StartTime = 0;  // time of day only
    TDateTime EndTime = 0;    // time of day only; before StartTime: window across midnight
    qint32 Interval = 0;      // minutes, 1..600 once set through SetInterval
    QString Message;
    qint32 DismissSeconds = 0;
    // Decoded from PictureFile by picture(), which may fill it in on a const
    // record; shared by the alarms naming one file.
    mutable QImage Bitmap;
    QString PictureFile;      // exactly as supplied
    QString SoundFile;
    bool AutoDismiss = false;
    bool Repeating = false;
    bool ShowDialog = false;
    bool PlaySound = false;

    void LoadPicture(const QString &name);
    // The picture to show: Bitmap, decoded from PictureFile first if
    // LoadPicture has named a new file since. A file that gives no picture
    // leaves the one there was, and says so on standard error.
    const QImage &picture() const;
    void SetInterval(qint32 minutes);
    void SetStartTime(TDateTime time);
    void SetEndTime(TDateTime time);
    void SetDays(quint8 days);
    void SetAutoDismiss(bool flag);

    QString Describe() const;
    // The description as a list shows it at `now`: a one-time alarm whose
    // recorded next firing has passed (an unchecked alarm is not moved on, a
    // new one has none yet) names the firing that comes next after `now`
    // instead, never a day already past. A repeating alarm's names no date.
    QString DescribeAsOf(TDateTime now) const;
    // The moment DescribeAsOf names at `now`, or nothing (-1) for a
    // repeating alarm.
    TDateTime DescribedDueAsOf(TDateTime now) const;

    void ComputeNextDue();
    // The next firing ComputeNextDue would have given at that moment; the
    // alarm is left as it is.
    TDateTime NextDueAsOf(TDateTime moment) const;
    void ResetAlarm();
    bool IsDue() const;
    // Whether it is due at that moment: the tick asks this and chooses the
    // next alarm with one reading of the clock.
    bool IsDue(TDateTime now) const;

    // Makes the alarm fall due half a second from now, as the preferences'
    // Test does, whatever its days: a user testing an alarm with no day
    // chosen expects to see and hear it. The next recomputation of NextDue
    // (after the firing, or any change of the schedule) ends the test.
    void ArmForTest();
    bool isArmedForTest() const { return m_armedForTest; }

    // Snooze: one extra firing of the alarm, a few minutes after its pop-up
    // was closed by Snooze, which leaves the regular schedule as it was. It
    // lives in memory only, like NextDue, so a restart forgets it.
    bool isSnoozed() const { return m_snoozedUntil != 0; }
    TDateTime snoozedUntil() const { return m_snoozedUntil; }
    // The moment the alarm fires next: its snoozed firing or its regular one,
    // whichever comes first. What the clock counts down to.
    TDateTime dueAt() const;
    // Whether the firing that is due (or next) is the snoozed one.
    bool isSnoozedFiringNext() const;
    // The firing IsDue announced is over: its pop-up closed, or a pause
    // silenced it. A snoozed firing only ends the snooze; a regular firing
    // schedules the next one (ResetAlarm) and drops a snooze still pending,
    // since the alarm has just reminded the user anyway.
    void FiringDone();
    // The pop-up was closed by Snooze: the firing is over (FiringDone) and
    // the alarm fires once more that many minutes from now.
    void Snooze(int minutes);
    // Forgets a pending snooze; the regular schedule stays as it is.
    void CancelSnooze() { m_snoozedUntil = 0; }

    // One alarm as one section of the settings file; its keys are declared
    // in AlarmSection.cpp.
    void SaveToIni(PreferenceAccess &source, const QString &section) const;
    void LoadFromIni(PreferenceAccess &source, const QString &section);
    // Whether the section holds every key SaveToIni writes. A section the
    // program wrote always does; one cut short by a writer that has not
    // finished does not (a hand-written one may leave keys out, too).
    static bool IsSectionComplete(PreferenceAccess &source, const QString &section);
    // Takes over what the settings file keeps of `stored`, which is this
    // alarm as another program has since changed it. With its schedule as
    // it was, the alarm keeps its place in time (its next firing, a firing
    // that waits, a snooze); with a new schedule it fires next when `stored`
    // would, and a pending snooze stays.
    void TakeStoredSettings(const TAlarmSetting &stored);

private:
    mutable bool m_pictureToDecode = false;  // m_picturePath is a file not decoded yet
    QString m_picturePath;                   // PictureFile's file, found when it was named
    bool m_armedForTest = false;
    TDateTime m_snoozedUntil = 0;  // 0: no snooze pending
};
