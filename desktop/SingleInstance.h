#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// One program per user and settings file. The first program started on a
// settings file owns it until it ends; a later start asks that program to
// bring its windows forward and ends without touching the file.
//
// Who owns the file is decided by a lock in the user's runtime folder
// ($XDG_RUNTIME_DIR), held with flock(): the kernel drops it with the process,
// so a program that crashed or was killed never blocks a start. The lock
// decides with or without a session bus, so a start that sees no bus still
// finds a program that registered on one. The request to come forward goes
// over the session D-Bus where there is one (a well-known name and an object
// with an Activate method), and otherwise over a local socket beside the lock.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        First,       // this program owns the settings file
        HandedOver,  // another program owns it and was asked to come forward
        Unanswered,  // another program owns it but could not be reached
    };

    // The settings file whose owner this program wants to be; one that names
    // the same file through a link or a relative path is the same file.
    explicit SingleInstance(const QString &settingsPath, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Becomes the settings file's owner, or hands over to the program that
    // owns it. A program that owns the file but is not yet listening (it
    // started a moment ago) or is still ending (it is writing the file) is
    // waited for, up to the timeout; then the answer is Unanswered.
    Claim claim(int timeoutMs = 10000);

    // The program is ending: it takes no more requests to come forward, but
    // keeps the file until it is destroyed, after its last write, so a start
    // in the meantime waits for that write and then reads what it wrote.
    void stopListening();

    // Where the running program is found: its name on the session bus, and
    // the lock and socket in the runtime folder.
    QString busName() const { return m_busName; }
    QString lockPath() const { return m_lockPath; }
    QString socketPath() const { return m_socketPath; }

    // The object path and interface of the exported Activate method.
    static QString objectPath();
    static QString interfaceName();

Q_SIGNALS:
    // Another start of the program asked this one to come forward.
    void activationRequested();

private:
    enum class LockState { Taken, HeldElsewhere, Unavailable };

    LockState tryLock();
    void releaseLock();
    bool listenOnSocket();
    bool registerOnBus();
    bool busNameTaken();
    bool askOverBus();
    bool askOverSocket();
    void readRequests();

    QString m_busName;
    QString m_lockPath;
    QString m_socketPath;
    QString m_busConnectionName;
    bool m_busConnected = false;
    bool m_busRegistered = false;
    int m_lockFd = -1;
    int m_socketFd = -1;
    QSocketNotifier *m_socketNotifier = nullptr;
    QObject *m_busObject = nullptr;
};
