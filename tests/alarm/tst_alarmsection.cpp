// One alarm as one section of the settings file: the keys, their order, their
// defaults, and what a hand-edited file gives.

#include "alarm/AlarmSetting.h"
#include "platform/IniFile.h"
#include "platform/PreferenceAccess.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The accessor as the alarm sees it.
class IniAccess final : public PreferenceAccess
{
public:
    // One object serves both saving and loading, so a test can write a section and read it back
    // through the same TIniFile.
    explicit IniAccess(const QString &path) : m_file(path) {}
    void WriteBool(const QString &s, const QString &i, bool v) override { m_file.WriteBool(s, i, v); }
    bool ReadBool(const QString &s, const QString &i, bool d) override { return m_file.ReadBool(s, i, d); }
    void WriteInteger(const QString &s, const QString &i, qint32 v) override { m_file.WriteInteger(s, i, v); }
    qint32 ReadInteger(const QString &s, const QString &i, qint32 d) override { return m_file.ReadInteger(s, i, d); }
    void WriteString(const QString &s, const QString &i, const QString &v) override { m_file.WriteString(s, i, v); }
    QString ReadString(const QString &s, const QString &i, const QString &d) override
    {
        return m_file.ReadString(s, i, d);
    }
    bool SectionExists(const QString &s) override { return m_file.SectionExists(s); }
    QStringList ReadSections() override { return m_file.ReadSections(); }

private:
    TIniFile m_file;
};

// Preferences held in memory, recording each read with the default it was
// given, so a test sees the order and defaults of the reads themselves.
class MemoryPreferences final : public PreferenceAccess
{
public:
    // Grows by one entry per read, in call order, whether or not the key was found. Writes leave
    // no trace here.
    QStringList reads;

    void WriteBool(const QString &s, const QString &i, bool v) override { m_values[key(s, i)] = v; }
    bool ReadBool(const QString &s, const QString &i, bool d) override { return read(s, i, d).toBool(); }
    void WriteInteger(const QString &s, const QString &i, qint32 v) override { m_values[key(s, i)] = v; }
    qint32 ReadInteger(const QString &s, const QString &i, qint32 d) override { return read(s, i, d).toInt(); }
    void WriteString(const QString &s, const QString &i, const QString &v) override { m_values[key(s, i)] = v; }
    QString ReadString(const QString &s, const QString &i, const QString &d) override
    {
        return read(s, i, d).toString();
    }
    bool SectionExists(const QString &s) override
    {
        // The slash closes the section name, so asking for Alarm.1 does not match a key such as
        // alarm.10/starthour.
        const QString prefix = s.toLower() + QLatin1Char('/');
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            if (it.key().startsWith(prefix))
                return true;
        }
        return false;
    }
    // Names come back in lower case, once each and in no fixed order, because they are taken from
    // the keys of a hash.
    QStringList ReadSections() override
    {
        QStringList sections;
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            // Takes the text before the first slash, so a section name used with this store must
            // not contain one.
            const QString section = it.key().section(QLatin1Char('/'), 0, 0);
            if (!sections.contains(section))
                sections << section;
        }
        return sections;
    }

private:
    // Lower-casing both parts makes lookups ignore case, as the settings file does for its keys.
    // StartHour in Alarm.1 is held as alarm.1/starthour.
    static QString key(const QString &section, const QString &identifier)
    {
        return section.toLower() + QLatin1Char('/') + identifier.toLower();
    }
    // All three typed reads pass through here. The entry keeps the identifier's own case and the
    // default as text: asking for StartHour with 8 records "StartHour=8", and with nothing stored
    // also returns 8.
    QVariant read(const QString &section, const QString &identifier, const QVariant &fallback)
    {
        reads.append(identifier + QLatin1Char('=') + fallback.toString());
        // value() does not insert a missing key, so reading alone never makes a section exist.
        return m_values.value(key(section, identifier), fallback);
    }
    QHash<QString, QVariant> m_values;
};

} // namespace

// Saves and loads single alarms, either through a real file in a temporary folder or through
// MemoryPreferences where the reads themselves are under test.
class TestAlarmSection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row. The folder lives as long as the test
    // object, so the file of the previous run has to be removed. The clock must be fixed because
    // loading an alarm computes its next due time.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("alarms.ini"));
        QFile::remove(m_path);
        TestClock::set(QDateTime(QDate(2024, 3, 4), QTime(11, 30)));  // a Monday
    }
    void cleanup() { TestClock::uninstall(); }

    void savesEveryKeyInOrder()
    {
        MessageRecorder messages;
        TAlarmSetting alarm;
        alarm.StartTime = DateTime::encodeTimeClamped(8, 0, 30);  // seconds are dropped
        alarm.EndTime = DateTime::encodeTimeClamped(17, 45, 59);
        alarm.Repeating = true;
        alarm.Interval = 15;
        alarm.Message = QStringLiteral("Time to stretch");
        alarm.PictureFile = QStringLiteral("Alarm.bmp");
        // The first and last days in file order are set, so a shifted or reversed list of weekday
        // keys would show up in the text.
        alarm.Days = AlarmDays::Monday | AlarmDays::Sunday;
        alarm.PlaySound = true;
        alarm.SoundFile = QStringLiteral("/tmp/ding dong.wav");

        IniAccess ini(m_path);
        alarm.SaveToIni(ini, QStringLiteral("Alarm.1"));
        // The file is read while the accessor is still open, so the text has to be on disk once
        // SaveToIni returns. The whole text is compared, which fixes key order and the 1 and 0 for
        // booleans. Values left at a new alarm's defaults are written too: Dismiss=0 and
        // ShowDialog=0 would otherwise come back as 120 and true, the defaults for missing keys.
        QCOMPARE(QString::fromUtf8(TestFiles::readBytes(m_path)), QStringLiteral("[Alarm.1]\n"
                                                 "StartHour=8\nStartMinute=0\nEndHour=17\nEndMinute=45\n"
                                                 "Repeating=1\nInterval=15\nMessage=Time to stretch\n"
                                                 "Dismiss=0\nPicture=Alarm.bmp\nAutoDismiss=0\n"
                                                 "OnMonday=1\nOnTuesday=0\nOnWednesday=0\nOnThursday=0\n"
                                                 "OnFriday=0\nOnSaturday=0\nOnSunday=1\n"
                                                 "PlaySound=1\nShowDialog=0\nSoundFile=/tmp/ding dong.wav\n"));
    }

    void roundTripsEveryField()
    {
        QTemporaryDir pictures;
        const QString picture = pictures.filePath(QStringLiteral("p.bmp"));
        // The unusual 5 by 7 size is checked after loading, which shows that LoadFromIni brings
        // back the picture itself and not just its name. The folder stays alive until the test
        // ends, so the file is there to be read.
        TestFiles::writePicture(picture, 5, 7, Qt::blue);

        MessageRecorder messages;
        TAlarmSetting saved;
        // Whole minutes only, since the section keeps no seconds and the times are compared
        // exactly below. The window runs past midnight, so nothing may swap or reject an end
        // earlier than its start.
        saved.SetStartTime(DateTime::encodeTimeClamped(22, 10));
        saved.SetEndTime(DateTime::encodeTimeClamped(6, 5));
        saved.Repeating = true;
        saved.SetInterval(90);
        // An equals sign, quotes, a semicolon and letters outside ASCII all have to survive as
        // part of the value.
        saved.Message = QStringLiteral("Stand up = \"now\"; ünïcödé");
        // Well above the default of 120, and expected back unchanged: this number is not limited
        // the way the interval is.
        saved.DismissSeconds = 999;
        saved.LoadPicture(picture);
        saved.SetAutoDismiss(true);
        saved.SetDays(AlarmDays::Saturday | AlarmDays::Wednesday);
        saved.ShowDialog = true;
        saved.PlaySound = true;
        saved.SoundFile = QStringLiteral("/home/u/bell.wav");
        IniAccess ini(m_path);
        saved.SaveToIni(ini, QStringLiteral("Alarm.3"));

        // A new record, so each equal field must come from the file or be worked out from it.
        TAlarmSetting read;
        read.LoadFromIni(ini, QStringLiteral("Alarm.3"));
        QCOMPARE(read.StartTime, saved.StartTime);
        QCOMPARE(read.EndTime, saved.EndTime);
        QCOMPARE(read.Repeating, true);
        QCOMPARE(read.Interval, 90);
        QCOMPARE(read.Message, saved.Message);
        QCOMPARE(read.DismissSeconds, 999);
        QCOMPARE(read.PictureFile, picture);
        QCOMPARE(read.picture().size(), QSize(5, 7));
        QCOMPARE(read.AutoDismiss, true);
        QCOMPARE(read.Days, quint8(AlarmDays::Saturday | AlarmDays::Wednesday));
        QCOMPARE(read.ShowDialog, true);
        QCOMPARE(read.PlaySound, true);
        QCOMPARE(read.SoundFile, saved.SoundFile);
        // The section has no key for the next due time, so loading must compute it. With the clock
        // standing still, both alarms have to arrive at the same moment.
        QCOMPARE(read.NextDue, saved.NextDue);
        QVERIFY(messages.messages().isEmpty());
    }

    void readsInOrderWithTheDocumentedDefaults()
    {
        MessageRecorder messages;
        MemoryPreferences preferences;
        TAlarmSetting alarm;
        // A missing weekday key keeps the bit the record already has.
        alarm.Days = AlarmDays::Saturday | AlarmDays::Sunday;
        alarm.LoadFromIni(preferences, QStringLiteral("Alarm.1"));
        // The store is empty, so each read returns its own default. The order differs from that of
        // saving: the sound and pop-up keys are read before the weekdays but written after them.
        // The end defaults to 8:00 like the start, and the weekday defaults are the record's
        // current bits, here Saturday and Sunday.
        QCOMPARE(preferences.reads,
                 QStringList({"StartHour=8", "StartMinute=0", "EndHour=8", "EndMinute=0", "Repeating=true",
                              "Interval=15", "Message=Alarm", "Dismiss=120", "Picture=Alarm.bmp",
                              "AutoDismiss=false", "SoundFile=", "PlaySound=false", "ShowDialog=true",
                              "OnMonday=false", "OnTuesday=false", "OnWednesday=false", "OnThursday=false",
                              "OnFriday=false", "OnSaturday=true", "OnSunday=true"}));
        QCOMPARE(alarm.Days, quint8(AlarmDays::Saturday | AlarmDays::Sunday));
    }

    void timesComeBackWithoutSeconds()
    {
        MessageRecorder messages;
        MemoryPreferences preferences;
        TAlarmSetting saved;
        saved.StartTime = DateTime::encodeTimeClamped(8, 0, 30);
        // One millisecond short of 17:00, this must come back as 16:59: seconds are cut off, not
        // rounded up.
        saved.EndTime = DateTime::encodeTimeClamped(16, 59, 59, 999);
        saved.SaveToIni(preferences, QStringLiteral("Alarm.1"));
        TAlarmSetting read;
        read.LoadFromIni(preferences, QStringLiteral("Alarm.1"));
        QCOMPARE(read.StartTime, DateTime::encodeTimeClamped(8, 0));
        QCOMPARE(read.EndTime, DateTime::encodeTimeClamped(16, 59));
    }

    void handEditedSections_data()
    {
        // Raw bytes placed under the [Alarm.1] heading. An empty value leaves the section without
        // keys, so the row shows a default.
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("no keys: start 8:00") << QByteArray() << "start" << QVariant("08:00");
        QTest::newRow("no keys: end 8:00, not 17:00") << QByteArray() << "end" << QVariant("08:00");
        QTest::newRow("no keys: repeating") << QByteArray() << "repeating" << QVariant(true);
        QTest::newRow("no keys: interval 15") << QByteArray() << "interval" << QVariant(15);
        QTest::newRow("no keys: message") << QByteArray() << "message" << QVariant("Alarm");
        QTest::newRow("no keys: dismiss 120") << QByteArray() << "dismiss" << QVariant(120);
        QTest::newRow("no keys: picture") << QByteArray() << "picture" << QVariant("Alarm.bmp");
        // An alarm saved without a picture (as a new alarm starts) keeps none.
        QTest::newRow("Picture= empty: no picture") << QByteArray("Picture=") << "picture" << QVariant("");
        QTest::newRow("no keys: pop-up on") << QByteArray() << "showDialog" << QVariant(true);
        QTest::newRow("no keys: sound off") << QByteArray() << "playSound" << QVariant(false);
        // 62 is 2 + 4 + 8 + 16 + 32, one bit for each day from Monday to Friday. These are the
        // days of a new record, since missing weekday keys leave its bits alone.
        QTest::newRow("no keys: Monday to Friday") << QByteArray() << "days" << QVariant(62);
        // Loading applies the same limits of 1 and 600 as SetInterval. Text that is no number, as
        // in the abc row, gives the default of 15 instead of a limit.
        QTest::newRow("Interval=0") << QByteArray("Interval=0") << "interval" << QVariant(1);
        QTest::newRow("Interval=-5") << QByteArray("Interval=-5") << "interval" << QVariant(1);
        QTest::newRow("Interval=1000") << QByteArray("Interval=1000") << "interval" << QVariant(600);
        QTest::newRow("Interval=abc") << QByteArray("Interval=abc") << "interval" << QVariant(15);
        QTest::newRow("Dismiss=5000") << QByteArray("Dismiss=5000") << "dismiss" << QVariant(5000);
        QTest::newRow("Repeating=0x1") << QByteArray("Repeating=0x1") << "repeating" << QVariant(true);
        QTest::newRow("Repeating=7") << QByteArray("Repeating=7") << "repeating" << QVariant(true);
        QTest::newRow("Repeating=yes") << QByteArray("Repeating=yes") << "repeating" << QVariant(true);
        QTest::newRow("Repeating=0") << QByteArray("Repeating=0") << "repeating" << QVariant(false);
        // Hour and minute are limited separately, 25 to 23 and 75 to 59. Nothing carries over from
        // minutes to hours.
        QTest::newRow("StartHour=25 clamps") << QByteArray("StartHour=25\nStartMinute=75") << "start" << QVariant("23:59");
        QTest::newRow("negative clamps") << QByteArray("EndHour=-3\nEndMinute=-1") << "end" << QVariant("00:00");
        // All seven keys are given because a missing one keeps the new record's bit. Without
        // OnMonday=0, Monday would stay set.
        QTest::newRow("weekend only") << QByteArray("OnMonday=0\nOnTuesday=0\nOnWednesday=0\nOnThursday=0\n"
                                                    "OnFriday=0\nOnSaturday=1\nOnSunday=1")
                                      << "days" << QVariant(int(AlarmDays::Saturday | AlarmDays::Sunday));
        // Neither the spaces around the value nor the carriage return may end up in the message.
        QTest::newRow("keys in any case, CR LF") << QByteArray("startHOUR=9\r\nMESSAGE=  hi  \r\n") << "message"
                                                 << QVariant("hi");
        // The byte E9 followed by a space is not valid UTF-8, yet must be read as the single
        // letter é. That space also ends the hex escape in the literal, which would otherwise
        // swallow the b of break.
        QTest::newRow("8-bit text") << QByteArray("Message=Caf\xe9 break") << "message"
                                    << QVariant(QStringLiteral("Caf\u00e9 break"));
    }

    void handEditedSections()
    {
        QFETCH(QByteArray, section);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);

        // The second section sets StartHour=3, so a reader that ran past the end of Alarm.1 would
        // give 03:00 where the rows without keys expect 08:00.
        TestFiles::writeBytes(m_path, "[Alarm.1]\n" + section + "\n[Alarm.2]\nStartHour=3\n");
        MessageRecorder messages;  // the default picture is not beside the test
        IniAccess ini(m_path);
        TAlarmSetting alarm;
        alarm.LoadFromIni(ini, QStringLiteral("Alarm.1"));

        const auto hhmm = [](TDateTime t) {
            const DateTime::TimeParts p = DateTime::decodeTime(t);
            return QStringLiteral("%1:%2").arg(p.hour, 2, 10, QLatin1Char('0')).arg(p.minute, 2, 10, QLatin1Char('0'));
        };
        // Field names in the rows must match this chain. For a name not listed, the value stays an
        // invalid QVariant, whose text is empty.
        QVariant actual;
        if (field == QLatin1String("start"))
            actual = hhmm(alarm.StartTime);
        else if (field == QLatin1String("end"))
            actual = hhmm(alarm.EndTime);
        else if (field == QLatin1String("repeating"))
            actual = alarm.Repeating;
        else if (field == QLatin1String("interval"))
            actual = alarm.Interval;
        else if (field == QLatin1String("message"))
            actual = alarm.Message;
        else if (field == QLatin1String("dismiss"))
            actual = alarm.DismissSeconds;
        else if (field == QLatin1String("picture"))
            actual = alarm.PictureFile;
        else if (field == QLatin1String("showDialog"))
            actual = alarm.ShowDialog;
        else if (field == QLatin1String("playSound"))
            actual = alarm.PlaySound;
        else if (field == QLatin1String("days"))
            actual = int(alarm.Days);
        // Both sides are compared as text, so the rows can mix numbers, booleans and strings in
        // one column: 62 becomes "62" and true becomes "true".
        QCOMPARE(actual.toString(), expected.toString());
        // However odd the section, loading must still end with a computed due time.
        QVERIFY(alarm.NextDue > 0);
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// An application object without a GUI is enough, even for the test that loads a picture, because
// QImage works without a display.
QTEST_GUILESS_MAIN(TestAlarmSection)
#include "tst_alarmsection.moc"
