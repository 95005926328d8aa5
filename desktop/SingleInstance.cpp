#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaClassInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate");

// How long one request to come forward may take. A program that is busy
// starting up answers a bus call only once its event loop runs; the call
// waits in its queue all the same, so running out of time still counts as
// handed over.
constexpr int RequestTimeoutMs = 2000;
constexpr int RetryIntervalMs = 50;

// The settings file by a name that does not depend on how it was reached:
// the deepest folder of its path that exists, with links resolved, and the
// rest of the path as given. The configuration folder may not exist yet at a
// first start, and must give the same name once it does.
QString canonicalSettingsPath(const QString &settingsPath)
{
    const QString absolute = QDir::cleanPath(QFileInfo(settingsPath).absoluteFilePath());
    const QString existing = QFileInfo(absolute).canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    QString folder = QFileInfo(absolute).path();
    QString rest = QFileInfo(absolute).fileName();
    while (!QFileInfo(folder).exists() && !QDir(folder).isRoot()) {
        rest = QFileInfo(folder).fileName() + QLatin1Char('/') + rest;
        folder = QFileInfo(folder).path();
    }
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return QDir(canonicalFolder.isEmpty() ? folder : canonicalFolder).filePath(rest);
}

// A short key for the settings file, safe in bus names and file names.
QString keyOf(const QString &settingsPath)
{
    const QByteArray digest = QCryptographicHash::hash(canonicalSettingsPath(settingsPath).toUtf8(),
                                                       QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toHex().left(16));
}

QString runtimeFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!fromEnvironment.isEmpty() && QFileInfo(fromEnvironment).isDir())
        return fromEnvironment;
    // Qt makes a private folder of the user's own when the session names none.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

// The user's session bus, if there is one. Without DBUS_SESSION_BUS_ADDRESS
// that is only the bus a user session keeps in the runtime folder: the
// library's fallback would start a bus of its own (autolaunch), which would
// outlive the program.
QString sessionBusAddress()
{
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QByteArray socketPath = QFile::encodeName(runtime + QStringLiteral("/bus"));
        struct stat status = {};
        if (::stat(socketPath.constData(), &status) == 0 && S_ISSOCK(status.st_mode)
            && status.st_uid == ::getuid()) {
            return QStringLiteral("unix:path=") + QFile::decodeName(socketPath);
        }
    }
#endif
    return {};
}

void warn(const QString &text)
{
    std::fprintf(stderr, "%s\n", qPrintable(text));
}

} // namespace

// The object another start calls on the session bus. It takes no arguments
// and does nothing but ask the program to come forward, and only for a
// caller of the same user.
class SingleInstanceBusObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.restiq.RestiqAlarm.Instance")

public:
    explicit SingleInstanceBusObject(SingleInstance *owner)
        : QObject(owner), m_owner(owner)
    {
    }

public Q_SLOTS:
    Q_SCRIPTABLE void Activate()
    {
#ifdef Q_OS_UNIX
        if (calledFromDBus()) {
            const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
            if (!uid.isValid() || uid.value() != ::getuid()) {
                sendErrorReply(QDBusError::AccessDenied);
                return;
            }
        }
#endif
        // After the reply: bringing windows forward talks to the window
        // system, and the caller need not wait for that.
        QMetaObject::invokeMethod(m_owner, &SingleInstance::activationRequested, Qt::QueuedConnection);
    }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(const QString &settingsPath, QObject *parent)
    : QObject(parent)
{
    const QString key = keyOf(settingsPath);
    m_busName = QStringLiteral("org.restiq.RestiqAlarm.File_") + key;
    const QString folder = runtimeFolder();
    if (!folder.isEmpty()) {
        m_lockPath = QDir(folder).filePath(QStringLiteral("restiq-alarm-%1.lock").arg(key));
        m_socketPath = QDir(folder).filePath(QStringLiteral("restiq-alarm-%1.socket").arg(key));
    }
    // A connection of our own rather than the shared session connection:
    // it can reach a bus that the environment does not name, and two guards
    // in one process (as in tests) keep their registrations apart.
    m_busConnectionName = QStringLiteral("restiq-alarm-instance-%1").arg(quintptr(this), 0, 16);
}

SingleInstance::~SingleInstance()
{
    stopListening();
    if (m_busConnected)
        QDBusConnection::disconnectFromBus(m_busConnectionName);
    releaseLock();
}

QString SingleInstance::objectPath()
{
    return QStringLiteral("/org/restiq/RestiqAlarm");
}

QString SingleInstance::interfaceName()
{
    const QMetaObject &exported = SingleInstanceBusObject::staticMetaObject;
    return QString::fromLatin1(exported.classInfo(exported.indexOfClassInfo("D-Bus Interface")).value());
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs)
{
    const QString address = sessionBusAddress();
    if (!address.isEmpty() && !m_busConnected) {
        m_busConnected = QDBusConnection::connectToBus(address, m_busConnectionName).isConnected();
        if (!m_busConnected)
            QDBusConnection::disconnectFromBus(m_busConnectionName);
    }

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (tryLock()) {
        case LockState::Taken:
            listenOnSocket();
            if (registerOnBus())
                return Claim::First;
            // Another program owns the same file through another runtime
            // folder: it is the owner, and this one must not write.
            stopListening();
            releaseLock();
            return askOverBus() ? Claim::HandedOver : Claim::Unanswered;
        case LockState::Unavailable:
            // Without a lock the bus name alone decides; without either,
            // nothing can tell another program apart, and this one runs.
            if (registerOnBus())
                return Claim::First;
            return askOverBus() ? Claim::HandedOver : Claim::Unanswered;
        case LockState::HeldElsewhere:
            break;
        }

        if (busNameTaken() && askOverBus())
            return Claim::HandedOver;
        if (askOverSocket())
            return Claim::HandedOver;
        // The owner is starting (not listening yet) or ending (its last
        // write still to come): try again until it listens or lets go.
        if (deadline.hasExpired())
            return Claim::Unanswered;
        QThread::msleep(RetryIntervalMs);
    }
}

void SingleInstance::stopListening()
{
    if (m_server) {
        // Removes the socket file while the lock is still held, so it can
        // never remove the socket of a program started after this one.
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_busRegistered) {
        QDBusConnection bus(m_busConnectionName);
        bus.unregisterService(m_busName);
        bus.unregisterObject(objectPath());
        m_busRegistered = false;
    }
    delete m_busObject;
    m_busObject = nullptr;
}

SingleInstance::LockState SingleInstance::tryLock()
{
#ifdef Q_OS_UNIX
    if (m_lockPath.isEmpty())
        return LockState::Unavailable;
    const QByteArray path = QFile::encodeName(m_lockPath);
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_lockFd < 0) {
            m_lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_lockFd < 0) {
                warn(tr("Cannot open the lock %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno))));
                return LockState::Unavailable;
            }
        }
        int result;
        do {
            result = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno == EWOULDBLOCK)
                return LockState::HeldElsewhere;
            warn(tr("Cannot lock %1: %2").arg(m_lockPath, QString::fromLocal8Bit(std::strerror(errno))));
            return LockState::Unavailable;
        }
        // The lock counts only if it is on the file that the name still
        // names: a file removed and made anew since it was opened would let
        // another start lock the new one at the same time.
        struct stat opened = {};
        struct stat named = {};
        if (::fstat(m_lockFd, &opened) == 0 && ::stat(path.constData(), &named) == 0
            && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino) {
            return LockState::Taken;
        }
        releaseLock();
    }
    return LockState::Unavailable;
#else
    return LockState::Unavailable;
#endif
}

void SingleInstance::releaseLock()
{
#ifdef Q_OS_UNIX
    // The file stays: removing it could let two starts lock two files.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
#endif
}

bool SingleInstance::listenOnSocket()
{
    if (m_socketPath.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a program that crashed; the lock says nobody uses it.
    QLocalServer::removeServer(m_socketPath);
    if (!m_server->listen(m_socketPath)) {
        warn(tr("Cannot listen on %1: %2").arg(m_socketPath, m_server->errorString()));
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *peer = m_server->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] { readRequest(peer); });
            readRequest(peer);
        }
    });
    return true;
}

void SingleInstance::readRequest(QLocalSocket *peer)
{
    constexpr qint64 LongestRequest = 64;
    if (!peer->canReadLine()) {
        // Anything longer than a request is not one of ours.
        if (peer->bytesAvailable() > LongestRequest)
            peer->abort();
        return;
    }
    const QByteArray request = peer->readLine(LongestRequest).trimmed();
    peer->disconnectFromServer();
    if (request == ActivateRequest)
        Q_EMIT activationRequested();
}

bool SingleInstance::registerOnBus()
{
    if (!m_busConnected)
        return true;
    QDBusConnection bus(m_busConnectionName);
    // The object first: a start that finds the name calls it at once.
    m_busObject = new SingleInstanceBusObject(this);
    if (!bus.registerObject(objectPath(), m_busObject, QDBusConnection::ExportScriptableSlots)) {
        warn(tr("Cannot export %1 on the session bus").arg(objectPath()));
        delete m_busObject;
        m_busObject = nullptr;
        return true;
    }
    if (bus.registerService(m_busName)) {
        m_busRegistered = true;
        return true;
    }
    const bool takenByAnother = busNameTaken();
    bus.unregisterObject(objectPath());
    delete m_busObject;
    m_busObject = nullptr;
    if (!takenByAnother)
        warn(tr("Cannot take the name %1 on the session bus: %2")
                 .arg(m_busName, bus.lastError().message()));
    return !takenByAnother;
}

bool SingleInstance::busNameTaken()
{
    if (!m_busConnected)
        return false;
    QDBusConnectionInterface *bus = QDBusConnection(m_busConnectionName).interface();
    return bus && bus->isServiceRegistered(m_busName).value();
}

bool SingleInstance::askOverBus()
{
    if (!m_busConnected)
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, objectPath(), interfaceName(),
                                                       QStringLiteral("Activate"));
    call.setAutoStartService(false);
    const QDBusMessage reply = QDBusConnection(m_busConnectionName).call(call, QDBus::Block, RequestTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return reply.errorName() == QDBusError::errorString(QDBusError::NoReply)
           || reply.errorName() == QDBusError::errorString(QDBusError::Timeout);
}

bool SingleInstance::askOverSocket()
{
    if (m_socketPath.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(RequestTimeoutMs))
        return false;
    socket.write(ActivateRequest + '\n');
    if (!socket.waitForBytesWritten(RequestTimeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(RequestTimeoutMs);
    return true;
}

#include "SingleInstance.moc"
