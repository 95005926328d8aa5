/*
 * Checks reading and saving of INI files down to the exact bytes on disk. Each run gets a fresh
 * temporary folder from init(); tests put files there with put(), work on them through TIniFile
 * and TIniFileBatch, and compare what contents() finds afterwards. A write outside a batch is
 * expected on disk when the call returns, while writes in a batch are held back until the
 * outermost one finishes. Saves prepare a new file and then replace the old one; a process-wide
 * hook called between these two steps lets tests count, refuse or interrupt saves. cleanup()
 * clears that hook so it cannot reach the next test.
 */
#include "platform/IniFile.h"

#include <QRegularExpression>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Permission bits do not stop root. While one of these lives, the process acts
// as the unprivileged user "nobody" (real and effective user, so that access
// checks see it too; the saved user stays root to come back), and a read-only
// file is as read-only as it is for the person running the program.
class ActAsNobody
{
public:
    // Started by an ordinary user this does nothing, and permissionsApply() is true anyway.
    // Started by root, a switch that fails leaves m_switched false and permissionsApply() false,
    // so the caller can skip its test.
    ActAsNobody()
    {
        if (geteuid() == 0)
            m_switched = setresuid(65534, 65534, 0) == 0;
    }
    // The saved user is still root, which is what allows the way back. If it fails the program
    // stops, since the later tests and the removal of the temporary folder would otherwise run as
    // the wrong user.
    ~ActAsNobody()
    {
        if (m_switched && setresuid(0, 0, 0) != 0)
            qFatal("could not return to the root user");
    }
    Q_DISABLE_COPY_MOVE(ActAsNobody)

    bool permissionsApply() const { return m_switched || geteuid() != 0; }

private:
    bool m_switched = false;
};

// A file system of its own, small enough to fill: a tmpfs mounted on a
// folder while this lives. Mounting takes root outside a restricted container;
// mounted() says whether it worked.
class SmallDisk
{
public:
    // The folder has to exist before something can be mounted on it. A failed mount isn't an error
    // here; it only leaves mounted() false.
    SmallDisk(const QString &folder, qint64 size)
        : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(size) + ",mode=0755";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        // The detaching form takes the file system out of the folder tree even while something on
        // it is still open. This has to happen before the temporary folder around it is removed.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    Q_DISABLE_COPY_MOVE(SmallDisk)

    bool mounted() const { return m_mounted; }

    // Fills the disk with one file, then gives room bytes (whole pages) back.
    bool fillLeaving(qint64 room)
    {
        // Returns true only if the disk really ran full, the file could be shortened, and it was
        // at least room bytes long to begin with.
        const QByteArray filler = m_folder + "/filler";
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const QByteArray chunk(64 * 1024, 'f');
        qint64 size = 0;
        // A write near the end may take only part of the chunk; that part is counted and the loop
        // goes on until a write takes nothing or fails.
        while (true) {
            const ssize_t written = ::write(fd, chunk.constData(), size_t(chunk.size()));
            if (written <= 0)
                break;
            size += written;
        }
        // errno is read before the next calls, as ftruncate() and close() may change it.
        const bool full = errno == ENOSPC;
        // Cutting the filler's tail off frees that much space: with room 8192 the file ends 8192
        // bytes earlier. With room 0 its length stays as it is and the disk remains full.
        const bool freed = ::ftruncate(fd, size - room) == 0;
        ::close(fd);
        return full && freed && size >= room;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// A list of writes in a data table: {kind, section, key, value} with kind
// "s" (string), "i" (integer) or "b" (boolean).
using Writes = QList<QStringList>;

// Any kind other than "i" and "b" is written as a string. A boolean is true only for the text "1",
// and an integer that doesn't parse becomes 0.
void apply(TIniFile &ini, const Writes &writes)
{
    for (const QStringList &w : writes) {
        if (w[0] == QLatin1String("i"))
            ini.WriteInteger(w[1], w[2], w[3].toInt());
        else if (w[0] == QLatin1String("b"))
            ini.WriteBool(w[1], w[2], w[3] == QLatin1String("1"));
        else
            ini.WriteString(w[1], w[2], w[3]);
    }
}

} // namespace

class tst_IniFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionsAreListedOnceInOrder();
    void init();
    void cleanup();

    void readString_data();
    void readString();
    void readInteger_data();
    void readInteger();
    void readBool_data();
    void readBool();
    void write_data();
    void write();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void sectionNameEndsAtFirstBracket_data();
    void sectionNameEndsAtFirstBracket();
    void encodings_data();
    void encodings();

    void bareNameLivesInConfigFolder();
    void nameWithFolderIsUsedAsGiven();

    void changesOnDiskAreSeenBetweenOperations();
    void batchWritesTheFileOnce();
    void batchesNestAndAreSharedByPath();
    void unfinishedBatchKeepsItsWrites();

    void unwritablePlaceFails_data();
    void unwritablePlaceFails();
    void readOnlyFileStaysUnchanged();
    void failedReplaceKeepsOldFile();
    void interruptedSaveLeavesOldFileWhole();
    void fullDiskKeepsOldFile_data();
    void fullDiskKeepsOldFile();
    void onlyRegularFilesOfBoundedSizeAreRead_data();
    void onlyRegularFilesOfBoundedSizeAreRead();

    void leftoverSavesAreRemoved_data();
    void leftoverSavesAreRemoved();
    void leftoverSavesBesideTheLinkedFile();

private:
    // Gives an absolute path, so the accessors made with it do not depend on the current folder or
    // on the configuration folder.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // Replaces the whole file. A failed check in here marks the test as failed but returns only
    // from this helper, so the calling test goes on.
    void put(const QString &name, const QByteArray &bytes);
    // A file that is missing or cannot be opened gives an empty array, the same as an empty file.
    // Tests that need to tell them apart ask QFileInfo::exists().
    QByteArray contents(const QString &name) const;

    // Held by pointer so that init() can make a new folder for each run and cleanup() can delete
    // it at a known moment.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_IniFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Bare file names end up below this folder, away from the settings of the person running the
    // tests. The folder is only named here, not created; bareNameLivesInConfigFolder() relies on
    // that.
    qputenv("XDG_CONFIG_HOME", path(QStringLiteral("config")).toLocal8Bit());
    IniFileTesting::setBeforeReplaceHook({});
}

void tst_IniFile::cleanup()
{
    // A hook may hold references to local variables of the test that set it. Those are gone by
    // now, also when a failed check made the test return early, so the hook must not be called
    // again.
    IniFileTesting::setBeforeReplaceHook({});
    m_dir.reset();
}

void tst_IniFile::put(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray tst_IniFile::contents(const QString &name) const
{
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void tst_IniFile::readString_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");  // the default is "dflt"

    QTest::newRow("plain") << QByteArray("[A]\nk=v\n") << "A" << "k" << "v";
    QTest::newRow("names without regard to case")
        << QByteArray("[Settings]\nFont.StrikeOut=1\n") << "SETTINGS" << "font.strikeout" << "1";
    QTest::newRow("blanks around names and value")
        << QByteArray("  [ A ]  \n \t k \t=  a value \t\n") << "A" << "k" << "a value";
    QTest::newRow("double quotes removed") << QByteArray("[A]\nk=\" padded \"\n") << "A" << "k" << " padded ";
    QTest::newRow("single quotes removed") << QByteArray("[A]\nk='x'\n") << "A" << "k" << "x";
    // Only the outer pair is taken off: the value \"\"x\"\" loses one quote on each side and reads
    // as \"x\".
    QTest::newRow("one pair only") << QByteArray("[A]\nk=\"\"x\"\"\n") << "A" << "k" << "\"x\"";
    QTest::newRow("unmatched quotes kept") << QByteArray("[A]\nk=\"x'\n") << "A" << "k" << "\"x'";
    QTest::newRow("lone quote kept") << QByteArray("[A]\nk=\"\n") << "A" << "k" << "\"";
    // The line is split at the first equals sign, and later ones belong to the value.
    QTest::newRow("equals sign in value") << QByteArray("[A]\nk=a=b\n") << "A" << "k" << "a=b";
    QTest::newRow("comment is no key") << QByteArray("[A]\n;k=v\n") << "A" << "k" << "dflt";
    QTest::newRow("indented comment") << QByteArray("[A]\n  ;k=v\nk=w\n") << "A" << "k" << "w";
    QTest::newRow("first duplicate key wins") << QByteArray("[A]\nk=1\nK=2\n") << "A" << "k" << "1";
    // The second section [a] has the same name as [A] apart from letter case. Its keys are not
    // merged in, so k is missing although it stands in the file.
    QTest::newRow("first duplicate section wins")
        << QByteArray("[A]\nx=1\n[B]\n[a]\nk=2\n") << "A" << "k" << "dflt";
    QTest::newRow("missing section") << QByteArray("[A]\nk=v\n") << "B" << "k" << "dflt";
    QTest::newRow("missing key") << QByteArray("[A]\nk=v\n") << "A" << "x" << "dflt";
    // A key that is there with nothing after the equals sign counts as found; the default is for
    // missing keys only.
    QTest::newRow("empty value is empty text") << QByteArray("[A]\nk=\n") << "A" << "k" << "";
    QTest::newRow("blank value is empty text") << QByteArray("[A]\nk=   \n") << "A" << "k" << "";
    // A null array tells readString() not to make a file at all. Reading then gives the default
    // and raises nothing.
    QTest::newRow("no file") << QByteArray() << "A" << "k" << "dflt";
    QTest::newRow("key before any section") << QByteArray("k=v\n[A]\n") << "A" << "k" << "dflt";
    QTest::newRow("line without equals sign") << QByteArray("[A]\nk\nk=v\n") << "A" << "k" << "v";
    QTest::newRow("CR LF") << QByteArray("[A]\r\nj=1\r\nk=v\r\n") << "A" << "k" << "v";
    QTest::newRow("CR") << QByteArray("[A]\rj=1\rk=v\r") << "A" << "k" << "v";
    QTest::newRow("mixed line ends") << QByteArray("[A]\r\nj=1\rk=v\n") << "A" << "k" << "v";
    QTest::newRow("no final line end") << QByteArray("[A]\nk=v") << "A" << "k" << "v";
    // A header whose closing bracket is missing still starts section B, so k reads 2 and not the 1
    // from section A.
    QTest::newRow("header without bracket") << QByteArray("[A]\nk=1\n[B\nk=2\n") << "B" << "k" << "2";
    QTest::newRow("UTF-8") << QByteArray("[A]\nk=Caf\xc3\xa9 \xe2\x82\xac\n") << "A" << "k"
                           << QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac");
    // These bytes are not valid UTF-8 and are read as Windows-1252 instead, where E9 is an
    // accented e, 80 the euro sign and 96 an en dash.
    QTest::newRow("Windows-1252") << QByteArray("[A]\nk=Caf\xe9 \x80\x96\n") << "A" << "k"
                                  << QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac\xe2\x80\x93");
    // The first value is valid UTF-8 and the second is not. The single byte E9 must still read as
    // a letter rather than as a replacement character.
    QTest::newRow("Windows-1252 beside UTF-8 lines")
        << QByteArray("[A]\nu=\xc3\xa9\nk=\xe9\n") << "A" << "k" << QString::fromUtf8("\xc3\xa9");
    QTest::newRow("UTF-8 byte order mark") << QByteArray("\xef\xbb\xbf[A]\nk=v\n") << "A" << "k" << "v";

    QByteArray longSection("[A]\n");
    // Forty keys make the section long enough to check lookups well past the first few lines; the
    // row below adds a second key3 at the very end, in capitals.
    for (int i = 0; i < 40; ++i)
        longSection += "key" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\n";
    QTest::newRow("first duplicate wins in a long section") << longSection + "KEY3=dup\n" << "A" << "Key3" << "3";
    QTest::newRow("last of a long section") << longSection << "A" << "key39" << "39";

    const QByteArray longValue(1500, 'x');
    // The file holds 1500 characters, and a read returns the first 1023 of them.
    QTest::newRow("1023 characters at most") << QByteArray("[A]\nk=" + longValue + "\n") << "A" << "k"
                                             << QString(1023, QLatin1Char('x'));
}

void tst_IniFile::readString()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    if (!file.isNull())
        put(QStringLiteral("t.ini"), file);
    TIniFile ini(path(QStringLiteral("t.ini")));
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("dflt")), expected);
}

void tst_IniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("text");  // null: no such key
    QTest::addColumn<int>("expected");     // the default is 99

    QTest::newRow("decimal") << QByteArray("15") << 15;
    QTest::newRow("negative") << QByteArray("-5") << -5;
    QTest::newRow("plus sign") << QByteArray("+7") << 7;
    QTest::newRow("0x") << QByteArray("0x1F") << 31;
    QTest::newRow("0X") << QByteArray("0X1f") << 31;
    QTest::newRow("dollar") << QByteArray("$1F") << 31;
    // The sign stands before the dollar: hexadecimal 10 is 16, so the result is -16.
    QTest::newRow("negative dollar") << QByteArray("-$10") << -16;
    // Eight hexadecimal digits fill all 32 bits and are taken as a signed number, so FFFFFFFF is
    // -1. A ninth digit, as in $100000000 below, no longer fits and gives the default.
    QTest::newRow("hex spells 32 bits") << QByteArray("$FFFFFFFF") << -1;
    QTest::newRow("0x alone") << QByteArray("0x") << 99;
    // A sign is accepted in front of the prefix, not behind it.
    QTest::newRow("0x then sign") << QByteArray("0x-1") << 99;
    QTest::newRow("dollar alone") << QByteArray("$") << 99;
    // Written as a subtraction because 2147483648 alone does not fit an int, so the minus sign
    // would be applied to a wider type.
    QTest::newRow("smallest") << QByteArray("-2147483648") << int(-2147483647 - 1);
    QTest::newRow("largest") << QByteArray("2147483647") << 2147483647;
    // One more than the largest int gives the default; the value is neither wrapped nor held to
    // the limit.
    QTest::newRow("too large") << QByteArray("2147483648") << 99;
    QTest::newRow("too many hex digits") << QByteArray("$100000000") << 99;
    QTest::newRow("blanks trimmed") << QByteArray("  12  ") << 12;
    QTest::newRow("quoted") << QByteArray("\"12\"") << 12;
    QTest::newRow("trailing letters") << QByteArray("12abc") << 99;
    QTest::newRow("fraction") << QByteArray("1.5") << 99;
    QTest::newRow("word") << QByteArray("abc") << 99;
    QTest::newRow("empty") << QByteArray("") << 99;
    QTest::newRow("absent") << QByteArray() << 99;
}

void tst_IniFile::readInteger()
{
    QFETCH(QByteArray, text);
    QFETCH(int, expected);

    // A null text leaves the key out, while an empty one writes the line k= with no value. Both
    // expect the default of 99, but they get there through different files.
    put(QStringLiteral("t.ini"), text.isNull() ? QByteArray("[A]\n") : "[A]\nk=" + text + "\n");
    TIniFile ini(path(QStringLiteral("t.ini")));
    QCOMPARE(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("k"), 99), expected);
}

void tst_IniFile::readBool_data()
{
    QTest::addColumn<QByteArray>("text");  // null: no such key
    QTest::addColumn<bool>("withTrueDefault");
    QTest::addColumn<bool>("withFalseDefault");

    QTest::newRow("1") << QByteArray("1") << true << true;
    QTest::newRow("2") << QByteArray("2") << true << true;
    QTest::newRow("0x1") << QByteArray("0x1") << true << true;
    QTest::newRow("0") << QByteArray("0") << false << false;
    // Text that is not a number counts as no value, so the caller's default comes back, whatever
    // the word means.
    QTest::newRow("yes") << QByteArray("yes") << true << false;
    QTest::newRow("empty") << QByteArray("") << true << false;
    QTest::newRow("absent") << QByteArray() << true << false;
}

void tst_IniFile::readBool()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, withTrueDefault);
    QFETCH(bool, withFalseDefault);

    put(QStringLiteral("t.ini"), text.isNull() ? QByteArray("[A]\n") : "[A]\nk=" + text + "\n");
    TIniFile ini(path(QStringLiteral("t.ini")));
    // Reading with both defaults tells a stored value from a default: for 0 both calls give false,
    // for a missing key each gives back its own default.
    QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), true), withTrueDefault);
    QCOMPARE(ini.ReadBool(QStringLiteral("A"), QStringLiteral("k"), false), withFalseDefault);
}

void tst_IniFile::write_data()
{
    QTest::addColumn<QByteArray>("before");  // null: no file yet
    QTest::addColumn<Writes>("writes");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << Writes{{"s", "Alarm.1", "Message", "Time to stretch"}}
                              << QByteArray("[Alarm.1]\nMessage=Time to stretch\n");
    QTest::newRow("integers and booleans")
        << QByteArray() << Writes{{"i", "A", "n", "-12"}, {"i", "A", "z", "0"}, {"b", "A", "t", "1"}, {"b", "A", "f", "0"}}
        << QByteArray("[A]\nn=-12\nz=0\nt=1\nf=0\n");
    QTest::newRow("empty text") << QByteArray() << Writes{{"s", "A", "k", ""}} << QByteArray("[A]\nk=\n");
    // The line is written anew without its indent and the blanks around the equals sign. The names
    // keep the spelling in the file, not that of the call.
    QTest::newRow("replaced in place, spelling kept")
        << QByteArray("[Sec]\n  KeyName = old  \nnext=1\n") << Writes{{"s", "SEC", "keyname", "new"}}
        << QByteArray("[Sec]\nKeyName=new\nnext=1\n");
    // The empty line and the comment above [B] stay next to [B], since the new key goes directly
    // below x=1 and not at the section's end.
    QTest::newRow("new key after the section's last key")
        << QByteArray("[A]\nx=1\n\n; about B\n[B]\ny=2\n") << Writes{{"s", "a", "z", "3"}}
        << QByteArray("[A]\nx=1\nz=3\n\n; about B\n[B]\ny=2\n");
    // With no key to follow, the new line goes directly below the header, above the comment.
    QTest::newRow("first key of an empty section")
        << QByteArray("[A]\n; nothing yet\n[B]\n") << Writes{{"s", "A", "k", "v"}}
        << QByteArray("[A]\nk=v\n; nothing yet\n[B]\n");
    QTest::newRow("new section at the end")
        << QByteArray("[A]\nx=1\n\n") << Writes{{"s", "B", "y", "2"}} << QByteArray("[A]\nx=1\n\n[B]\ny=2\n");
    // The last line is ended first; otherwise the new key would run on behind it as x=1y=2.
    QTest::newRow("no final line end")
        << QByteArray("[A]\nx=1") << Writes{{"s", "A", "y", "2"}, {"s", "B", "z", "3"}}
        << QByteArray("[A]\nx=1\ny=2\n[B]\nz=3\n");
    QTest::newRow("CR LF file keeps CR LF")
        << QByteArray("[A]\r\nx=1\r\n") << Writes{{"s", "A", "y", "2"}, {"s", "B", "z", "3"}}
        << QByteArray("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n");
    QTest::newRow("CR file keeps CR")
        << QByteArray("[A]\rx=1\r") << Writes{{"s", "A", "x", "5"}, {"s", "A", "y", "2"}}
        << QByteArray("[A]\rx=5\ry=2\r");
    // The replaced line had a plain line feed, and it keeps it although its neighbours end in CR
    // LF.
    QTest::newRow("untouched lines keep their own ends")
        << QByteArray("[A]\r\nx=1\ny=2\r\n") << Writes{{"s", "A", "x", "5"}} << QByteArray("[A]\r\nx=5\ny=2\r\n");
    QTest::newRow("first of duplicate keys replaced")
        << QByteArray("[A]\nk=1\nk=2\n") << Writes{{"s", "A", "k", "3"}} << QByteArray("[A]\nk=3\nk=2\n");
    QTest::newRow("first of duplicate sections receives")
        << QByteArray("[A]\nx=1\n[B]\n[A]\ny=2\n") << Writes{{"s", "A", "y", "3"}}
        << QByteArray("[A]\nx=1\ny=3\n[B]\n[A]\ny=2\n");
    // The key above the first header belongs to no section, so writing loose to A adds a second
    // line instead of changing the first.
    QTest::newRow("comments and strangers kept")
        << QByteArray("; settings\nloose=0\n[A]\n; note\nno equals sign\n")
        << Writes{{"s", "A", "loose", "1"}}
        << QByteArray("; settings\nloose=0\n[A]\nloose=1\n; note\nno equals sign\n");
    // A file is saved in one encoding as a whole, so the old byte E9 also becomes two UTF-8 bytes,
    // although only x was written.
    QTest::newRow("Windows-1252 file written as UTF-8")
        << QByteArray("[A]\nm=Caf\xe9\n") << Writes{{"s", "A", "x", QString::fromUtf8("\xe2\x82\xac")}}
        << QByteArray("[A]\nm=Caf\xc3\xa9\nx=\xe2\x82\xac\n");
    QTest::newRow("byte order mark kept")
        << QByteArray("\xef\xbb\xbf[A]\n") << Writes{{"s", "A", "k", "v"}} << QByteArray("\xef\xbb\xbf[A]\nk=v\n");
    // Each line break character becomes one blank, so CR LF gives two. Left alone, the last part
    // of the value would start a section B in the file.
    QTest::newRow("line breaks become blanks")
        << QByteArray() << Writes{{"s", "A", "k", "one\ntwo\r\n[B]"}} << QByteArray("[A]\nk=one two  [B]\n");
    // Quotes in the middle survive a read, so no outer pair is added. The value starts with a
    // letter and ends in a single quote, which makes no pair.
    QTest::newRow("value with blanks and quotes inside written bare")
        << QByteArray() << Writes{{"s", "A", "k", "say \"hi\" 'now'"}} << QByteArray("[A]\nk=say \"hi\" 'now'\n");
}

void tst_IniFile::write()
{
    QFETCH(QByteArray, before);
    QFETCH(Writes, writes);
    QFETCH(QByteArray, after);

    const QString name = QStringLiteral("t.ini");
    if (!before.isNull())
        put(name, before);
    QStringList fromMemory;
    {
        TIniFile ini(path(name));
        apply(ini, writes);
        // No batch is open, so the file must already be complete while the accessor is still in
        // use.
        QCOMPARE(contents(name), after);
        for (const QStringList &w : writes)
            fromMemory << ini.ReadString(w[1], w[2], QStringLiteral("dflt"));
    }
    // What was written reads back the same from a fresh start as from memory.
    TIniFile fresh(path(name));
    for (qsizetype i = 0; i < writes.size(); ++i)
        QCOMPARE(fresh.ReadString(writes[i][1], writes[i][2], QStringLiteral("dflt")), fromMemory[i]);
}

void tst_IniFile::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("line");      // as written to the file
    QTest::addColumn<QString>("readBack");  // null: the value itself

    QTest::newRow("plain") << "Time to stretch" << "k=Time to stretch" << QString();
    QTest::newRow("empty") << "" << "k=" << QString();
    QTest::newRow("blanks inside") << "a  b" << "k=a  b" << QString();
    // A read trims the value and takes off one pair of quotes. Where that would change the text,
    // the writer adds an outer pair for the read to remove; elsewhere it writes the text bare.
    QTest::newRow("blank at the start") << " x" << "k=\" x\"" << QString();
    QTest::newRow("blank at the end") << "x " << "k=\"x \"" << QString();
    QTest::newRow("tab at the end") << "x\t" << "k=\"x\t\"" << QString();
    // The no-break space is trimmed like an ordinary blank, so it needs the quotes as well.
    QTest::newRow("no-break space at the start") << QStringLiteral("\u00A0x") << QStringLiteral("k=\"\u00A0x\"") << QString();
    QTest::newRow("blanks only") << "   " << "k=\"   \"" << QString();
    // Written bare, this value would come back as x without its own quotes. The added pair is lost
    // in the read instead.
    QTest::newRow("in double quotes") << "\"x\"" << "k=\"\"x\"\"" << QString();
    QTest::newRow("in single quotes") << "'x'" << "k=\"'x'\"" << QString();
    QTest::newRow("two double quotes") << "\"\"" << "k=\"\"\"\"" << QString();
    // Two different quote marks are not a pair, so a read leaves them alone and nothing has to be
    // added.
    QTest::newRow("quotes that differ") << "\"x'" << "k=\"x'" << QString();
    QTest::newRow("quote at the start only") << "\"x" << "k=\"x" << QString();
    QTest::newRow("lone quote") << "'" << "k='" << QString();
    QTest::newRow("blank outside quotes") << " \"quoted\" " << "k=\" \"quoted\" \"" << QString();
    // The line break becomes a blank first, and the blank now at the end then calls for quotes.
    // This is the row where the text read back differs from the one written.
    QTest::newRow("line break at the end") << "x\n" << "k=\"x \"" << "x ";

    // The longest value a read returns, blanks at both ends included.
    const QString longest = QLatin1Char(' ') + QString(1021, QLatin1Char('m')) + QLatin1Char(' ');
    // One blank, 1021 letters and one blank make 1023 characters. With the added quotes the line
    // holds 1025 after the equals sign, so the limit must apply after the quotes are taken off.
    QTest::newRow("1023 characters with blanks") << longest << QStringLiteral("k=\"%1\"").arg(longest) << QString();
}

void tst_IniFile::valuesReadBackAsWritten()
{
    QFETCH(QString, value);
    QFETCH(QString, line);
    QFETCH(QString, readBack);
    // Only a null text means the value itself. QFETCH made a local copy, so filling it in does not
    // touch the table.
    if (readBack.isNull())
        readBack = value;

    const QString name = QStringLiteral("t.ini");
    {
        TIniFile ini(path(name));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), value);
        QCOMPARE(QString::fromUtf8(contents(name)), QStringLiteral("[A]\n") + line + QLatin1Char('\n'));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("dflt")), readBack);
    }
    TIniFile fresh(path(name));
    QCOMPARE(fresh.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("dflt")), readBack);
}

void tst_IniFile::sectionNameEndsAtFirstBracket_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("name");     // the section the key is in
    QTest::addColumn<QString>("notName");  // a section it is not in

    // The name ends at the first closing bracket. A search for the last one would give the longer
    // name in the third column, and the key would seem to be missing.
    QTest::newRow("comment after the header") << QByteArray("[Alarm.1] ; morning [stretch]") << "Alarm.1"
                                              << "Alarm.1] ; morning [stretch";
    QTest::newRow("bracket after the name") << QByteArray("[a]b]") << "a" << "a]b";
    QTest::newRow("doubled bracket") << QByteArray("[A]]") << "A" << "A]";
    QTest::newRow("text right after the bracket") << QByteArray("[A]x") << "A" << "A]x";
    QTest::newRow("blanks around the name") << QByteArray("  [ A ]  ") << "A" << " A ]";
    // The other name is empty here: a header without its bracket must not end up as a section
    // without a name.
    QTest::newRow("no closing bracket") << QByteArray("[A") << "A" << "";
}

void tst_IniFile::sectionNameEndsAtFirstBracket()
{
    QFETCH(QByteArray, header);
    QFETCH(QString, name);
    QFETCH(QString, notName);

    const QString file = QStringLiteral("t.ini");
    put(file, header + "\nk=v\n");
    TIniFile ini(path(file));
    QCOMPARE(ini.ReadString(name, QStringLiteral("k"), QStringLiteral("dflt")), QStringLiteral("v"));
    QCOMPARE(ini.ReadString(notName, QStringLiteral("k"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QVERIFY(ini.SectionExists(name));
    // The list gives the name as trimmed, so "  [ A ]  " is listed as A.
    QCOMPARE(ini.ReadSections(), QStringList{name});

    // A write lands in that section, header line and all kept, rather than in
    // a second copy of the section at the end.
    ini.WriteString(name, QStringLiteral("k"), QStringLiteral("w"));
    QCOMPARE(contents(file), header + "\nk=w\n");
}

// Each section once, as written, in file order; of sections that differ only
// in letter case the first; a section written anew comes last.
void tst_IniFile::sectionsAreListedOnceInOrder()
{
    const QString file = QStringLiteral("t.ini");
    put(file, "top=1\n[B]\n[alarm.1]\nx=1\n[Alarm.1]\ny=2\n[ c d ]\n; [not a section]\n");
    TIniFile ini(path(file));
    // The key above the first header adds no section, the blanks inside [ c d ] are trimmed at the
    // ends only, and the bracketed comment is not a header.
    QCOMPARE(ini.ReadSections(), (QStringList{"B", "alarm.1", "c d"}));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("k"), QStringLiteral("v"));
    QCOMPARE(ini.ReadSections(), (QStringList{"B", "alarm.1", "c d", "New"}));
    // A file that does not exist gives an empty list and raises nothing.
    TIniFile missing(path(QStringLiteral("none.ini")));
    QCOMPARE(missing.ReadSections(), QStringList());
}

void tst_IniFile::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("message");     // what Alarm.1/Message reads
    QTest::addColumn<QByteArray>("rewritten");  // the file after one write

    // The last character lies beyond U+FFFF. It takes a pair of 16-bit units in UTF-16 and four
    // bytes in UTF-8, so a conversion unit by unit would spoil it.
    const QString message = QStringLiteral("Caf\u00E9 \u20AC \U0001F600");
    const QString text = QStringLiteral("[Alarm.1]\r\nMessage=%1\r\n").arg(message);
    const QByteArray utf8 = text.toUtf8();
    const QByteArray added = "Dismiss=1\r\n";
    // The encoder writes no byte-order mark unless asked to, so the UTF-16 rows put it in front
    // themselves.
    auto encoded = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding);
        return QByteArray(encoder.encode(text));
    };

    QTest::newRow("UTF-8") << utf8 << message << utf8 + added;
    // A UTF-8 file keeps its mark when it is rewritten, while the UTF-16 rows below come out as
    // UTF-8 without one.
    QTest::newRow("UTF-8 with byte-order mark") << "\xEF\xBB\xBF" + utf8 << message << "\xEF\xBB\xBF" + utf8 + added;
    // Line ends stay CR LF through the change of encoding, and the added line uses them too.
    QTest::newRow("Windows-1252") << QByteArray("[Alarm.1]\r\nMessage=Caf\xE9 \x80\r\n")
                                  << QStringLiteral("Caf\u00E9 \u20AC")
                                  << QStringLiteral("[Alarm.1]\r\nMessage=Caf\u00E9 \u20AC\r\n").toUtf8() + added;
    QTest::newRow("UTF-16 LE with byte-order mark")
        << "\xFF\xFE" + encoded(QStringConverter::Utf16LE) << message << utf8 + added;
    QTest::newRow("UTF-16 BE with byte-order mark")
        << "\xFE\xFF" + encoded(QStringConverter::Utf16BE) << message << utf8 + added;
}

void tst_IniFile::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, message);
    QFETCH(QByteArray, rewritten);

    const QString name = QStringLiteral("t.ini");
    put(name, file);
    {
        TIniFile ini(path(name));
        // The names are spelled differently from the file on purpose: the decoded text must still
        // be found without regard to case.
        QCOMPARE(ini.ReadString(QStringLiteral("alarm.1"), QStringLiteral("MESSAGE"), {}), message);
        ini.WriteBool(QStringLiteral("Alarm.1"), QStringLiteral("Dismiss"), true);
        QCOMPARE(contents(name), rewritten);
    }
    TIniFile fresh(path(name));
    QCOMPARE(fresh.ReadString(QStringLiteral("Alarm.1"), QStringLiteral("Message"), {}), message);
    QCOMPARE(fresh.ReadBool(QStringLiteral("Alarm.1"), QStringLiteral("Dismiss"), false), true);
}

void tst_IniFile::bareNameLivesInConfigFolder()
{
    // The configuration folder does not exist yet: the first write creates it.
    const QString config = path(QStringLiteral("config"));
    QVERIFY(!QFileInfo::exists(config));

    TIniFile ini(QStringLiteral("RestiqAlarm.INI"));
    // A name without a folder is placed below XDG_CONFIG_HOME, which init() pointed at this test's
    // own folder.
    QCOMPARE(ini.path(), config + QStringLiteral("/RestiqAlarm.INI"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("Clock"), QStringLiteral("Left"), 7), 7);
    QVERIFY2(!QFileInfo::exists(config), "reading must not create anything");

    ini.WriteInteger(QStringLiteral("Clock"), QStringLiteral("Left"), 40);
    QCOMPARE(contents(QStringLiteral("config/RestiqAlarm.INI")), QByteArray("[Clock]\nLeft=40\n"));
}

void tst_IniFile::nameWithFolderIsUsedAsGiven()
{
    QDir().mkpath(path(QStringLiteral("work/sub")));
    const QString previous = QDir::currentPath();
    // The relative name sub/a.ini is taken from the current folder, so that has to be in place
    // before the accessor is made.
    QVERIFY(QDir::setCurrent(path(QStringLiteral("work"))));
    {
        TIniFile ini(QStringLiteral("sub/a.ini"));
        QCOMPARE(ini.path(), path(QStringLiteral("work/sub/a.ini")));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
    }
    // The process leaves the work folder before the remaining checks, as cleanup() will delete it.
    QDir::setCurrent(previous);
    QCOMPARE(contents(QStringLiteral("work/sub/a.ini")), QByteArray("[A]\nk=v\n"));

    // A folder the user named is never created.
    TIniFile missing(path(QStringLiteral("nowhere/a.ini")));
    QVERIFY_THROWS_EXCEPTION(EIniFileException,
                             missing.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v")));
    // This differs from the configuration folder, which the first write does create.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("nowhere"))));
}

void tst_IniFile::changesOnDiskAreSeenBetweenOperations()
{
    const QString name = QStringLiteral("t.ini");
    put(name, "[A]\nk=1\n");
    TIniFile ini(path(name));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));

    // Someone else edits the file: the next read, and the next write, start
    // from the new contents. (Each edit changes the file's size: the file's
    // time stamp cannot tell apart two edits of the same size within one
    // tick of the file system's clock.)
    put(name, "[A]\nk=22\n; added by hand\n");
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("22"));
    put(name, "[A]\nk=4444\n; edited again\n");
    ini.WriteString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("x"));
    // The new key is added to the edited text: had the write used what was read before, the 4444
    // and the second comment would be lost.
    QCOMPARE(contents(name), QByteArray("[A]\nk=4444\nj=x\n; edited again\n"));

    // A file that goes away reads as empty.
    QVERIFY(QFile::remove(path(name)));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("gone")), QStringLiteral("gone"));
}

void tst_IniFile::batchWritesTheFileOnce()
{
    const QString name = QStringLiteral("t.ini");
    put(name, "[Settings]\nAlarmCount=0\n");
    int replacements = 0;
    // The hook is called once for each save, just before the new file takes the old one's place.
    // Returning true lets the save go on.
    IniFileTesting::setBeforeReplaceHook([&](const QString &) {
        ++replacements;
        return true;
    });

    TIniFile ini(path(name));
    {
        TIniFileBatch batch(path(name));
        // The loop makes 1000 writes and the line after it one more. Together they must lead to a
        // single replacement of the file.
        for (int n = 1; n <= 500; ++n) {
            const QString section = QStringLiteral("Alarm.%1").arg(n);
            ini.WriteInteger(section, QStringLiteral("StartHour"), 8);
            ini.WriteBool(QStringLiteral("Settings"), QStringLiteral("Alarm%1On").arg(n), true);
        }
        ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 500);
        // Reads inside the batch see its writes; the disk does not yet.
        QCOMPARE(ini.ReadInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), -1), 500);
        QCOMPARE(contents(name), QByteArray("[Settings]\nAlarmCount=0\n"));
        QCOMPARE(replacements, 0);
        batch.Finish();
    }
    QCOMPARE(replacements, 1);
    // New keys follow AlarmCount in the order they were written, and new sections are added at the
    // end of the file. The two kinds of write alternate in the loop, but they end up in separate
    // places.
    QByteArray expected("[Settings]\nAlarmCount=500\n");
    for (int n = 1; n <= 500; ++n)
        expected += "Alarm" + QByteArray::number(n) + "On=1\n";
    for (int n = 1; n <= 500; ++n)
        expected += "[Alarm." + QByteArray::number(n) + "]\nStartHour=8\n";
    QCOMPARE(contents(name), expected);

    // Outside a batch every write is on disk when it returns.
    ini.WriteInteger(QStringLiteral("Settings"), QStringLiteral("AlarmCount"), 7);
    // The finished batch no longer holds anything back, although the accessor is the same one that
    // was used inside it.
    QCOMPARE(replacements, 2);
    QVERIFY(contents(name).startsWith("[Settings]\nAlarmCount=7\n"));
}

void tst_IniFile::batchesNestAndAreSharedByPath()
{
    const QString name = QStringLiteral("t.ini");
    int replacements = 0;
    IniFileTesting::setBeforeReplaceHook([&](const QString &) {
        ++replacements;
        return true;
    });

    // Batches belong to a path, not to an accessor: this one is never connected to the accessors
    // below except by the same file name.
    TIniFileBatch outer(path(name));
    {
        // An accessor made inside the batch, and a batch inside it, take part.
        TIniFile ini(path(name));
        TIniFileBatch inner(path(name));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        // Finishing the inner batch must not save anything while the outer one is still open.
        inner.Finish();
        QCOMPARE(replacements, 0);
    }
    // The first accessor is gone by now. Its write must still be readable, so the pending text
    // lives on with the open batch.
    TIniFile other(path(name));
    QCOMPARE(other.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("1"));
    other.WriteString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("2"));
    // There was no file to begin with, and before the outer batch finishes not even an empty one
    // may appear.
    QVERIFY(!QFileInfo::exists(path(name)));
    outer.Finish();
    QCOMPARE(replacements, 1);
    QCOMPARE(contents(name), QByteArray("[A]\nk=1\nj=2\n"));
}

void tst_IniFile::unfinishedBatchKeepsItsWrites()
{
    // An error that leaves a batch early keeps the writes made before it, as
    // the same writes without a batch would have been kept.
    const QString name = QStringLiteral("t.ini");
    try {
        // Finish() is never reached. The batch is destroyed while the exception passes through the
        // block, and that is where its write gets saved.
        TIniFileBatch batch(path(name));
        TIniFile ini(path(name));
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("1"));
        throw std::runtime_error("stopped half-way");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(contents(name), QByteArray("[A]\nk=1\n"));
}

void tst_IniFile::unwritablePlaceFails_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("inBatch");

    // These hold for every user, root included.
    for (const bool inBatch : {false, true}) {
        const char *how = inBatch ? " in a batch" : "";
        QTest::addRow("folder missing%s", how) << QStringLiteral("missing/t.ini") << inBatch;
        QTest::addRow("folder is a file%s", how) << QStringLiteral("plain/t.ini") << inBatch;
        QTest::addRow("file is a folder%s", how) << QStringLiteral("folder.ini") << inBatch;
    }
}

void tst_IniFile::unwritablePlaceFails()
{
    QFETCH(QString, name);
    QFETCH(bool, inBatch);

    put(QStringLiteral("plain"), "not a folder");
    // The name folder.ini is taken by a folder with something in it, so the check below can see
    // that a failed save did not remove or empty it.
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.ini/inside"))));

    TIniFile ini(path(name));
    // Optional, so that the batch exists only for the rows that ask for one, yet lives past the
    // write and can be finished further down.
    std::optional<TIniFileBatch> batch;
    if (inBatch)
        batch.emplace(path(name));
    try {
        // Also in a batch the error has to come from the write itself, not only from Finish().
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("v"));
        QFAIL("the write did not fail");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.Message(), QStringLiteral("Unable to write to ") + path(name));
    }
    // The refused write left nothing to save, so Finish() must not raise the same error a second
    // time.
    if (batch)
        batch->Finish();

    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    QCOMPARE(contents(QStringLiteral("plain")), QByteArray("not a folder"));
    QVERIFY(QFileInfo(path(QStringLiteral("folder.ini/inside"))).isDir());
    // Hidden entries are listed as well, because the new file of a save starts with a dot and
    // would otherwise go unseen.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList({QStringLiteral("folder.ini"), QStringLiteral("plain")}));
}

void tst_IniFile::readOnlyFileStaysUnchanged()
{
    const QString name = QStringLiteral("t.ini");
    const QByteArray original("[A]\r\nk=old\r\n");
    put(name, original);
    // Only the file is made read-only; the folder is opened to everyone below. A rename over the
    // file would therefore succeed, and the refusal has to come from the file's own permission
    // bits.
    QVERIFY(QFile::setPermissions(path(name), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // "nobody" must reach the folder to find out that the file is read-only.
    QVERIFY(QFile::setPermissions(m_dir->path(), QFile::Permissions(0x7777)));

    // Made after the files are set up, and destroyed when the test returns, so cleanup() runs as
    // the first user again.
    ActAsNobody nobody;
    if (!nobody.permissionsApply())
        QSKIP("running as root, and could not act as an unprivileged user");

    TIniFile ini(path(name));
    QVERIFY_THROWS_EXCEPTION(EIniFileException,
                             ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));

    {
        // In a batch the first write fails, before anything else is done.
        TIniFileBatch batch(path(name));
        QVERIFY_THROWS_EXCEPTION(EIniFileException,
                                 ini.WriteString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("new")));
        QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("j"), QStringLiteral("none")), QStringLiteral("none"));
        batch.Finish();
    }
    QCOMPARE(contents(name), original);
    // A single entry shows that the refused writes left no half-made file in the folder.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList(name));
}

void tst_IniFile::failedReplaceKeepsOldFile()
{
    const QString name = QStringLiteral("t.ini");
    const QByteArray original("[A]\nk=old\n");
    put(name, original);
    // Returning false makes the save fail at the last moment, when the new file is written but the
    // old one is still in place.
    IniFileTesting::setBeforeReplaceHook([](const QString &) { return false; });

    TIniFile ini(path(name));
    QVERIFY_THROWS_EXCEPTION(EIniFileException,
                             ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
    QCOMPARE(contents(name), original);
    // Memory does not pretend otherwise: the failed write is not read back.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));

    TIniFileBatch batch(path(name));
    // In a batch this write succeeds, as it changes only memory; the failure shows up in Finish().
    ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new"));
    QVERIFY_THROWS_EXCEPTION(EIniFileException, batch.Finish());
    QCOMPARE(contents(name), original);
    // After the failed Finish() the pending text is dropped, so the read agrees with the disk
    // again.
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));
    // The new file that was never put in place is cleared away.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList(name));
}

void tst_IniFile::interruptedSaveLeavesOldFileWhole()
{
    const QString name = QStringLiteral("t.ini");
    const QByteArray original("[A]\nk=old\n");
    put(name, original);

    // A child process writes a much longer file and dies after the new file
    // is complete but before it replaces the old one.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // The hook never returns. Exit code 0 tells the parent that the child got exactly as far
        // as intended.
        IniFileTesting::setBeforeReplaceHook([](const QString &) -> bool { _exit(0); });
        TIniFile ini(path(name));
        TIniFileBatch batch(path(name));
        for (int i = 0; i < 10000; ++i)
            ini.WriteInteger(QStringLiteral("B"), QStringLiteral("key%1").arg(i), i);
        batch.Finish();
        // Reached only if the save completed without calling the hook; code 1 then fails the
        // parent's check.
        _exit(1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit code to look at, so this is checked first.
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    QCOMPARE(contents(name), original);
    TIniFile ini(path(name));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));
    // None of the 10000 new keys may be visible: the old file is there whole, not mixed with the
    // new one.
    QCOMPARE(ini.ReadInteger(QStringLiteral("B"), QStringLiteral("key1"), -1), -1);
}

void tst_IniFile::fullDiskKeepsOldFile_data()
{
    QTest::addColumn<qint64>("newSize");  // the size of the file to write
    QTest::addColumn<qint64>("room");     // free on the disk before the write
    QTest::addColumn<bool>("fits");

    // The writer keeps 16 KB in a buffer before it writes anything out: a
    // smaller file meets the full disk only when that buffer is written.
    constexpr qint64 buffer = 16 * 1024;
    QTest::newRow("full disk, below the buffer") << qint64(3000) << qint64(0) << false;
    QTest::newRow("full disk, above the buffer") << qint64(40000) << qint64(0) << false;
    // The three sizes around 16384 cover the change from one late write to several earlier ones.
    // With 8192 bytes free, a part of the file can be written before the disk is full.
    QTest::newRow("room for part, just below the buffer") << buffer - 1 << qint64(8192) << false;
    QTest::newRow("room for part, at the buffer") << buffer << qint64(8192) << false;
    QTest::newRow("room for part, just above the buffer") << buffer + 1 << qint64(8192) << false;
    QTest::newRow("room for part, well above the buffer") << qint64(100000) << qint64(65536) << false;
    // The old and the new file exist side by side for a while, so the free space alone has to hold
    // the new one: 12000 bytes go into 16384.
    QTest::newRow("room enough, below the buffer") << qint64(12000) << qint64(16384) << true;
    QTest::newRow("room enough, above the buffer") << qint64(20000) << qint64(24576) << true;
}

void tst_IniFile::fullDiskKeepsOldFile()
{
    QFETCH(qint64, newSize);
    QFETCH(qint64, room);
    QFETCH(bool, fits);

    // Declared in the test, so it is unmounted before cleanup() removes the temporary folder.
    SmallDisk disk(path(QStringLiteral("disk")), 1024 * 1024);
    if (!disk.mounted())
        QSKIP("cannot mount a small file system here (it takes root, outside a restricted container)");

    const QString name = QStringLiteral("disk/t.ini");
    const QByteArray comment = "; " + QByteArray(2000, 'c') + "\n";
    const QByteArray original = "[A]\nk=old\n" + comment;
    put(name, original);
    // The old file must be written before this, as nothing is left for it once the room is 0.
    QVERIFY(disk.fillLeaving(room));

    const QByteArray head = "[A]\nk=";
    // The value fills the file up to exactly newSize bytes. For 3000 bytes that is 3000 less 6 for
    // the head, 1 for the line end and 2003 for the comment, which leaves 990.
    const QByteArray value(newSize - head.size() - 1 - comment.size(), 'n');
    TIniFile ini(path(name));
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));
    if (fits) {
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QString::fromLatin1(value));
        // The file is compared instead of a read value, since ReadString() stops at 1023
        // characters and the value here is longer.
        QCOMPARE(contents(name), head + value + "\n" + comment);
        return;
    }
    try {
        ini.WriteString(QStringLiteral("A"), QStringLiteral("k"), QString::fromLatin1(value));
        QFAIL("the write to a full disk did not fail");
    } catch (const EIniFileException &e) {
        QCOMPARE(e.Message(), QStringLiteral("Unable to write to ") + path(name));
    }
    QCOMPARE(contents(name), original);
    QCOMPARE(ini.ReadString(QStringLiteral("A"), QStringLiteral("k"), {}), QStringLiteral("old"));
    // Only the filler and the settings file may be left. A forgotten part of the new file would
    // also keep the disk full.
    QCOMPARE(QDir(path(QStringLiteral("disk"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("filler"), QStringLiteral("t.ini")}));
}

void tst_IniFile::onlyRegularFilesOfBoundedSizeAreRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");  // empty: the file is read

    QTest::newRow("FIFO") << "fifo" << "not a regular file";
    QTest::newRow("link to /dev/zero") << "zero" << "not a regular file";
    QTest::newRow("link to /dev/null") << "null" << "not a regular file";
    QTest::newRow("socket") << "socket" << "not a regular file";
    QTest::newRow("link to a FIFO") << "fifo link" << "not a regular file";
    // The limit itself is still allowed; a single byte more is refused.
    QTest::newRow("one byte over the limit") << "over" << "larger than 16 MB";
    QTest::newRow("at the limit") << "limit" << "";
    QTest::newRow("link to a regular file") << "file link" << "";
}

void tst_IniFile::onlyRegularFilesOfBoundedSizeAreRead()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString name = QStringLiteral("t.ini");
    const QByteArray file = QFile::encodeName(path(name));
    // A file of exactly `size` bytes whose last key is k=v.
    auto sized = [](qint64 size) {
        // The start takes 6 bytes and the end 5, and the padding is a comment. For a size of 100
        // that makes 6 + 89 + 5, so k=v is found only if the file is read to its end.
        QByteArray bytes = "[A]\n; ";
        bytes += QByteArray(size - bytes.size() - 5, 'p');
        return bytes + "\nk=v\n";
    };
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(file.constData(), 0644), 0);
    } else if (kind == QLatin1String("fifo link")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0644), 0);
        QVERIFY(QFile::link(path(QStringLiteral("pipe")), path(name)));
    } else if (kind == QLatin1String("zero")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path(name)));
    } else if (kind == QLatin1String("null")) {
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), path(name)));
    } else if (kind == QLatin1String("socket")) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address has a fixed length, and the copy needs one byte more than the name for its
        // final zero, hence less than and not equal.
        QVERIFY(size_t(file.size()) < sizeof address.sun_path);
        qstrcpy(address.sun_path, file.constData());
        // Binding creates the socket's entry in the folder. The entry stays there after the
        // descriptor is closed, which is all this row needs.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(fd);
    } else if (kind == QLatin1String("over")) {
        put(name, sized(TIniFile::MaxFileSize + 1));
    } else if (kind == QLatin1String("limit")) {
        put(name, sized(TIniFile::MaxFileSize));
    } else if (kind == QLatin1String("file link")) {
        put(QStringLiteral("real.ini"), "[A]\nk=v\n");
        QVERIFY(QFile::link(path(QStringLiteral("real.ini")), path(name)));
    }
    struct stat before;
    // lstat() looks at the entry itself, so for a link it records the link and not what it points
    // to.
    QCOMPARE(::lstat(file.constData(), &before), 0);
    // Only a regular file can be read here without waiting or reading forever.
    struct stat target;
    // stat() follows links, so a link to /dev/zero is seen as a device here and is not read.
    const bool regular = ::stat(file.constData(), &target) == 0 && S_ISREG(target.st_mode);
    const QByteArray fingerprint = regular ? QCryptographicHash::hash(contents(name), QCryptographicHash::Sha1) : QByteArray();
    const QString section = QStringLiteral("A");
    const QString key = QStringLiteral("k");

    if (reason.isEmpty()) {
        TIniFile ini(path(name));
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("dflt")), QStringLiteral("v"));
        // In the row at the limit this adds the four bytes of j=w and its line end, and both keys
        // must still be read back through a second accessor.
        ini.WriteString(section, QStringLiteral("j"), QStringLiteral("w"));
        TIniFile fresh(path(name));
        QCOMPARE(fresh.ReadString(section, QStringLiteral("j"), QStringLiteral("dflt")), QStringLiteral("w"));
        QCOMPARE(fresh.ReadString(section, key, QStringLiteral("dflt")), QStringLiteral("v"));
        return;
    }

    {
        TIniFile ini(path(name));
        // The first read says what is wrong, naming the file ...
        try {
            // The error must come from the read; an accessor can be made for such a file without
            // one.
            ini.ReadString(section, key, QStringLiteral("dflt"));
            QFAIL("the first read raised nothing");
        } catch (const EIniFileException &e) {
            QVERIFY2(e.Message().contains(path(name)) && e.Message().contains(reason), qPrintable(e.Message()));
        }
        // ... once: from then on the program runs on its defaults, and what it
        // writes is kept in memory, also through a second accessor.
        QCOMPARE(ini.ReadString(section, key, QStringLiteral("dflt")), QStringLiteral("dflt"));
        // Asking for a section is no reason to raise the error again either; it just finds
        // nothing.
        QVERIFY(!ini.SectionExists(section));
        ini.WriteString(section, key, QStringLiteral("single"));
        TIniFile second(path(name));
        QCOMPARE(second.ReadString(section, key, QStringLiteral("dflt")), QStringLiteral("single"));
        TIniFileBatch batch(path(name));
        second.WriteString(QStringLiteral("B"), key, QStringLiteral("batched"));
        // There is nowhere to save to, but Finish() must not raise an error, and the value must be
        // readable through the other accessor afterwards.
        batch.Finish();
        QCOMPARE(ini.ReadString(QStringLiteral("B"), key, QStringLiteral("dflt")), QStringLiteral("batched"));
    }
    {
        // Met again by a write, the refusal comes from that write.
        TIniFile ini(path(name));
        QVERIFY_THROWS_EXCEPTION(EIniFileException, ini.WriteString(section, key, QStringLiteral("x")));
    }

    // Whatever stood in the file's place is still there, as it was.
    struct stat after;
    QCOMPARE(::lstat(file.constData(), &after), 0);
    // A file put in place by a rename would have another inode number, even with the same
    // contents.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_size, before.st_size);
    if (regular)
        QCOMPARE(QCryptographicHash::hash(contents(name), QCryptographicHash::Sha1), fingerprint);
    // QDir leaves out FIFOs and sockets unless System is asked for, and the list would then be
    // empty.
    const QStringList left = QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    // The row with the link to a FIFO has two entries, the pipe and the link; the other refused
    // kinds have one.
    QVERIFY2(left.size() == (kind == QLatin1String("fifo link") ? 2 : 1), qPrintable(left.join(QLatin1Char(' '))));
}

// A save killed between writing its new file and renaming it over the old
// one leaves the new file beside the settings file, under a name of the
// program's own; a start clears those away, and nothing else that lies
// there, whatever the user named it.
void tst_IniFile::leftoverSavesAreRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    // A leftover is recognised by all its parts: a dot, the settings file's name, a dot, six
    // letters or digits, and the ending.
    const QString save = QStringLiteral(".t.ini.QwErTy.restiq-save");
    // The name is empty because the test finds it out from a real save, which ties the cleaning to
    // the names that saves really use.
    QTest::newRow("a save's new file, as a save names it") << QString() << QStringLiteral("made by a save") << true;
    QTest::newRow("a save's new file") << save << QStringLiteral("file") << true;
    QTest::newRow("digits among the letters") << QStringLiteral(".t.ini.Qw3rT9.restiq-save") << QStringLiteral("file") << true;
    QTest::newRow("five letters") << QStringLiteral(".t.ini.QwErT.restiq-save") << QStringLiteral("file") << false;
    QTest::newRow("no dot in front") << QStringLiteral("t.ini.QwErTy.restiq-save") << QStringLiteral("file") << false;
    QTest::newRow("another ending") << QStringLiteral(".t.ini.QwErTy.restiq-saved") << QStringLiteral("file") << false;
    // Backup and OldCfg have six letters as well, so a rule that looked only at the length of the
    // last part would delete the user's files.
    QTest::newRow("the user's backup") << QStringLiteral("t.ini.Backup") << QStringLiteral("file") << false;
    QTest::newRow("the user's old copy") << QStringLiteral("t.ini.OldCfg") << QStringLiteral("file") << false;
    QTest::newRow("six letters of both cases") << QStringLiteral("t.ini.QwErTy") << QStringLiteral("file") << false;
    QTest::newRow("another file's") << QStringLiteral(".u.ini.QwErTy.restiq-save") << QStringLiteral("file") << false;
    // From here on the name is right and only the kind or the owner of the entry is wrong, so the
    // name alone must not decide.
    QTest::newRow("a link named like one") << save << QStringLiteral("link") << false;
    QTest::newRow("a folder named like one") << save << QStringLiteral("folder") << false;
    QTest::newRow("another user's") << save << QStringLiteral("another user's") << false;
}

void tst_IniFile::leftoverSavesAreRemoved()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    const QByteArray settings("[A]\nk=old\n");
    put(QStringLiteral("t.ini"), settings);
    // The link row points at this file. The last check makes sure that it was not deleted or
    // changed through the link.
    put(QStringLiteral("elsewhere"), "not a save");

    if (kind == QLatin1String("made by a save")) {
        // A save that fails just before its new file would replace the old
        // one shows the new file's name; the same name is then left behind
        // as a killed save leaves it.
        IniFileTesting::setBeforeReplaceHook([this, &name](const QString &) {
            // At this moment the new file lies beside t.ini. It is hidden, so it has to be asked
            // for, and the pattern's leading dot keeps t.ini itself out of the list.
            const QStringList made = QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden)
                                         .filter(QRegularExpression(QStringLiteral("^\\.t\\.ini\\.")));
            // An empty list gives an empty name here instead of an error inside the hook; the
            // check after the save reports it.
            name = made.value(0);
            return false;
        });
        QVERIFY_THROWS_EXCEPTION(EIniFileException, TIniFile(path(QStringLiteral("t.ini"))).WriteString(
                                                        QStringLiteral("A"), QStringLiteral("k"), QStringLiteral("new")));
        // Cleared at once, since the hook would list the folder again and change name on any
        // further save.
        IniFileTesting::setBeforeReplaceHook({});
        QVERIFY2(!name.isEmpty(), "no new file was seen");
        // The failed save has removed its own file, so the next line has to put one back to look
        // like a save that was killed.
        QVERIFY(!QFileInfo::exists(path(name)));
        put(name, "[A]\nk=new\n");
    } else if (kind == QLatin1String("link")) {
        QVERIFY(QFile::link(path(QStringLiteral("elsewhere")), path(name)));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir(name));
    } else {
        put(name, "[A]\nk=new\n");
        if (kind == QLatin1String("another user's")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a file to another user");
            // The entry now belongs to user 65534. Root could delete it all the same, so keeping
            // it has to be a decision based on the owner.
            QCOMPARE(::chown(QFile::encodeName(path(name)).constData(), 65534, 65534), 0);
        }
    }

    // The call reports the full paths it removed, and an empty list if there was nothing to
    // remove.
    QCOMPARE(TIniFile::removeLeftoverSaves(path(QStringLiteral("t.ini"))),
             removed ? QStringList(path(name)) : QStringList());
    const QFileInfo entry(path(name));
    // exists() follows a link and is false when its target is gone, so isSymLink() is asked too to
    // see the link itself.
    QCOMPARE(entry.exists() || entry.isSymLink(), !removed);
    QCOMPARE(contents(QStringLiteral("t.ini")), settings);
    QCOMPARE(contents(QStringLiteral("elsewhere")), QByteArray("not a save"));
}

// A save follows a link to the file it replaces and makes its new file
// there: that is where its leftovers are, not beside the link.
void tst_IniFile::leftoverSavesBesideTheLinkedFile()
{
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
    put(QStringLiteral("real/target.ini"), "[A]\nk=old\n");
    QVERIFY(QFile::link(path(QStringLiteral("real/target.ini")), path(QStringLiteral("t.ini"))));
    put(QStringLiteral("real/.target.ini.QwErTy.restiq-save"), "[A]\nk=new\n");
    // Its name would fit a leftover of t.ini, but t.ini is a link and saves are not made beside
    // it, so this file must stay.
    put(QStringLiteral(".t.ini.QwErTy.restiq-save"), "not a save of the linked file");

    // The path a save really replaces: the link's target, not the link.
    QCOMPARE(TIniFile::savedPath(path(QStringLiteral("t.ini"))), path(QStringLiteral("real/target.ini")));
    QCOMPARE(TIniFile::removeLeftoverSaves(path(QStringLiteral("t.ini"))),
             QStringList(path(QStringLiteral("real/.target.ini.QwErTy.restiq-save"))));
    QVERIFY(QFileInfo::exists(path(QStringLiteral(".t.ini.QwErTy.restiq-save"))));
}

// No windows are needed, so the tests also run where there is no display.
QTEST_GUILESS_MAIN(tst_IniFile)
#include "tst_inifile.moc"
