/*
 * Tests the preference source that works on a real settings file, using a fresh temporary folder
 * for each test. Two things are followed throughout: whether the source is active, which decides
 * if an operation is accepted, and whether IniAccess() holds an accessor, which comes and goes
 * with opening, closing and naming the file. Results are checked as exact bytes on disk, through
 * contents(). The last tests count or block file replacements with a hook to show that
 * BeginUpdate() and EndUpdate() gather many writes into one.
 */
#include "prefs/IniError.h"
#include "prefs/KwIniFile.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_KwIniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void newSourceIsActiveWithoutAccessor();
    void activeSetterOpensAndCloses();
    void inactiveSourceRefusesEveryOperation_data();
    void inactiveSourceRefusesEveryOperation();
    void autoActiveOpensForOneOperation();
    void cycleOpensOnce();
    void iniFileAssignment();
    void valuesReachTheFile();
    void failedWriteLeavesSourceOpen();
    void loadedAppliesRecordedTrueOnly();
    void runWritesTheFileOnce();
    void runReportsWriteFailure();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // A file that cannot be opened gives an empty array, just like an empty file, so tests that
    // care about the difference ask QFileInfo::exists() instead.
    QByteArray contents(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_KwIniFile::init()
{
    // QtTest calls init() before each test function and each data row. Replacing the pointer
    // destroys the previous folder object, which removes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Sends bare file names, which resolve to the configuration folder, into the temporary one and
    // away from the user's own settings.
    qputenv("XDG_CONFIG_HOME", m_dir->path().toLocal8Bit());
    // The hook outlasts a single test. runWritesTheFileOnce() leaves one set that refers to its
    // own local counter, so it must be cleared before another test writes.
    IniFileTesting::setBeforeReplaceHook({});
}

void tst_KwIniFile::newSourceIsActiveWithoutAccessor()
{
    TKwIniFile source;
    QVERIFY(source.Active());
    QVERIFY(!source.AutoActive());
    QVERIFY(!source.IniAccess());

    // Assigning the name binds the accessor; a bare name lies in the
    // configuration folder.
    source.setIniFile(QStringLiteral("RestiqAlarm.INI"));
    QVERIFY(source.IniAccess());
    QCOMPARE(source.IniAccess()->path(), path(QStringLiteral("RestiqAlarm.INI")));
    source.WriteInteger(QStringLiteral("Clock"), QStringLiteral("Left"), 40);
    // Outside an update run the write is on disk as soon as the call returns.
    QCOMPARE(contents(QStringLiteral("RestiqAlarm.INI")), QByteArray("[Clock]\nLeft=40\n"));
}

void tst_KwIniFile::activeSetterOpensAndCloses()
{
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.setActive(false);
    QVERIFY(!source.IniAccess());
    source.setActive(true);
    QVERIFY(source.IniAccess());
    // Setting true on an active source must do nothing; the unchanged pointer shows that the
    // accessor was not made anew.
    const TIniFile *accessor = source.IniAccess();
    source.setActive(true);
    QCOMPARE(source.IniAccess(), accessor);
}

void tst_KwIniFile::inactiveSourceRefusesEveryOperation_data()
{
    QTest::addColumn<int>("operation");
    // The position in this array is the case number in the test's switch, so the two must be kept
    // in the same order.
    const char *names[] = {"WriteBool", "ReadBool", "WriteInteger", "ReadInteger", "WriteString", "ReadString"};
    for (int i = 0; i < 6; ++i)
        QTest::newRow(names[i]) << i;
}

void tst_KwIniFile::inactiveSourceRefusesEveryOperation()
{
    QFETCH(int, operation);

    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.setActive(false);
    const QString s = QStringLiteral("S"), k = QStringLiteral("K");
    try {
        switch (operation) {
        case 0: source.WriteBool(s, k, true); break;
        case 1: source.ReadBool(s, k, true); break;
        case 2: source.WriteInteger(s, k, 1); break;
        case 3: source.ReadInteger(s, k, 1); break;
        case 4: source.WriteString(s, k, QStringLiteral("v")); break;
        case 5: source.ReadString(s, k, QStringLiteral("v")); break;
        }
        QFAIL("the operation did not raise");
    } catch (const EIniError &error) {
        QCOMPARE(error.Message(), QStringLiteral("TKwIniPrefSource Component is not active"));
    }
    QVERIFY(!source.Active());
    // The refused writes must not even create the file, and the refusal does not switch the source
    // on.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.ini"))));
}

void tst_KwIniFile::autoActiveOpensForOneOperation()
{
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.setActive(false);
    source.setAutoActive(true);

    source.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    QVERIFY(!source.Active());
    QVERIFY(!source.IniAccess());
    // The source was closed after the write, so this read opens it again by itself and takes the
    // value from the file.
    QCOMPARE(source.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v"));
    QVERIFY(!source.Active());
    QCOMPARE(contents(QStringLiteral("a.ini")), QByteArray("[S]\nK=v\n"));
}

void tst_KwIniFile::cycleOpensOnce()
{
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.setActive(false);
    source.setAutoActive(true);

    QStringList seen;
    source.setOnStartIni([&](QObject *sender) {
        // On a mismatch QCOMPARE leaves just this lambda, so the entry below would be missing from
        // `seen` as well.
        QCOMPARE(sender, &source);
        seen << QStringLiteral("start, active %1").arg(source.Active());
    });
    source.setOnFinishIni([&](QObject *) { seen << QStringLiteral("finish, active %1").arg(source.Active()); });

    source.StartIni();
    // StartIni() has opened the source and keeps it open. The same pointer after a write and a
    // read shows that operations inside the bracket do not close it, as they would on their own.
    const TIniFile *accessor = source.IniAccess();
    QVERIFY(accessor);
    source.WriteInteger(QStringLiteral("S"), QStringLiteral("A"), 1);
    source.ReadInteger(QStringLiteral("S"), QStringLiteral("A"), 0);
    QCOMPARE(source.IniAccess(), accessor);
    source.FinishIni();

    // Both events see an active source: the start event comes after opening and the finish event
    // before closing.
    QCOMPARE(seen, QStringList({QStringLiteral("start, active 1"), QStringLiteral("finish, active 1")}));
    QVERIFY(!source.Active());
    QVERIFY(!source.IniAccess());

    // Without AutoActive the bracket itself refuses.
    source.setAutoActive(false);
    // The source is inactive again by now, so StartIni() has nothing to work with and raises
    // without opening it.
    QVERIFY_THROWS_EXCEPTION(EIniError, source.StartIni());
    QVERIFY(!source.Active());
}

void tst_KwIniFile::iniFileAssignment()
{
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    const TIniFile *first = source.IniAccess();

    source.setIniFile(path(QStringLiteral("a.ini")));
    // Assigning the name it already has keeps the accessor.
    QCOMPARE(source.IniAccess(), first);

    // A name that differs only in letter case is a new name.
    source.setIniFile(path(QStringLiteral("A.ini")));
    QVERIFY(source.IniAccess());
    // The name is compared here and not the pointer, since a new accessor may be given the address
    // of the old one.
    QCOMPARE(source.IniAccess()->FileName(), path(QStringLiteral("A.ini")));

    // While inactive only the name is stored; the next opening uses it.
    source.setActive(false);
    source.setIniFile(path(QStringLiteral("b.ini")));
    QVERIFY(!source.IniAccess());
    source.setActive(true);
    source.WriteBool(QStringLiteral("S"), QStringLiteral("K"), true);
    // The content of b.ini proves which name the opening used, for the source was last open on
    // A.ini.
    QCOMPARE(contents(QStringLiteral("b.ini")), QByteArray("[S]\nK=1\n"));
}

void tst_KwIniFile::valuesReachTheFile()
{
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.WriteInteger(QStringLiteral("Alarm.1"), QStringLiteral("StartHour"), -12);
    source.WriteBool(QStringLiteral("Alarm.1"), QStringLiteral("Repeating"), true);
    source.WriteBool(QStringLiteral("Alarm.1"), QStringLiteral("AutoDismiss"), false);
    source.WriteString(QStringLiteral("Alarm.1"), QStringLiteral("SoundFile"), QString());
    // Booleans are written as 1 and 0, and an empty string still writes its key with nothing after
    // the equals sign.
    QCOMPARE(contents(QStringLiteral("a.ini")),
             QByteArray("[Alarm.1]\nStartHour=-12\nRepeating=1\nAutoDismiss=0\nSoundFile=\n"));

    // Section and key are found whatever their letter case: "ALARM.1" and "starthour" reach the
    // -12 written under other spellings.
    QCOMPARE(source.ReadInteger(QStringLiteral("ALARM.1"), QStringLiteral("starthour"), 0), -12);
    QCOMPARE(source.ReadBool(QStringLiteral("Alarm.1"), QStringLiteral("Repeating"), false), true);
    // SoundFile is present but empty, so the empty value wins over the default "x"; Message, read
    // next, is absent and yields its default.
    QCOMPARE(source.ReadString(QStringLiteral("Alarm.1"), QStringLiteral("SoundFile"), QStringLiteral("x")), QString());
    QCOMPARE(source.ReadString(QStringLiteral("Alarm.1"), QStringLiteral("Message"), QStringLiteral("Alarm")),
             QStringLiteral("Alarm"));
}

void tst_KwIniFile::failedWriteLeavesSourceOpen()
{
    TKwIniFile source;
    // The folder "missing" is not created, so the write cannot succeed. Assigning the name alone
    // raises nothing.
    source.setIniFile(path(QStringLiteral("missing/a.ini")));
    source.setActive(false);
    source.setAutoActive(true);
    try {
        source.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        QFAIL("the write did not fail");
    } catch (const EIniFileException &error) {
        QCOMPARE(error.Message(), QStringLiteral("Unable to write to ") + path(QStringLiteral("missing/a.ini")));
    }
    // A successful on-demand operation closes the source afterwards; one that raises skips this
    // and leaves it active.
    QVERIFY(source.Active());
}

void tst_KwIniFile::loadedAppliesRecordedTrueOnly()
{
    // A design that records false leaves the new source active.
    TKwIniFile recordsFalse;
    // From here until Loaded(), setActive() just records its value. The source therefore stays
    // active, and naming the file binds an accessor at once.
    recordsFalse.BeginReading();
    recordsFalse.setActive(false);
    recordsFalse.setIniFile(path(QStringLiteral("a.ini")));
    QVERIFY(recordsFalse.IniAccess());
    recordsFalse.Loaded();
    QVERIFY(recordsFalse.Active());

    // A recorded true opens a source that was switched off.
    TKwIniFile recordsTrue;
    recordsTrue.setActive(false);
    recordsTrue.BeginReading();
    recordsTrue.setActive(true);
    // The recorded true has no effect yet, so the file name is merely stored. Loaded() then opens
    // the source with it.
    QVERIFY(!recordsTrue.Active());
    recordsTrue.setIniFile(path(QStringLiteral("a.ini")));
    QVERIFY(!recordsTrue.IniAccess());
    recordsTrue.Loaded();
    QVERIFY(recordsTrue.Active());
    QVERIFY(recordsTrue.IniAccess());
}

void tst_KwIniFile::runWritesTheFileOnce()
{
    int replacements = 0;
    // Called before the file is replaced; returning true lets the replacement go ahead, so the
    // counter equals the number of times the file is written.
    IniFileTesting::setBeforeReplaceHook([&](const QString &) {
        ++replacements;
        return true;
    });

    // An on-demand source drops its accessor after every operation; the run
    // still holds the writes together.
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.setActive(false);
    source.setAutoActive(true);
    source.BeginUpdate();
    for (int i = 0; i < 100; ++i)
        source.WriteInteger(QStringLiteral("S"), QStringLiteral("K%1").arg(i), i);
    // After 100 writes nothing is on disk yet; EndUpdate() writes them all in one replacement.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.ini"))));
    source.EndUpdate();
    QCOMPARE(replacements, 1);
    // The loop ends with i = 99, so K99=99 is the last line and shows that the final write was
    // included.
    QVERIFY(contents(QStringLiteral("a.ini")).endsWith("K99=99\n"));
}

void tst_KwIniFile::runReportsWriteFailure()
{
    // Returning false makes the replacement fail, without needing a file that cannot be written.
    IniFileTesting::setBeforeReplaceHook([](const QString &) { return false; });
    TKwIniFile source;
    source.setIniFile(path(QStringLiteral("a.ini")));
    source.BeginUpdate();
    source.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 1);
    // The write above raises nothing because it is held back; the failure shows when EndUpdate()
    // tries to store it, and no file appears.
    QVERIFY_THROWS_EXCEPTION(EIniFileException, source.EndUpdate());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a.ini"))));
    IniFileTesting::setBeforeReplaceHook({});
}

QTEST_GUILESS_MAIN(tst_KwIniFile)
#include "tst_kwinifile.moc"
