#include "FreedesktopNotification.h"

#include "Foreground.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");

// The urgency hint's levels are bytes; 2 is critical.
constexpr uchar CriticalUrgency = 2;

QDBusConnection busOf(const QString &connectionName)
{
    return connectionName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(connectionName);
}

} // namespace

FreedesktopNotification::FreedesktopNotification(const Sender &sender, const QString &connectionName,
                                                 QObject *parent)
    : DesktopNotification(parent), m_sender(sender), m_connectionName(connectionName)
{
}

FreedesktopNotification::~FreedesktopNotification()
{
    withdraw();
}

QString FreedesktopNotification::serviceName()
{
    return Service;
}

bool FreedesktopNotification::listen()
{
    if (m_listening)
        return true;
    QDBusConnection bus = busOf(m_connectionName);
    if (!bus.isConnected())
        return false;
    // From any sender: each signal is checked against the server that gave
    // the notice its id (isAboutShownNotice). Naming the server's well-known
    // name here would have QtDBus ask the bus for its owner, waiting for the
    // answer. QtDBus connects to a slot by its signature, so these three take
    // the string form of connect.
    bool connected = true;
    connected &= bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                             SLOT(serverActionInvoked(uint, QString, QDBusMessage)));
    connected &= bus.connect(QString(), Path, Interface, QStringLiteral("ActivationToken"), this,
                             SLOT(serverActivationToken(uint, QString, QDBusMessage)));
    connected &= bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                             SLOT(serverNotificationClosed(uint, uint, QDBusMessage)));
    m_listening = connected;
    return m_listening;
}

void FreedesktopNotification::show(const Content &content)
{
    withdraw();
    if (!listen())
        return;
    // First who owns the server's name, if anyone: the notice then goes to
    // that connection itself, which the bus never starts a program for, and
    // only that connection's signals are heard. Where nobody owns the name
    // the bus says so at once, and no notice is shown.
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << Service;
    ask.setAutoStartService(false);
    const quint64 request = ++m_requestCount;
    auto *watcher = new QDBusPendingCallWatcher(busOf(m_connectionName).asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, request, content](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<QString> owner = *finished;
                if (request == m_requestCount && !owner.isError() && !owner.value().isEmpty())
                    notify(owner.value(), content, request);
            });
}

void FreedesktopNotification::notify(const QString &server, const Content &content, quint64 request)
{
    QStringList actions;
    for (const Action &action : content.actions)
        actions << action.key << action.label;
    QVariantMap hints;
    if (content.critical)
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(CriticalUrgency));
    if (!m_sender.desktopEntry.isEmpty())
        hints.insert(QStringLiteral("desktop-entry"), m_sender.desktopEntry);

    QDBusMessage call = QDBusMessage::createMethodCall(server, Path, Interface, QStringLiteral("Notify"));
    // A critical notice stays until it is answered or withdrawn: timeout 0.
    call << m_sender.appName << uint(0) << m_sender.iconName << content.summary << content.body << actions
         << hints << qint32(content.critical ? 0 : -1);
    call.setAutoStartService(false);
    auto *watcher = new QDBusPendingCallWatcher(busOf(m_connectionName).asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, server, request](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> id = *finished;
                if (id.isError() || id.value() == 0)
                    return;
                if (request != m_requestCount) {
                    // Withdrawn (or replaced) before the server answered.
                    close(server, id.value());
                    return;
                }
                m_noticeId = id.value();
                m_serverName = server;
            });
}

void FreedesktopNotification::withdraw()
{
    ++m_requestCount;
    m_activationToken.clear();
    if (m_noticeId == 0)
        return;
    close(m_serverName, m_noticeId);
    m_noticeId = 0;
    m_serverName.clear();
}

void FreedesktopNotification::close(const QString &server, uint id)
{
    QDBusConnection bus = busOf(m_connectionName);
    if (!bus.isConnected() || server.isEmpty())
        return;
    // To the server that gave the id, not to whoever holds the name now.
    QDBusMessage call = QDBusMessage::createMethodCall(server, Path, Interface, QStringLiteral("CloseNotification"));
    call << id;
    call.setAutoStartService(false);
    bus.asyncCall(call);
}

bool FreedesktopNotification::isAboutShownNotice(uint id, const QDBusMessage &message) const
{
    return m_noticeId != 0 && id == m_noticeId && message.service() == m_serverName;
}

void FreedesktopNotification::serverActionInvoked(uint id, const QString &key, const QDBusMessage &message)
{
    if (!isAboutShownNotice(id, message))
        return;
    const QString token = m_activationToken;
    m_activationToken.clear();
    Q_EMIT actionInvoked(key, token);
}

void FreedesktopNotification::serverActivationToken(uint id, const QString &token, const QDBusMessage &message)
{
    // Sent just before the action it is for.
    if (isAboutShownNotice(id, message) && Foreground::isActivationToken(token))
        m_activationToken = token;
}

void FreedesktopNotification::serverNotificationClosed(uint id, uint reason, const QDBusMessage &message)
{
    Q_UNUSED(reason);
    if (!isAboutShownNotice(id, message))
        return;
    m_noticeId = 0;
    m_serverName.clear();
    m_activationToken.clear();
    Q_EMIT closed();
}
