// Start-up with many alarms: the time the preferences dialog takes to read
// and list 10, 1,000 and 10,000 alarms from the settings file, as the program
// does before it shows its clock window, and the memory the list then holds.
// Every alarm names the shipped default picture, as alarms made by the
// program do; then ten thousand alarms each name a picture file of their own
// (copies of the default picture as PNG), which the start only looks at:
// pictures are decoded when first shown. A file claiming a hundred million
// alarms is measured too.
//
// Each size runs in a process of its own, so that the memory figures of one
// size are not blurred by what an earlier one left behind.

#include "prefs/KwIniFile.h"
#include "settings/Settings.h"

#include "desktop/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <memory>

#include <sys/resource.h>

namespace {

// Resident memory of this process, in KiB, from the kernel's own account.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// `pictureFolder` empty: every alarm names the default picture; else alarm n
// names own-n.png in that folder.
QByteArray settingsFile(int alarms, qint64 claimedCount, const QString &pictureFolder)
{
    QByteArray text = "[Settings]\nAlarmCount=" + QByteArray::number(claimedCount) + "\n";
    for (int n = 1; n <= alarms; ++n)
        text += "Alarm" + QByteArray::number(n) + "On=" + (n % 2 ? "1" : "0") + "\n";
    const QByteArray picture = QByteArrayLiteral(RESTIQ_DATA_SOURCE_DIR "/Alarm.bmp");
    for (int n = 1; n <= alarms; ++n) {
        text += "[Alarm." + QByteArray::number(n) + "]\n"
                "StartHour=8\nStartMinute=" + QByteArray::number(n % 60) + "\nEndHour=17\nEndMinute=0\n"
                "Repeating=" + (n % 3 ? "1" : "0") + "\nInterval=15\n"
                "Message=Time to stretch, number " + QByteArray::number(n) + "\nDismiss=120\n"
                "Picture=" + (pictureFolder.isEmpty() ? picture : pictureFolder.toLocal8Bit() + "/own-" + QByteArray::number(n) + ".png")
                + "\nAutoDismiss=0\n"
                "OnMonday=1\nOnTuesday=1\nOnWednesday=1\nOnThursday=1\nOnFriday=1\nOnSaturday=0\nOnSunday=0\n"
                "PlaySound=0\nShowDialog=1\nSoundFile=\n";
    }
    return text;
}

// One measured start: the dialog reads the file and fills its list. Prints
// one line of figures for the parent to collect.
int measureOnce(int alarms, qint64 claimedCount, bool ownPictures)
{
    // A program that reads without bounds must not take the machine with it:
    // past this it fails to allocate and ends.
    const rlimit memoryCap{rlim_t(3) << 30, rlim_t(3) << 30};
    setrlimit(RLIMIT_AS, &memoryCap);

    QTemporaryDir dir;
    QString pictureFolder;
    if (ownPictures) {
        pictureFolder = dir.path();
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!QImage(QStringLiteral(RESTIQ_DATA_SOURCE_DIR "/Alarm.bmp")).save(&buffer, "PNG"))
            return 1;
        for (int n = 1; n <= alarms; ++n) {
            QFile picture(dir.filePath(QStringLiteral("own-%1.png").arg(n)));
            if (!picture.open(QIODevice::WriteOnly) || picture.write(png) != png.size())
                return 1;
        }
    }
    const QString path = dir.filePath(QStringLiteral("RestiqAlarm.INI"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(settingsFile(alarms, claimedCount, pictureFolder)) < 0)
        return 1;
    file.close();

    // The boxes a start may show (the alarm limit) would wait for a user.
    int boxes = 0;
    MessageBox::setHandler([&boxes](MessageBox::Kind, const QString &) { ++boxes; });

    const qint64 before = residentKiB();
    TKwIniFile source;
    source.setIniFile(path);
    QElapsedTimer timer;
    const std::clock_t cpuStart = std::clock();
    timer.start();
    auto dialog = std::make_unique<TSettings>(&source);
    const double wall = timer.nsecsElapsed() / 1e6;
    const double cpu = double(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    const qint64 after = residentKiB();
    // The part of a tick that grows with the list: choosing the next alarm,
    // as the clock window does every second. The mean of many choices.
    constexpr int choices = 200;
    timer.restart();
    for (int n = 0; n < choices; ++n)
        dialog->FindNextAlarm();
    const double choiceMs = timer.nsecsElapsed() / 1e6 / choices;
    std::printf("%d %.2f %.2f %lld %lld %d %.4f\n", dialog->alarmCount(), wall, cpu, after - before, after, boxes,
                choiceMs);
    // The dialog writes the file back when it goes; that is not measured here.
    dialog.reset();
    return 0;
}

struct Figures
{
    int listed = 0;
    double wall = 0;
    double cpu = 0;
    qint64 listKiB = 0;
    qint64 totalKiB = 0;
    int boxes = 0;
    double choiceMs = 0;
    bool ok = false;
};

Figures measureInChild(const QString &program, int alarms, qint64 claimedCount, bool ownPictures,
                       int timeoutSeconds)
{
    Figures best;
    // The best of three runs: the machine is shared.
    for (int run = 0; run < 3; ++run) {
        QProcess child;
        child.start(program, {QStringLiteral("--one"), QString::number(alarms), QString::number(claimedCount),
                              ownPictures ? QStringLiteral("own") : QStringLiteral("shared")});
        if (!child.waitForFinished(timeoutSeconds * 1000) || child.exitStatus() != QProcess::NormalExit
            || child.exitCode() != 0) {
            child.kill();
            child.waitForFinished();
            return best;
        }
        const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split('\n').last().split(' ');
        if (values.size() != 7)
            return best;
        Figures f;
        f.listed = values[0].toInt();
        f.wall = values[1].toDouble();
        f.cpu = values[2].toDouble();
        f.listKiB = values[3].toLongLong();
        f.totalKiB = values[4].toLongLong();
        f.boxes = values[5].toInt();
        f.choiceMs = values[6].toDouble();
        f.ok = true;
        if (!best.ok || f.wall < best.wall)
            best = f;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--one"))
        return measureOnce(args.at(2).toInt(), args.at(3).toLongLong(), args.at(4) == QLatin1String("own"));

    std::printf("Start-up with many alarms: the preferences dialog reads the settings file and lists its\n"
                "alarms. Best of three runs, each in a fresh process. ms: wall-clock; cpu ms: processor\n"
                "time; list MiB: resident memory the dialog added; total MiB: the process afterwards;\n"
                "next ms: one choice of the next alarm, the part of a tick that grows with the list.\n\n");
    std::printf("%10s %10s %8s %8s | %9s %9s %9s | %9s %9s | %8s\n", "alarms", "claimed", "listed", "pictures", "ms", "cpu ms",
                "us/alarm", "list MiB", "total MiB", "next ms");
    struct Case
    {
        int alarms;
        qint64 claimed;
        bool ownPictures;
    };
    // The last: a file that claims far more alarms than it holds, and holds
    // more than the program keeps.
    const Case cases[] = {{10, 10, false}, {1000, 1000, false}, {10000, 10000, false}, {10000, 10000, true},
                          {10001, 99999999, false}};
    double perAlarm[3] = {};
    for (int i = 0; i < 5; ++i) {
        const Case &c = cases[i];
        // A start that takes a minute has failed the user already.
        const int timeoutSeconds = 60;
        const Figures f = measureInChild(app.applicationFilePath(), c.alarms, c.claimed, c.ownPictures, timeoutSeconds);
        if (!f.ok) {
            std::printf("%10d %10lld   did not start within %d s, or ran out of memory\n", c.alarms, c.claimed,
                        timeoutSeconds);
            continue;
        }
        const double us = f.listed > 0 ? f.cpu * 1000 / f.listed : 0;
        if (i < 3)
            perAlarm[i] = us;
        std::printf("%10d %10lld %8d %8s | %9.1f %9.1f %9.1f | %9.2f %9.2f | %8.3f%s\n", c.alarms, c.claimed, f.listed,
                    c.ownPictures ? "own" : "shared",
                    f.wall, f.cpu, us, f.listKiB / 1024.0, f.totalKiB / 1024.0, f.choiceMs,
                    f.boxes ? "  (one message to the user)" : "");
    }
    if (perAlarm[1] > 0 && perAlarm[2] > 0)
        std::printf("\nProcessor time per alarm, 10,000 alarms against 1,000 (1.0 is linear): %.2f\n",
                    perAlarm[2] / perAlarm[1]);
    return 0;
}
