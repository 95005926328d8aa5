// The dialog's part of the settings file: its own window keys through its
// stored form, then, in section "Settings", the caption modes, the options,
// the number of alarms and one check-mark key per alarm, and one section
// "Alarm.<n>" per alarm.

#include "Settings.h"

#include "alarm/AlarmSetting.h"
#include "platform/Format.h"
#include "desktop/RadioGroup.h"
#include "prefs/KwIniForm.h"
#include "prefs/KwIniFormSource.h"

#include <QCheckBox>

#include <optional>

namespace {

const QString Section = QStringLiteral("Settings");

QString alarmSection(int n)
{
    return Format(QStringLiteral("Alarm.%d"), {n});
}

QString checkMarkKey(int n)
{
    return Format(QStringLiteral("Alarm%dOn"), {n});
}

// How many alarms to read, and whether the file holds more than that.
struct AlarmsToRead
{
    int count = 0;
    bool moreInFile = false;
};

// "AlarmCount" as written: a number, or nothing when the key is missing or
// holds no number. A read gives its default in both cases, so a second read
// with another default tells a stored 0 from no number at all.
std::optional<qint32> storedAlarmCount(PreferenceAccess &source)
{
    const QString key = QStringLiteral("AlarmCount");
    const qint32 count = source.ReadInteger(Section, key, 0);
    if (count != 0 || source.ReadInteger(Section, key, 1) == 0)
        return count;
    return std::nullopt;
}

AlarmsToRead alarmsToRead(PreferenceAccess &source, int most)
{
    AlarmsToRead result;
    if (const std::optional<qint32> stored = storedAlarmCount(source)) {
        // None for 0 or a negative count, as always.
        result.count = qBound(0, *stored, most);
        result.moreInFile = *stored > most;
        return result;
    }
    // A file whose count was lost or spoilt still has its alarms: they are
    // the sections numbered on from 1.
    while (result.count < most && source.SectionExists(alarmSection(result.count + 1)))
        ++result.count;
    result.moreInFile = result.count == most && source.SectionExists(alarmSection(most + 1));
    return result;
}

} // namespace

void TSettings::createPreferenceComponents(TKwIniPrefSource *prefSource)
{
    // The form source comes first, so the stored form links itself to it.
    Kw_IniFormSource = new TKwIniFormSource(this);
    Kw_IniFormSource->setObjectName(QStringLiteral("Kw_IniFormSource"));
    Kw_IniFormSource->setAutoLink(true);
    Kw_IniFormSource->setPrefSource(prefSource);
    Kw_IniFormSource->setAfterLoad([this](QObject *) { Kw_IniAlarmsAfterLoad(); });
    Kw_IniFormSource->setAfterSave([this](QObject *) { Kw_IniAlarmsAfterSave(); });

    Kw_IniForm = new TKwIniForm(this);
    Kw_IniForm->setObjectName(QStringLiteral("Kw_IniForm"));
    Kw_IniForm->setIniSection(Section);
    Kw_IniForm->StorePositionAndFontOnly();
}

void TSettings::Kw_IniAlarmsAfterLoad()
{
    PreferenceAccess &source = *Kw_IniFormSource;
    ApplicationCaptionRG->setItemIndex(
        source.ReadInteger(Section, QStringLiteral("ApplicationCaption"), ApplicationCaptionRG->itemIndex()));
    WindowCaptionRG->setItemIndex(
        source.ReadInteger(Section, QStringLiteral("WindowCaption"), WindowCaptionRG->itemIndex()));
    // A check box set to another state than it shows raises its click handler,
    // as a user's click would.
    CB_AlarmInFront->setChecked(source.ReadBool(Section, QStringLiteral("AlarmInFront"), true));
    CB_Agressive->setChecked(source.ReadBool(Section, QStringLiteral("AlarmAgressive"), true));
    CB_MinToTray->setChecked(source.ReadBool(Section, QStringLiteral("MinimizeToTray"), true));

    const AlarmsToRead toRead = alarmsToRead(source, MostAlarms);
    m_alarmsLeftUnread = toRead.moreInFile;
    for (int n = 1; n <= toRead.count; ++n) {
        auto alarm = std::make_unique<TAlarmSetting>();
        alarm->LoadFromIni(source, alarmSection(n));
        const int row = addAlarm(std::move(alarm), true);
        setAlarmChecked(row, source.ReadBool(Section, checkMarkKey(n), true));
    }
}

void TSettings::Kw_IniAlarmsAfterSave()
{
    PreferenceAccess &source = *Kw_IniFormSource;
    source.WriteInteger(Section, QStringLiteral("ApplicationCaption"), ApplicationCaptionRG->itemIndex());
    source.WriteInteger(Section, QStringLiteral("WindowCaption"), WindowCaptionRG->itemIndex());
    source.WriteBool(Section, QStringLiteral("AlarmInFront"), CB_AlarmInFront->isChecked());
    source.WriteBool(Section, QStringLiteral("AlarmAgressive"), CB_Agressive->isChecked());
    source.WriteBool(Section, QStringLiteral("MinimizeToTray"), CB_MinToTray->isChecked());

    // Sections left from a longer list stay in the file; they are never read,
    // since reading stops at the count. The list never holds more than
    // MostAlarms, so the sections of alarms that were left unread for that
    // limit are never written over either.
    const int count = alarmCount();
    source.WriteInteger(Section, QStringLiteral("AlarmCount"), count);
    for (int row = 0; row < count; ++row) {
        const int n = row + 1;
        alarmAt(row)->SaveToIni(source, alarmSection(n));
        source.WriteBool(Section, checkMarkKey(n), isAlarmChecked(row));
    }
}
