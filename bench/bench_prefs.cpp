// Reading and writing settings files of 10, 1,000 and 10,000 alarms through
// the preference framework, as the preferences dialog does at start and at
// exit: one form-source cycle whose after event reads or writes every key.
// Prints the cost per key and how it grows from 1,000 to 10,000 alarms.

#include "prefs/KwIniFile.h"
#include "prefs/KwIniFormSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// Used by both writeAll and readAll, so that the two go through the same seven day keys.
const QString Weekdays[] = {QStringLiteral("OnMonday"), QStringLiteral("OnTuesday"), QStringLiteral("OnWednesday"),
                            QStringLiteral("OnThursday"), QStringLiteral("OnFriday"), QStringLiteral("OnSaturday"),
                            QStringLiteral("OnSunday")};

// The options, the count, and per alarm its twenty keys and its check mark.
int keysFor(int alarms)
{
    // Five options and the count make 6; twenty keys in the alarm's section and one check mark
    // make 21. So 10 alarms give 216 keys and 1,000 give 21,006. The cost per key is divided by
    // this, so it must change along with writeAll and readAll.
    return 6 + alarms * 21;
}

// The variant goes into EndMinute alone: a second call with another variant changes one key per
// alarm and writes the other twenty with the values they already have.
void writeAll(PreferenceAccess &ini, int alarms, int variant)
{
    const QString settings = QStringLiteral("Settings");
    ini.WriteInteger(settings, QStringLiteral("ApplicationCaption"), 3);
    ini.WriteInteger(settings, QStringLiteral("WindowCaption"), 2);
    ini.WriteBool(settings, QStringLiteral("AlarmInFront"), true);
    ini.WriteBool(settings, QStringLiteral("AlarmAgressive"), true);
    ini.WriteBool(settings, QStringLiteral("MinimizeToTray"), true);
    // This is the number readAll takes its loop from.
    ini.WriteInteger(settings, QStringLiteral("AlarmCount"), alarms);
    for (int n = 1; n <= alarms; ++n) {
        const QString section = QStringLiteral("Alarm.%1").arg(n);
        ini.WriteInteger(section, QStringLiteral("StartHour"), 8);
        ini.WriteInteger(section, QStringLiteral("StartMinute"), n % 60);
        ini.WriteInteger(section, QStringLiteral("EndHour"), 17);
        ini.WriteInteger(section, QStringLiteral("EndMinute"), variant);
        ini.WriteBool(section, QStringLiteral("Repeating"), true);
        ini.WriteInteger(section, QStringLiteral("Interval"), 15);
        ini.WriteString(section, QStringLiteral("Message"), QStringLiteral("Time to stretch, number %1").arg(n));
        ini.WriteInteger(section, QStringLiteral("Dismiss"), 120);
        ini.WriteString(section, QStringLiteral("Picture"), QStringLiteral("/home/user/Pictures/Alarm.bmp"));
        ini.WriteBool(section, QStringLiteral("AutoDismiss"), false);
        for (const QString &day : Weekdays)
            ini.WriteBool(section, day, true);
        ini.WriteBool(section, QStringLiteral("PlaySound"), false);
        ini.WriteBool(section, QStringLiteral("ShowDialog"), true);
        ini.WriteString(section, QStringLiteral("SoundFile"), QString());
        // The check mark goes into the Settings section, not the alarm's own, so that section
        // grows with the list: 10,006 keys at 10,000 alarms. A lookup whose cost rises with the
        // size of a section would show up here.
        ini.WriteBool(settings, QStringLiteral("Alarm%1On").arg(n), n % 2 == 0);
    }
}

// The sum has no meaning of its own; it gives every value read a use. Integers add their value,
// booleans 0 or 1, and strings their length.
qint64 readAll(PreferenceAccess &ini)
{
    const QString settings = QStringLiteral("Settings");
    qint64 sum = ini.ReadInteger(settings, QStringLiteral("ApplicationCaption"), 3)
               + ini.ReadInteger(settings, QStringLiteral("WindowCaption"), 2)
               + ini.ReadBool(settings, QStringLiteral("AlarmInFront"), true)
               + ini.ReadBool(settings, QStringLiteral("AlarmAgressive"), true)
               + ini.ReadBool(settings, QStringLiteral("MinimizeToTray"), true);
    // The loop follows the file, not the caller: without a count nothing more is read, and the
    // cycle would look far too fast for the keys it is divided by.
    const int alarms = ini.ReadInteger(settings, QStringLiteral("AlarmCount"), 0);
    for (int n = 1; n <= alarms; ++n) {
        const QString section = QStringLiteral("Alarm.%1").arg(n);
        sum += ini.ReadInteger(section, QStringLiteral("StartHour"), 8);
        sum += ini.ReadInteger(section, QStringLiteral("StartMinute"), 0);
        sum += ini.ReadInteger(section, QStringLiteral("EndHour"), 8);
        sum += ini.ReadInteger(section, QStringLiteral("EndMinute"), 0);
        sum += ini.ReadBool(section, QStringLiteral("Repeating"), true);
        sum += ini.ReadInteger(section, QStringLiteral("Interval"), 15);
        sum += ini.ReadString(section, QStringLiteral("Message"), QStringLiteral("Alarm")).size();
        sum += ini.ReadInteger(section, QStringLiteral("Dismiss"), 120);
        sum += ini.ReadString(section, QStringLiteral("Picture"), QStringLiteral("Alarm.bmp")).size();
        sum += ini.ReadBool(section, QStringLiteral("AutoDismiss"), false);
        sum += ini.ReadString(section, QStringLiteral("SoundFile"), QString()).size();
        sum += ini.ReadBool(section, QStringLiteral("PlaySound"), false);
        sum += ini.ReadBool(section, QStringLiteral("ShowDialog"), true);
        for (const QString &day : Weekdays)
            sum += ini.ReadBool(section, day, true);
        sum += ini.ReadBool(settings, QStringLiteral("Alarm%1On").arg(n), true);
    }
    return sum;
}

// Wall-clock and processor time of one measured step, in milliseconds. The
// processor time leaves out the time other programs on the machine take from
// this one, so the cost per key compares fairly between sizes; the wall-clock
// time adds the disk.
struct Cost
{
    // Larger than any real time, so the first measurement always replaces it.
    double wall = 1e300;
    double cpu = 1e300;

    void keepBest(const Cost &other)
    {
        // The two minima are taken separately and may come from different runs: 12 ms wall with 9
        // ms processor, then 11 with 10, leaves 11 and 9.
        wall = std::min(wall, other.wall);
        cpu = std::min(cpu, other.cpu);
    }
};

struct Figures
{
    Cost newFile;
    Cost rewrite;
    Cost read;
    qint64 bytes = 0;
};

// One cycle of a fresh source and form source on the file, as at a start or
// an exit of the program; nothing of the file is left in memory between
// cycles.
template <typename Body>
Cost timedCycle(const QString &path, bool save, Body body)
{
    // Declared before the form source, which is given a pointer to it, and therefore destroyed
    // after it.
    TKwIniFile file;
    file.setIniFile(path);
    TKwIniFormSource formSource;
    formSource.setPrefSource(&file);
    // The body runs inside Save or Load, as the after event, so its keys and the framework's own
    // work around them are timed together. The handlers capture by reference, which holds because
    // both objects end with this function.
    if (save)
        formSource.setAfterSave([&](QObject *) { body(formSource); });
    else
        formSource.setAfterLoad([&](QObject *) { body(formSource); });
    // Started once everything is set up, and read before the two objects are destroyed, so neither
    // construction nor destruction counts.
    QElapsedTimer timer;
    const std::clock_t cpuStart = std::clock();
    timer.start();
    if (save)
        formSource.Save();
    else
        formSource.Load();
    Cost cost;
    cost.wall = timer.nsecsElapsed() / 1e6;
    // std::clock counts processor time for the whole process; dividing ticks by CLOCKS_PER_SEC
    // gives seconds, and the factor 1000 makes them milliseconds.
    cost.cpu = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    return cost;
}

Figures measure(int alarms, int runs)
{
    Figures best;
    // Being volatile, it obliges the compiler to store each sum, so the reads cannot be dropped as
    // unused.
    volatile qint64 sink = 0;
    for (int run = 0; run < runs; ++run) {
        // A new folder for each run, so that the first cycle finds no settings file. The order of
        // the three cycles matters: the rewrite needs the file the first one made, and the read
        // takes what the rewrite left.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("RestiqAlarm.INI"));
        best.newFile.keepBest(timedCycle(path, true, [&](PreferenceAccess &ini) { writeAll(ini, alarms, 0); }));
        // 30 in place of 0 changes EndMinute in every alarm, so the rewrite has real differences
        // to store.
        best.rewrite.keepBest(timedCycle(path, true, [&](PreferenceAccess &ini) { writeAll(ini, alarms, 30); }));
        best.read.keepBest(timedCycle(path, false, [&](PreferenceAccess &ini) { sink = sink + readAll(ini); }));
        best.bytes = QFileInfo(path).size();
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);

    std::printf("Settings file through the preference framework: one load or save cycle, best of several runs.\n"
                "ms: wall-clock time of the cycle; us/key: processor time per key.\n\n");
    std::printf("%7s %7s %9s | %17s | %17s | %17s\n", "alarms", "keys", "file KiB", "write new file", "rewrite file",
                "read file");
    std::printf("%7s %7s %9s | %8s %8s | %8s %8s | %8s %8s\n", "", "", "", "ms", "us/key", "ms", "us/key", "ms",
                "us/key");
    const int counts[] = {10, 1000, 10000};
    // The first index is the size, the second the step, in the order of costs below: new file,
    // rewrite, read.
    double perKey[3][3] = {};
    double wallPerKey[3][3] = {};
    for (int i = 0; i < 3; ++i) {
        const int alarms = counts[i];
        // Each run makes three cycles: 15 in all for the largest size, 27 for each of the others.
        const Figures f = measure(alarms, alarms >= 10000 ? 5 : 9);
        const double keys = keysFor(alarms);
        const Cost costs[] = {f.newFile, f.rewrite, f.read};
        for (int c = 0; c < 3; ++c) {
            // Milliseconds times 1000 are microseconds: 42 ms over 21,006 keys is about 2.0 us per
            // key.
            perKey[i][c] = costs[c].cpu * 1000 / keys;
            wallPerKey[i][c] = costs[c].wall * 1000 / keys;
        }
        // The ms columns show wall-clock time but the us/key columns processor time, so one cannot
        // be worked out from the other.
        std::printf("%7d %7d %9.1f | %8.2f %8.3f | %8.2f %8.3f | %8.2f %8.3f\n", alarms, int(keys), f.bytes / 1024.0,
                    f.newFile.wall, perKey[i][0], f.rewrite.wall, perKey[i][1], f.read.wall, perKey[i][2]);
    }
    // Row 2 is divided by row 1: 2.6 us against 2.0 gives 1.30, and 1.0 means the cost grows in
    // line with the keys. The row of 10 alarms is left out of the ratio. The goal is only printed;
    // the exit status does not depend on it.
    std::printf("\nCost per key, 10,000 alarms against 1,000 (goal: at most 1.3):\n");
    std::printf("  processor time:  write new %.2f, rewrite %.2f, read %.2f\n", perKey[2][0] / perKey[1][0],
                perKey[2][1] / perKey[1][1], perKey[2][2] / perKey[1][2]);
    std::printf("  wall-clock time: write new %.2f, rewrite %.2f, read %.2f\n", wallPerKey[2][0] / wallPerKey[1][0],
                wallPerKey[2][1] / wallPerKey[1][1], wallPerKey[2][2] / wallPerKey[1][2]);
    return 0;
}
