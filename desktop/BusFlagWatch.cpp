/*
 * Follows one yes-or-no state of a D-Bus service through whichever program owns its name. The name
 * watcher and a single GetNameOwner question both feed setOwner(), which clears what the last
 * owner said and has the subclass read anew. Replies pass through callOwner(), which drops those
 * of a former owner, and end in report() or reportMissing(). Both lead to setState(), the one
 * place that emits changed(). The poll timer runs only while m_signalSeen is false, so an owner
 * that announces its changes is not polled.
 */
#include "BusFlagWatch.h"

#include "SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

const QString BusService = QStringLiteral("org.freedesktop.DBus");
const QString BusPath = QStringLiteral("/org/freedesktop/DBus");
const QString BusInterface = QStringLiteral("org.freedesktop.DBus");

} // namespace

BusFlagWatch::BusFlagWatch(const QDBusConnection &bus, const QString &service, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
    , m_pollTimer(new QTimer(this))
{
    // Single-shot, so the next read waits for report() to start the timer again: a slow owner does
    // not gather a queue of unanswered polls.
    m_pollTimer->setSingleShot(true);
    m_pollTimer->setInterval(DefaultPollInterval);
    connect(m_pollTimer, &QTimer::timeout, this, [this] {
        if (!m_owner.isEmpty())
            read();
    });
}

BusFlagWatch::~BusFlagWatch() = default;

QDBusConnection BusFlagWatch::userSessionBus()
{
    if (SessionBus::address().isEmpty())
        return QDBusConnection(QString());
    return QDBusConnection::sessionBus();
}

void BusFlagWatch::start()
{
    if (!m_bus.isConnected())
        return;
    // Watching first and asking second: an owner that changes in between is
    // reported by the watcher, and the answer to the question, which is
    // older by then, is dropped.
    auto *watcher = new QDBusServiceWatcher(m_service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                // Set for an empty newOwner too: that the name was given up is also newer than the
                // pending answer to GetNameOwner.
                m_ownerKnown = true;
                setOwner(newOwner);
            });
    const QDBusMessage question =
        QDBusMessage::createMethodCall(BusService, BusPath, BusInterface, QStringLiteral("GetNameOwner"))
        << m_service;
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(question), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        // Released before the check below, so a dropped answer does not leave its watcher behind
        // as a child of this object.
        call->deleteLater();
        if (m_ownerKnown)
            return;
        m_ownerKnown = true;
        const QDBusMessage reply = call->reply();
        // An error here is NameHasNoOwner: nobody has the name yet.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            setOwner(reply.arguments().constFirst().toString());
    });
}

void BusFlagWatch::setPollInterval(std::chrono::milliseconds interval)
{
    m_pollTimer->setInterval(interval);
    // An idle timer stays idle, because only an answer may start polling. A running one counts the
    // new interval from now.
    if (m_pollTimer->isActive())
        m_pollTimer->start();
}

void BusFlagWatch::setOwner(const QString &owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    // A counter rather than the unique name, since one program can give the name up and take it
    // again. With owners :1.5, none, :1.5 the generation goes 1, 2, 3, and a reply asked for in
    // generation 1 is dropped although the name matches.
    ++m_ownerGeneration;
    m_signalSeen = false;
    m_pollTimer->stop();
    // The subclass forgets before setState() emits changed(), so nothing connected to that signal
    // meets leftovers of the former owner. A direct handover also passes through the unavailable
    // state.
    forgetOwner();
    setState(false, false);
    if (m_owner.isEmpty())
        return;
    // The subclass can send its Introspect call ahead of the first read. If that reply is also
    // first to arrive, report() finds m_signalSeen set and polling does not start at all.
    ownerAppeared();
    read();
}

// onReply runs at most once, from the event loop, and not at all when there is no owner or the
// owner has changed meanwhile. Nothing may depend on it running; setOwner() starts a fresh read
// for a new owner instead.
void BusFlagWatch::callOwner(const QString &path, const QString &interface, const QString &method,
                             const QVariantList &arguments, std::function<void(const QDBusMessage &)> onReply)
{
    if (m_owner.isEmpty())
        return;
    // Addressed to the unique name, a call reaches the program that owns the
    // name now and can never start one.
    QDBusMessage call = QDBusMessage::createMethodCall(m_owner, path, interface, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    // Child of this object, which is also the connection's context, so no reply is delivered to a
    // watch that has been destroyed.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    const quint64 generation = m_ownerGeneration;
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [this, generation, onReply = std::move(onReply)](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                if (generation == m_ownerGeneration)
                    onReply(finished->reply());
            });
}

void BusFlagWatch::report(bool value)
{
    setState(true, value);
    schedulePoll();
}

void BusFlagWatch::reportMissing()
{
    // Nothing starts the timer again after this except a later report(), so an owner without the
    // state is not asked over and over.
    m_pollTimer->stop();
    setState(false, false);
}

void BusFlagWatch::checkAnnouncement(const QString &path, const QString &interface, const QString &name,
                                     Announcement kind)
{
    callOwner(path, QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"), {},
              [this, interface, name, kind](const QDBusMessage &reply) {
                  // A failed Introspect leaves m_signalSeen as it is, and polling carries on.
                  if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                      return;
                  if (declaresAnnouncement(reply.arguments().constFirst().toString(), interface, name, kind)) {
                      // The flag covers a read still under way, whose report() would otherwise
                      // start the timer; stop() covers one that has already reported.
                      m_signalSeen = true;
                      m_pollTimer->stop();
                  }
              });
}

// Walks the XML once, tracking whether the reader is inside the wanted interface, inside one of
// its members, and inside the wanted member. That decides whom an annotation belongs to.
bool BusFlagWatch::declaresAnnouncement(const QString &introspection, const QString &interface,
                                        const QString &name, Announcement kind)
{
    // A property's EmitsChangedSignal annotation, else its interface's:
    // "true" (the default) and "invalidates" both send PropertiesChanged.
    static const QString EmitsChanged = QStringLiteral("org.freedesktop.DBus.Property.EmitsChangedSignal");
    const QLatin1String wantedElement(kind == Announcement::Property ? "property" : "signal");
    // Methods count as members although none is ever wanted: an annotation inside one must not be
    // taken for the interface's own.
    auto isMember = [](QStringView element) {
        return element == QLatin1String("property") || element == QLatin1String("signal")
               || element == QLatin1String("method");
    };
    QXmlStreamReader xml(introspection);
    bool inInterface = false;
    bool inMember = false;
    bool inWanted = false;
    bool found = false;
    QString interfaceEmits;
    QString memberEmits;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const QStringView element = xml.name();
        if (token == QXmlStreamReader::StartElement) {
            const QString elementName = xml.attributes().value(QLatin1String("name")).toString();
            if (element == QLatin1String("interface")) {
                inInterface = elementName == interface;
            } else if (inInterface && isMember(element)) {
                inMember = true;
                inWanted = element == wantedElement && elementName == name;
                found = found || inWanted;
            } else if (inInterface && element == QLatin1String("annotation") && elementName == EmitsChanged) {
                const QString value = xml.attributes().value(QLatin1String("value")).toString();
                if (inWanted)
                    memberEmits = value;
                else if (!inMember)
                    interfaceEmits = value;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // The reader reports an end for self-closing elements as well, so the flags are also
            // reset after a property written without content.
            if (element == QLatin1String("interface")) {
                inInterface = false;
            } else if (isMember(element)) {
                inMember = false;
                inWanted = false;
            }
        }
    }
    // Malformed or cut-off XML counts as no declaration even if the member was found, which leaves
    // polling on.
    if (!found || xml.hasError())
        return false;
    if (kind == Announcement::Signal)
        return true;
    // The member's annotation overrides the interface's. With "false" on the interface, a property
    // marked "invalidates" gives true, while one without an annotation inherits "false" and stays
    // polled.
    const QString emits = memberEmits.isEmpty() ? interfaceEmits : memberEmits;
    return emits.isEmpty() || emits == QLatin1String("true") || emits == QLatin1String("invalidates");
}

// Has a lasting effect: polling ends until the next owner. Call it only for a signal already known
// to concern the state, or an unrelated one would stop the reads.
bool BusFlagWatch::acceptSignal(const QDBusMessage &signal)
{
    if (m_owner.isEmpty() || signal.service() != m_owner)
        return false;
    m_signalSeen = true;
    m_pollTimer->stop();
    return true;
}

void BusFlagWatch::schedulePoll()
{
    if (!m_signalSeen && !m_owner.isEmpty())
        m_pollTimer->start();
}

void BusFlagWatch::setState(bool available, bool value)
{
    // Keeps the rule that an unavailable state is false, so isAvailable() and value() cannot
    // contradict each other.
    value = available && value;
    if (available == m_available && value == m_value)
        return;
    // Both members are stored before the signal, so a slot that reads them sees the new pair.
    m_available = available;
    m_value = value;
    Q_EMIT changed();
}

bool BusFlagWatch::listen(const QString &path, const QString &interface, const QString &name,
                          const QStringList &argumentMatch, const char *slot)
{
    if (!m_bus.isConnected())
        return false;
    return m_bus.connect(QString(), path, interface, name, argumentMatch, QString(), this, slot);
}

// The arguments must be the same as those given to listen(), since Qt finds the connection to
// remove by them.
void BusFlagWatch::stopListening(const QString &path, const QString &interface, const QString &name,
                                 const QStringList &argumentMatch, const char *slot)
{
    if (!m_bus.isConnected())
        return;
    m_bus.disconnect(QString(), path, interface, name, argumentMatch, QString(), this, slot);
}

// When it returns false, neither output has been written.
bool BusFlagWatch::propertyChange(const QDBusMessage &signal, const QString &property, bool *value,
                                  bool *invalidated)
{
    // PropertiesChanged (s interface, a{sv} changed, as invalidated)
    const QVariantList arguments = signal.arguments();
    if (arguments.size() < 3)
        return false;
    QVariantMap changed;
    arguments.at(1).value<QDBusArgument>() >> changed;
    const auto found = changed.constFind(property);
    if (found != changed.constEnd()) {
        // The value is accepted plain or still wrapped in a QDBusVariant.
        const QVariant newValue = found->userType() == qMetaTypeId<QDBusVariant>()
                                      ? found->value<QDBusVariant>().variant()
                                      : *found;
        // A value that is not a boolean says nothing about the state, so the signal is treated as
        // if it did not mention the property.
        if (newValue.userType() != QMetaType::Bool)
            return false;
        *value = newValue.toBool();
        *invalidated = false;
        return true;
    }
    if (arguments.at(2).toStringList().contains(property)) {
        *invalidated = true;
        return true;
    }
    return false;
}
