#include "SingleInstance.h"

#include "Foreground.h"
#include "SessionBus.h"

#include "platform/IniFile.h"

#include <QCoreApplication>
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
#include <QFileSystemWatcher>
#include <QMetaClassInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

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

// A request is "activate", or "activate <token>" with the activation token
// the new start was given, and a line break; nothing else is one.
const QByteArray ActivateRequest = QByteArrayLiteral("activate");
// Anything longer than a request is not one of ours.
constexpr int LongestRequest = 64 + Foreground::LongestActivationToken;

// How long one request to come forward may take. A program that is busy
// starting up answers a bus call only once its event loop runs; the call
// waits in its queue all the same, so running out of time still counts as
// handed over.
constexpr int RequestTimeoutMs = 2000;
constexpr int RetryIntervalMs = 50;
// How often an owner whose lock file was replaced tries to take the new one
// while another program holds it without saying where it listens.
constexpr int LockRetryIntervalMs = 100;

// What the owner writes into the lock file once it listens, read by a later
// start that finds the lock taken:
//     restiq-alarm hand-over
//     socket <path, percent-encoded>
//     bus <well-known name>
//     end
// Either channel may be missing, or both: the owner runs but cannot be
// reached. A file without the last line is not written yet (the owner is
// starting) or no longer (it is ending).
const QByteArray HandOverHeader = QByteArrayLiteral("restiq-alarm hand-over");
const QByteArray HandOverEnd = QByteArrayLiteral("end");
constexpr int LongestHandOver = 4096;

struct HandOver
{
    bool complete = false;
    QString socketPath;
    QString busName;
};

QByteArray encodeHandOver(const QString &socketPath, const QString &busName)
{
    QByteArray text = HandOverHeader + '\n';
    if (!socketPath.isEmpty())
        text += "socket " + QFile::encodeName(socketPath).toPercentEncoding("/") + '\n';
    if (!busName.isEmpty())
        text += "bus " + busName.toUtf8() + '\n';
    return text + HandOverEnd + '\n';
}

HandOver decodeHandOver(const QByteArray &text)
{
    HandOver handOver;
    const QList<QByteArray> lines = text.split('\n');
    // The text ends with a line break, so the last piece is empty.
    if (lines.size() < 3 || lines.first() != HandOverHeader || lines.at(lines.size() - 2) != HandOverEnd
        || !lines.last().isEmpty()) {
        return handOver;
    }
    for (qsizetype i = 1; i < lines.size() - 2; ++i) {
        const QByteArray &line = lines.at(i);
        if (line.startsWith("socket "))
            handOver.socketPath = QFile::decodeName(QByteArray::fromPercentEncoding(line.mid(7)));
        else if (line.startsWith("bus "))
            handOver.busName = QString::fromUtf8(line.mid(4));
    }
    handOver.complete = true;
    return handOver;
}

QByteArray activateRequest(const QString &activationToken)
{
    QByteArray request = ActivateRequest;
    if (!activationToken.isEmpty())
        request += ' ' + activationToken.toLatin1();
    return request + '\n';
}

// Whether the datagram is a request, and the token it carries. It must be
// one exactly: not a request buried in a longer text, and not one with
// anything but a token after the word.
bool readActivateRequest(const QByteArray &datagram, QString *activationToken)
{
    if (!datagram.endsWith('\n'))
        return false;
    const QByteArray line = datagram.chopped(1);
    if (line == ActivateRequest) {
        activationToken->clear();
        return true;
    }
    if (!line.startsWith(ActivateRequest + ' '))
        return false;
    const QString token = QString::fromLatin1(line.mid(ActivateRequest.size() + 1));
    if (!Foreground::isActivationToken(token))
        return false;
    *activationToken = token;
    return true;
}

QString translated(const char *text)
{
    return QCoreApplication::translate("SingleInstance", text);
}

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

// The lock lies beside the file that saves replace (where a link leads), in
// its folder with links resolved, so that every path to the file meets the
// same lock. Never the settings file itself: a save puts a new file in its
// place, and a lock on the old one would lock nothing any more.
QString lockPathOf(const QString &settingsPath)
{
    const QFileInfo saved(TIniFile::savedPath(QFileInfo(settingsPath).absoluteFilePath()));
    const QString canonicalFolder = QFileInfo(saved.absolutePath()).canonicalFilePath();
    const QDir folder(canonicalFolder.isEmpty() ? saved.absolutePath() : canonicalFolder);
    return folder.filePath(QLatin1Char('.') + saved.fileName() + QStringLiteral(".lock"));
}

#ifdef Q_OS_UNIX
// A folder that only this user can reach into, as the XDG base directory
// rules require of the runtime folder: owned by the user, mode 0700, and not
// a link (which another user might redirect). In a folder that others may
// write to (a shared /tmp-like folder, say), they could place a lock or a
// socket of their own for this program to hand over to.
bool isPrivateFolder(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
           && status.st_uid == ::geteuid() && (status.st_mode & 07777) == 0700;
}

// A socket of this user in a private folder: a request sent there reaches
// one of the user's own programs and nobody else's.
bool isOwnSocket(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISSOCK(status.st_mode)
           && status.st_uid == ::geteuid() && isPrivateFolder(QFileInfo(path).path());
}
#endif

// The runtime folder for the socket, or why there is none usable. With
// XDG_RUNTIME_DIR unset (or not absolute, which the rules say to ignore),
// Qt's own per-user folder in the temporary folder stands in for it, as it
// does for every Qt program.
QString runtimeFolder(QString *refusal)
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        *refusal = translated(QT_TRANSLATE_NOOP("SingleInstance", "there is no runtime folder"));
        return {};
    }
#ifdef Q_OS_UNIX
    if (!isPrivateFolder(folder)) {
        *refusal = translated(QT_TRANSLATE_NOOP("SingleInstance",
                                                "the runtime folder %1 is not the user's own with mode 0700"))
                       .arg(folder);
        return {};
    }
#endif
    return folder;
}

// The user's session bus, if there is one: the one SessionBus finds, or the
// bus a user session keeps in the runtime folder this guard uses (Qt's own
// stand-in where XDG_RUNTIME_DIR is unset). Never libdbus's fallback, which
// would start a bus of its own (autolaunch) that outlives the program.
QString sessionBusAddress(const QString &runtime)
{
    const QString found = SessionBus::address();
    if (!found.isEmpty())
        return found;
#ifdef Q_OS_UNIX
    if (!runtime.isEmpty()) {
        const QByteArray socketPath = QFile::encodeName(runtime + QStringLiteral("/bus"));
        struct stat status = {};
        if (::lstat(socketPath.constData(), &status) == 0 && S_ISSOCK(status.st_mode)
            && status.st_uid == ::geteuid()) {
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

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
        if (callerIsThisUser())
            request(QString());
    }

    // The same, with the activation token the new start was given. A token
    // that cannot be one is refused, and nothing comes forward.
    Q_SCRIPTABLE void ActivateWithToken(const QString &activationToken)
    {
        if (!callerIsThisUser())
            return;
        if (!Foreground::isActivationToken(activationToken)) {
            sendErrorReply(QDBusError::InvalidArgs);
            return;
        }
        request(activationToken);
    }

private:
    // Answers anyone else with an error.
    bool callerIsThisUser()
    {
#ifdef Q_OS_UNIX
        if (calledFromDBus()) {
            const QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
            if (!uid.isValid() || uid.value() != ::geteuid()) {
                sendErrorReply(QDBusError::AccessDenied);
                return false;
            }
        }
#endif
        return true;
    }

    void request(const QString &activationToken)
    {
        // After the reply: bringing windows forward talks to the window
        // system, and the caller need not wait for that.
        QMetaObject::invokeMethod(
            m_owner, [owner = m_owner, activationToken] { Q_EMIT owner->activationRequested(activationToken); },
            Qt::QueuedConnection);
    }

private:
    SingleInstance *m_owner;
};

SingleInstance::SingleInstance(const QString &settingsPath, QObject *parent)
    : QObject(parent)
{
    const QString key = keyOf(settingsPath);
    m_busName = QStringLiteral("org.restiq.RestiqAlarm.File_") + key;
    m_lockPath = lockPathOf(settingsPath);
    m_runtimeFolder = runtimeFolder(&m_runtimeFolderRefusal);
    if (!m_runtimeFolder.isEmpty())
        m_socketPath = QDir(m_runtimeFolder).filePath(QStringLiteral("restiq-alarm-%1.socket").arg(key));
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

void SingleInstance::setActivationToken(const QString &token)
{
    m_activationToken = Foreground::isActivationToken(token) ? token : QString();
}

SingleInstance::Claim SingleInstance::claim(int timeoutMs)
{
    const QString address = sessionBusAddress(m_runtimeFolder);
    if (!address.isEmpty() && !m_busConnected) {
        m_busConnected = QDBusConnection::connectToBus(address, m_busConnectionName).isConnected();
        if (!m_busConnected)
            QDBusConnection::disconnectFromBus(m_busConnectionName);
    }

    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        switch (tryLock()) {
        case LockState::Taken:
            return claimAsOwner();
        case LockState::Unavailable:
            return claimWithoutLock();
        case LockState::HeldElsewhere:
            break;
        }

        switch (askOwner()) {
        case Request::Answered:
            return Claim::HandedOver;
        case Request::Unreachable:
            // Waiting would change nothing: the owner said where it
            // listens, and none of it is open to this start.
            return Claim::Unanswered;
        case Request::NotYet:
            break;
        }
        // The owner is starting (not listening yet) or ending (its last
        // write still to come): try again until it listens or lets go.
        if (deadline.hasExpired())
            return Claim::Unanswered;
        QThread::msleep(RetryIntervalMs);
    }
}

SingleInstance::Claim SingleInstance::claimAsOwner()
{
    m_lockHeld = true;
    // A program may run on the file without this lock: its own lock file
    // was deleted or replaced a moment ago and it has not taken the new one
    // yet, or it could take none. It answers on the socket this one would
    // take over, and stays the one to bring forward; the lock file is left
    // for it to take.
    if (askProgramWithoutLock()) {
        releaseLock();
        return Claim::HandedOver;
    }
#ifdef Q_OS_UNIX
    // What a program killed outright said is no longer true: a start from
    // now on waits until this one has said where it listens.
    if (m_lockWritable)
        (void)::ftruncate(m_lockFd, 0);
#endif
    // Why a later start could not reach this program.
    QStringList unreachable;
    bool listening = false;
    if (m_socketPath.isEmpty())
        unreachable << m_runtimeFolderRefusal;
    else if (!(listening = listenOnSocket()))
        unreachable << translated(QT_TRANSLATE_NOOP("SingleInstance", "no socket in the runtime folder"));

    QString ownerOfName;
    switch (registerOnBus(&ownerOfName)) {
    case BusRegistration::Registered:
        break;
    case BusRegistration::NoBus:
        unreachable << translated(QT_TRANSLATE_NOOP("SingleInstance", "there is no session bus"));
        break;
    case BusRegistration::HeldByThisUser:
        // A program of this user runs on the file without its lock (it
        // found no lock it could make, in a read-only folder, say) and may
        // write the file: it is the one to bring forward, and this one must
        // not become a second writer.
        stopListening();
        releaseLock();
        return askOverBus(ownerOfName) ? Claim::HandedOver : Claim::Unanswered;
    case BusRegistration::HeldByAnotherUser:
        // Not a program of ours: the lock says that this one owns the file.
        unreachable << translated(QT_TRANSLATE_NOOP("SingleInstance",
                                                    "the name %1 on the session bus belongs to another user"))
                           .arg(m_busName);
        break;
    case BusRegistration::Failed:
        unreachable << translated(QT_TRANSLATE_NOOP("SingleInstance", "the session bus refused the name %1"))
                           .arg(m_busName);
        break;
    }

    publishHandOver();
    if (!listening && !m_busRegistered) {
        warn(tr("Running without a hand-over, a second start cannot bring this program forward: %1.")
                 .arg(unreachable.join(QStringLiteral("; "))));
    }
    watchLock();
    return Claim::First;
}

SingleInstance::Claim SingleInstance::claimWithoutLock()
{
    // Nobody can own the file: a program already running on it without the
    // lock is the one to bring forward. Otherwise this one runs, without
    // writing the file, and listens, so that the starts after it come to it
    // rather than run beside it.
    if (askProgramWithoutLock())
        return Claim::HandedOver;
    if (!m_socketPath.isEmpty())
        listenOnSocket();
    QString ownerOfName;
    if (registerOnBus(&ownerOfName) == BusRegistration::HeldByThisUser) {
        stopListening();
        return askOverBus(ownerOfName) ? Claim::HandedOver : Claim::Unanswered;
    }
    // Where no file can be written beside the settings file, this program
    // runs as its owner: its saves fail and say so, as every program's
    // would, and no other program can write the file behind its back.
    return m_lockFolderUnwritable ? Claim::First : Claim::WithoutLock;
}

bool SingleInstance::askProgramWithoutLock()
{
#ifdef Q_OS_UNIX
    // A socket left by a program that ended refuses the request.
    if (!m_socketPath.isEmpty() && isOwnSocket(m_socketPath) && askOverSocket(m_socketPath))
        return true;
#endif
    return askOverBus(ownerOfBusName(m_busName));
}

void SingleInstance::watchLock()
{
    if (m_lockWatch)
        return;
    m_lockWatch = new QFileSystemWatcher(this);
    m_lockWatch->addPath(QFileInfo(m_lockPath).path());
    connect(m_lockWatch, &QFileSystemWatcher::directoryChanged, this, &SingleInstance::checkLock);
    m_lockRetry = new QTimer(this);
    m_lockRetry->setInterval(LockRetryIntervalMs);
    connect(m_lockRetry, &QTimer::timeout, this, &SingleInstance::checkLock);
}

// A clean-up of dot-files, or anyone, may delete or replace the lock file
// while this program owns the settings file: a start would then lock the new
// file and run beside it as a second writer. So the owner takes the file now
// at the name as soon as it changes. A start holds a new lock file only for
// the moment it takes to find this program and hand over; one that goes on
// holding it and says where it listens owns the file now.
void SingleInstance::checkLock()
{
#ifdef Q_OS_UNIX
    if (!m_lockHeld || isFileAtLockPath(m_lockFd)) {
        if (m_lockRetry)
            m_lockRetry->stop();
        return;
    }
    bool writable = false;
    const int lockFd = openLockFile(&writable);
    if (lockFd < 0) {
        // Nothing at the name can be locked (a folder, a FIFO, a link): the
        // lock held stays, and every start finds no lock it can take and
        // comes to this program. Looked at again when the folder changes.
        if (m_lockRetry)
            m_lockRetry->stop();
        return;
    }
    int result;
    do {
        result = ::flock(lockFd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0 && isFileAtLockPath(lockFd)) {
        ::close(m_lockFd);
        m_lockFd = lockFd;
        m_lockWritable = writable;
        if (m_lockRetry)
            m_lockRetry->stop();
        publishHandOver();
        return;
    }
    if (result != 0 && errno == EWOULDBLOCK) {
        char buffer[LongestHandOver];
        const ssize_t length = ::pread(lockFd, buffer, sizeof buffer, 0);
        if (decodeHandOver(QByteArray(buffer, length > 0 ? int(length) : 0)).complete) {
            ::close(lockFd);
            if (m_lockRetry)
                m_lockRetry->stop();
            stopListening();
            releaseLock();
            warn(tr("Another program took over the lock %1 after this one's was replaced.").arg(m_lockPath));
            Q_EMIT lockLost();
            return;
        }
    }
    ::close(lockFd);
    if (m_lockRetry)
        m_lockRetry->start();
#endif
}

void SingleInstance::stopListening()
{
#ifdef Q_OS_UNIX
    // First, so that a start from now on waits for this program's end
    // instead of asking it to come forward.
    if (m_lockHeld && m_lockWritable)
        (void)::ftruncate(m_lockFd, 0);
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
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (m_lockFd < 0) {
            m_lockFd = openLockFile(&m_lockWritable);
            if (m_lockFd < 0)
                return LockState::Unavailable;
        }
        int result;
        do {
            result = ::flock(m_lockFd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            if (errno == EWOULDBLOCK)
                return LockState::HeldElsewhere;
            m_lockProblem = errorText(errno);
            return LockState::Unavailable;
        }
        // The lock counts only if it is on the file that the name still
        // names: a file removed and made anew since it was opened would let
        // another start lock the new one at the same time.
        if (isFileAtLockPath(m_lockFd))
            return LockState::Taken;
        releaseLock();
    }
    m_lockProblem = tr("it is replaced again and again");
#endif
    return LockState::Unavailable;
}

bool SingleInstance::isFileAtLockPath(int fd) const
{
#ifdef Q_OS_UNIX
    struct stat opened = {};
    struct stat named = {};
    return fd >= 0 && ::fstat(fd, &opened) == 0 && ::lstat(QFile::encodeName(m_lockPath).constData(), &named) == 0
           && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
#else
    Q_UNUSED(fd);
    return false;
#endif
}

int SingleInstance::openLockFile(bool *writable)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(m_lockPath);
    // Never through a link, which would have this program make or lock a
    // file elsewhere; and never waiting, should a FIFO sit at the name.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK;
    int lockFd = ::open(path.constData(), O_RDWR | O_CREAT | flags, S_IRUSR | S_IWUSR);
    const int openError = errno;
    *writable = lockFd >= 0;
    // A folder that cannot be written to (mounted read-only, say) still
    // holds the lock file an earlier start made, and a file open for
    // reading locks as well; only the hand-over cannot be written into it.
    if (lockFd < 0 && (openError == EROFS || openError == EACCES)) {
        lockFd = ::open(path.constData(), O_RDONLY | flags);
        // No lock file, and none can be made: nothing can be written in the
        // folder, the settings file neither (a save makes its new file
        // beside it), so no program can become a second writer.
        m_lockFolderUnwritable = lockFd < 0 && errno == ENOENT;
    }
    if (lockFd < 0) {
        m_lockProblem = openError == ELOOP ? tr("it is a link") : errorText(openError);
        return -1;
    }
    // Another user's file at the name (in a folder others may write to)
    // could be held by them for good, and its contents would be theirs.
    struct stat status = {};
    if (::fstat(lockFd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) {
        m_lockProblem = tr("it is not a file of the user's own");
        ::close(lockFd);
        return -1;
    }
    if ((status.st_mode & 07777) != (S_IRUSR | S_IWUSR) && *writable)
        (void)::fchmod(lockFd, S_IRUSR | S_IWUSR);
    return lockFd;
#else
    Q_UNUSED(writable);
    return -1;
#endif
}

void SingleInstance::releaseLock()
{
#ifdef Q_OS_UNIX
    // The file stays: removing it could let two starts lock two files.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
    m_lockHeld = false;
#endif
}

// Says in the lock file where this program listens. A single write at the
// start of the emptied file: a start that reads meanwhile sees no last line
// and tries again.
void SingleInstance::publishHandOver()
{
#ifdef Q_OS_UNIX
    if (!m_lockHeld || !m_lockWritable)
        return;
    const QByteArray text = encodeHandOver(m_socketFd >= 0 ? m_socketPath : QString(),
                                           m_busRegistered ? m_busName : QString());
    if (::ftruncate(m_lockFd, 0) == 0)
        (void)::pwrite(m_lockFd, text.constData(), size_t(text.size()), 0);
#endif
}

SingleInstance::Request SingleInstance::askOwner()
{
#ifdef Q_OS_UNIX
    char buffer[LongestHandOver];
    const ssize_t length = ::pread(m_lockFd, buffer, sizeof buffer, 0);
    const HandOver handOver = decodeHandOver(QByteArray(buffer, length > 0 ? int(length) : 0));
    if (handOver.complete) {
        // Only where nobody but this user can stand in for the owner.
        bool reachable = false;
        if (!handOver.busName.isEmpty()) {
            const QString owner = ownerOfBusName(handOver.busName);
            if (!owner.isEmpty()) {
                reachable = true;
                if (askOverBus(owner))
                    return Request::Answered;
            }
        }
        if (!handOver.socketPath.isEmpty() && isOwnSocket(handOver.socketPath)) {
            reachable = true;
            if (askOverSocket(handOver.socketPath))
                return Request::Answered;
        }
        return reachable ? Request::NotYet : Request::Unreachable;
    }
    // Nothing said (yet): where this program would have listened, in case
    // the owner could not write into its lock.
    if (const QString owner = ownerOfBusName(m_busName); !owner.isEmpty() && askOverBus(owner))
        return Request::Answered;
    if (!m_socketPath.isEmpty() && isOwnSocket(m_socketPath) && askOverSocket(m_socketPath))
        return Request::Answered;
#endif
    return Request::NotYet;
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
        warn(tr("Cannot listen on %1: %2").arg(m_socketPath, errorText(errno)));
        return false;
    }
    ::unlink(boundPath.constData());
    if (::bind(socketFd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(boundPath.constData(), S_IRUSR | S_IWUSR) != 0
        || ::rename(boundPath.constData(), path.constData()) != 0) {
        warn(tr("Cannot listen on %1: %2").arg(m_socketPath, errorText(errno)));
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
        QString activationToken;
        if (length <= LongestRequest && readActivateRequest(QByteArray(request, int(length)), &activationToken))
            Q_EMIT activationRequested(activationToken);
    }
#endif
}

SingleInstance::BusRegistration SingleInstance::registerOnBus(QString *ownerOfName)
{
    if (!m_busConnected)
        return BusRegistration::NoBus;
    QDBusConnection bus(m_busConnectionName);
    // The object first: a start that finds the name calls it at once.
    m_busObject = new SingleInstanceBusObject(this);
    if (!bus.registerObject(objectPath(), m_busObject, QDBusConnection::ExportScriptableSlots)) {
        warn(tr("Cannot export %1 on the session bus").arg(objectPath()));
        delete m_busObject;
        m_busObject = nullptr;
        return BusRegistration::Failed;
    }
    if (bus.registerService(m_busName)) {
        m_busRegistered = true;
        return BusRegistration::Registered;
    }
    const QString failure = bus.lastError().message();
    bus.unregisterObject(objectPath());
    delete m_busObject;
    m_busObject = nullptr;
    bool ownedByAnotherUser = false;
    *ownerOfName = ownerOfBusName(m_busName, &ownedByAnotherUser);
    if (!ownerOfName->isEmpty())
        return BusRegistration::HeldByThisUser;
    if (ownedByAnotherUser)
        return BusRegistration::HeldByAnotherUser;
    warn(tr("Cannot take the name %1 on the session bus: %2").arg(m_busName, failure));
    return BusRegistration::Failed;
}

QString SingleInstance::ownerOfBusName(const QString &name, bool *ownedByAnotherUser)
{
    if (!m_busConnected)
        return {};
    QDBusConnectionInterface *bus = QDBusConnection(m_busConnectionName).interface();
    if (!bus)
        return {};
    // The call goes to the connection checked here, not to the well-known
    // name, which another connection could take over in between.
    const QDBusReply<QString> owner = bus->serviceOwner(name);
    if (!owner.isValid() || owner.value().isEmpty())
        return {};
#ifdef Q_OS_UNIX
    const QDBusReply<uint> uid = bus->serviceUid(owner.value());
    if (!uid.isValid())
        return {};
    if (uid.value() != ::geteuid()) {
        if (ownedByAnotherUser)
            *ownedByAnotherUser = true;
        return {};
    }
#endif
    return owner.value();
}

bool SingleInstance::askOverBus(const QString &destination)
{
    if (!m_busConnected || destination.isEmpty())
        return false;
    const auto ask = [&](const QString &method, const QVariantList &arguments) {
        QDBusMessage call = QDBusMessage::createMethodCall(destination, objectPath(), interfaceName(), method);
        call.setArguments(arguments);
        call.setAutoStartService(false);
        return QDBusConnection(m_busConnectionName).call(call, QDBus::Block, RequestTimeoutMs);
    };
    QDBusMessage reply;
    if (!m_activationToken.isEmpty()) {
        reply = ask(QStringLiteral("ActivateWithToken"), {m_activationToken});
        // A program from before tokens were handed over knows only the
        // plain request: it comes forward as well as it can without.
        if (reply.errorName() == QDBusError::errorString(QDBusError::UnknownMethod))
            reply = ask(QStringLiteral("Activate"), {});
    } else {
        reply = ask(QStringLiteral("Activate"), {});
    }
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    return reply.errorName() == QDBusError::errorString(QDBusError::NoReply)
           || reply.errorName() == QDBusError::errorString(QDBusError::Timeout);
}

bool SingleInstance::askOverSocket(const QString &socketPath)
{
#ifdef Q_OS_UNIX
    sockaddr_un address;
    if (!socketAddress(QFile::encodeName(socketPath), address))
        return false;
    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0)
        return false;
    const QByteArray request = activateRequest(m_activationToken);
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
    Q_UNUSED(socketPath);
    return false;
#endif
}

#include "SingleInstance.moc"
