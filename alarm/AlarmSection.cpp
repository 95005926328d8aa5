// One alarm as one section of the settings file ("Alarm.<n>"). Every key is
// declared once, in the table below, with its default, how its value is taken
// from the record for writing and how a value read is put back.

#include "AlarmSetting.h"

#include "DefaultAlarm.h"

#include "platform/PreferenceAccess.h"

#include <QVariant>

#include <functional>
#include <tuple>
#include <vector>

namespace {

enum class KeyType { Integer, Bool, String };

struct AlarmKey
{
    const char *name;
    KeyType type;
    // The keys are written in table order. Reading keeps the order the
    // program has always used, which differs at the end: the sound file and
    // the two switches come before the weekdays.
    int readingPosition;
    // No default (an invalid value) keeps what the record already holds.
    QVariant fallback;
    // The value written for the record, and how a value read goes back into
    // it (through the record's setters where it has them).
    std::function<QVariant(const TAlarmSetting &alarm)> stored;
    std::function<void(TAlarmSetting &alarm, const QVariant &value)> recall;
};

// Times of day are stored as hour and minute; seconds are dropped. An hour
// and minute are put back one at a time, each brought into range: only a
// hand-edited file holds one out of range, and clamping keeps that alarm, and
// every alarm after it, in the list.
TDateTime withHour(TDateTime time, int hour)
{
    return DateTime::encodeTimeClamped(hour, DateTime::decodeTime(time).minute);
}

TDateTime withMinute(TDateTime time, int minute)
{
    return DateTime::encodeTimeClamped(DateTime::decodeTime(time).hour, minute);
}

AlarmKey dayKey(const char *name, int readingPosition, quint8 bit)
{
    return {name, KeyType::Bool, readingPosition, QVariant(),
            [bit](const TAlarmSetting &alarm) { return QVariant((alarm.Days & bit) != 0); },
            [bit](TAlarmSetting &alarm, const QVariant &value) {
                alarm.SetDays(value.toBool() ? quint8(alarm.Days | bit) : quint8(alarm.Days & ~bit));
            }};
}

const std::vector<AlarmKey> &alarmKeys()
{
    // The end defaults to the start's default hour, 8, not to the default
    // alarm's 17: files depend on it.
    static const std::vector<AlarmKey> keys = {
        {"StartHour", KeyType::Integer, 0, 8,
         [](const TAlarmSetting &a) { return QVariant(DateTime::decodeTime(a.StartTime).hour); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetStartTime(withHour(a.StartTime, v.toInt())); }},
        {"StartMinute", KeyType::Integer, 1, 0,
         [](const TAlarmSetting &a) { return QVariant(DateTime::decodeTime(a.StartTime).minute); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetStartTime(withMinute(a.StartTime, v.toInt())); }},
        {"EndHour", KeyType::Integer, 2, 8,
         [](const TAlarmSetting &a) { return QVariant(DateTime::decodeTime(a.EndTime).hour); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetEndTime(withHour(a.EndTime, v.toInt())); }},
        {"EndMinute", KeyType::Integer, 3, 0,
         [](const TAlarmSetting &a) { return QVariant(DateTime::decodeTime(a.EndTime).minute); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetEndTime(withMinute(a.EndTime, v.toInt())); }},
        {"Repeating", KeyType::Bool, 4, true,
         [](const TAlarmSetting &a) { return QVariant(a.Repeating); },
         [](TAlarmSetting &a, const QVariant &v) { a.Repeating = v.toBool(); }},
        {"Interval", KeyType::Integer, 5, 15,
         [](const TAlarmSetting &a) { return QVariant(a.Interval); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetInterval(v.toInt()); }},
        {"Message", KeyType::String, 6, QStringLiteral("Alarm"),
         [](const TAlarmSetting &a) { return QVariant(a.Message); },
         [](TAlarmSetting &a, const QVariant &v) { a.Message = v.toString(); }},
        {"Dismiss", KeyType::Integer, 7, 120,
         [](const TAlarmSetting &a) { return QVariant(a.DismissSeconds); },
         [](TAlarmSetting &a, const QVariant &v) { a.DismissSeconds = v.toInt(); }},
        {"Picture", KeyType::String, 8, DefaultPictureName(),
         [](const TAlarmSetting &a) { return QVariant(a.PictureFile); },
         [](TAlarmSetting &a, const QVariant &v) { a.LoadPicture(v.toString()); }},
        {"AutoDismiss", KeyType::Bool, 9, false,
         [](const TAlarmSetting &a) { return QVariant(a.AutoDismiss); },
         [](TAlarmSetting &a, const QVariant &v) { a.SetAutoDismiss(v.toBool()); }},
        dayKey("OnMonday", 13, AlarmDays::Monday),
        dayKey("OnTuesday", 14, AlarmDays::Tuesday),
        dayKey("OnWednesday", 15, AlarmDays::Wednesday),
        dayKey("OnThursday", 16, AlarmDays::Thursday),
        dayKey("OnFriday", 17, AlarmDays::Friday),
        dayKey("OnSaturday", 18, AlarmDays::Saturday),
        dayKey("OnSunday", 19, AlarmDays::Sunday),
        {"PlaySound", KeyType::Bool, 11, false,
         [](const TAlarmSetting &a) { return QVariant(a.PlaySound); },
         [](TAlarmSetting &a, const QVariant &v) { a.PlaySound = v.toBool(); }},
        {"ShowDialog", KeyType::Bool, 12, true,
         [](const TAlarmSetting &a) { return QVariant(a.ShowDialog); },
         [](TAlarmSetting &a, const QVariant &v) { a.ShowDialog = v.toBool(); }},
        {"SoundFile", KeyType::String, 10, QString(),
         [](const TAlarmSetting &a) { return QVariant(a.SoundFile); },
         [](TAlarmSetting &a, const QVariant &v) { a.SoundFile = v.toString(); }},
    };
    return keys;
}

std::vector<const AlarmKey *> inReadingOrder()
{
    const std::vector<AlarmKey> &keys = alarmKeys();
    std::vector<const AlarmKey *> ordered(keys.size());
    for (const AlarmKey &key : keys)
        ordered.at(std::size_t(key.readingPosition)) = &key;
    return ordered;
}

void writeKey(PreferenceAccess &source, const QString &section, const AlarmKey &key, const QVariant &value)
{
    const QString name = QLatin1String(key.name);
    switch (key.type) {
    case KeyType::Integer:
        source.WriteInteger(section, name, value.toInt());
        break;
    case KeyType::Bool:
        source.WriteBool(section, name, value.toBool());
        break;
    case KeyType::String:
        source.WriteString(section, name, value.toString());
        break;
    }
}

QVariant readKey(PreferenceAccess &source, const QString &section, const AlarmKey &key, const QVariant &fallback)
{
    const QString name = QLatin1String(key.name);
    switch (key.type) {
    case KeyType::Integer:
        return source.ReadInteger(section, name, fallback.toInt());
    case KeyType::Bool:
        return source.ReadBool(section, name, fallback.toBool());
    case KeyType::String:
        break;
    }
    return source.ReadString(section, name, fallback.toString());
}

} // namespace

void TAlarmSetting::SaveToIni(PreferenceAccess &source, const QString &section) const
{
    for (const AlarmKey &key : alarmKeys())
        writeKey(source, section, key, key.stored(*this));
}

void TAlarmSetting::LoadFromIni(PreferenceAccess &source, const QString &section)
{
    static const std::vector<const AlarmKey *> readingOrder = inReadingOrder();
    for (const AlarmKey *key : readingOrder) {
        const QVariant fallback = !key->fallback.isValid() ? key->stored(*this) : key->fallback;
        key->recall(*this, readKey(source, section, *key, fallback));
    }
}

bool TAlarmSetting::IsSectionComplete(PreferenceAccess &source, const QString &section)
{
    // A value never spans lines: a line end as the default tells a missing
    // key from any value the file can hold.
    const QString missing = QStringLiteral("\n");
    for (const AlarmKey &key : alarmKeys()) {
        if (source.ReadString(section, QLatin1String(key.name), missing) == missing)
            return false;
    }
    return true;
}

void TAlarmSetting::TakeStoredSettings(const TAlarmSetting &stored)
{
    const auto schedule = [](const TAlarmSetting &alarm) {
        return std::make_tuple(alarm.Days, alarm.StartTime, alarm.EndTime, alarm.Interval, alarm.Repeating);
    };
    const bool sameSchedule = schedule(*this) == schedule(stored);
    const TDateTime nextDue = NextDue;
    const bool armedForTest = m_armedForTest;
    // Through the same table as a read from the file, so that every stored
    // key is taken and each through its setter.
    for (const AlarmKey &key : alarmKeys())
        key.recall(*this, key.stored(stored));
    if (sameSchedule) {
        NextDue = nextDue;
        m_armedForTest = armedForTest;
    }
}
