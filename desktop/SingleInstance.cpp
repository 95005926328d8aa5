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
#include <QMetaClassInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

const QByteArray ActivateRequest = QByteArrayLiteral("activate");
// Anything longer than a request is not one of ours.
constexpr int LongestRequest = 64;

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

#ifdef Q_OS_UNIX
// The address of a socket file, or false when the path is too long for one.
bool socketAddress(const QByteArray &path, sockaddr_un &address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
#endif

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
#ifdef Q_OS_UNIX
    if (m_socketFd >= 0) {
        // Removes the socket file while the lock is still held, so it can
        // never remove the socket of a program started after this one.
        delete m_socketNotifier;
        m_socketNotifier = nullptr;
        ::unlink(QFile::encodeName(m_socketPath).constData());
        ::close(m_socketFd);
        m_socketFd = -1;
    }
#endif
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

// The requests come as datagrams on a socket file in the runtime folder:
// one request is one datagram, so nothing waits on a peer that connects and
// says nothing, and a request is read whole or not at all.
bool SingleInstance::listenOnSocket()
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_socketPath);
    // Bound under a name of its own, made the user's alone and then renamed
    // over the path: no other user can ever send through the path, and a
    // socket left by a program that crashed (the lock says nobody uses it)
    // is replaced in one step.
    const QByteArray boundPath = path + ".new";
    sockaddr_un address;
    if (!socketAddress(boundPath, address)) {
        warn(tr("Cannot listen on %1: the path is too long").arg(m_socketPath));
        return false;
    }
    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socketFd < 0) {
        warn(tr("Cannot listen on %1: %2").arg(m_socketPath, lastError()));
        return false;
    }
    ::unlink(boundPath.constData());
    if (::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(boundPath.constData(), S_IRUSR | S_IWUSR) != 0
        || ::rename(boundPath.constData(), path.constData()) != 0) {
        warn(tr("Cannot listen on %1: %2").arg(m_socketPath, lastError()));
        ::unlink(boundPath.constData());
        ::close(socketFd);
        return false;
    }
    m_socketFd = socketFd;
    m_socketNotifier = new QSocketNotifier(socketFd, QSocketNotifier::Read, this);
    connect(m_socketNotifier, &QSocketNotifier::activated, this, &SingleInstance::readRequests);
    return true;
#else
    return false;
#endif
}

void SingleInstance::readRequests()
{
#ifdef Q_OS_UNIX
    for (;;) {
        char request[LongestRequest + 1];
        // MSG_TRUNC: the datagram's whole length, so a longer one is known
        // as such and not taken by its first bytes.
        const ssize_t length = ::recv(m_socketFd, request, sizeof request, MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (length <= LongestRequest
            && QByteArray(request, int(length)).trimmed() == ActivateRequest) {
            Q_EMIT activationRequested();
        }
    }
#endif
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
#ifdef Q_OS_UNIX
    sockaddr_un address;
    if (!socketAddress(QFile::encodeName(m_socketPath), address))
        return false;
    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return false;
    const QByteArray request = ActivateRequest + '\n';
    ssize_t sent;
    do {
        sent = ::sendto(socketFd, request.constData(), size_t(request.size()), MSG_DONTWAIT | MSG_NOSIGNAL,
                        reinterpret_cast<const sockaddr *>(&address), sizeof address);
    } while (sent < 0 && errno == EINTR);
    const int sendError = errno;
    ::close(socketFd);
    // A full queue: the owner is there, with requests to come forward it
    // has yet to read, and this one would ask nothing more.
    return sent == request.size() || (sent < 0 && (sendError == EAGAIN || sendError == EWOULDBLOCK));
#else
    return false;
#endif
}

#include "SingleInstance.moc"
