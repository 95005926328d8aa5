#pragma once

#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QSocketNotifier;
class QTimer;

// One program per user and settings file. The first program started on a
// settings file owns it until it ends; a later start asks that program to
// bring its windows forward and ends without touching the file.
//
// Who owns the file is decided by a lock beside it (".<name>.lock" in the
// settings file's own folder), held with flock(). Every way of reaching the
// file (a link, another XDG_RUNTIME_DIR, a bind mount of its folder) leads to
// that same lock, and the kernel drops it with the process, so a program
// that crashed or was killed never blocks a start. The lock decides with or
// without a session bus and whatever runtime folder each program was given.
//
// The request to come forward (the hand-over) goes over a socket file in the
// user's runtime folder, or over the session D-Bus (a well-known name and an
// object with an Activate method). Both are used only where nobody else can
// stand in for the program: a runtime folder that is the user's own with
// mode 0700, a bus name whose owner is the same user. The owner writes where
// it listens into the lock file, so a start with another runtime folder or
// without the bus still finds it; a program that has no channel at all says
// so, and a later start reports it as not answering.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        First,        // this program owns the settings file
        HandedOver,   // another program owns it and was asked to come forward
        Unanswered,   // another program owns it but could not be reached
        WithoutLock,  // nobody can own it (see lockProblem()), and no program
                      // answered: this one may run, but must never write it.
                      // Where no lock can be made for a folder that cannot
                      // be written, the start is First without the lock.
    };

    // The settings file whose owner this program wants to be; one that names
    // the same file through a link or a relative path is the same file.
    explicit SingleInstance(const QString &settingsPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the settings file's owner, or hands over to the program that
    // owns it. A program that owns the file but is not yet listening (it
    // started a moment ago) or is still ending (it is writing the file) is
    // waited for, up to the timeout; one that listens nowhere this start can
    // reach is reported at once. Either way the answer is then Unanswered.
    Claim claim(int timeoutMs = 10000);

    // The activation token this start was given (XDG_ACTIVATION_TOKEN), which
    // a hand-over passes to the running program: on Wayland only a token
    // lets that program bring its window forward. One that cannot be a
    // token (see Foreground::isActivationToken) is not passed on.
    void setActivationToken(const QString &token);

    // The program is ending: it takes no more requests to come forward, but
    // keeps the file until it is destroyed, after its last write, so a start
    // in the meantime waits for that write and then reads what it wrote.
    void stopListening();

    // Whether this program holds the lock beside the settings file, and with
    // it the right to clear away what earlier programs left beside the file.
    // A program can be First without it: where the lock cannot be made (a
    // read-only folder) nothing but the bus name tells programs apart.
    bool holdsLock() const { return m_lockHeld; }
    // Why the lock could not be taken (a folder, a FIFO or a link at its
    // name, a file that cannot be opened); empty when it could.
    QString lockProblem() const { return m_lockProblem; }

    // Where the running program is found: its name on the session bus, the
    // lock beside the settings file, and the socket in the runtime folder
    // (empty where the runtime folder is not the user's own with mode 0700).
    QString busName() const { return m_busName; }
    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // The object path and interface of the exported Activate method.
    static QString objectPath();
    static QString interfaceName();

Q_SIGNALS:
    // Another start of the program asked this one to come forward, with
    // the activation token it was given (empty where it had none).
    void activationRequested(const QString &activationToken);
    // The lock file was deleted or replaced while this program owned the
    // settings file, and another program owns the new one: this program
    // must no longer write the file. While nobody else holds it, the owner
    // takes the new lock file at once and owns the file as before.
    void lockLost();

private:
    enum class LockState { Taken, HeldElsewhere, Unavailable };
    enum class BusRegistration { NoBus, Registered, HeldByThisUser, HeldByAnotherUser, Failed };
    enum class Request { Answered, NotYet, Unreachable };

    Claim claimAsOwner();
    Claim claimWithoutLock();
    LockState tryLock();
    // Opens (or makes) the file at the lock's name; -1, with lockProblem()
    // saying why, where it is no file of the user's own that can be opened.
    int openLockFile(bool *writable);
    // Whether fd is the file now at the lock's name.
    bool isFileAtLockPath(int fd) const;
    void releaseLock();
    // A program that runs on the file without owning the lock beside it and
    // answers where this one would listen: asked to come forward.
    bool askProgramWithoutLock();
    // The owner follows its lock: a lock file deleted or replaced is taken
    // again at once.
    void watchLock();
    void checkLock();
    bool listenOnSocket();
    BusRegistration registerOnBus(QString *ownerOfName);
    // The unique name of the connection that owns the well-known name, if
    // it is one of this user's; empty otherwise.
    QString ownerOfBusName(const QString &name, bool *ownedByAnotherUser = nullptr);
    Request askOwner();
    bool askOverBus(const QString &destination);
    bool askOverSocket(const QString &socketPath);
    void publishHandOver();
    void readRequests();

    QString m_activationToken;
    QString m_busName;
    QString m_lockPath;
    QString m_socketPath;
    // The user's own runtime folder, or why there is none usable.
    QString m_runtimeFolder;
    QString m_runtimeFolderRefusal;
    QString m_busConnectionName;
    bool m_busConnected = false;
    bool m_busRegistered = false;
    int m_lockFd = -1;
    bool m_lockWritable = false;
    bool m_lockHeld = false;
    QString m_lockProblem;
    // The lock could not be made because nothing can be written in its
    // folder (mounted read-only, say).
    bool m_lockFolderUnwritable = false;
    QFileSystemWatcher *m_lockWatch = nullptr;
    // Retries taking a new lock file that another start holds for a moment.
    QTimer *m_lockRetry = nullptr;
    int m_socketFd = -1;
    QSocketNotifier *m_socketNotifier = nullptr;
    QObject *m_busObject = nullptr;
};
