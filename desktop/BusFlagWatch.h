#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <chrono>
#include <functional>

class QDBusMessage;
class QTimer;

// One yes-or-no state that a service on a D-Bus reports: whether the
// notification server is inhibited, whether the screen saver is active,
// whether logind thinks the session is locked. The base follows the
// service's name and reads the state from whoever owns it; a subclass says
// how to read it (read()) and hands over what the service's signals say.
//
// Nothing here starts a service or blocks: the owner of the name is asked of
// the bus asynchronously, every call goes to the owner's unique name with
// auto-start off, and a name nobody owns costs nothing until
// NameOwnerChanged says someone took it. A signal counts only when its
// sender is the name's current owner, so another program on the bus cannot
// claim the screen is locked. A service whose description (Introspect)
// declares the signal that announces the state is trusted to send it; from
// one that does not, the state is read again every few seconds until it
// has sent one.
class BusFlagWatch : public QObject
{
    Q_OBJECT

public:
    ~BusFlagWatch() override;

    // Whether the service's current owner answered with the state.
    bool isAvailable() const { return m_available; }
    // The state; false while the service is not available.
    bool value() const { return m_value; }

    // How long after an answer the state is read again, while the owner has
    // sent no signal yet.
    void setPollInterval(std::chrono::milliseconds interval);
    static constexpr std::chrono::milliseconds DefaultPollInterval{5000};

    // The user's session bus, or a connection to nothing where there is no
    // address for one: Qt would start a bus of its own on demand.
    static QDBusConnection userSessionBus();

Q_SIGNALS:
    // isAvailable() or value() changed.
    void changed();

protected:
    BusFlagWatch(const QDBusConnection &bus, const QString &service, QObject *parent);

    // Starts following the name. Called by the subclass once its own members
    // are ready, since read() may be called from here.
    void start();

    // Reads the state from the current owner (asynchronously) and ends with
    // report() or reportMissing(); the base calls it when an owner appears
    // and at each poll.
    virtual void read() = 0;
    // An owner has appeared (called before the first read()).
    virtual void ownerAppeared() {}
    // The owner has gone (or changed): forget what was learnt of it.
    virtual void forgetOwner() {}

    // Calls a method of the current owner. The reply is handed on only if
    // the owner is still the one that was asked; an error reply comes as a
    // message of type ErrorMessage.
    void callOwner(const QString &path, const QString &interface, const QString &method,
                   const QVariantList &arguments, std::function<void(const QDBusMessage &)> onReply);

    // The owner said what the state is.
    void report(bool value);
    // The owner does not have the state (an older server, another desktop's
    // screen saver): unavailable until the next owner.
    void reportMissing();

    // Asks the owner's description of the object whether it announces the
    // state: a property that emits PropertiesChanged (as properties do unless
    // annotated otherwise), or a signal it declares. If so, polling stops.
    enum class Announcement { Property, Signal };
    void checkAnnouncement(const QString &path, const QString &interface, const QString &name,
                           Announcement kind);
    static bool declaresAnnouncement(const QString &introspection, const QString &interface,
                                     const QString &name, Announcement kind);

    // Whether a signal comes from the name's current owner. A signal that
    // does also tells that the owner sends signals, so polling stops.
    bool acceptSignal(const QDBusMessage &signal);

    // Listens to a signal of any sender at the path (or every path where
    // empty); the slot checks the sender with acceptSignal(). Matching on
    // the well-known name instead would have Qt ask the bus for its owner
    // and wait for the answer.
    bool listen(const QString &path, const QString &interface, const QString &name,
                const QStringList &argumentMatch, const char *slot);
    void stopListening(const QString &path, const QString &interface, const QString &name,
                       const QStringList &argumentMatch, const char *slot);

    // A PropertiesChanged signal's word on one property: its new value in
    // `value` (true), or that it changed without saying how (true, `value`
    // left alone: read it again), or nothing (false).
    static bool propertyChange(const QDBusMessage &signal, const QString &property, bool *value,
                               bool *invalidated);

    QDBusConnection bus() const { return m_bus; }
    QString owner() const { return m_owner; }

private:
    void setOwner(const QString &owner);
    void setState(bool available, bool value);
    void schedulePoll();

    QDBusConnection m_bus;
    QString m_service;
    QString m_owner;
    // Counts owners, so that an answer from a former one is dropped.
    quint64 m_ownerGeneration = 0;
    bool m_ownerKnown = false;
    // The owner has sent a signal, or declared that it sends them.
    bool m_signalSeen = false;
    bool m_available = false;
    bool m_value = false;
    QTimer *m_pollTimer = nullptr;
};
