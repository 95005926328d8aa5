#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

// A desktop notification server for tests: owns org.freedesktop.Notifications
// on the bus it is given, records every Notify and CloseNotification call,
// and sends the server's signals when a test says so. It can hold its answer
// to Notify, as a server that hangs does.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notice
    {
        QString appName;
        uint replacesId = 0;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    static QString path() { return QStringLiteral("/org/freedesktop/Notifications"); }
    static QString interface() { return QStringLiteral("org.freedesktop.Notifications"); }

    explicit FakeNotificationServer(const QDBusConnection &bus) : m_bus(bus) {}

    bool start()
    {
        return m_bus.registerObject(path(), this, QDBusConnection::ExportAllSlots)
               && m_bus.registerService(interface());
    }
    QString uniqueName() const { return m_bus.baseService(); }

    // Notify calls are answered only by answerHeld() from now on.
    void holdAnswers() { m_holding = true; }
    void answerHeld()
    {
        for (const QDBusMessage &call : std::as_const(m_held))
            m_bus.send(call.createReply(++m_lastId));
        m_held.clear();
    }

    // The server's signals, sent on the server's own connection or on
    // another one (a program that is not the server).
    void sendActionInvoked(uint id, const QString &key) { sendActionInvoked(m_bus, id, key); }
    static void sendActionInvoked(QDBusConnection from, uint id, const QString &key)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), interface(), QStringLiteral("ActionInvoked"));
        signal << id << key;
        from.send(signal);
    }
    void sendActivationToken(uint id, const QString &token) { sendActivationToken(m_bus, id, token); }
    static void sendActivationToken(QDBusConnection from, uint id, const QString &token)
    {
        QDBusMessage signal = QDBusMessage::createSignal(path(), interface(), QStringLiteral("ActivationToken"));
        signal << id << token;
        from.send(signal);
    }
    void sendNotificationClosed(uint id, uint reason) { sendNotificationClosed(m_bus, id, reason); }
    static void sendNotificationClosed(QDBusConnection from, uint id, uint reason)
    {
        QDBusMessage signal =
            QDBusMessage::createSignal(path(), interface(), QStringLiteral("NotificationClosed"));
        signal << id << reason;
        from.send(signal);
    }

    QList<Notice> notices;
    // The ids given, in the order of the notices.
    QList<uint> ids;
    QList<uint> closedIds;
    // Told of each call as it is recorded.
    std::function<void()> notified;
    std::function<void()> closed;

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        notices.append({appName, replacesId, icon, summary, body, actions, hints, timeout});
        if (m_holding) {
            setDelayedReply(true);
            m_held.append(message());
            ids.append(m_lastId + uint(m_held.size()));
            if (notified)
                notified();
            return 0;
        }
        ids.append(++m_lastId);
        if (notified)
            notified();
        return m_lastId;
    }
    void CloseNotification(uint id)
    {
        closedIds.append(id);
        if (closed)
            closed();
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QDBusConnection m_bus;
    uint m_lastId = 40;
    bool m_holding = false;
    QList<QDBusMessage> m_held;
};
