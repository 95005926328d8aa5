#include "AlarmSetting.h"

#include "NextAlarm.h"
#include "PictureStore.h"

#include "platform/DateTimeFormat.h"
#include "platform/Format.h"
#include "platform/PreferenceAccess.h"

#include <array>

namespace {

// Fixed English names: the description reads the same whatever the locale.
const std::array<const char *, 7> DayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
};

const QString TimePattern = QStringLiteral("h:nnam/pm");

// The weekday keys of an alarm's section, in the order they are written and
// read, with the bit each one stands for.
struct DayKey
{
    const char *key;
    quint8 bit;
};
const std::array<DayKey, 7> DayKeys = {{
    {"OnMonday", AlarmDays::Monday},
    {"OnTuesday", AlarmDays::Tuesday},
    {"OnWednesday", AlarmDays::Wednesday},
    {"OnThursday", AlarmDays::Thursday},
    {"OnFriday", AlarmDays::Friday},
    {"OnSaturday", AlarmDays::Saturday},
    {"OnSunday", AlarmDays::Sunday},
}};

} // namespace

TAlarmSetting::TAlarmSetting() = default;

TAlarmSetting::~TAlarmSetting() = default;

void TAlarmSetting::LoadPicture(const QString &name)
{
    if (name == PictureFile)
        return;
    PictureFile = name;

    // A failed load keeps the picture we had; the store tells the user.
    const PictureStore::Result picture = PictureStore::instance().load(name);
    if (picture.loaded())
        Bitmap = picture.picture;
}

void TAlarmSetting::SetInterval(qint32 minutes)
{
    Interval = qBound(1, minutes, 600);
    ComputeNextDue();
}

void TAlarmSetting::SetStartTime(TDateTime time)
{
    StartTime = time;
    ComputeNextDue();
}

void TAlarmSetting::SetEndTime(TDateTime time)
{
    EndTime = time;
    ComputeNextDue();
}

void TAlarmSetting::SetDays(quint8 days)
{
    Days = days & AlarmDays::All;
    ComputeNextDue();
}

void TAlarmSetting::SetAutoDismiss(bool flag)
{
    AutoDismiss = flag;
}

QString TAlarmSetting::Describe() const
{
    if (!Repeating) {
        return Format(QStringLiteral("At %s on %s"),
                      {FormatDateTime(TimePattern, NextDue),
                       FormatDateTime(QStringLiteral("dd mmm yyyy"), NextDue)});
    }

    int count = 0;
    for (int bit = 0; bit < 7; ++bit)
        count += (Days >> bit) & 1;

    QString dayList;
    if (count == 0) {
        dayList = QStringLiteral("<never>");
    } else {
        QString separator;
        for (int bit = 0; bit < 7; ++bit) {
            if (!((Days >> bit) & 1))
                continue;
            const QString name = QLatin1String(DayNames[std::size_t(bit)]);
            if (count <= 2)
                dayList += separator + name;
            else if (count <= 4)
                dayList += separator + name.left(3);
            else
                dayList += name.left(1);
            separator = QStringLiteral(", ");
        }
    }

    return Format(QStringLiteral("From %s to %s on %s, \"%s\" every %d minutes"),
                  {FormatDateTime(TimePattern, StartTime), FormatDateTime(TimePattern, EndTime),
                   dayList, Message, Interval});
}

void TAlarmSetting::SaveToIni(PreferenceAccess &source, const QString &section) const
{
    // Times of day are stored as hour and minute; seconds are dropped.
    const DateTime::TimeParts start = DateTime::decodeTime(StartTime);
    source.WriteInteger(section, QStringLiteral("StartHour"), start.hour);
    source.WriteInteger(section, QStringLiteral("StartMinute"), start.minute);
    const DateTime::TimeParts end = DateTime::decodeTime(EndTime);
    source.WriteInteger(section, QStringLiteral("EndHour"), end.hour);
    source.WriteInteger(section, QStringLiteral("EndMinute"), end.minute);
    source.WriteBool(section, QStringLiteral("Repeating"), Repeating);
    source.WriteInteger(section, QStringLiteral("Interval"), Interval);
    source.WriteString(section, QStringLiteral("Message"), Message);
    source.WriteInteger(section, QStringLiteral("Dismiss"), DismissSeconds);
    source.WriteString(section, QStringLiteral("Picture"), PictureFile);
    source.WriteBool(section, QStringLiteral("AutoDismiss"), AutoDismiss);
    for (const DayKey &day : DayKeys)
        source.WriteBool(section, QLatin1String(day.key), (Days & day.bit) != 0);
    source.WriteBool(section, QStringLiteral("PlaySound"), PlaySound);
    source.WriteBool(section, QStringLiteral("ShowDialog"), ShowDialog);
    source.WriteString(section, QStringLiteral("SoundFile"), SoundFile);
}

void TAlarmSetting::LoadFromIni(PreferenceAccess &source, const QString &section)
{
    // Only a hand-edited file holds an hour or minute out of range; bringing it
    // into range keeps the alarm, and every alarm after it, in the list.
    const int startHour = source.ReadInteger(section, QStringLiteral("StartHour"), 8);
    const int startMinute = source.ReadInteger(section, QStringLiteral("StartMinute"), 0);
    SetStartTime(DateTime::encodeTimeClamped(startHour, startMinute));
    // The end defaults to the start's default hour, 8, not to the default
    // alarm's 17: files depend on it.
    const int endHour = source.ReadInteger(section, QStringLiteral("EndHour"), 8);
    const int endMinute = source.ReadInteger(section, QStringLiteral("EndMinute"), 0);
    SetEndTime(DateTime::encodeTimeClamped(endHour, endMinute));
    Repeating = source.ReadBool(section, QStringLiteral("Repeating"), true);
    SetInterval(source.ReadInteger(section, QStringLiteral("Interval"), 15));
    Message = source.ReadString(section, QStringLiteral("Message"), QStringLiteral("Alarm"));
    DismissSeconds = source.ReadInteger(section, QStringLiteral("Dismiss"), 120);
    LoadPicture(source.ReadString(section, QStringLiteral("Picture"), DefaultPictureName()));
    SetAutoDismiss(source.ReadBool(section, QStringLiteral("AutoDismiss"), false));
    SoundFile = source.ReadString(section, QStringLiteral("SoundFile"), QString());
    PlaySound = source.ReadBool(section, QStringLiteral("PlaySound"), false);
    ShowDialog = source.ReadBool(section, QStringLiteral("ShowDialog"), true);
    // A missing weekday key keeps the bit the record already has.
    for (const DayKey &day : DayKeys) {
        const bool on = source.ReadBool(section, QLatin1String(day.key), (Days & day.bit) != 0);
        SetDays(on ? quint8(Days | day.bit) : quint8(Days & ~day.bit));
    }
}
