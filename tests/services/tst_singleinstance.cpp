#include "desktop/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Makes this test program a running program that claims the settings file
// named in the variable and reports on standard output what happened.
const char ChildVariable[] = "TST_SINGLE_INSTANCE_CHILD";

int runChild(const QString &settingsPath)
{
    int argc = 1;
    char name[] = "child";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    SingleInstance instance(settingsPath);
    auto say = [](const char *line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [&] { say("activated"); });
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        say("first");
        // Runs, as the program does, until it is stopped.
        return app.exec();
    case SingleInstance::Claim::HandedOver:
        say("handed-over");
        return 0;
    case SingleInstance::Claim::Unanswered:
        say("unanswered");
        return 1;
    }
    return 2;
}

// A session bus of the test's own, named in DBUS_SESSION_BUS_ADDRESS while
// it lives (children started meanwhile inherit it).
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        m_previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted())
            return;
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    ~PrivateSessionBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    bool isRunning() const { return !m_address.isEmpty(); }
    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, QStringLiteral("test")); }

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_previous;
};

// Sends one datagram to the socket file, as another program would.
bool sendDatagram(const QString &socketPath, const QByteArray &datagram)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(socketPath);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const ssize_t sent = ::sendto(socketFd, datagram.constData(), size_t(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&address), sizeof address);
    ::close(socketFd);
    return sent == datagram.size();
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::vector<std::unique_ptr<QProcess>> m_children;

    QString settingsPath() const { return m_dir->filePath(QStringLiteral("config/RestiqAlarm.INI")); }

    QProcess *startChild(const QString &path)
    {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(ChildVariable), path);
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child->start(QCoreApplication::applicationFilePath(), {});
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }

    // The next line the child writes, waiting for it.
    static QByteArray nextLine(QProcess *child)
    {
        QDeadlineTimer deadline(15000);
        while (!child->canReadLine() && !deadline.hasExpired() && child->state() != QProcess::NotRunning)
            child->waitForReadyRead(100);
        return child->canReadLine() ? child->readLine().trimmed() : QByteArray("(nothing)");
    }

    void addBusColumn()
    {
        QTest::addColumn<bool>("withBus");
        QTest::newRow("no session bus") << false;
        QTest::newRow("session bus") << true;
    }

    std::unique_ptr<PrivateSessionBus> startBusIfAsked()
    {
        QFETCH(bool, withBus);
        if (!withBus)
            return {};
        auto bus = std::make_unique<PrivateSessionBus>();
        if (!bus->isRunning())
            return {};
        return bus;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("config")));
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("runtime"))));
    }

    void cleanup()
    {
        for (auto &child : m_children) {
            child->kill();
            child->waitForFinished();
        }
        m_children.clear();
        m_dir.reset();
    }

    // A second program on the same file asks the first to come forward and
    // does not own the file; the first takes the request in its event loop.
    void secondStartHandsOver_data() { addBusColumn(); }
    void secondStartHandsOver()
    {
        QFETCH(bool, withBus);
        const auto bus = startBusIfAsked();
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");

        QProcess *first = startChild(settingsPath());
        QCOMPARE(nextLine(first), QByteArray("first"));

        SingleInstance second(settingsPath());
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QCOMPARE(nextLine(first), QByteArray("activated"));

        if (bus) {
            // The first program is found on the bus by the file's own name,
            // and its exported method does what a second start asks.
            QDBusConnection connection = bus->connection();
            QVERIFY(connection.interface()->isServiceRegistered(second.busName()).value());
            const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall(
                second.busName(), SingleInstance::objectPath(), SingleInstance::interfaceName(),
                QStringLiteral("Activate")));
            QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
            QCOMPARE(nextLine(first), QByteArray("activated"));
        }
    }

    // A program killed outright leaves its lock file and its socket behind;
    // neither keeps the next start from owning the file.
    void startAfterAKilledProgram_data() { addBusColumn(); }
    void startAfterAKilledProgram()
    {
        QFETCH(bool, withBus);
        const auto bus = startBusIfAsked();
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");

        QProcess *first = startChild(settingsPath());
        QCOMPARE(nextLine(first), QByteArray("first"));
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished());

        SingleInstance next(settingsPath());
        QVERIFY(QFileInfo::exists(next.lockPath()));
        QVERIFY(QFileInfo::exists(next.socketPath()));
        QCOMPARE(next.claim(1000), SingleInstance::Claim::First);

        // And it is found by the start after it.
        QSignalSpy spy(&next, &SingleInstance::activationRequested);
        SingleInstance later(settingsPath());
        QCOMPARE(later.claim(1000), SingleInstance::Claim::HandedOver);
        QTRY_COMPARE(spy.count(), 1);
    }

    // Programs started at the same moment: exactly one owns the file, and
    // every other one reaches it.
    void startsAtTheSameMoment_data() { addBusColumn(); }
    void startsAtTheSameMoment()
    {
        QFETCH(bool, withBus);
        const auto bus = startBusIfAsked();
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");

        constexpr int Starts = 4;
        QList<QProcess *> starts;
        for (int i = 0; i < Starts; ++i)
            starts << startChild(settingsPath());

        QProcess *owner = nullptr;
        int handedOver = 0;
        for (QProcess *start : std::as_const(starts)) {
            const QByteArray outcome = nextLine(start);
            if (outcome == "first") {
                QVERIFY2(!owner, "two programs own the file");
                owner = start;
            } else {
                QCOMPARE(outcome, QByteArray("handed-over"));
                ++handedOver;
            }
        }
        QVERIFY(owner);
        QCOMPARE(handedOver, Starts - 1);
        for (int i = 0; i < Starts - 1; ++i)
            QCOMPARE(nextLine(owner), QByteArray("activated"));
    }

    // A program that is ending takes no more requests but owns the file
    // until its last write: a start meanwhile neither owns the file nor is
    // told it handed over, and owns it once the program has gone.
    void endingProgramKeepsTheFileUntilGone()
    {
        auto ending = std::make_unique<SingleInstance>(settingsPath());
        QCOMPARE(ending->claim(), SingleInstance::Claim::First);
        ending->stopListening();
        QVERIFY(!QFileInfo::exists(ending->socketPath()));

        SingleInstance next(settingsPath());
        QCOMPARE(next.claim(300), SingleInstance::Claim::Unanswered);
        ending.reset();
        QCOMPARE(next.claim(300), SingleInstance::Claim::First);
    }

    void differentSettingsFilesDoNotCollide()
    {
        SingleInstance one(settingsPath());
        SingleInstance other(m_dir->filePath(QStringLiteral("RestiqAlarm.INI")));
        QVERIFY(one.lockPath() != other.lockPath());
        QVERIFY(one.busName() != other.busName());
        QCOMPARE(one.claim(), SingleInstance::Claim::First);
        QCOMPARE(other.claim(), SingleInstance::Claim::First);
    }

    // The same file, named another way, is the same program's file: also
    // when its folder is not there yet, as at a first start.
    void sameFileByAnotherName_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::newRow("relative") << QStringLiteral("config/RestiqAlarm.INI") << QStringLiteral("@/config/RestiqAlarm.INI");
        QTest::newRow("through a link")
            << QStringLiteral("@/link/RestiqAlarm.INI") << QStringLiteral("@/config/RestiqAlarm.INI");
        QTest::newRow("through a link, folder still to come")
            << QStringLiteral("@/link/new/RestiqAlarm.INI") << QStringLiteral("@/config/new/RestiqAlarm.INI");
    }
    void sameFileByAnotherName()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, secondName);
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("config")), m_dir->filePath(QStringLiteral("link"))));
        const QString previous = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
        auto expand = [this](QString name) { return name.replace(QStringLiteral("@"), m_dir->path()); };

        SingleInstance first(expand(firstName));
        SingleInstance second(expand(secondName));
        QDir::setCurrent(previous);
        QCOMPARE(second.lockPath(), first.lockPath());

        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QTRY_COMPARE(spy.count(), 1);
    }

    // The socket is the user's alone, and takes the one request it knows:
    // not another word, not a request buried in a longer datagram.
    void socketIgnoresOtherRequests()
    {
        SingleInstance first(settingsPath());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy spy(&first, &SingleInstance::activationRequested);

        struct stat status = {};
        QCOMPARE(::stat(QFile::encodeName(first.socketPath()).constData(), &status), 0);
        QVERIFY(S_ISSOCK(status.st_mode));
        QCOMPARE(status.st_mode & 0777, mode_t(0600));

        for (const QByteArray &request : {QByteArray("quit\n"), QByteArray(""), QByteArray(200, 'x'),
                                          QByteArray("activate\n") + QByteArray(200, ' '),
                                          QByteArray("activate\n")}) {
            QVERIFY(sendDatagram(first.socketPath(), request));
        }
        // Datagrams are read in the order sent: once the last has been
        // taken, every other one has been read and refused.
        QTRY_COMPARE(spy.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }
};

int main(int argc, char *argv[])
{
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty())
        return runChild(QFile::decodeName(child));
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
