#include "DefaultAlarm.h"

#include "AlarmSetting.h"

std::unique_ptr<TAlarmSetting> CreateDefaultAlarm()
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->SetStartTime(DateTime::encodeTimeClamped(8, 0));
    alarm->SetEndTime(DateTime::encodeTimeClamped(17, 0));
    alarm->SetInterval(15);
    // The message is the user's own text, kept in the settings file like any
    // other: it stays as it is whatever language the program is shown in.
    alarm->Message = QStringLiteral("Time to stretch");
    alarm->Repeating = true;
    alarm->LoadPicture(DefaultPictureName());
    alarm->ResetAlarm();
    return alarm;
}

std::unique_ptr<TAlarmSetting> CreateNewAlarm()
{
    return std::make_unique<TAlarmSetting>();
}

QString DefaultPictureName()
{
    return QStringLiteral("Alarm.bmp");
}
