/*
 * Tells whether the desktop is holding notifications back, from two independent sources: the
 * notification server's Inhibited property, followed over D-Bus, and GNOME's switch for banners,
 * read through GSettings. Each source keeps its own last value and calls update() when that
 * changes. update() joins the two with a logical or and emits inhibitedChanged() only when the
 * joined result differs from m_inhibited.
 */
#include "DoNotDisturbWatch.h"

#include "BusFlagWatch.h"

#include <QAbstractEventDispatcher>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTimer>

#include <algorithm>
#include <functional>

// GIO's headers name a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString InhibitedProperty = QStringLiteral("Inhibited");

const char BannersSchema[] = "org.gnome.desktop.notifications";
// The signal name changed::show-banners spells this key out again, so the two must be changed
// together.
const char BannersKey[] = "show-banners";

} // namespace

// The notification server's Inhibited property.
class DoNotDisturbWatch::ServerInhibition : public BusFlagWatch
{
    Q_OBJECT

public:
    ServerInhibition(const QDBusConnection &bus, QObject *parent)
        : BusFlagWatch(bus, NotificationsService, parent)
    {
        // Listening comes before start(), so a change that falls between the first read and its
        // answer is not missed. The argument match is on the signal's first argument, the
        // interface whose property changed, which here has the same name as the service.
        listen(NotificationsPath, PropertiesInterface, QStringLiteral("PropertiesChanged"),
               {NotificationsService}, SLOT(onPropertiesChanged(QDBusMessage)));
        // Safe to call in this constructor's body, as the overrides of this class are already in
        // effect and the bus answers only later, from the event loop.
        start();
    }

protected:
    void ownerAppeared() override
    {
        checkAnnouncement(NotificationsPath, NotificationsService, InhibitedProperty, Announcement::Property);
    }

    void read() override
    {
        callOwner(NotificationsPath, PropertiesInterface, QStringLiteral("Get"),
                  {NotificationsService, InhibitedProperty}, [this](const QDBusMessage &reply) {
                      const QVariant value = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                                                 ? reply.arguments().constFirst().value<QDBusVariant>().variant()
                                                 : QVariant();
                      // A server without the property (most before 2023)
                      // answers with an error: it cannot be inhibited.
                      if (value.userType() == QMetaType::Bool)
                          report(value.toBool());
                      else
                          reportMissing();
                  });
    }

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &signal)
    {
        bool value = false;
        bool invalidated = false;
        // The order matters: acceptSignal() ends polling, so it must be reached only by a signal
        // that really tells of Inhibited. News of another property stops at the first test.
        if (!propertyChange(signal, InhibitedProperty, &value, &invalidated) || !acceptSignal(signal))
            return;
        // The signal gave no value, so the old state stands until the reply to this read arrives.
        if (invalidated)
            read();
        else
            report(value);
    }
};

// GNOME's switch for notification banners, read through GSettings in a GNOME
// session where its schema is installed (GSettings ends the program when
// asked for a schema it does not have). Only GNOME's shell honours the
// switch; elsewhere, reading it would only have GSettings' store set itself
// up in the runtime folder for nothing.
class DoNotDisturbWatch::BannerSetting
{
public:
    // Each early return leaves m_settings null, which the rest of the class takes as "no such
    // setting": not available, and banners not off.
    explicit BannerSetting(std::function<void()> onChange)
        : m_onChange(std::move(onChange))
    {
        if (!isGnomeSession())
            return;
        GSettingsSchemaSource *source = g_settings_schema_source_get_default();
        if (!source)
            return;
        // TRUE searches the parent sources too. The schema comes back as a reference that must be
        // released, or as null.
        GSettingsSchema *schema = g_settings_schema_source_lookup(source, BannersSchema, TRUE);
        if (!schema)
            return;
        // GSettings also ends the program when asked for a key its schema lacks, so the key is
        // checked before any read.
        if (g_settings_schema_has_key(schema, BannersKey))
            m_settings = g_settings_new_full(schema, nullptr, nullptr);
        g_settings_schema_unref(schema);
        if (!m_settings)
            return;
        m_shown = g_settings_get_boolean(m_settings, BannersKey);
        g_signal_connect(m_settings, "changed::show-banners", G_CALLBACK(&BannerSetting::changed), this);
        // GSettings reports changes from GLib's main loop, which Qt's event
        // loop runs unless Qt was told not to (QT_NO_GLIB); there the key is
        // read again every few seconds instead.
        const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
            m_pollTimer.setInterval(BusFlagWatch::DefaultPollInterval);
            // Goes through the same handler as GSettings' own signal, so a poll that finds the old
            // value reports nothing.
            QObject::connect(&m_pollTimer, &QTimer::timeout, &m_pollTimer, [this] { changed(m_settings, nullptr, this); });
            m_pollTimer.start();
        }
    }
    ~BannerSetting()
    {
        if (!m_settings)
            return;
        // Disconnected before the reference is dropped: if something else keeps the settings
        // object alive, a later change must not call into this destroyed object.
        g_signal_handlers_disconnect_by_data(m_settings, this);
        g_object_unref(m_settings);
    }
    // A copy would release m_settings a second time, and the signal handler holds this object's
    // address.
    Q_DISABLE_COPY_MOVE(BannerSetting)

    bool isAvailable() const { return m_settings != nullptr; }
    bool bannersOff() const { return m_settings && !m_shown; }

private:
    static bool isGnomeSession()
    {
        // The variable is a colon-separated list compared entry by entry: "ubuntu:GNOME" matches,
        // "KDE" does not, and neither does an unset variable.
        const QList<QByteArray> desktops = qgetenv("XDG_CURRENT_DESKTOP").split(':');
        return std::any_of(desktops.cbegin(), desktops.cend(),
                           [](const QByteArray &desktop) { return desktop.compare("GNOME", Qt::CaseInsensitive) == 0; });
    }

    static void changed(GSettings *settings, const gchar *, gpointer data)
    {
        auto *self = static_cast<BannerSetting *>(data);
        const bool shown = g_settings_get_boolean(settings, BannersKey);
        if (shown == self->m_shown)
            return;
        // Stored before the callback, because update() reads it back through bannersOff().
        self->m_shown = shown;
        self->m_onChange();
    }

    std::function<void()> m_onChange;
    GSettings *m_settings = nullptr;
    bool m_shown = true;
    QTimer m_pollTimer;
};

DoNotDisturbWatch::DoNotDisturbWatch(QObject *parent)
    : DoNotDisturbWatch(BusFlagWatch::userSessionBus(), parent)
{
}

DoNotDisturbWatch::DoNotDisturbWatch(const QDBusConnection &sessionBus, QObject *parent)
    : QObject(parent)
    , m_banners(std::make_unique<BannerSetting>([this] { update(); }))
    , m_server(new ServerInhibition(sessionBus, this))
{
    // Connecting after construction misses nothing, since the server's answers arrive only once
    // the event loop runs.
    connect(m_server, &BusFlagWatch::changed, this, &DoNotDisturbWatch::update);
    // The starting value is set without a signal, as nobody can be connected yet. The server has
    // not answered, so only the banner switch counts here.
    m_inhibited = m_banners->bannersOff();
}

// Defined here because destroying m_banners needs the full definition of BannerSetting.
DoNotDisturbWatch::~DoNotDisturbWatch() = default;

bool DoNotDisturbWatch::isAvailable() const
{
    return m_banners->isAvailable() || m_server->isAvailable();
}

bool DoNotDisturbWatch::isInhibited() const
{
    return m_inhibited;
}

void DoNotDisturbWatch::setPollInterval(std::chrono::milliseconds interval)
{
    // Applies to the server only; the banner switch's fallback timer keeps DefaultPollInterval,
    // 5000 ms.
    m_server->setPollInterval(interval);
}

void DoNotDisturbWatch::update()
{
    // If banners are off and the server's Inhibited goes from true to false, the result stays true
    // and no signal is sent.
    const bool inhibited = m_server->value() || m_banners->bannersOff();
    if (inhibited == m_inhibited)
        return;
    m_inhibited = inhibited;
    Q_EMIT inhibitedChanged(inhibited);
}

#include "DoNotDisturbWatch.moc"
