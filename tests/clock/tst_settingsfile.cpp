// The settings file as the program's windows read it when they are created
// and write it when they are destroyed.

#include "alarm/AlarmEngine.h"
#include "alarm/AlarmSetting.h"
#include "alarm/PictureStore.h"
#include "clock/MainForm.h"
#include "desktop/RadioGroup.h"
#include "platform/FileChangeWatch.h"
#include "platform/IniFile.h"
#include "prefs/KwIniFile.h"
#include "settings/Settings.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The two windows that keep settings, created and destroyed in the program's
// order: the clock window first (it owns the settings file), then the dialog;
// at the end the dialog goes first.
struct Program
{
    Program()
    {
        main = std::make_unique<TMain_Form>();
        settings = std::make_unique<TSettings>(main->Kw_IniFile);
        main->setSettings(settings.get());
    }
    ~Program() { end(); }
    void end()
    {
        settings.reset();
        main.reset();
    }
    std::unique_ptr<TMain_Form> main;
    std::unique_ptr<TSettings> settings;
};

// A settings file with these alarms, whole, as the program writes it: each
// a one-time alarm every day, with a pop-up, at its own hour: "M<k>" at
// 8 + k o'clock, "text@h" at h o'clock.
QByteArray wholeFile(const QStringList &alarms, const QList<bool> &checked = {})
{
    QStringList messages;
    QList<int> hours;
    for (const QString &alarm : alarms) {
        messages << alarm.section(QLatin1Char('@'), 0, 0);
        hours << (alarm.contains(QLatin1Char('@')) ? alarm.section(QLatin1Char('@'), 1).toInt()
                                                   : 8 + alarm.mid(1).toInt());
    }
    QByteArray text = "[Settings]\nAlarmCount=" + QByteArray::number(messages.size()) + "\n";
    for (int n = 1; n <= messages.size(); ++n)
        text += "Alarm" + QByteArray::number(n) + "On=" + (checked.value(n - 1, true) ? "1" : "0") + "\n";
    for (int n = 1; n <= messages.size(); ++n) {
        text += "[Alarm." + QByteArray::number(n) + "]\nStartHour=" + QByteArray::number(hours[n - 1])
              + "\nStartMinute=0\nEndHour=17\nEndMinute=0\nRepeating=0\nInterval=15\nMessage="
              + messages[n - 1].toUtf8() + "\nDismiss=120\nPicture=\nAutoDismiss=0\n";
        for (const char *day : {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"})
            text += QByteArray("On") + day + "=1\n";
        text += "PlaySound=0\nShowDialog=1\nSoundFile=\n";
    }
    return text;
}

QStringList sortedMessages(const TSettings &dialog)
{
    QStringList texts;
    for (int row = 0; row < dialog.alarmCount(); ++row)
        texts << dialog.alarmAt(row)->Message;
    texts.sort();
    return texts;
}

int rowOfMessage(const TSettings &dialog, const QString &message)
{
    for (int row = 0; row < dialog.alarmCount(); ++row) {
        if (dialog.alarmAt(row)->Message == message)
            return row;
    }
    return -1;
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_configDir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        QVERIFY(QDir(m_configDir).removeRecursively());
        QVERIFY(QDir().mkpath(m_configDir));
        m_path = QDir(m_configDir).filePath(QStringLiteral("RestiqAlarm.INI"));
        // A Monday inside the default alarm's window.
        TestClock::install(QDateTime(QDate(2024, 3, 4), QTime(11, 30)));
        m_messages = std::make_unique<MessageRecorder>();
        // Each test is a run of its own, with no picture reported yet.
        PictureStore::instance().clear();
    }

    void cleanup()
    {
        IniFileTesting::setBeforeReplaceHook({});
        m_messages.reset();
        TestClock::uninstall();
    }

    void firstRunWritesTheWholeFile()
    {
        QVERIFY(!QFile::exists(m_path));
        Program program;
        QCOMPARE(program.settings->alarmCount(), 1);
        const QByteArray settingsWindow = windowKeys(*program.settings);
        const QByteArray clockWindow = windowKeys(*program.main);
        program.end();

        const QByteArray expected = "[Settings]\n" + settingsWindow
                                    + "ApplicationCaption=3\n"
                                      "WindowCaption=2\n"
                                      "AlarmInFront=1\n"
                                      "AlarmAgressive=1\n"
                                      "MinimizeToTray=1\n"
                                      "AlarmCount=1\n"
                                      "Alarm1On=1\n"
                                      "[Alarm.1]\n"
                                      "StartHour=8\n"
                                      "StartMinute=0\n"
                                      "EndHour=17\n"
                                      "EndMinute=0\n"
                                      "Repeating=1\n"
                                      "Interval=15\n"
                                      "Message=Time to stretch\n"
                                      "Dismiss=0\n"
                                      "Picture=Alarm.bmp\n"
                                      "AutoDismiss=0\n"
                                      "OnMonday=1\n"
                                      "OnTuesday=1\n"
                                      "OnWednesday=1\n"
                                      "OnThursday=1\n"
                                      "OnFriday=1\n"
                                      "OnSaturday=0\n"
                                      "OnSunday=0\n"
                                      "PlaySound=0\n"
                                      "ShowDialog=0\n"
                                      "SoundFile=\n"
                                      "[Clock]\n"
                                    + clockWindow;
        QCOMPARE(QString::fromUtf8(readAll(m_path)), QString::fromUtf8(expected));
    }

    void secondRunShowsWhatTheFirstSaved()
    {
        QString description;
        {
            Program first;
            TAlarmSetting *alarm = first.settings->alarmAt(0);
            alarm->SetStartTime(DateTime::encodeTimeClamped(9, 15, 30));  // seconds are not kept
            alarm->Message = QStringLiteral("Drink water");
            first.settings->setAlarmChecked(0, false);
            first.settings->findChild<TRadioGroup *>(QStringLiteral("WindowCaptionRG"))->setItemIndex(1);
            first.settings->findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->setChecked(false);
            first.main->setLeft(321);
            first.main->setTop(123);
            description = alarm->Describe();
        }
        Program second;
        QCOMPARE(second.settings->alarmCount(), 1);
        QCOMPARE(second.settings->alarmAt(0)->Message, QStringLiteral("Drink water"));
        QCOMPARE(DateTime::decodeTime(second.settings->alarmAt(0)->StartTime).second, 0);
        QCOMPARE(DateTime::decodeTime(second.settings->alarmAt(0)->StartTime).minute, 15);
        QVERIFY(!second.settings->isAlarmChecked(0));
        QCOMPARE(second.settings->windowCaptionMode(), 1);
        QVERIFY(!second.settings->minimizeToTray());
        QCOMPARE(second.main->Left(), 321);
        QCOMPARE(second.main->Top(), 123);
        QVERIFY(errors().isEmpty());
    }

    void handEditedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("alarms");  // message, then "on"/"off"
        QTest::addColumn<int>("taskbarMode");

        QTest::newRow("count without sections: defaults, checked")
            << QByteArray("[Settings]\nAlarmCount=2\n") << QStringList{"Alarm on", "Alarm on"} << 3;
        QTest::newRow("caption index above the items: the last")
            << QByteArray("[Settings]\nApplicationCaption=7\n") << QStringList{"Time to stretch on"} << 3;
        QTest::newRow("caption index below -1: none")
            << QByteArray("[Settings]\nApplicationCaption=-5\n") << QStringList{"Time to stretch on"} << -1;
        QTest::newRow("every alarm unchecked: no default alarm")
            << QByteArray("[Settings]\nAlarmCount=1\nAlarm1On=0\n[Alarm.1]\nMessage=Mine\n")
            << QStringList{"Mine off"} << 3;
        QTest::newRow("a missing check-mark key leaves the alarm checked")
            << QByteArray("[Settings]\nAlarmCount=2\nAlarm1On=0\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n")
            << QStringList{"A off", "B on"} << 3;
        QTest::newRow("an hour out of range keeps the alarm and the ones after it")
            << QByteArray("[Settings]\nAlarmCount=2\n[Alarm.1]\nStartHour=99\nMessage=A\n[Alarm.2]\nMessage=B\n")
            << QStringList{"A on", "B on"} << 3;
        QTest::newRow("negative count: no alarm read, so the default one")
            << QByteArray("[Settings]\nAlarmCount=-3\n") << QStringList{"Time to stretch on"} << 3;
        // A count that is missing or no number is taken from the sections
        // numbered on from 1, so that the alarms are neither lost nor written
        // over by the default alarm at exit.
        QTest::newRow("count missing: the sections from 1")
            << QByteArray("[Settings]\nAlarm2On=0\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n")
            << QStringList{"A on", "B off"} << 3;
        QTest::newRow("count not a number")
            << QByteArray("[Settings]\nAlarmCount=abc\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n")
            << QStringList{"A on", "B on"} << 3;
        QTest::newRow("count too big for an integer")
            << QByteArray("[Settings]\nAlarmCount=99999999999\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n")
            << QStringList{"A on", "B on"} << 3;
        QTest::newRow("count empty")
            << QByteArray("[Settings]\nAlarmCount=\n[Alarm.1]\nMessage=A\n")
            << QStringList{"A on"} << 3;
        QTest::newRow("no Settings section at all")
            << QByteArray("[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n") << QStringList{"A on", "B on"} << 3;
        QTest::newRow("count missing: the sections stop at a gap")
            << QByteArray("[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n[Alarm.4]\nMessage=D\n")
            << QStringList{"A on", "B on"} << 3;
        QTest::newRow("count missing: an empty section is an alarm of defaults")
            << QByteArray("[alarm.1]\n[Alarm.2]\nMessage=B\n") << QStringList{"Alarm on", "B on"} << 3;
        QTest::newRow("count missing, no sections: the default alarm")
            << QByteArray("[Settings]\nAlarmInFront=0\n[Alarm.2]\nMessage=B\n")
            << QStringList{"Time to stretch on"} << 3;
        QTest::newRow("count 0 with sections: none read, so the default alarm")
            << QByteArray("[Settings]\nAlarmCount=0\n[Alarm.1]\nMessage=A\n")
            << QStringList{"Time to stretch on"} << 3;
        // A negative count is spoilt: the sections are the alarms.
        QTest::newRow("count -1 with sections: the sections from 1")
            << QByteArray("[Settings]\nAlarmCount=-1\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n"
                          "[Alarm.3]\nMessage=C\n")
            << QStringList{"A on", "B on", "C on"} << 3;
        QTest::newRow("the lowest count: the sections from 1")
            << QByteArray("[Settings]\nAlarmCount=-2147483648\nAlarm2On=0\n[Alarm.1]\nMessage=A\n"
                          "[Alarm.2]\nMessage=B\n")
            << QStringList{"A on", "B off"} << 3;
        // A count beyond the most the program keeps reads no further than
        // the last alarm section; below it, missing sections are new alarms.
        QTest::newRow("the highest count over three sections: the three")
            << QByteArray("[Settings]\nAlarmCount=2147483647\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n"
                          "[Alarm.3]\nMessage=C\n")
            << QStringList{"A on", "B on", "C on"} << 3;
        QTest::newRow("a huge count with a gap: up to the last section")
            << QByteArray("[Settings]\nAlarmCount=99999\n[Alarm.1]\nMessage=A\n[alarm.3]\nMessage=C\n"
                          "[Alarm.03]\nMessage=not an alarm's name\n[Alarm.x]\n")
            << QStringList{"A on", "Alarm on", "C on"} << 3;
        QTest::newRow("a huge count and no sections: the default alarm")
            << QByteArray("[Settings]\nAlarmCount=99999\n") << QStringList{"Time to stretch on"} << 3;
        QTest::newRow("count 3 with 5 sections: the first 3")
            << QByteArray("[Settings]\nAlarmCount=3\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n"
                          "[Alarm.3]\nMessage=C\n[Alarm.4]\nMessage=D\n[Alarm.5]\nMessage=E\n")
            << QStringList{"A on", "B on", "C on"} << 3;
        QTest::newRow("count in hexadecimal")
            << QByteArray("[Settings]\nAlarmCount=0x2\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n"
                          "[Alarm.3]\nMessage=C\n")
            << QStringList{"A on", "B on"} << 3;
        QTest::newRow("8-bit text with CR LF line ends")
            << QByteArray("[Settings]\r\nAlarmCount=1\r\n[Alarm.1]\r\nMessage=Caf\xe9 time\r\n")
            << QStringList{QStringLiteral("Caf\u00e9 time on")} << 3;
    }

    void handEditedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, alarms);
        QFETCH(int, taskbarMode);
        writeAll(m_path, file);

        Program program;
        QStringList actual;
        for (int row = 0; row < program.settings->alarmCount(); ++row) {
            actual << program.settings->alarmAt(row)->Message + QLatin1String(
                          program.settings->isAlarmChecked(row) ? " on" : " off");
        }
        QCOMPARE(actual, alarms);
        QCOMPARE(program.settings->taskbarCaptionMode(), taskbarMode);
        QVERIFY(errors().isEmpty());

        // Written back, the same alarms come back: none lost, none added.
        program.end();
        const QRegularExpression count(QStringLiteral("\\nAlarmCount=%1\\r?\\n").arg(alarms.size()));
        QVERIFY(QString::fromUtf8(readAll(m_path)).contains(count));
        Program again;
        QStringList reread;
        for (int row = 0; row < again.settings->alarmCount(); ++row) {
            reread << again.settings->alarmAt(row)->Message + QLatin1String(
                          again.settings->isAlarmChecked(row) ? " on" : " off");
        }
        QCOMPARE(reread, alarms);
    }

    // Each option is read from its own key, falls back to its own default
    // when the key is missing, and is written back under the same key.
    void eachOptionKeepsItsOwnKey_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // Taskbar and window caption modes, "Alarm In Front", "Agressive",
        // "Minimize to Tray".
        QTest::addColumn<QList<int>>("options");

        QTest::newRow("no keys: every default") << QByteArray("[Settings]\n") << QList<int>{3, 2, 1, 1, 1};
        QTest::newRow("every key away from its default")
            << QByteArray("[Settings]\nApplicationCaption=0\nWindowCaption=1\nAlarmInFront=0\n"
                          "AlarmAgressive=0\nMinimizeToTray=0\n")
            << QList<int>{0, 1, 0, 0, 0};
        QTest::newRow("window mode alone") << QByteArray("[Settings]\nWindowCaption=3\n") << QList<int>{3, 3, 1, 1, 1};
        QTest::newRow("taskbar mode alone") << QByteArray("[Settings]\nApplicationCaption=1\n") << QList<int>{1, 2, 1, 1, 1};
        QTest::newRow("in front alone off") << QByteArray("[Settings]\nAlarmInFront=0\n") << QList<int>{3, 2, 0, 1, 1};
        QTest::newRow("agressive alone off") << QByteArray("[Settings]\nAlarmAgressive=0\n") << QList<int>{3, 2, 1, 0, 1};
        QTest::newRow("tray alone off, key in other case") << QByteArray("[settings]\nminimizetotray=0\n")
                                                           << QList<int>{3, 2, 1, 1, 0};
    }

    void eachOptionKeepsItsOwnKey()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QList<int>, options);
        writeAll(m_path, settings);
        {
            Program program;
            const TSettings &dialog = *program.settings;
            const QList<int> read = {dialog.taskbarCaptionMode(), dialog.windowCaptionMode(),
                                     int(dialog.alarmInFront()), int(dialog.agressive()),
                                     int(dialog.minimizeToTray())};
            QCOMPARE(read, options);
        }
        const QString saved = QString::fromUtf8(readAll(m_path));
        const char *const keys[] = {"ApplicationCaption", "WindowCaption", "AlarmInFront",
                                    "AlarmAgressive", "MinimizeToTray"};
        for (int i = 0; i < options.size(); ++i) {
            const QString line = QStringLiteral("%1=%2\n").arg(QLatin1String(keys[i])).arg(options.at(i));
            QVERIFY2(saved.contains(line, Qt::CaseInsensitive), qPrintable(line));
        }
        QVERIFY(errors().isEmpty());
    }

    // The snooze length: 5 when the file has no key, brought into 1..60, and
    // written only once it matters, so a file the user never changed it in
    // stays as the program always wrote it.
    void snoozeMinutesIsReadInRangeAndWrittenWhenChanged_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("changeTo");  // 0: left alone
        QTest::addColumn<QString>("written");  // the line saved; empty: no key

        QTest::newRow("no key") << QByteArray("[Settings]\n") << 5 << 0 << QString();
        QTest::newRow("no key, changed") << QByteArray("[Settings]\n") << 5 << 15 << "SnoozeMinutes=15";
        QTest::newRow("stored") << QByteArray("[Settings]\nSnoozeMinutes=10\n") << 10 << 0 << "SnoozeMinutes=10";
        QTest::newRow("stored, changed back to 5")
            << QByteArray("[Settings]\nSnoozeMinutes=10\n") << 10 << 5 << "SnoozeMinutes=5";
        QTest::newRow("0 reads as 1") << QByteArray("[Settings]\nSnoozeMinutes=0\n") << 1 << 0 << "SnoozeMinutes=1";
        QTest::newRow("-7 reads as 1") << QByteArray("[Settings]\nSnoozeMinutes=-7\n") << 1 << 0 << "SnoozeMinutes=1";
        QTest::newRow("500 reads as 60")
            << QByteArray("[Settings]\nSnoozeMinutes=500\n") << 60 << 0 << "SnoozeMinutes=60";
        QTest::newRow("no number reads as 5")
            << QByteArray("[Settings]\nSnoozeMinutes=soon\n") << 5 << 0 << "SnoozeMinutes=5";
    }

    void snoozeMinutesIsReadInRangeAndWrittenWhenChanged()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, read);
        QFETCH(int, changeTo);
        QFETCH(QString, written);
        writeAll(m_path, settings);
        {
            Program program;
            QCOMPARE(program.settings->snoozeMinutes(), read);
            if (changeTo) {
                // The field is made as the dialog is first shown.
                program.settings->ensurePolished();
                auto *edit = program.settings->findChild<QSpinBox *>(QStringLiteral("ED_SnoozeMinutes"));
                QVERIFY(edit);
                QCOMPARE(edit->value(), read);
                edit->setValue(changeTo);
                QCOMPARE(program.settings->snoozeMinutes(), changeTo);
            }
        }
        const QString saved = QString::fromUtf8(readAll(m_path));
        if (written.isEmpty())
            QVERIFY2(!saved.contains(QStringLiteral("SnoozeMinutes")), qPrintable(saved));
        else
            QVERIFY2(saved.contains(written + QLatin1Char('\n')), qPrintable(saved));
        QVERIFY(errors().isEmpty());
    }

    // The options that hold and skip alarms keep the first-run file as it
    // was: each is written only once it differs from its default or the file
    // holds it already, and a stored value is brought into its range.
    void holdAndAwayOptionsAreWrittenOnlyWhenTheyMatter_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("read");
        QTest::addColumn<int>("changeTo");  // -1: left alone
        QTest::addColumn<QString>("written");  // the line saved; empty: no key

        const QByteArray none("[Settings]\n");
        QTest::newRow("full screen: no key") << none << "HoldWhenFullScreen" << 1 << -1 << QString();
        QTest::newRow("full screen: turned off") << none << "HoldWhenFullScreen" << 1 << 0 << "HoldWhenFullScreen=0";
        QTest::newRow("full screen: stored on, kept")
            << QByteArray("[Settings]\nHoldWhenFullScreen=1\n") << "HoldWhenFullScreen" << 1 << -1
            << "HoldWhenFullScreen=1";
        QTest::newRow("do not disturb: no key") << none << "FollowDoNotDisturb" << 1 << -1 << QString();
        QTest::newRow("do not disturb: stored off")
            << QByteArray("[Settings]\nFollowDoNotDisturb=0\n") << "FollowDoNotDisturb" << 0 << -1
            << "FollowDoNotDisturb=0";
        QTest::newRow("do not disturb: stored off, turned on again")
            << QByteArray("[Settings]\nFollowDoNotDisturb=0\n") << "FollowDoNotDisturb" << 0 << 1
            << "FollowDoNotDisturb=1";
        QTest::newRow("away: no key is off") << none << "SkipWhenAwayMinutes" << 0 << -1 << QString();
        QTest::newRow("away: set") << none << "SkipWhenAwayMinutes" << 0 << 15 << "SkipWhenAwayMinutes=15";
        QTest::newRow("away: stored, turned off")
            << QByteArray("[Settings]\nSkipWhenAwayMinutes=20\n") << "SkipWhenAwayMinutes" << 20 << 0
            << "SkipWhenAwayMinutes=0";
        QTest::newRow("away: 999 reads as 240")
            << QByteArray("[Settings]\nSkipWhenAwayMinutes=999\n") << "SkipWhenAwayMinutes" << 240 << -1
            << "SkipWhenAwayMinutes=240";
        QTest::newRow("away: -3 reads as off")
            << QByteArray("[Settings]\nSkipWhenAwayMinutes=-3\n") << "SkipWhenAwayMinutes" << 0 << -1
            << "SkipWhenAwayMinutes=0";
    }

    void holdAndAwayOptionsAreWrittenOnlyWhenTheyMatter()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, key);
        QFETCH(int, read);
        QFETCH(int, changeTo);
        QFETCH(QString, written);
        writeAll(m_path, settings);
        {
            Program program;
            AlarmOptions &options = program.settings->options();
            const std::map<QString, std::pair<int, std::function<void(int)>>> option = {
                {QStringLiteral("HoldWhenFullScreen"),
                 {int(options.holdWhenFullScreen()), [&options](int on) { options.setHoldWhenFullScreen(on); }}},
                {QStringLiteral("FollowDoNotDisturb"),
                 {int(options.followDoNotDisturb()), [&options](int on) { options.setFollowDoNotDisturb(on); }}},
                {QStringLiteral("SkipWhenAwayMinutes"),
                 {options.skipWhenAwayMinutes(), [&options](int minutes) { options.setSkipWhenAwayMinutes(minutes); }}},
            };
            QCOMPARE(option.at(key).first, read);
            if (changeTo >= 0)
                option.at(key).second(changeTo);
        }
        const QString saved = QString::fromUtf8(readAll(m_path));
        if (written.isEmpty())
            QVERIFY2(!saved.contains(key), qPrintable(saved));
        else
            QVERIFY2(saved.contains(written + QLatin1Char('\n')), qPrintable(saved));
        QVERIFY(errors().isEmpty());
    }

    // A file whose count was lost keeps its alarms, each in its own section,
    // and gets its count back.
    void aLostCountIsWrittenBackWithTheAlarms()
    {
        writeAll(m_path, "[Settings]\nAlarmCount=abc\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n");
        Program().end();
        const QString saved = QString::fromUtf8(readAll(m_path));
        QVERIFY(saved.contains(QStringLiteral("AlarmCount=2\n")));
        QVERIFY(saved.contains(QStringLiteral("[Alarm.1]\nMessage=A\n")));
        QVERIFY(saved.contains(QStringLiteral("[Alarm.2]\nMessage=B\n")));
        QVERIFY(!saved.contains(QStringLiteral("Time to stretch")));
    }

    void alarmsBeyondTheMostReadStayInTheFile_data()
    {
        QTest::addColumn<QByteArray>("count");
        const int most = TSettings::MostAlarms;
        QTest::newRow("counted") << QByteArray::number(most + 2);
        QTest::newRow("not counted") << QByteArray();
        QTest::newRow("a count far beyond the sections") << QByteArray("99999999");
    }

    // The list holds no more than MostAlarms: a file with more is read up to
    // there, the user is told once, and the sections of the others are left
    // in the file byte for byte, never written over.
    void alarmsBeyondTheMostReadStayInTheFile()
    {
        QFETCH(QByteArray, count);
        const int most = TSettings::MostAlarms;
        QByteArray head = "[Settings]\n";
        if (!count.isEmpty())
            head += "AlarmCount=" + count + "\n";
        QByteArray sections;
        for (int n = 1; n <= most; ++n)
            sections += "[Alarm." + QByteArray::number(n) + "]\nMessage=Alarm " + QByteArray::number(n) + "\n";
        // Odd spellings and spacing show that nothing here is rewritten.
        const QByteArray beyond = "[ALARM." + QByteArray::number(most + 1) + "]\nmessage = One more \n"
                                + "[Alarm." + QByteArray::number(most + 2) + "]\r\nMessage=Two more\r\n";
        writeAll(m_path, head + sections + beyond);

        {
            Program program;
            TSettings &settings = *program.settings;
            QCOMPARE(settings.alarmCount(), most);
            QCOMPARE(settings.alarmAt(0)->Message, QStringLiteral("Alarm 1"));
            bool lastRead = false;
            for (int row = 0; row < settings.alarmCount(); ++row) {
                const QString message = settings.alarmAt(row)->Message;
                QVERIFY(!message.contains(QStringLiteral("more")));
                lastRead = lastRead || message == QStringLiteral("Alarm %1").arg(most);
            }
            QVERIFY(lastRead || count == "99999999");
            const QStringList texts = errors();
            QCOMPARE(texts.size(), 1);
            QVERIFY2(texts.first().contains(QLocale().toString(most)), qPrintable(texts.first()));
        }
        const QByteArray saved = readAll(m_path);
        QVERIFY(saved.contains("AlarmCount=" + QByteArray::number(most) + "\n"));
        // The clock window's section comes after them.
        QVERIFY(saved.contains(beyond + "[Clock]"));
        QCOMPARE(saved.count("Alarm " + QByteArray::number(most) + "\n"), 1);
        QVERIFY(!saved.contains("Alarm" + QByteArray::number(most + 1) + "On"));

        // The next start reads the same alarms; the count now says how many,
        // and the user, told once, is not told again.
        m_messages->clear();
        Program again;
        QCOMPARE(again.settings->alarmCount(), most);
        QVERIFY(errors().isEmpty());
    }

    // Every picture that cannot be loaded while the alarms are read is named
    // in one box, once, however many alarms name it; the editor does not
    // name it again.
    void startUpNamesThePicturesThatCannotBeLoadedInOneBox()
    {
        const QString folder = QFileInfo(m_path).absolutePath();
        const QString missing = folder + QStringLiteral("/missing.bmp");
        const QString notAPicture = folder + QStringLiteral("/letter.bmp");
        writeAll(notAPicture, "Dear user,\n");
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString good = folder + QStringLiteral("/good.bmp");
        QVERIFY(picture.save(good, "BMP"));
        QByteArray file = "[Settings]\nAlarmCount=4\n";
        const QString pictures[] = {missing, good, notAPicture, missing};
        for (int n = 1; n <= 4; ++n)
            file += QStringLiteral("[Alarm.%1]\nMessage=%1\nPicture=%2\n").arg(n).arg(pictures[n - 1]).toUtf8();
        writeAll(m_path, file);

        Program program;
        QCOMPARE(program.settings->alarmCount(), 4);
        QCOMPARE(errors(), QStringList{QStringLiteral("I had problems loading these pictures:\n") + missing
                                       + QLatin1Char('\n') + notAPicture});

        program.settings->show();
        for (int row = 0; row < 4; ++row) {
            program.settings->findChild<QListWidget *>(QStringLiteral("AlarmList"))->setCurrentRow(row);
            program.settings->BT_EditClick();
            program.settings->BT_RevertClick();
        }
        QCOMPARE(errors().size(), 1);
    }

    void savingKeepsWhatItDoesNotKnowAndSectionsBeyondTheCount()
    {
        writeAll(m_path, "; my notes\n"
                         "[Settings]\nAlarmCount=3\nAlarm3On=0\nMyOwnKey=yes\n"
                         "[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n[Alarm.3]\nMessage=C\n"
                         "[Elsewhere]\nkey=value\n");
        {
            Program program;
            QCOMPARE(program.settings->alarmCount(), 3);
            program.settings->findChild<QListWidget *>(QStringLiteral("AlarmList"))->setCurrentRow(0);
            program.settings->BT_RemoveClick();
            QCOMPARE(program.settings->alarmCount(), 2);
        }
        const QString saved = QString::fromUtf8(readAll(m_path));
        QVERIFY(saved.startsWith(QStringLiteral("; my notes\n")));
        QVERIFY(saved.contains(QStringLiteral("AlarmCount=2\n")));
        QVERIFY(saved.contains(QStringLiteral("MyOwnKey=yes\n")));
        QVERIFY(saved.contains(QStringLiteral("[Elsewhere]\nkey=value\n")));
        QVERIFY(saved.contains(QStringLiteral("Alarm3On=0\n")));
        QVERIFY(saved.contains(QStringLiteral("[Alarm.3]\nMessage=C\n")));  // stale, never read again

        Program again;
        QCOMPARE(again.settings->alarmCount(), 2);
        QCOMPARE(again.settings->alarmAt(0)->Message, QStringLiteral("B"));
        QCOMPARE(again.settings->alarmAt(1)->Message, QStringLiteral("C"));
    }

    // Each change the user makes reaches the disk while the program runs, so
    // a crash or a kill does not lose it; changes made in a burst are one
    // rewrite of the file.
    void changesAreSavedWhileTheProgramRuns_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("written");  // lines the file then holds

        QTest::newRow("an option") << "option" << QStringList{"MinimizeToTray=0"};
        QTest::newRow("three options in a burst")
            << "burst" << QStringList{"MinimizeToTray=0", "AlarmInFront=0", "WindowCaption=1"};
        QTest::newRow("a check mark") << "check mark" << QStringList{"Alarm1On=0"};
        QTest::newRow("an alarm saved") << "save" << QStringList{"Message=Saved", "ShowDialog=1"};
        QTest::newRow("an alarm removed") << "remove" << QStringList{"AlarmCount=0"};
        QTest::newRow("the snooze minutes typed") << "snooze" << QStringList{"SnoozeMinutes=12"};
    }

    void changesAreSavedWhileTheProgramRuns()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, written);
        Program().end();
        const int &writes = countWrites();

        Program program;
        // (The first-start alarm's picture may not be found beside a test.)
        m_messages->clear();
        TSettings &dialog = *program.settings;
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("AlarmList"));
        QVERIFY(!program.main->isSavePending());
        if (change == QLatin1String("option")) {
            dialog.findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->click();
        } else if (change == QLatin1String("burst")) {
            dialog.findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->click();
            dialog.findChild<QCheckBox *>(QStringLiteral("CB_AlarmInFront"))->click();
            dialog.findChild<TRadioGroup *>(QStringLiteral("WindowCaptionRG"))->setItemIndex(1);
        } else if (change == QLatin1String("check mark")) {
            list->item(0)->setCheckState(Qt::Unchecked);
        } else if (change == QLatin1String("save")) {
            list->setCurrentRow(0);
            dialog.BT_EditClick();
            dialog.findChild<QLineEdit *>(QStringLiteral("ED_Message"))->setText(QStringLiteral("Saved"));
            dialog.findChild<QCheckBox *>(QStringLiteral("CB_Dialog"))->setChecked(true);
            dialog.BT_SaveClick();
        } else if (change == QLatin1String("remove")) {
            list->setCurrentRow(0);
            dialog.BT_RemoveClick();
        } else {
            dialog.show();
            auto *minutes = dialog.findChild<QSpinBox *>(QStringLiteral("ED_SnoozeMinutes"));
            minutes->selectAll();
            QTest::keyClicks(minutes, QStringLiteral("12"));
        }
        QVERIFY(program.main->isSavePending());
        QCOMPARE(writes, 0);

        const auto onDisk = [this, &written] {
            const QByteArray file = readAll(m_path);
            for (const QString &line : written) {
                if (!file.contains('\n' + line.toUtf8() + '\n'))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(onDisk(), 5000);
        QCOMPARE(writes, 1);
        QVERIFY(!program.main->isSavePending());
        QVERIFY(m_messages->messages().isEmpty());
    }

    // Starting, ticking and opening the dialog change nothing: the file is
    // not written before the end.
    void aRunWithoutChangesWritesNothingUntilTheEnd()
    {
        Program().end();
        const int &writes = countWrites();
        Program program;
        for (int tick = 0; tick < 3; ++tick) {
            program.main->TM_ClockTimer();
            TestClock::advanceSecs(1);
        }
        program.settings->show();
        program.settings->hide();
        QVERIFY(!program.main->isSavePending());
        QCOMPARE(writes, 0);
        program.end();
        QVERIFY(writes > 0);
    }

    // An alarm the user is adding is saved when the user saves it, not when
    // another change is saved meanwhile.
    void anAlarmBeingAddedIsNotSavedBeforeItsSave()
    {
        Program().end();
        Program program;
        TSettings &dialog = *program.settings;
        dialog.BT_AddClick();
        QCOMPARE(dialog.alarmCount(), 2);
        dialog.findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->click();
        program.main->saveSettings();
        QByteArray file = readAll(m_path);
        QVERIFY(file.contains("\nAlarmCount=1\n"));
        QVERIFY(!file.contains("[Alarm.2]"));

        dialog.findChild<QLineEdit *>(QStringLiteral("ED_Message"))->setText(QStringLiteral("New"));
        dialog.BT_SaveClick();
        program.main->saveSettings();
        file = readAll(m_path);
        QVERIFY(file.contains("\nAlarmCount=2\n"));
        QVERIFY(file.contains("Message=New\n"));
    }

    // Another program (an editor, a sync tool) changes the settings file while
    // this one runs: what it changed is taken over, so that the next save keeps
    // it, and a change the user made that was not yet saved is kept as well.
    void changesMadeElsewhereAreKept_data()
    {
        QTest::addColumn<QString>("ours");          // the user's change, not yet saved
        QTest::addColumn<QStringList>("elsewhere");  // "old|new" replacements in the file; "$|text" appends
        QTest::addColumn<bool>("renamedOver");      // written as a new file renamed over the old
        QTest::addColumn<QStringList>("alarms");     // the messages of the alarms, sorted
        QTest::addColumn<QStringList>("lines");      // lines the file then holds

        const QStringList addC{"AlarmCount=2|AlarmCount=3", "$|[Alarm.3]\nMessage=C\n"};
        QTest::newRow("their new alarm") << "" << addC << false << QStringList{"A", "B", "C"}
                                         << QStringList{"AlarmCount=3"};
        QTest::newRow("their new alarm and our option")
            << "option" << addC << false << QStringList{"A", "B", "C"}
            << QStringList{"AlarmCount=3", "MinimizeToTray=0"};
        QTest::newRow("their new alarm, renamed over the file, and our option")
            << "option" << addC << true << QStringList{"A", "B", "C"}
            << QStringList{"AlarmCount=3", "MinimizeToTray=0"};
        QTest::newRow("their edit and our removal of another alarm")
            << "remove B" << QStringList{"Message=A\n|Message=A edited\n"} << false
            << QStringList{"A edited"} << QStringList{"AlarmCount=1", "Message=A edited"};
        QTest::newRow("their removal and our edit of another alarm")
            << "edit A" << QStringList{"AlarmCount=2|AlarmCount=1"} << false
            << QStringList{"Mine"} << QStringList{"AlarmCount=1", "Message=Mine"};
        QTest::newRow("their option and ours") << "option" << QStringList{"WindowCaption=2|WindowCaption=0"}
                                                << false << QStringList{"A", "B"}
                                                << QStringList{"WindowCaption=0", "MinimizeToTray=0"};
        QTest::newRow("one option changed by both: ours, not yet saved")
            << "caption 1" << QStringList{"WindowCaption=2|WindowCaption=0"} << false << QStringList{"A", "B"}
            << QStringList{"WindowCaption=1"};
        QTest::newRow("their check mark") << "" << QStringList{"Alarm2On=1|Alarm2On=0"} << false
                                          << QStringList{"A", "B"} << QStringList{"Alarm2On=0"};
    }

    void changesMadeElsewhereAreKept()
    {
        QFETCH(QString, ours);
        QFETCH(QStringList, elsewhere);
        QFETCH(bool, renamedOver);
        QFETCH(QStringList, alarms);
        QFETCH(QStringList, lines);
        writeAll(m_path, "[Settings]\nAlarmCount=2\n[Alarm.1]\nMessage=A\n[Alarm.2]\nMessage=B\n");
        Program().end();

        Program program;
        m_messages->clear();
        const int &writes = countWrites();
        TSettings &dialog = *program.settings;
        const auto messages = [&dialog] {
            QStringList texts;
            for (int row = 0; row < dialog.alarmCount(); ++row)
                texts << dialog.alarmAt(row)->Message;
            texts.sort();
            return texts;
        };
        const auto rowOf = [&dialog](const QString &message) {
            for (int row = 0; row < dialog.alarmCount(); ++row) {
                if (dialog.alarmAt(row)->Message == message)
                    return row;
            }
            return -1;
        };
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("AlarmList"));
        // An alarm neither side changes stays the same record, with all it
        // holds in memory only.
        const bool aStays = !ours.contains(QLatin1Char('A')) && !elsewhere.join(QString()).contains(QLatin1String("Message=A"));
        TAlarmSetting *recordA = dialog.alarmAt(rowOf(QStringLiteral("A")));
        if (ours == QLatin1String("option")) {
            dialog.findChild<QCheckBox *>(QStringLiteral("CB_MinToTray"))->click();
        } else if (ours == QLatin1String("caption 1")) {
            dialog.findChild<TRadioGroup *>(QStringLiteral("WindowCaptionRG"))->setItemIndex(1);
        } else if (ours == QLatin1String("remove B")) {
            list->setCurrentRow(rowOf(QStringLiteral("B")));
            dialog.BT_RemoveClick();
        } else if (ours == QLatin1String("edit A")) {
            list->setCurrentRow(rowOf(QStringLiteral("A")));
            dialog.BT_EditClick();
            dialog.findChild<QLineEdit *>(QStringLiteral("ED_Message"))->setText(QStringLiteral("Mine"));
            dialog.BT_SaveClick();
        }

        // The other program writes at once, before this one's save.
        QByteArray file = readAll(m_path);
        for (const QString &replacement : elsewhere) {
            const QByteArray from = replacement.section(QLatin1Char('|'), 0, 0).toUtf8();
            const QByteArray to = replacement.section(QLatin1Char('|'), 1).toUtf8();
            QVERIFY2(from == "$" || file.contains(from), from.constData());
            file = from == "$" ? file + to : file.replace(from, to);
        }
        if (renamedOver) {
            writeAll(m_path + QStringLiteral(".new"), file);
            QVERIFY(::rename(QFile::encodeName(m_path + QStringLiteral(".new")).constData(),
                             QFile::encodeName(m_path).constData()) == 0);
        } else {
            writeAll(m_path, file);
        }

        // A file with fewer alarms than before is taken over once it has
        // stayed so for a while.
        QTRY_COMPARE_WITH_TIMEOUT(messages(), alarms, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!program.main->isSavePending(), 10000);
        if (aStays)
            QCOMPARE(dialog.alarmAt(rowOf(QStringLiteral("A"))), recordA);
        const QByteArray saved = readAll(m_path);
        for (const QString &line : lines)
            QVERIFY2(saved.contains('\n' + line.toUtf8() + '\n'), qPrintable(line + QStringLiteral(" in\n") + saved));
        // Only a change of the user's is written; the other program's alone is
        // taken over and left as it is.
        QCOMPARE(writes, ours.isEmpty() ? 0 : 1);
        QVERIFY(m_messages->messages().isEmpty());

        program.end();
        Program again;
        QStringList reread;
        for (int row = 0; row < again.settings->alarmCount(); ++row)
            reread << again.settings->alarmAt(row)->Message;
        reread.sort();
        QCOMPARE(reread, alarms);
    }

    // Another program writes the file in place and is caught half-way (a
    // sync tool, an editor, a slow disk): what reads as a file caught
    // half-written is not taken when the file settles, only once it has
    // stayed so for a while, and what is no settings file never is.
    void aFileCaughtHalfWrittenWaitsUntilItStaysSo_data()
    {
        QTest::addColumn<QByteArray>("written");
        QTest::addColumn<bool>("checkAfter");      // whether the list is looked at once it stayed so
        QTest::addColumn<QStringList>("after");

        const QByteArray whole = wholeFile({"M1", "M2", "M3"});
        QTest::newRow("emptied") << QByteArray() << true << QStringList{"M1", "M2", "M3"};
        QTest::newRow("random bytes") << QByteArray("\x01\x02\xff\x00zz\x7f=\x01", 9) << true
                                      << QStringList{"M1", "M2", "M3"};
        QTest::newRow("cut in a line") << whole.left(whole.indexOf("Message=M2") + 9) << false << QStringList();
        QTest::newRow("cut at a line's end")
            << whole.left(whole.indexOf("Dismiss=", whole.indexOf("Message=M3"))) << false << QStringList();
        QTest::newRow("fewer alarms, meant so") << wholeFile({"M1", "M2"}) << true << QStringList{"M1", "M2"};
    }

    void aFileCaughtHalfWrittenWaitsUntilItStaysSo()
    {
        QFETCH(QByteArray, written);
        QFETCH(bool, checkAfter);
        QFETCH(QStringList, after);
        writeAll(m_path, wholeFile({"M1", "M2", "M3"}));
        Program program;
        auto *watch = program.main->findChild<FileChangeWatch *>();
        QVERIFY(watch);
        QSignalSpy announced(watch, &FileChangeWatch::changedElsewhere);

        writeAll(m_path, written);
        QTRY_VERIFY_WITH_TIMEOUT(announced.count() >= 1, 5000);
        QCOMPARE(sortedMessages(*program.settings), (QStringList{"M1", "M2", "M3"}));
        if (!checkAfter)
            return;
        QTRY_VERIFY_WITH_TIMEOUT(announced.count() >= 2, 10000);
        QCOMPARE(sortedMessages(*program.settings), after);
    }

    // The editor is open on an alarm while another program changes that
    // alarm in the file: Save writes the user's edit into that alarm, and
    // into no other, wherever its row went; removed there, the edit puts it
    // back. The selection stays on it meanwhile.
    void anEditStaysWithItsAlarmWhenTheFileChanges_data()
    {
        QTest::addColumn<QByteArray>("elsewhere");
        QTest::addColumn<QString>("change");
        QTest::newRow("its message changed") << wholeFile({"Theirs@9", "M2", "M3"}) << "message";
        QTest::newRow("unchecked") << wholeFile({"M1", "M2", "M3"}, {false, true, true}) << "unchecked";
        QTest::newRow("removed") << wholeFile({"M2", "M3"}) << "removed";
    }

    void anEditStaysWithItsAlarmWhenTheFileChanges()
    {
        QFETCH(QByteArray, elsewhere);
        QFETCH(QString, change);
        writeAll(m_path, wholeFile({"M1", "M2", "M3"}));
        Program program;
        TSettings &dialog = *program.settings;
        auto *list = dialog.findChild<QListWidget *>(QStringLiteral("AlarmList"));
        TAlarmSetting *edited = dialog.alarmAt(rowOfMessage(dialog, QStringLiteral("M1")));
        TAlarmSetting *second = dialog.alarmAt(rowOfMessage(dialog, QStringLiteral("M2")));
        list->setCurrentRow(dialog.alarms().rowOf(edited));
        dialog.BT_EditClick();
        dialog.findChild<QLineEdit *>(QStringLiteral("ED_Message"))->setText(QStringLiteral("Mine"));

        writeAll(m_path, elsewhere);
        const auto seen = [&] {
            if (change == QLatin1String("message"))
                return rowOfMessage(dialog, QStringLiteral("Theirs")) >= 0;
            if (change == QLatin1String("unchecked"))
                return !dialog.isAlarmChecked(dialog.alarms().rowOf(edited));
            return dialog.alarmCount() == 2;
        };
        QTRY_VERIFY_WITH_TIMEOUT(seen(), 10000);
        if (change != QLatin1String("removed")) {
            // The same record, still selected.
            QCOMPARE(dialog.alarms().rowOf(edited), list->currentRow());
        }

        dialog.BT_SaveClick();
        QCOMPARE(sortedMessages(dialog), (QStringList{"M2", "M3", "Mine"}));
        QCOMPARE(dialog.alarmAt(rowOfMessage(dialog, QStringLiteral("M2"))), second);
        for (int row = 0; row < dialog.alarmCount(); ++row)
            QVERIFY(dialog.isAlarmChecked(row));
        QTRY_VERIFY_WITH_TIMEOUT(!program.main->isSavePending(), 10000);
        const QByteArray saved = readAll(m_path);
        QVERIFY2(saved.contains("\nMessage=Mine\n") && !saved.contains("Message=M1\n")
                     && !saved.contains("Message=Theirs\n") && saved.contains("\nAlarmCount=3\n"),
                 saved.constData());
    }

    // A firing that waits its turn keeps it when another program changes its
    // alarm in the file and leaves the alarm's time alone; a new time ends
    // the wait, as the user's own change of it does.
    void aWaitingFiringOutlivesAnOutsideEditOfItsAlarm_data()
    {
        QTest::addColumn<QByteArray>("elsewhere");
        QTest::addColumn<bool>("stillWaits");
        const QByteArray both = wholeFile({"M1", "M2"}).replace("StartHour=9", "StartHour=10");
        QByteArray message = QByteArray(both).replace("Message=M2", "Message=M2 theirs");
        QByteArray time = both;
        time.replace(time.lastIndexOf("StartHour=10"), 12, "StartHour=20");
        QTest::newRow("its message changed") << message << true;
        QTest::newRow("its time changed") << time << false;
    }

    void aWaitingFiringOutlivesAnOutsideEditOfItsAlarm()
    {
        QFETCH(QByteArray, elsewhere);
        QFETCH(bool, stillWaits);
        // Both fall due at 10:00, so one waits while the other's pop-up is open.
        TestClock::set(2024, 3, 4, 9, 59, 50);
        writeAll(m_path, wholeFile({"M1", "M2"}).replace("StartHour=9", "StartHour=10"));
        Program program;
        TSettings &dialog = *program.settings;
        AlarmEngine &engine = dialog.engine();
        TestClock::advanceSecs(15);
        program.main->TM_ClockTimer();
        QVERIFY(engine.openedAlarm());
        QCOMPARE(engine.waitingCount(), 1);
        TAlarmSetting *waiting = dialog.alarmAt(rowOfMessage(dialog, QStringLiteral("M2")));
        QVERIFY(engine.openedAlarm() != waiting);

        writeAll(m_path, elsewhere);
        QTRY_VERIFY_WITH_TIMEOUT(stillWaits ? waiting->Message == QLatin1String("M2 theirs")
                                            : engine.waitingCount() == 0,
                                 10000);
        engine.FindNextAlarm();
        QCOMPARE(engine.waitingCount(), stillWaits ? 1 : 0);
        engine.closeFiring(AlarmEngine::Closed::Dismissed);
        QCOMPARE(engine.openFiring(), stillWaits ? waiting : nullptr);
    }

    // A settings file that holds no settings at all (emptied, or bytes of
    // another kind) is kept aside once, as a copy with the date in its name,
    // before the program writes over it.
    void aFileOfNoSettingsIsKeptAsideBeforeItIsWrittenOver_data()
    {
        QTest::addColumn<QByteArray>("found");
        QTest::addColumn<bool>("keptAside");
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk += char((i * 7919 + 13) % 251);
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("random bytes") << junk << true;
        QTest::newRow("a settings file") << wholeFile({"M1"}) << false;
        QTest::newRow("alarms without their settings section")
            << wholeFile({"M1"}).mid(wholeFile({"M1"}).indexOf("[Alarm.1]")) << false;
    }

    void aFileOfNoSettingsIsKeptAsideBeforeItIsWrittenOver()
    {
        QFETCH(QByteArray, found);
        QFETCH(bool, keptAside);
        writeAll(m_path, found);
        Program program;
        program.end();
        const QStringList copies =
            QDir(m_configDir).entryList({QStringLiteral("RestiqAlarm.INI.kept-2024-03-04-113000*")}, QDir::Files);
        QCOMPARE(copies.size(), keptAside ? 1 : 0);
        if (keptAside)
            QCOMPARE(readAll(QDir(m_configDir).filePath(copies.first())), found);
        QVERIFY(readAll(m_path).contains("[Settings]"));
        // Once written over, the file is a settings file: no copy again.
        Program().end();
        QCOMPARE(QDir(m_configDir).entryList({QStringLiteral("RestiqAlarm.INI.kept-*")}, QDir::Files).size(),
                 keptAside ? 1 : 0);
    }

    void aFileThatCannotBeWrittenIsReportedAndTheProgramEnds()
    {
        // A folder where the file should be: it can be neither read nor
        // replaced, whoever runs the test.
        QVERIFY(QDir().mkpath(m_path));
        {
            Program program;
            QCOMPARE(program.settings->alarmCount(), 1);
        }
        // The dialog's save fails, and the clock window still tries its own.
        const QStringList texts = errors();
        QCOMPARE(texts.size(), 2);
        for (const QString &text : texts)
            QVERIFY2(text.startsWith(QStringLiteral("Unable to write to ")) && text.contains(m_path), qPrintable(text));
        QVERIFY(QFileInfo(m_path).isDir());
    }

    void aWindowStoredOffTheScreenComesBack_data()
    {
        QTest::addColumn<qint64>("left");
        QTest::addColumn<qint64>("top");
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        QTest::newRow("just past the screen") << qint64(screen.width() + 50) << qint64(screen.height() + 50);
        // Sums of these with the window's size overflowed.
        QTest::newRow("the largest integers") << qint64(2147483647) << qint64(2147483647);
    }

    void aWindowStoredOffTheScreenComesBack()
    {
        QFETCH(qint64, left);
        QFETCH(qint64, top);
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        writeAll(m_path, QStringLiteral("[Clock]\nLeft=%1\nTop=%2\n").arg(left).arg(top).toUtf8());
        Program program;
        QCOMPARE(program.main->Left(), screen.width() - program.main->Width() - 20);
        QCOMPARE(program.main->Top(), screen.height() - program.main->Height() - 40);
    }

private:
    // From now on, the rewrites of the settings file.
    const int &countWrites()
    {
        m_writes = 0;
        IniFileTesting::setBeforeReplaceHook([this](const QString &) {
            ++m_writes;
            return true;
        });
        return m_writes;
    }

    // The messages shown, but for the default picture's: the tests run
    // where the picture that ships with the program is not found.
    QStringList errors() const
    {
        QStringList texts = m_messages->texts();
        texts.removeAll(QStringLiteral("I had problems loading the picture Alarm.bmp"));
        return texts;
    }

    static QByteArray windowKeys(const TForm &form)
    {
        const QFont font = form.font();
        auto flag = [](bool on) { return on ? "1" : "0"; };
        return QStringLiteral("Left=%1\nTop=%2\nFont.Name=%3\nFont.Size=%4\n")
                   .arg(form.Left())
                   .arg(form.Top())
                   .arg(font.family())
                   .arg(qRound(font.pointSizeF()))
                   .toUtf8()
               + "Font.Bold=" + flag(font.bold()) + "\nFont.Italic=" + flag(font.italic())
               + "\nFont.Underline=" + flag(font.underline()) + "\nFont.StrikeOut=" + flag(font.strikeOut())
               + "\n";
    }

    QString m_configDir;
    QString m_path;
    int m_writes = 0;
    std::unique_ptr<MessageRecorder> m_messages;
};

QTEST_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
