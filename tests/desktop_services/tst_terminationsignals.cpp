#include "desktop/TerminationSignals.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The environment variable that makes this test program a child in one of
// the situations below; the parent sends it a signal and watches how it ends.
const char ChildVariable[] = "TST_TERMINATION_CHILD";

void tellParent(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Blocks the way a start-up blocked on a settings file that is a FIFO does:
// opening it for reading waits for a writer that never comes.
void blockOnFifo(const QByteArray &fifo)
{
    tellParent("ready");
    ::open(fifo.constData(), O_RDONLY);
    tellParent("not blocked");
}

int runChild(const QByteArray &situation, const QByteArray &fifo)
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TerminationSignals signals_;
    QObject::connect(&signals_, &TerminationSignals::terminationRequested, &app, [] {
        tellParent("delivered");
        QCoreApplication::exit(0);
    });
    signals_.setHandling(TerminationSignals::Handling::EndAtOnce);

    if (situation == "blocked") {
        blockOnFifo(fifo);
    } else if (situation == "blocked-after-event-loop") {
        // An event loop that waited for events and has ended, as a message
        // box's does, must not leave the handler thinking one still waits.
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        blockOnFifo(fifo);
    } else if (situation == "waiting-for-events") {
        QTimer::singleShot(0, &app, [] { tellParent("ready"); });
        return app.exec();
    }
    return 3;
}

} // namespace

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalArrivesInTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalArrivesInTheEventLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        QVERIFY(!signals_.received());

        // The process survives the signal: the handler only records it.
        ::raise(signalNumber);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toInt(), signalNumber);
        QVERIFY(signals_.received());
    }

    void twoSignalsAreBothDelivered()
    {
        TerminationSignals signals_;
        QSignalSpy spy(&signals_, &TerminationSignals::terminationRequested);
        ::raise(SIGTERM);
        ::raise(SIGINT);
        QTRY_COMPARE(spy.count(), 2);
    }

    // Before the program has loaded anything, a signal that comes while
    // start-up is blocked ends the process at once, killed by that signal;
    // the same signal while an event loop waits (a box shown at start-up)
    // is delivered, so the program can end the normal way.
    void beforeLoad_data()
    {
        QTest::addColumn<QByteArray>("situation");
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("endsAtOnce");
        QTest::newRow("blocked, SIGTERM") << QByteArray("blocked") << int(SIGTERM) << true;
        QTest::newRow("blocked, SIGHUP") << QByteArray("blocked") << int(SIGHUP) << true;
        QTest::newRow("blocked after an event loop, SIGINT")
            << QByteArray("blocked-after-event-loop") << int(SIGINT) << true;
        QTest::newRow("event loop waiting, SIGTERM") << QByteArray("waiting-for-events") << int(SIGTERM) << false;
    }

    void beforeLoad()
    {
        QFETCH(QByteArray, situation);
        QFETCH(int, signalNumber);
        QFETCH(bool, endsAtOnce);

        QTemporaryDir dir;
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("RestiqAlarm.INI")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), QString::fromLatin1(situation + ' ' + fifo));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        QTRY_VERIFY(child.canReadLine());
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));

        // For a blocked child, wait until it is really blocked in the open
        // (the kernel waits for the FIFO's other end), not merely about to
        // call it.
        if (situation.startsWith("blocked")) {
            const QString wchan = QStringLiteral("/proc/%1/wchan").arg(child.processId());
            QTRY_VERIFY([&] {
                QFile file(wchan);
                return file.open(QIODevice::ReadOnly) && file.readAll() == "wait_for_partner";
            }());
        }

        ::kill(pid_t(child.processId()), signalNumber);
        QVERIFY(child.waitForFinished(5000));
        if (endsAtOnce) {
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            QCOMPARE(child.exitCode(), signalNumber);
            QCOMPARE(child.readAll().trimmed(), QByteArray());
        } else {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
            QCOMPARE(child.readAll().trimmed(), QByteArray("delivered"));
        }
    }
};

int main(int argc, char *argv[])
{
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty()) {
        const int blank = child.indexOf(' ');
        return runChild(child.left(blank), child.mid(blank + 1));
    }
    QCoreApplication app(argc, argv);
    TestTerminationSignals test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_terminationsignals.moc"
