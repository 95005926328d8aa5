// Starting with the desktop session: the XDG autostart entry the list page's
// "Start at login" writes and removes, checked by the desktop-entry validator
// and read back the way the option shows it.

#include "desktop/AutostartEntry.h"
#include "platform/Exception.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TestAutostartEntry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void writesAValidEntryAndRemovesIt_data();
    void writesAValidEntryAndRemovesIt();
    void stateComesFromTheFile_data();
    void stateComesFromTheFile();
    void failureIsReported();
    void desktopsStartTheEntryFromAwkwardPaths_data();
    void desktopsStartTheEntryFromAwkwardPaths();
    void pathsNoEntryCanStartAreRefused_data();
    void pathsNoEntryCanStartAreRefused();
    void aProgramInAFolderNamedInNoUtf8IsRefused();

private:
    std::unique_ptr<QTemporaryDir> m_config;
};

void TestAutostartEntry::init()
{
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
}

void TestAutostartEntry::writesAValidEntryAndRemovesIt_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec");  // the Exec line as the file holds it

    QTest::newRow("plain path") << "/usr/bin/restiq-alarm" << R"(Exec="/usr/bin/restiq-alarm")";
    QTest::newRow("blanks") << "/home/me/My Programs/restiq-alarm" << R"(Exec="/home/me/My Programs/restiq-alarm")";
    QTest::newRow("quote, dollar, backtick, backslash")
        << R"(/opt/a"b$c`d\e/restiq-alarm)" << R"(Exec="/opt/a\\"b\\$c\\`d\\\\e/restiq-alarm")";
}

void TestAutostartEntry::writesAValidEntryAndRemovesIt()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);

    const QString path = AutostartEntry::path();
    QCOMPARE(path, m_config->filePath(QStringLiteral("autostart/restiq-alarm.desktop")));

    const AutostartEntry entry(QStringLiteral("Restiq Alarm"), program);
    QVERIFY(!entry.isEnabled());
    // The autostart folder does not exist yet: it is made.
    entry.setEnabled(true);
    QVERIFY(entry.isEnabled());

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
    QVERIFY(lines.contains(QStringLiteral("Type=Application")));
    QVERIFY(lines.contains(QStringLiteral("Name=Restiq Alarm")));
    QVERIFY2(lines.contains(exec), qPrintable(lines.join(QLatin1Char('|'))));

    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
    QProcess validate;
    validate.start(validator, {path});
    QVERIFY(validate.waitForFinished(30000));
    const QByteArray output = validate.readAllStandardOutput() + validate.readAllStandardError();
    QVERIFY2(validate.exitCode() == 0 && !output.contains("error"), output.constData());

    // Writing it again replaces it; switching off removes it.
    entry.setEnabled(true);
    QVERIFY(entry.isEnabled());
    entry.setEnabled(false);
    QVERIFY(!QFile::exists(path));
    QVERIFY(!entry.isEnabled());
    // Nothing to remove is no error.
    entry.setEnabled(false);
}

void TestAutostartEntry::stateComesFromTheFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("ours") << QByteArray("[Desktop Entry]\nType=Application\nExec=\"/usr/bin/restiq-alarm\"\n") << true;
    QTest::newRow("unquoted, with arguments")
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/restiq-alarm --minimized\n") << true;
    QTest::newRow("hidden by the desktop")
        << QByteArray("[Desktop Entry]\nExec=\"/usr/bin/restiq-alarm\"\nHidden=true\n") << false;
    QTest::newRow("another program's") << QByteArray("[Desktop Entry]\nExec=/usr/local/bin/restiq-alarm\n") << false;
    QTest::newRow("Exec in another group")
        << QByteArray("[Desktop Entry]\nType=Application\n[Desktop Action x]\nExec=/usr/bin/restiq-alarm\n") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestAutostartEntry::stateComesFromTheFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, enabled);

    QVERIFY(QDir().mkpath(m_config->filePath(QStringLiteral("autostart"))));
    QFile file(AutostartEntry::path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    QCOMPARE(AutostartEntry(QStringLiteral("Restiq Alarm"), QStringLiteral("/usr/bin/restiq-alarm")).isEnabled(),
             enabled);
}

void TestAutostartEntry::failureIsReported()
{
    // A folder in the entry's place: it can be neither written nor removed,
    // whoever runs the test.
    QVERIFY(QDir().mkpath(AutostartEntry::path()));
    const AutostartEntry entry(QStringLiteral("Restiq Alarm"), QStringLiteral("/usr/bin/restiq-alarm"));
    for (const bool enabled : {true, false}) {
        try {
            entry.setEnabled(enabled);
            QFAIL("no error raised");
        } catch (const Exception &error) {
            QVERIFY2(error.Message().contains(AutostartEntry::path()), qPrintable(error.Message()));
        }
        QVERIFY(!entry.isEnabled());
        QVERIFY(QFileInfo(AutostartEntry::path()).isDir());
    }
}

// The entry written for a program in an awkward folder is loaded and run by
// GLib's launcher, as GNOME, XFCE and other desktops start autostart entries.
void TestAutostartEntry::desktopsStartTheEntryFromAwkwardPaths_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("blanks") << "My Programs";
    QTest::newRow("quote, dollar, backtick, backslash, apostrophe") << R"(a"b$c`d\e'f)";
    QTest::newRow("letters beyond ASCII") << QStringLiteral("Pr\u00fcfung \u65e5\u672c");
    QTest::newRow("shell characters") << "a;b&c|d<e>f(g)*?#~";
}

void TestAutostartEntry::desktopsStartTheEntryFromAwkwardPaths()
{
    QFETCH(QString, folder);
    const QString launcher = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (launcher.isEmpty())
        QSKIP("gio is not installed (package libglib2.0-bin)");

    // A stand-in for the program that leaves a mark where it was started.
    QTemporaryDir programs;
    QVERIFY(QDir(programs.path()).mkpath(folder));
    const QString program = programs.filePath(folder + QStringLiteral("/restiq-alarm"));
    const QString mark = programs.filePath(QStringLiteral("started"));
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started >'" + QFile::encodeName(mark) + "'\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    AutostartEntry(QStringLiteral("Restiq Alarm"), program).setEnabled(true);
    QVERIFY(AutostartEntry(QStringLiteral("Restiq Alarm"), program).isEnabled());
    QProcess launch;
    launch.start(launcher, {QStringLiteral("launch"), AutostartEntry::path()});
    QVERIFY(launch.waitForFinished(30000));
    QVERIFY2(launch.exitCode() == 0, launch.readAllStandardError().constData());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(mark), 10000);
}

// A path no desktop can start from an entry is refused with the reason, and
// no entry is written: the option stays off.
void TestAutostartEntry::pathsNoEntryCanStartAreRefused_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("reason");
    QTest::newRow("percent sign") << "/opt/100% sure/restiq-alarm" << "percent sign";
    // How a folder name of bytes that are not UTF-8 comes through.
    QTest::newRow("not UTF-8") << QStringLiteral("/opt/caf\ufffd/restiq-alarm") << "UTF-8";
    QTest::newRow("a relative path") << QStringLiteral("restiq-alarm") << "own file";
}

void TestAutostartEntry::pathsNoEntryCanStartAreRefused()
{
    QFETCH(QString, program);
    QFETCH(QString, reason);
    const AutostartEntry entry(QStringLiteral("Restiq Alarm"), program);
    try {
        entry.setEnabled(true);
        QFAIL("no error raised");
    } catch (const Exception &error) {
        QVERIFY2(error.Message().contains(reason), qPrintable(error.Message()));
    }
    QVERIFY(!QFile::exists(AutostartEntry::path()));
    QVERIFY(!entry.isEnabled());
}

namespace {

// Makes this test program the program whose entry is asked for: it writes
// its entry, as "Start at login" does, and says what happened.
const char ChildVariable[] = "TST_AUTOSTART_ENTRY_CHILD";

int runChild()
{
    try {
        AutostartEntry(QStringLiteral("Restiq Alarm")).setEnabled(true);
        std::printf("written\n");
    } catch (const Exception &error) {
        std::printf("refused: %s\n", qPrintable(error.Message().simplified()));
    }
    return 0;
}

} // namespace

// Run from a folder whose name holds bytes that are not UTF-8, the program
// finds its own file all the same and refuses with the reason, writing
// nothing, rather than writing an entry that starts nothing.
void TestAutostartEntry::aProgramInAFolderNamedInNoUtf8IsRefused()
{
    // Made byte by byte: a QString would carry no such name.
    const QByteArray folder = QFile::encodeName(m_config->path()) + "/caf\xe9";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const QByteArray copy = folder + "/restiq-alarm";
    QFile source(QCoreApplication::applicationFilePath());
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray binary = source.readAll();
    const int target = ::open(copy.constData(), O_WRONLY | O_CREAT | O_EXCL, 0755);
    QVERIFY(target >= 0);
    QCOMPARE(::write(target, binary.constData(), size_t(binary.size())), ssize_t(binary.size()));
    ::close(target);
    // Started through a link with a name QProcess can pass; the program's
    // own file is the one in the folder.
    const QString link = m_config->filePath(QStringLiteral("link"));
    QCOMPARE(::symlink(copy.constData(), QFile::encodeName(link).constData()), 0);

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(link, {});
    QVERIFY(child.waitForFinished(20000));
    const QByteArray said = child.readAllStandardOutput().trimmed();
    QVERIFY2(said.startsWith("refused:") && said.contains("UTF-8"), said.constData());
    QVERIFY(!QFile::exists(AutostartEntry::path()));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        QCoreApplication app(argc, argv);
        return runChild();
    }
    QCoreApplication app(argc, argv);
    TestAutostartEntry test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_autostartentry.moc"
