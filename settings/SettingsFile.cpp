// The dialog's part of the settings file: its own window keys through its
// stored form, then, in section "Settings", the caption modes, the options,
// the number of alarms and one check-mark key per alarm, and one section
// "Alarm.<n>" per alarm.

#include "Settings.h"

#include "AlarmListBox.h"
#include "AlarmListPage.h"

#include "alarm/AlarmList.h"
#include "alarm/AlarmOptions.h"
#include "alarm/AlarmSetting.h"
#include "platform/Format.h"
#include "prefs/KwIniForm.h"
#include "prefs/KwIniFormSource.h"

#include <QCryptographicHash>
#include <QHash>
#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

const QString Section = QStringLiteral("Settings");
// The number of alarms, written after the options.
const QString AlarmCountKey = QStringLiteral("AlarmCount");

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
    const qint32 count = source.ReadInteger(Section, AlarmCountKey, 0);
    if (count != 0 || source.ReadInteger(Section, AlarmCountKey, 1) == 0)
        return count;
    return std::nullopt;
}

// The n of a section named "Alarm.<n>" (spelt as the program writes it), or
// 0 for any other section.
int alarmSectionNumber(const QString &name)
{
    const QLatin1String prefix("Alarm.");
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return 0;
    const QStringView number = QStringView(name).sliced(prefix.size());
    const bool spelt = !number.isEmpty() && number.front() != QLatin1Char('0')
                       && std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
    bool isNumber = false;
    const int n = spelt ? number.toInt(&isNumber) : 0;
    return isNumber ? n : 0;
}

// The highest n of the file's sections named "Alarm.<n>", or 0.
int lastAlarmSection(PreferenceAccess &source)
{
    int last = 0;
    for (const QString &name : source.ReadSections())
        last = qMax(last, alarmSectionNumber(name));
    return last;
}

AlarmsToRead alarmsToRead(PreferenceAccess &source, int most)
{
    AlarmsToRead result;
    const std::optional<qint32> stored = storedAlarmCount(source);
    // A negative count is a spoilt one, read as if it were missing; 0 means
    // no alarms.
    if (stored && *stored >= 0) {
        if (*stored <= most) {
            // Sections missing below the count read as new alarms.
            result.count = *stored;
            return result;
        }
        // A count beyond what the program keeps reads no further than the
        // alarms the file holds: a spoilt count must not bring thousands of
        // empty alarms for the user to remove.
        const int last = lastAlarmSection(source);
        result.count = qMin(last, most);
        result.moreInFile = last > most;
        return result;
    }
    // A file whose count was lost or spoilt still has its alarms: they are
    // the sections numbered on from 1.
    while (result.count < most && source.SectionExists(alarmSection(result.count + 1)))
        ++result.count;
    result.moreInFile = result.count == most && source.SectionExists(alarmSection(most + 1));
    return result;
}

// The options of section "Settings", in the order the file keeps them. Each
// is read with its default when the file has no value.
struct StoredOption
{
    enum Kind { Number, YesNo };

    const char *key;
    Kind kind;
    int defaultValue;
    int (*value)(const AlarmOptions &options);
    void (*setValue)(AlarmOptions &options, int value);
    // An option added later is written only once it matters: when it differs
    // from its default or the file already holds it. A user who never
    // touches it keeps the file the program always wrote.
    bool writtenWhenDefault = true;
};

const StoredOption StoredOptions[] = {
    {"ApplicationCaption", StoredOption::Number, AlarmOptions::TaskbarCaptionModeAtStart,
     [](const AlarmOptions &options) { return options.taskbarCaptionMode(); },
     [](AlarmOptions &options, int mode) { options.setTaskbarCaptionMode(mode); }},
    {"WindowCaption", StoredOption::Number, AlarmOptions::WindowCaptionModeAtStart,
     [](const AlarmOptions &options) { return options.windowCaptionMode(); },
     [](AlarmOptions &options, int mode) { options.setWindowCaptionMode(mode); }},
    {"AlarmInFront", StoredOption::YesNo, true,
     [](const AlarmOptions &options) { return int(options.alarmInFront()); },
     [](AlarmOptions &options, int inFront) { options.setAlarmInFront(inFront); }},
    {"AlarmAgressive", StoredOption::YesNo, true,
     [](const AlarmOptions &options) { return int(options.agressive()); },
     [](AlarmOptions &options, int agressive) { options.setAgressive(agressive); }},
    {"MinimizeToTray", StoredOption::YesNo, true,
     [](const AlarmOptions &options) { return int(options.minimizeToTray()); },
     [](AlarmOptions &options, int toTray) { options.setMinimizeToTray(toTray); }},
    // The options bring a stored value into its range.
    {"SnoozeMinutes", StoredOption::Number, AlarmOptions::SnoozeMinutesAtStart,
     [](const AlarmOptions &options) { return options.snoozeMinutes(); },
     [](AlarmOptions &options, int minutes) { options.setSnoozeMinutes(minutes); }, false},
    {"HoldWhenFullScreen", StoredOption::YesNo, true,
     [](const AlarmOptions &options) { return int(options.holdWhenFullScreen()); },
     [](AlarmOptions &options, int hold) { options.setHoldWhenFullScreen(hold); }, false},
    {"FollowDoNotDisturb", StoredOption::YesNo, true,
     [](const AlarmOptions &options) { return int(options.followDoNotDisturb()); },
     [](AlarmOptions &options, int follow) { options.setFollowDoNotDisturb(follow); }, false},
    // 0 is off.
    {"SkipWhenAwayMinutes", StoredOption::Number, 0,
     [](const AlarmOptions &options) { return options.skipWhenAwayMinutes(); },
     [](AlarmOptions &options, int minutes) { options.setSkipWhenAwayMinutes(minutes); }, false},
};

void readOption(PreferenceAccess &source, const StoredOption &option, AlarmOptions &options)
{
    const QString key = QLatin1String(option.key);
    if (option.kind == StoredOption::YesNo)
        option.setValue(options, source.ReadBool(Section, key, option.defaultValue != 0));
    else
        option.setValue(options, source.ReadInteger(Section, key, option.defaultValue));
}

void writeOption(PreferenceAccess &source, const StoredOption &option, const AlarmOptions &options)
{
    const QString key = QLatin1String(option.key);
    if (!option.writtenWhenDefault && option.value(options) == option.defaultValue
        && source.ReadString(Section, key, QString()).isEmpty()) {
        return;
    }
    if (option.kind == StoredOption::YesNo)
        source.WriteBool(Section, key, option.value(options) != 0);
    else
        source.WriteInteger(Section, key, option.value(options));
}

// An alarm as the file keeps it: its keys and values as written, and its
// check mark. Two alarms that read alike are alike to the user. Kept as a
// digest of that text: a copy of ten thousand alarms' texts would cost
// megabytes for a change another program may never make.
class AlarmText final : public PreferenceAccess
{
public:
    static QByteArray of(const TAlarmSetting &alarm, bool checked)
    {
        AlarmText text;
        alarm.SaveToIni(text, QString());
        text.m_text += checked ? QStringLiteral("On=1") : QStringLiteral("On=0");
        return QCryptographicHash::hash(text.m_text.toUtf8(), QCryptographicHash::Sha256);
    }

    void WriteBool(const QString &, const QString &key, bool value) override { put(key, QString::number(int(value))); }
    void WriteInteger(const QString &, const QString &key, qint32 value) override { put(key, QString::number(value)); }
    void WriteString(const QString &, const QString &key, const QString &value) override { put(key, value); }
    bool ReadBool(const QString &, const QString &, bool fallback) override { return fallback; }
    qint32 ReadInteger(const QString &, const QString &, qint32 fallback) override { return fallback; }
    QString ReadString(const QString &, const QString &, const QString &fallback) override { return fallback; }
    bool SectionExists(const QString &) override { return false; }
    QStringList ReadSections() override { return {}; }

private:
    void put(const QString &key, const QString &value)
    {
        m_text += key + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    QString m_text;
};

using TextCounts = QHash<QByteArray, int>;

TextCounts countsOf(const std::vector<QByteArray> &texts)
{
    TextCounts counts;
    for (const QByteArray &text : texts)
        ++counts[text];
    return counts;
}

// What `from` holds more of than `than`.
TextCounts beyond(const TextCounts &from, const TextCounts &than)
{
    TextCounts more;
    for (auto it = from.cbegin(); it != from.cend(); ++it) {
        if (const int extra = it.value() - than.value(it.key()); extra > 0)
            more.insert(it.key(), extra);
    }
    return more;
}

// Whether the file's last section, where it is one of the alarms read,
// holds every key of an alarm.
bool endsComplete(PreferenceAccess &source)
{
    const QStringList sections = source.ReadSections();
    if (sections.isEmpty())
        return true;
    const int last = alarmSectionNumber(sections.last());
    const std::optional<qint32> count = storedAlarmCount(source);
    return last < 1 || (count && last > *count) || TAlarmSetting::IsSectionComplete(source, sections.last());
}

// The alarms another program changed in their place in the file: where the
// file's list differs from the one it held before only in a stretch of the
// same length on both sides (alarms edited, none added or removed), the
// alarm at each place of that stretch before is the one at the same place
// now. Pairs of (place before, place now).
std::vector<std::pair<std::size_t, std::size_t>> changedInPlace(const std::vector<QByteArray> &before,
                                                                const std::vector<QByteArray> &now)
{
    std::size_t first = 0;
    while (first < before.size() && first < now.size() && before[first] == now[first])
        ++first;
    std::size_t endBefore = before.size();
    std::size_t endNow = now.size();
    while (endBefore > first && endNow > first && before[endBefore - 1] == now[endNow - 1]) {
        --endBefore;
        --endNow;
    }
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    if (endBefore - first == endNow - first) {
        for (std::size_t place = first; place < endBefore; ++place)
            pairs.emplace_back(place, place);
    }
    return pairs;
}

} // namespace

void TSettings::createPreferenceComponents(TKwIniPrefSource *prefSource)
{
    // The form source comes first, so the stored form links itself to it.
    m_formSource = new TKwIniFormSource(this);
    m_formSource->setObjectName(QStringLiteral("Kw_IniFormSource"));
    m_formSource->setAutoLink(true);
    m_formSource->setPrefSource(prefSource);
    m_formSource->setAfterLoad([this](QObject *) { Kw_IniAlarmsAfterLoad(); });
    m_formSource->setAfterSave([this](QObject *) { Kw_IniAlarmsAfterSave(); });

    m_storedForm = new TKwIniForm(this);
    m_storedForm->setObjectName(QStringLiteral("Kw_IniForm"));
    m_storedForm->setIniSection(Section);
    m_storedForm->StorePositionAndFontOnly();
}

void TSettings::Kw_IniAlarmsAfterLoad()
{
    PreferenceAccess &source = *m_formSource;
    for (const StoredOption &option : StoredOptions)
        readOption(source, option, m_options);

    const AlarmsToRead toRead = alarmsToRead(source, MostAlarms);
    m_alarmsLeftUnread = toRead.moreInFile;
    std::vector<AlarmList::NewAlarm> alarms;
    alarms.reserve(std::size_t(toRead.count));
    std::vector<QByteArray> asLoaded;
    asLoaded.reserve(std::size_t(toRead.count));
    for (int n = 1; n <= toRead.count; ++n) {
        auto alarm = std::make_unique<TAlarmSetting>();
        alarm->LoadFromIni(source, alarmSection(n));
        const bool checked = source.ReadBool(Section, checkMarkKey(n), true);
        asLoaded.push_back(AlarmText::of(*alarm, checked));
        alarms.push_back({std::move(alarm), checked});
    }
    m_alarms.addMany(std::move(alarms));
    m_alarmsAsLoaded = std::move(asLoaded);
}

void TSettings::Kw_IniAlarmsAfterSave()
{
    PreferenceAccess &source = *m_formSource;
    for (const StoredOption &option : StoredOptions)
        writeOption(source, option, m_options);

    // Sections left from a longer list stay in the file; they are never read,
    // since reading stops at the count. The list never holds more than
    // MostAlarms, so the sections of alarms that were left unread for that
    // limit are never written over either. An alarm being added is not saved
    // before the user saves it: a save while the editor is open leaves it out.
    const int count = m_alarms.count() - (m_alarms.rowOf(m_newAlarm) >= 0 ? 1 : 0);
    source.WriteInteger(Section, AlarmCountKey, count);
    int n = 0;
    for (int row = 0; row < m_alarms.count(); ++row) {
        const TAlarmSetting *alarm = m_alarms.alarmAt(row);
        if (alarm == m_newAlarm)
            continue;
        ++n;
        alarm->SaveToIni(source, alarmSection(n));
        source.WriteBool(Section, checkMarkKey(n), m_alarms.isChecked(row));
    }
}

TSettings::FileState TSettings::stateInMemory(bool withAlarms) const
{
    FileState state;
    for (const StoredOption &option : StoredOptions)
        state.options.push_back(option.value(m_options));
    for (int row = 0; withAlarms && row < m_alarms.count(); ++row) {
        if (m_alarms.alarmAt(row) != m_newAlarm)
            state.alarms.push_back(AlarmText::of(*m_alarms.alarmAt(row), m_alarms.isChecked(row)));
    }
    return state;
}

TSettings::FileState TSettings::stateInFile(PreferenceAccess &source,
                                            std::vector<std::unique_ptr<TAlarmSetting>> &alarms,
                                            std::vector<bool> &checked)
{
    FileState state;
    AlarmOptions options;
    for (const StoredOption &option : StoredOptions) {
        readOption(source, option, options);
        state.options.push_back(option.value(options));
    }
    const AlarmsToRead toRead = alarmsToRead(source, MostAlarms);
    for (int n = 1; n <= toRead.count; ++n) {
        auto alarm = std::make_unique<TAlarmSetting>();
        alarm->LoadFromIni(source, alarmSection(n));
        checked.push_back(source.ReadBool(Section, checkMarkKey(n), true));
        state.alarms.push_back(AlarmText::of(*alarm, checked.back()));
        alarms.push_back(std::move(alarm));
    }
    state.window = m_storedForm->StoredText(source);
    state.completeEnd = endsComplete(source);
    state.reading = judge(source, state);
    return state;
}

TSettings::FileReading TSettings::judge(PreferenceAccess &source, const FileState &inFile) const
{
    // Nothing the program writes: an empty file, or bytes of another kind.
    if (!source.SectionExists(Section) && lastAlarmSection(source) == 0)
        return FileReading::NotSettings;

    // A file the program wrote names its number of alarms and holds a
    // section for each. One that was read before and now holds fewer alarms
    // lost them, or has not got them yet.
    const std::optional<qint32> count = storedAlarmCount(source);
    if (!count || *count < 0)
        return FileReading::InDoubt;
    const int counted = qMin(*count, MostAlarms);
    for (int n = 1; n <= counted; ++n) {
        if (!source.SectionExists(alarmSection(n)))
            return FileReading::InDoubt;
    }
    if (m_synced && inFile.alarms.size() < m_synced->alarms.size())
        return FileReading::InDoubt;

    // A file cut short ends in the middle of the section it ends with.
    if (m_synced && m_synced->completeEnd && !inFile.completeEnd)
        return FileReading::InDoubt;
    return FileReading::Whole;
}

void TSettings::rememberFileState()
{
    // Just read, the file holds the alarms in its own order; just written,
    // in the list's.
    FileState state = stateInMemory(!m_alarmsAsLoaded);
    if (m_alarmsAsLoaded) {
        state.alarms = std::move(*m_alarmsAsLoaded);
        m_alarmsAsLoaded.reset();
    }
    if (TKwIniPrefSource *source = m_formSource->PrefSource()) {
        state.window = m_storedForm->StoredText(*source);
        state.completeEnd = endsComplete(*source);
    }
    m_synced = std::move(state);
}

TSettings::FileReading TSettings::reloadFromFile(bool takeInDoubt)
{
    TKwIniPrefSource *source = m_formSource->PrefSource();
    if (!source || !m_synced)
        return FileReading::Whole;
    std::vector<std::unique_ptr<TAlarmSetting>> fileAlarms;
    std::vector<bool> fileChecks;
    m_gatheringPictureProblems = true;
    const FileState inFile = stateInFile(*source, fileAlarms, fileChecks);
    m_gatheringPictureProblems = false;
    // A file caught while another program writes it would take the user's
    // alarms away: it waits until it has stayed as it is, and what is no
    // settings file is never taken.
    if (inFile.reading == FileReading::NotSettings || (inFile.reading == FileReading::InDoubt && !takeInDoubt)) {
        m_picturesNotLoaded.clear();
        return inFile.reading;
    }
    const FileState ours = stateInMemory();
    const FileState &synced = *m_synced;

    // An option the user changed since the last save keeps the user's value;
    // any other takes the file's.
    {
        QScopedValueRollback<bool> reloading(m_reloading, true);
        for (std::size_t i = 0; i < std::size(StoredOptions); ++i) {
            const bool changedByUser = ours.options[i] != synced.options[i];
            StoredOptions[i].setValue(m_options, changedByUser ? ours.options[i] : inFile.options[i]);
        }
    }

    // The alarms are the file's, without those the user removed since the
    // last save and with those the user added: an alarm edited is one
    // removed and one added, a check mark set or cleared as well.
    const TextCounts syncedCounts = countsOf(synced.alarms);
    const TextCounts oursCounts = countsOf(ours.alarms);
    TextCounts wanted = beyond(countsOf(inFile.alarms), beyond(syncedCounts, oursCounts));
    for (auto it = oursCounts.cbegin(); it != oursCounts.cend(); ++it) {
        if (const int added = it.value() - syncedCounts.value(it.key()); added > 0)
            wanted[it.key()] += added;
    }
    // The selected alarm stays selected, wherever its row goes.
    const int selectedRow = alarmList().selectedRow();
    const TAlarmSetting *selected = selectedRow >= 0 ? alarmAt(selectedRow) : nullptr;
    mergeAlarms(inFile, fileAlarms, fileChecks, wanted);
    if (const int row = m_alarms.rowOf(selected); row >= 0)
        alarmList().selectRow(row);
    else if (selected)
        m_listPage->deselect();

    if (inFile.window != synced.window)
        m_storedForm->LoadPrefs();
    m_synced = inFile;
    m_listPage->showSelectedAlarm();
    FindNextAlarm();
    reportStartProblems();
    return inFile.reading;
}

void TSettings::mergeAlarms(const FileState &inFile, std::vector<std::unique_ptr<TAlarmSetting>> &fileAlarms,
                            const std::vector<bool> &fileChecks, TextCounts &wanted)
{
    // Alarms in the list that are wanted stay, with what they hold in memory
    // only; the others go, from the last row up.
    std::vector<std::pair<int, QByteArray>> unwanted;
    for (int row = m_alarms.count() - 1; row >= 0; --row) {
        const TAlarmSetting *alarm = m_alarms.alarmAt(row);
        if (alarm == m_newAlarm)
            continue;
        QByteArray text = AlarmText::of(*alarm, m_alarms.isChecked(row));
        int &count = wanted[text];
        if (count > 0)
            --count;
        else
            unwanted.emplace_back(row, std::move(text));
    }

    // An alarm the other program changed in its place stays the same record
    // with the file's settings: the editor open on it, a selection and a
    // firing that waits all stay with it.
    QHash<QByteArray, std::vector<std::size_t>> nowInPlaceOf;
    for (const auto &[before, now] : changedInPlace(m_synced->alarms, inFile.alarms))
        nowInPlaceOf[m_synced->alarms[before]].push_back(now);
    std::vector<bool> taken(fileAlarms.size(), false);
    for (const auto &[row, text] : unwanted) {
        std::vector<std::size_t> &places = nowInPlaceOf[text];
        bool changed = false;
        while (!places.empty() && !changed) {
            const std::size_t place = places.back();
            places.pop_back();
            int &count = wanted[inFile.alarms[place]];
            if (taken[place] || count <= 0)
                continue;
            --count;
            taken[place] = true;
            m_alarms.alarmAt(row)->TakeStoredSettings(*fileAlarms[place]);
            m_alarms.setChecked(row, fileChecks[place]);
            m_alarms.renewText(row);
            changed = true;
        }
        if (!changed)
            m_alarms.remove(row);
    }

    // The file's other alarms join them.
    for (std::size_t i = 0; i < fileAlarms.size(); ++i) {
        if (taken[i])
            continue;
        int &count = wanted[inFile.alarms[i]];
        if (count > 0) {
            --count;
            m_alarms.add(std::move(fileAlarms[i]), fileChecks[i]);
        }
    }
}
