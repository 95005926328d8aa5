#include "AlarmSetting.h"

#include "platform/DataFiles.h"
#include "platform/DateTimeFormat.h"
#include "platform/Format.h"
#include "platform/MessageBox.h"
#include "platform/PreferenceAccess.h"

#include <array>

namespace {

// Fixed English names, whatever the system's language: the description is
// the alarm list's sort key.
const std::array<const char *, 7> DayNames = {"Sunday", "Monday",   "Tuesday", "Wednesday",
                                              "Thursday", "Friday", "Saturday"};

// The weekday keys of an alarm's section, in the order they are read and
// written, with the bit each one stands for.
struct DayKey
{
    const char *key;
    quint8 bit;
};
const std::array<DayKey, 7> DayKeys = {{{"OnMonday", AlarmDays::Monday},
                                        {"OnTuesday", AlarmDays::Tuesday},
                                        {"OnWednesday", AlarmDays::Wednesday},
                                        {"OnThursday", AlarmDays::Thursday},
                                        {"OnFriday", AlarmDays::Friday},
                                        {"OnSaturday", AlarmDays::Saturday},
                                        {"OnSunday", AlarmDays::Sunday}}};

QString dayList(quint8 days)
{
    int count = 0;
    for (int bit = 0; bit < 7; ++bit)
        count += (days >> bit) & 1;
    if (count == 0)
        return QStringLiteral("<never>");

    QString list;
    for (int bit = 0; bit < 7; ++bit) {
        if (!((days >> bit) & 1))
            continue;
        const QString name = QString::fromLatin1(DayNames[bit]);
        if (count >= 5) {
            list += name.left(1);
        } else {
            if (!list.isEmpty())
                list += QStringLiteral(", ");
            list += count <= 2 ? name : name.left(3);
        }
    }
    return list;
}

} // namespace

TAlarmSetting::TAlarmSetting() = default;
TAlarmSetting::~TAlarmSetting() = default;

void TAlarmSetting::LoadPicture(const QString &name)
{
    if (name == PictureFile)
        return;
    PictureFile = name;
    // Load into a new image first: a failed load keeps the picture we had.
    QImage loaded;
    if (name.isEmpty() || !loaded.load(DataFiles::resolve(name)) || loaded.isNull()) {
        MessageBox::showError(QStringLiteral("I had problems loading the picture ") + name);
        return;
    }
    Bitmap = loaded;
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
    const QString timePattern = QStringLiteral("h:nnam/pm");
    if (Repeating) {
        return Format(QStringLiteral("From %s to %s on %s, \"%s\" every %d minutes"),
                      {FormatDateTime(timePattern, StartTime), FormatDateTime(timePattern, EndTime),
                       dayList(Days), Message, Interval});
    }
    return Format(QStringLiteral("At %s on %s"),
                  {FormatDateTime(timePattern, NextDue),
                   FormatDateTime(QStringLiteral("dd mmm yyyy"), NextDue)});
}

void TAlarmSetting::SaveToIni(PreferenceAccess &source, const QString &section) const
{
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
        source.WriteBool(section, QString::fromLatin1(day.key), (Days & day.bit) != 0);
    source.WriteBool(section, QStringLiteral("PlaySound"), PlaySound);
    source.WriteBool(section, QStringLiteral("ShowDialog"), ShowDialog);
    source.WriteString(section, QStringLiteral("SoundFile"), SoundFile);
}

void TAlarmSetting::LoadFromIni(PreferenceAccess &source, const QString &section)
{
    // Only a hand-edited file holds an hour or minute out of range; bringing it
    // into range keeps the alarm (and every alarm after it) in the list.
    const int startHour = source.ReadInteger(section, QStringLiteral("StartHour"), 8);
    const int startMinute = source.ReadInteger(section, QStringLiteral("StartMinute"), 0);
    SetStartTime(DateTime::encodeTimeClamped(startHour, startMinute));
    const int endHour = source.ReadInteger(section, QStringLiteral("EndHour"), 8);
    const int endMinute = source.ReadInteger(section, QStringLiteral("EndMinute"), 0);
    SetEndTime(DateTime::encodeTimeClamped(endHour, endMinute));
    Repeating = source.ReadBool(section, QStringLiteral("Repeating"), true);
    SetInterval(source.ReadInteger(section, QStringLiteral("Interval"), 15));
    Message = source.ReadString(section, QStringLiteral("Message"), QStringLiteral("Alarm"));
    DismissSeconds = source.ReadInteger(section, QStringLiteral("Dismiss"), 120);
    LoadPicture(source.ReadString(section, QStringLiteral("Picture"), QStringLiteral("Alarm.bmp")));
    SetAutoDismiss(source.ReadBool(section, QStringLiteral("AutoDismiss"), false));
    SoundFile = source.ReadString(section, QStringLiteral("SoundFile"), QString());
    PlaySound = source.ReadBool(section, QStringLiteral("PlaySound"), false);
    ShowDialog = source.ReadBool(section, QStringLiteral("ShowDialog"), true);
    for (const DayKey &day : DayKeys) {
        const bool on = source.ReadBool(section, QString::fromLatin1(day.key), (Days & day.bit) != 0);
        SetDays(on ? (Days | day.bit) : (Days & ~day.bit));
    }
}
