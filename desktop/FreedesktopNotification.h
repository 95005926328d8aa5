#pragma once

#include "DesktopNotification.h"

class QDBusMessage;

// Desktop notifications through the desktop's notification server, the
// owner of org.freedesktop.Notifications on the session bus.
//
// Nothing here waits on the server, and nothing starts one: every call is
// made without waiting for its answer, the bus is first asked who owns the
// server's name, and the notice goes to that owner's own connection, which
// the bus never starts a program for. Where no server runs (or no bus) a
// notice is simply not shown. Only the server that took the notice is
// listened to, and only about the notice it gave this program.
class FreedesktopNotification final : public DesktopNotification
{
    Q_OBJECT

public:
    // Who sends the notices: the program's name, its icon's name in the
    // icon theme and its desktop entry's name (without ".desktop").
    struct Sender
    {
        QString appName;
        QString iconName;
        QString desktopEntry;
    };

    // On the session bus, or on the bus connection of that name (tests).
    explicit FreedesktopNotification(const Sender &sender, const QString &connectionName = QString(),
                                     QObject *parent = nullptr);
    ~FreedesktopNotification() override;

    void show(const Content &content) override;
    void withdraw() override;

    static QString serviceName();

private Q_SLOTS:
    // The server's signals; the message tells who sent them.
    void serverActionInvoked(uint id, const QString &key, const QDBusMessage &message);
    void serverActivationToken(uint id, const QString &token, const QDBusMessage &message);
    void serverNotificationClosed(uint id, uint reason, const QDBusMessage &message);

private:
    bool listen();
    bool isAboutShownNotice(uint id, const QDBusMessage &message) const;
    void notify(const QString &server, const Content &content, quint64 request);
    void close(const QString &server, uint id);

    Sender m_sender;
    QString m_connectionName;
    bool m_listening = false;
    // Counts show() and withdraw(): the answer to an earlier Notify call
    // names a notice that is no longer wanted.
    quint64 m_requestCount = 0;
    // The shown notice: the server's id for it (0: none) and the server's
    // own (unique) name on the bus.
    uint m_noticeId = 0;
    QString m_serverName;
    QString m_activationToken;
};
