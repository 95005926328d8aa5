#include "desktop/SingleInstance.h"

#include "support/PrivateSessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Makes this test program a running program that claims the settings file
// named in the variable and reports on standard output what happened.
const char ChildVariable[] = "TST_SINGLE_INSTANCE_CHILD";
// Makes it another user's program that holds the bus name in the variable
// and answers Activate there as the program would; run by the same user, a
// program from before activation tokens were handed over.
const char SquatterVariable[] = "TST_SINGLE_INSTANCE_SQUATTER";

// The user the squatter runs as: "nobody" on Debian.
constexpr uint OtherUid = 65534;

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
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, [&](const QString &token) {
        say(token.isEmpty() ? "activated" : qPrintable(QStringLiteral("activated ") + token));
    });
    QObject::connect(&instance, &SingleInstance::lockLost, &app, [&] { say("lock lost"); });
    switch (instance.claim()) {
    case SingleInstance::Claim::First:
        say("first");
        // Runs, as the program does, until it is stopped.
        return app.exec();
    case SingleInstance::Claim::WithoutLock:
        say("without lock");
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

class SquatterObject : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.restiq.RestiqAlarm.Instance")

public Q_SLOTS:
    Q_SCRIPTABLE void Activate()
    {
        std::printf("activated\n");
        std::fflush(stdout);
    }
};

int runSquatter(const QString &busName)
{
    int argc = 1;
    char name[] = "squatter";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    SquatterObject object;
    if (!bus.registerObject(SingleInstance::objectPath(), &object, QDBusConnection::ExportScriptableSlots)
        || !bus.registerService(busName)) {
        std::printf("refused: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("squatting\n");
    std::fflush(stdout);
    return app.exec();
}

// XDG_RUNTIME_DIR as a test sets it, and as it was before once this ends.
class RuntimeFolderVariable
{
public:
    RuntimeFolderVariable() : m_previous(qgetenv("XDG_RUNTIME_DIR")), m_wasSet(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {}
    ~RuntimeFolderVariable()
    {
        if (m_wasSet)
            qputenv("XDG_RUNTIME_DIR", m_previous);
        else
            qunsetenv("XDG_RUNTIME_DIR");
    }
    Q_DISABLE_COPY_MOVE(RuntimeFolderVariable)

private:
    QByteArray m_previous;
    bool m_wasSet;
};

QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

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

    QProcess *startChild(const QString &path,
                         QProcessEnvironment environment = QProcessEnvironment::systemEnvironment(),
                         QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto child = std::make_unique<QProcess>();
        environment.insert(QString::fromLatin1(ChildVariable), path);
        child->setProcessEnvironment(environment);
        child->setProcessChannelMode(channels);
        child->start(QCoreApplication::applicationFilePath(), {});
        m_children.push_back(std::move(child));
        return m_children.back().get();
    }

    // A private folder made for the test: the user's own, mode 0700.
    QString makeRuntimeFolder(const QString &name)
    {
        const QString folder = m_dir->filePath(name);
        if (!QDir().mkpath(folder) || ::chmod(QFile::encodeName(folder).constData(), 0700) != 0)
            return {};
        return folder;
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

    // The second start's activation token reaches the running program by
    // either road, when it can be one: a word of printable ASCII of up to
    // 255 characters. Anything else is left behind, and the program is
    // asked to come forward all the same.
    void activationTokenHandedOver_data()
    {
        QTest::addColumn<bool>("withBus");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QByteArray>("activated");

        const QString longest(255, QLatin1Char('t'));
        const struct
        {
            const char *name;
            QString token;
            QByteArray activated;
        } cases[] = {
            {"a launcher's token", QStringLiteral("gnome-shell/Restiq/1234-5-host_TIME42"),
             "activated gnome-shell/Restiq/1234-5-host_TIME42"},
            {"none", QString(), "activated"},
            {"the longest", longest, "activated " + longest.toLatin1()},
            {"too long", longest + QLatin1Char('t'), "activated"},
            {"a blank inside", QStringLiteral("two words"), "activated"},
            {"a line break", QStringLiteral("token\nactivate"), "activated"},
            {"a control character", QStringLiteral("tok\x01en"), "activated"},
            {"not ASCII", QStringLiteral("tok\u00e9n"), "activated"},
        };
        for (const bool withBus : {false, true}) {
            for (const auto &row : cases) {
                QTest::addRow("%s, %s", withBus ? "session bus" : "no session bus", row.name)
                    << withBus << row.token << row.activated;
            }
        }
    }

    void activationTokenHandedOver()
    {
        QFETCH(bool, withBus);
        QFETCH(QString, token);
        QFETCH(QByteArray, activated);
        const auto bus = startBusIfAsked();
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");

        QProcess *first = startChild(settingsPath());
        QCOMPARE(nextLine(first), QByteArray("first"));
        SingleInstance second(settingsPath());
        second.setActivationToken(token);
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QCOMPARE(nextLine(first), activated);
    }

    // The socket takes a token only in a request of the exact form, and a
    // request with anything else after its word is no request.
    void socketRequestWithToken_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("token");

        QTest::newRow("plain") << QByteArray("activate\n") << true << QString();
        QTest::newRow("token") << QByteArray("activate abc-1_2.3\n") << true << QStringLiteral("abc-1_2.3");
        QTest::newRow("no line break") << QByteArray("activate abc") << false << QString();
        QTest::newRow("blank without token") << QByteArray("activate \n") << false << QString();
        QTest::newRow("two blanks") << QByteArray("activate  abc\n") << false << QString();
        QTest::newRow("two words") << QByteArray("activate abc def\n") << false << QString();
        QTest::newRow("control character") << QByteArray("activate a\tb\n") << false << QString();
        QTest::newRow("8-bit") << QByteArray("activate ab\xc3\xa9\n") << false << QString();
        QTest::newRow("token too long") << "activate " + QByteArray(256, 'a') + '\n' << false << QString();
        QTest::newRow("two lines") << QByteArray("activate\nactivate abc\n") << false << QString();
    }

    void socketRequestWithToken()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, taken);
        QFETCH(QString, token);

        SingleInstance first(settingsPath());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy spy(&first, &SingleInstance::activationRequested);
        QVERIFY(sendDatagram(first.socketPath(), datagram));
        // A plain request after it: once that has been taken, the first
        // datagram has been read too.
        QVERIFY(sendDatagram(first.socketPath(), QByteArray("activate\n")));
        QTRY_COMPARE(spy.count(), taken ? 2 : 1);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), taken ? 2 : 1);
        QCOMPARE(spy.first().first().toString(), taken ? token : QString());
    }

    // On the bus, the method that takes a token refuses one that cannot be
    // a token, and nothing comes forward for it.
    void busRefusesWhatCannotBeAToken()
    {
        PrivateSessionBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon cannot be started here");
        SingleInstance first(settingsPath());
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        QSignalSpy spy(&first, &SingleInstance::activationRequested);

        const auto call = [&](const QString &token) -> QDBusMessage {
            QDBusMessage message = QDBusMessage::createMethodCall(
                first.busName(), SingleInstance::objectPath(), SingleInstance::interfaceName(),
                QStringLiteral("ActivateWithToken"));
            message << token;
            QDBusPendingCallWatcher watcher(bus.connection().asyncCall(message));
            if (!QTest::qWaitFor([&] { return watcher.isFinished(); }))
                return {};
            return watcher.reply();
        };
        QCOMPARE(call(QStringLiteral("not a token")).errorName(),
                 QDBusError::errorString(QDBusError::InvalidArgs));
        QCOMPARE(call(QStringLiteral("token-1")).type(), QDBusMessage::ReplyMessage);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toString(), QStringLiteral("token-1"));
    }

    // A running program from before tokens were handed over knows only the
    // plain request on the bus: a start with a token still brings it forward.
    void programWithoutTokensStillComesForward()
    {
        PrivateSessionBus bus;
        if (!bus.isRunning())
            QSKIP("dbus-daemon cannot be started here");
        SingleInstance second(settingsPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(SquatterVariable), second.busName());
        auto older = std::make_unique<QProcess>();
        older->setProcessEnvironment(environment);
        older->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        older->start(QCoreApplication::applicationFilePath(), {});
        m_children.push_back(std::move(older));
        QProcess *running = m_children.back().get();
        QCOMPARE(nextLine(running), QByteArray("squatting"));

        second.setActivationToken(QStringLiteral("token-1"));
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QCOMPARE(nextLine(running), QByteArray("activated"));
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

    // The same file, named another way, is the same program's file.
    void sameFileByAnotherName_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("secondName");
        QTest::newRow("relative") << QStringLiteral("config/RestiqAlarm.INI") << QStringLiteral("@/config/RestiqAlarm.INI");
        QTest::newRow("through a link")
            << QStringLiteral("@/link/RestiqAlarm.INI") << QStringLiteral("@/config/RestiqAlarm.INI");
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

    // The lock lies beside the file that a save replaces (where a link
    // leads), in that file's folder, as a file of the user's own with mode
    // 0600; the settings file itself is left alone. A link to a device is
    // never written through, and its lock stays beside the link.
    void lockBesideTheSettingsFile_data()
    {
        QTest::addColumn<QString>("settingsName");
        QTest::addColumn<QString>("lockName");
        QTest::newRow("the file") << QStringLiteral("config/RestiqAlarm.INI")
                                  << QStringLiteral("config/.RestiqAlarm.INI.lock");
        QTest::newRow("a link to a file elsewhere") << QStringLiteral("config/linked.INI")
                                                    << QStringLiteral("elsewhere/.Real.INI.lock");
        QTest::newRow("a link to a device") << QStringLiteral("config/device.INI")
                                            << QStringLiteral("config/.device.INI.lock");
    }
    void lockBesideTheSettingsFile()
    {
        QFETCH(QString, settingsName);
        QFETCH(QString, lockName);
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("elsewhere")));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elsewhere/Real.INI")),
                            m_dir->filePath(QStringLiteral("config/linked.INI"))));
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), m_dir->filePath(QStringLiteral("config/device.INI"))));
        const QString folder = QFileInfo(m_dir->path()).canonicalFilePath();

        SingleInstance instance(m_dir->filePath(settingsName));
        QCOMPARE(instance.lockPath(), QDir(folder).filePath(lockName));
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QVERIFY(instance.holdsLock());

        struct stat status = {};
        QCOMPARE(::lstat(QFile::encodeName(instance.lockPath()).constData(), &status), 0);
        QVERIFY(S_ISREG(status.st_mode));
        QCOMPARE(status.st_uid, ::geteuid());
        QCOMPARE(status.st_mode & 07777, mode_t(0600));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/dev/.null.lock")));
        QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("config/RestiqAlarm.INI"))));
    }

    // A link at the lock's name is never followed: nothing is made, locked
    // or changed where it leads, and the program runs without the lock (and
    // without writing the settings file).
    void lockNeverThroughALink_data()
    {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("to nothing") << false;
        QTest::newRow("to a file") << true;
    }
    void lockNeverThroughALink()
    {
        QFETCH(bool, targetExists);
        const QString target = m_dir->filePath(QStringLiteral("target"));
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("keep");
            file.close();
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0644) == 0);
        }
        SingleInstance instance(settingsPath());
        QVERIFY(QFile::link(target, instance.lockPath()));

        QCOMPARE(instance.claim(), SingleInstance::Claim::WithoutLock);
        QVERIFY(!instance.holdsLock());
        QCOMPARE(QFileInfo::exists(target), targetExists);
        if (targetExists) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep"));
            struct stat status = {};
            QCOMPARE(::stat(QFile::encodeName(target).constData(), &status), 0);
            QCOMPARE(status.st_mode & 07777, mode_t(0644));
            QCOMPARE(::flock(file.handle(), LOCK_EX | LOCK_NB), 0);
        }
    }

    // Something that cannot be locked at the lock's name: the first start
    // runs without the lock (and writes nothing), every later start hands
    // over to it rather than run beside it.
    void aLockThatCannotBeTakenLetsOneProgramRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("withBus");
        for (const char *kind : {"folder", "fifo", "link", "unreadable", "another user's"}) {
            QTest::addRow("%s, no session bus", kind) << QString::fromLatin1(kind) << false;
            QTest::addRow("%s, session bus", kind) << QString::fromLatin1(kind) << true;
        }
    }
    void aLockThatCannotBeTakenLetsOneProgramRun()
    {
        QFETCH(QString, kind);
        const auto bus = startBusIfAsked();
        QFETCH(bool, withBus);
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");
        const SingleInstance names(settingsPath());
        const QByteArray lock = QFile::encodeName(names.lockPath());
        if (kind == QLatin1String("folder")) {
            QCOMPARE(::mkdir(lock.constData(), 0700), 0);
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(lock.constData(), 0600), 0);
        } else if (kind == QLatin1String("link")) {
            QCOMPARE(::symlink("elsewhere", lock.constData()), 0);
        } else {
            QFile file(names.lockPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            if (kind == QLatin1String("unreadable")) {
                if (::geteuid() == 0)
                    QSKIP("root reads every file");
                QCOMPARE(::chmod(lock.constData(), 0), 0);
            } else {
                if (::geteuid() != 0)
                    QSKIP("only root can give a file to another user");
                QCOMPARE(::chown(lock.constData(), OtherUid, OtherUid), 0);
            }
        }

        QProcess *first = startChild(settingsPath());
        QCOMPARE(nextLine(first), QByteArray("without lock"));
        for (int start = 0; start < 2; ++start) {
            SingleInstance later(settingsPath());
            QCOMPARE(later.claim(2000), SingleInstance::Claim::HandedOver);
            QCOMPARE(nextLine(first), QByteArray("activated"));
        }
        QCOMPARE(first->state(), QProcess::Running);
    }

    // The lock file deleted, replaced or spoiled while the owner runs (a
    // clean-up of dot-files, or anyone): the owner takes the file at the
    // name again, or keeps its own where nothing can be locked there, and a
    // later start always hands over to it.
    void theOwnerKeepsTheFileWhateverHappensToItsLock_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("withBus");
        for (const char *change : {"deleted", "replaced", "renamed away", "a folder", "a link"}) {
            QTest::addRow("%s, no session bus", change) << QString::fromLatin1(change) << false;
            QTest::addRow("%s, session bus", change) << QString::fromLatin1(change) << true;
        }
    }
    void theOwnerKeepsTheFileWhateverHappensToItsLock()
    {
        QFETCH(QString, change);
        const auto bus = startBusIfAsked();
        QFETCH(bool, withBus);
        if (withBus && !bus)
            QSKIP("dbus-daemon cannot be started here");
        QProcess *owner = startChild(settingsPath());
        QCOMPARE(nextLine(owner), QByteArray("first"));
        const QString lockPath = SingleInstance(settingsPath()).lockPath();
        const QByteArray lock = QFile::encodeName(lockPath);
        const auto lockedByAnother = [&lock] {
            const int fd = ::open(lock.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (fd >= 0)
                ::close(fd);
            return locked;
        };
        QVERIFY(lockedByAnother());

        if (change == QLatin1String("deleted")) {
            QCOMPARE(::unlink(lock.constData()), 0);
        } else if (change == QLatin1String("replaced")) {
            QFile replacement(lockPath + QStringLiteral(".tmp"));
            QVERIFY(replacement.open(QIODevice::WriteOnly));
            replacement.close();
            QCOMPARE(::rename(QFile::encodeName(replacement.fileName()).constData(), lock.constData()), 0);
        } else if (change == QLatin1String("renamed away")) {
            QCOMPARE(::rename(lock.constData(), (lock + ".old").constData()), 0);
        } else {
            // The owner would take a new file at the name before the folder
            // or the link is there: it is kept from running meanwhile.
            QCOMPARE(::kill(pid_t(owner->processId()), SIGSTOP), 0);
            QCOMPARE(::unlink(lock.constData()), 0);
            if (change == QLatin1String("a folder"))
                QCOMPARE(::mkdir(lock.constData(), 0700), 0);
            else
                QCOMPARE(::symlink("elsewhere", lock.constData()), 0);
            QCOMPARE(::kill(pid_t(owner->processId()), SIGCONT), 0);
        }
        const bool lockable = change != QLatin1String("a folder") && change != QLatin1String("a link");
        // At once, and again once the owner has seen the change.
        for (int start = 0; start < 2; ++start) {
            SingleInstance later(settingsPath());
            QCOMPARE(later.claim(2000), SingleInstance::Claim::HandedOver);
            QVERIFY(!later.holdsLock());
            QCOMPARE(nextLine(owner), QByteArray("activated"));
            if (lockable)
                QTRY_VERIFY(lockedByAnother());
        }
        // Something lockable at the name again: the owner takes it.
        if (!lockable) {
            QVERIFY(change == QLatin1String("a link") ? ::unlink(lock.constData()) == 0 : ::rmdir(lock.constData()) == 0);
            QTRY_VERIFY(lockedByAnother());
            SingleInstance later(settingsPath());
            QCOMPARE(later.claim(2000), SingleInstance::Claim::HandedOver);
            QCOMPARE(nextLine(owner), QByteArray("activated"));
        }
        QCOMPARE(owner->state(), QProcess::Running);
    }

    // The owner could not see its lock replaced in time (it was stopped) and
    // another program, which could not reach it, owns the new lock file: the
    // owner gives way and says so, rather than write beside it.
    void anOwnerWhoseLockWasTakenOverGivesWay()
    {
        QProcess *owner = startChild(settingsPath());
        QCOMPARE(nextLine(owner), QByteArray("first"));
        const QString lockPath = SingleInstance(settingsPath()).lockPath();
        QCOMPARE(::kill(pid_t(owner->processId()), SIGSTOP), 0);
        QCOMPARE(::unlink(QFile::encodeName(lockPath).constData()), 0);

        const QString otherFolder = makeRuntimeFolder(QStringLiteral("other"));
        QVERIFY(!otherFolder.isEmpty());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherFolder);
        QProcess *newOwner = startChild(settingsPath(), environment);
        QCOMPARE(nextLine(newOwner), QByteArray("first"));

        QCOMPARE(::kill(pid_t(owner->processId()), SIGCONT), 0);
        QCOMPARE(nextLine(owner), QByteArray("lock lost"));
        SingleInstance later(settingsPath());
        QCOMPARE(later.claim(2000), SingleInstance::Claim::HandedOver);
        QCOMPARE(nextLine(newOwner), QByteArray("activated"));
    }

    // Programs given different runtime folders, or none, meet at the lock
    // beside the file, and the second finds the first where it listens.
    void ownerFoundWhateverTheRuntimeFolder_data()
    {
        QTest::addColumn<QString>("secondRuntimeFolder");
        QTest::newRow("unset") << QString();
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("another folder of the user's own") << QStringLiteral("other");
        QTest::newRow("a folder open to others") << QStringLiteral("open");
    }
    void ownerFoundWhateverTheRuntimeFolder()
    {
        QFETCH(QString, secondRuntimeFolder);
        QProcess *first = startChild(settingsPath());
        QCOMPARE(nextLine(first), QByteArray("first"));

        RuntimeFolderVariable restored;
        if (secondRuntimeFolder.isNull()) {
            qunsetenv("XDG_RUNTIME_DIR");
        } else if (secondRuntimeFolder.isEmpty()) {
            qputenv("XDG_RUNTIME_DIR", QByteArray());
        } else {
            const QString folder = makeRuntimeFolder(secondRuntimeFolder);
            QVERIFY(!folder.isEmpty());
            if (secondRuntimeFolder == QLatin1String("open"))
                QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        }
        SingleInstance second(settingsPath());
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QVERIFY(!second.holdsLock());
        QCOMPARE(nextLine(first), QByteArray("activated"));
    }

    // An owner that listens nowhere (no runtime folder of its own, no bus)
    // says so, and still owns the file: a second start does not become a
    // second writer, and reports at once that it is not answered instead of
    // waiting out its time.
    void ownerWithoutHandOverIsReportedAtOnce()
    {
        const QString open = makeRuntimeFolder(QStringLiteral("open"));
        QVERIFY(!open.isEmpty());
        QCOMPARE(::chmod(QFile::encodeName(open).constData(), 0755), 0);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), open);
        QProcess *first = startChild(settingsPath(), environment, QProcess::SeparateChannels);
        QCOMPARE(nextLine(first), QByteArray("first"));
        QByteArray errors;
        QTRY_VERIFY2((errors += first->readAllStandardError()).contains("Running without a hand-over"),
                     errors.constData());
        QVERIFY2(errors.contains(QFile::encodeName(open)), errors.constData());

        SingleInstance second(settingsPath());
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(second.claim(30000), SingleInstance::Claim::Unanswered);
        QVERIFY2(elapsed.elapsed() < 10000, qPrintable(QStringLiteral("took %1 ms").arg(elapsed.elapsed())));
        QVERIFY(!second.holdsLock());
        QCOMPARE(first->state(), QProcess::Running);
    }

    // A runtime folder is used only where nobody else can place a lock or a
    // socket in it for the program to hand over to: the user's own, mode
    // 0700, and not a link another user might redirect.
    void runtimeFolderOnlyWhenPrivate_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("used");
        QTest::newRow("the user's own, mode 0700") << QStringLiteral("own") << true;
        QTest::newRow("mode 0755") << QStringLiteral("0755") << false;
        QTest::newRow("shared, mode 1777") << QStringLiteral("1777") << false;
        QTest::newRow("another user's, mode 0700") << QStringLiteral("other user") << false;
        QTest::newRow("a link to the user's own") << QStringLiteral("link") << false;
    }
    void runtimeFolderOnlyWhenPrivate()
    {
        QFETCH(QString, kind);
        QFETCH(bool, used);
        const QString folder = makeRuntimeFolder(QStringLiteral("folder"));
        QVERIFY(!folder.isEmpty());
        QString named = folder;
        const QByteArray encoded = QFile::encodeName(folder);
        if (kind == QLatin1String("0755")) {
            QCOMPARE(::chmod(encoded.constData(), 0755), 0);
        } else if (kind == QLatin1String("1777")) {
            QCOMPARE(::chmod(encoded.constData(), 01777), 0);
        } else if (kind == QLatin1String("other user")) {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(encoded.constData(), OtherUid, OtherUid), 0);
        } else if (kind == QLatin1String("link")) {
            named = m_dir->filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(folder, named));
        }
        RuntimeFolderVariable restored;
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(named));

        SingleInstance instance(settingsPath());
        QCOMPARE(instance.claim(), SingleInstance::Claim::First);
        QCOMPARE(!instance.socketPath().isEmpty(), used);
        QCOMPARE(entriesOf(folder).isEmpty(), !used);
    }

    // On a bus that other users share, another user's program holding the
    // program's name neither stops the program nor gets its requests: the
    // lock beside the file makes this program the owner, and a second start
    // reaches it, not the other user's.
    void busNameOfAnotherUserIsNotTheOwner()
    {
        if (::geteuid() != 0)
            QSKIP("takes root, to run a program as another user");
        PrivateSessionBus bus(PrivateSessionBus::Users::All);
        if (!bus.isRunning())
            QSKIP("dbus-daemon cannot be started here");

        SingleInstance owner(settingsPath());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(SquatterVariable), owner.busName());
        auto squatter = std::make_unique<QProcess>();
        squatter->setProcessEnvironment(environment);
        squatter->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        squatter->start(QStringLiteral("setpriv"),
                        {QStringLiteral("--reuid=%1").arg(OtherUid), QStringLiteral("--regid=%1").arg(OtherUid),
                         QStringLiteral("--clear-groups"), QStringLiteral("--"),
                         QCoreApplication::applicationFilePath()});
        m_children.push_back(std::move(squatter));
        QProcess *other = m_children.back().get();
        if (!other->waitForStarted())
            QSKIP("setpriv is not there to run a program as another user");
        const QByteArray squatting = nextLine(other);
        if (squatting == "(nothing)")
            QSKIP("this test program cannot be run by another user here");
        QCOMPARE(squatting, QByteArray("squatting"));

        QSignalSpy spy(&owner, &SingleInstance::activationRequested);
        QCOMPARE(owner.claim(), SingleInstance::Claim::First);
        QVERIFY(owner.holdsLock());
        SingleInstance second(settingsPath());
        QCOMPARE(second.claim(), SingleInstance::Claim::HandedOver);
        QTRY_COMPARE(spy.count(), 1);
    }
};

int main(int argc, char *argv[])
{
    const QByteArray child = qgetenv(ChildVariable);
    if (!child.isEmpty())
        return runChild(QFile::decodeName(child));
    const QByteArray squatted = qgetenv(SquatterVariable);
    if (!squatted.isEmpty())
        return runSquatter(QString::fromUtf8(squatted));
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
