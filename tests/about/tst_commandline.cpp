// The program's command line, answered with no display at all: no
// DISPLAY, no WAYLAND_DISPLAY and no platform chosen. Nothing may open a
// window, touch the settings folder or start the program.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs answers() once for each row that answers_data() adds, and each row starts the built
// program as a separate process. What is checked is therefore what a shell would see: exit status,
// standard output and standard error.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
};

void TestCommandLine::answers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("standardOutput");  // a regular expression
    QTest::addColumn<QString>("standardError");   // a regular expression

    // The pattern is matched with the dot also taking newlines, so each ".*" may span several
    // lines of the help. The end, "[^\n]*\n$", allows only the rest of the --version line, so no
    // further option may be listed below it. "\S*" lets a path stand before the program's name.
    const QString help = QStringLiteral("^Usage: \\S*restiq-alarm \\[options\\]\\n.*break.*"
                                        "-h, --help.*-v, --version[^\\n]*\\n$");
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << 0
                               << QStringLiteral("^Restiq Alarm 1\\.4\\.2\\.6\\n$") << QStringLiteral("^$");
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << 0 << QStringLiteral("^Restiq Alarm 1\\.4\\.2\\.6\\n$")
                        << QStringLiteral("^$");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << 0 << help << QStringLiteral("^$");
    QTest::newRow("-h beside a desktop option")
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), QStringLiteral("-h")} << 0 << help
        << QStringLiteral("^$");
    // Qt's own options are let through for the application object, values
    // included, in each way they may be written.
    QTest::newRow("--version beside desktop options")
        << QStringList{QStringLiteral("-reverse"), QStringLiteral("-geometry"), QStringLiteral("100x80+5+5"),
                       QStringLiteral("-session"), QStringLiteral("a1b2"), QStringLiteral("--display"),
                       QStringLiteral(":99"), QStringLiteral("-qwindowgeometry=100x80"), QStringLiteral("-version")}
        << 0 << QStringLiteral("^Restiq Alarm 1\\.4\\.2\\.6\\n$") << QStringLiteral("^$");
    // A usage error ends with status 2, prints nothing to standard output and puts the message, a
    // blank line and the help on standard error. mid(1) drops the leading "^" of the help pattern,
    // which could not match in the middle of the text.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QStringLiteral("^$")
                                    << QStringLiteral("^\\S*restiq-alarm: Unknown option 'frobnicate'\\.\\n\\n")
                                           + help.mid(1);
    // The wrong option wins over a valid --version before it: the status is 2 and no version is
    // printed.
    QTest::newRow("unknown option after --version")
        << QStringList{QStringLiteral("--version"), QStringLiteral("--frobnicate")} << 2 << QStringLiteral("^$")
        << QStringLiteral("Unknown option 'frobnicate'");
    QTest::newRow("an argument") << QStringList{QStringLiteral("alarms.ini")} << 2 << QStringLiteral("^$")
                                 << QStringLiteral("^\\S*restiq-alarm: Unexpected argument 'alarms\\.ini'\\.\\n");
}

void TestCommandLine::answers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, standardOutput);
    QFETCH(QString, standardError);

    // Each row gets a new folder, so the listing at the end shows only what this one run left
    // behind.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child starts from a copy of the test's own environment, so a desktop session's variables
    // have to be taken out by name.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home.path());
    // These two folders are named but not created, so if the program makes either one it turns up
    // in the final listing of home.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PROGRAM_FILE), arguments);
    // This is false when the program fails to start or is still running after 20 seconds, so a
    // program that goes on to run as usual fails the row instead of hanging the test.
    QVERIFY(program.waitForFinished(20000));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString error = QString::fromLocal8Bit(program.readAllStandardError());
    // The exit code means something only after a normal exit, so a crash is ruled out before the
    // code is compared.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == status, qPrintable(error));
    // match() searches anywhere in the text. A pattern has to carry its own "^" and "$" where the
    // whole output matters.
    const auto matches = [](const QString &pattern, const QString &text) {
        return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption).match(text).hasMatch();
    };
    QVERIFY2(matches(standardOutput, output), qPrintable(output));
    QVERIFY2(matches(standardError, error), qPrintable(error));
    // Not a file or folder was made: no settings, no lock, no runtime folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// The test itself runs on a QCoreApplication, so it needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
