#pragma once

#include "alarm/AlarmSetting.h"

#include <QStringList>
#include <QTime>

#include <memory>

// An alarm by a short description, scheduled from the test clock's now:
// "once 10:00", "every 15 from 8 to 17" or "every 20 all day", then any of
// "sound" (its sound only), "silent" (neither sound nor pop-up) and
// "dayless" (no day chosen). Otherwise it fires every day, with its pop-up.
// Its message is the description.
inline std::unique_ptr<TAlarmSetting> makeTestAlarm(const QString &description)
{
    const QStringList words = description.split(QLatin1Char(' '));
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetDays(words.contains(QLatin1String("dayless")) ? 0 : AlarmDays::All);
    if (words[0] == QLatin1String("once")) {
        const QTime start = QTime::fromString(words[1], QStringLiteral("H:mm"));
        alarm->SetStartTime(DateTime::encodeTimeClamped(start.hour(), start.minute()));
    } else {
        alarm->Repeating = true;
        alarm->SetInterval(words[1].toInt());
        if (words[2] == QLatin1String("from")) {
            alarm->SetStartTime(DateTime::encodeTimeClamped(words[3].toInt(), 0));
            alarm->SetEndTime(DateTime::encodeTimeClamped(words[5].toInt(), 0));
        } else {
            alarm->SetEndTime(DateTime::encodeTimeClamped(23, 59, 59));
        }
    }
    alarm->PlaySound = words.contains(QLatin1String("sound"));
    alarm->ShowDialog = !alarm->PlaySound && !words.contains(QLatin1String("silent"));
    alarm->Message = description;
    alarm->ResetAlarm();
    return alarm;
}
