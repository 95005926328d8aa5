#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QDBusConnection;

// Whether the desktop asks programs not to disturb the user now: the
// notification server's "Inhibited" property, where the server has one, or
// GNOME's notification banners turned off (the "show-banners" key of the
// org.gnome.desktop.notifications settings, where that schema is installed).
//
// The server is followed on the session bus as it comes and goes; nothing
// here starts a bus or a server, and start-up never waits for one. Changes
// come from the server's PropertiesChanged signal, or, from a server that
// neither declares the signal nor has sent one, from reading the property
// again every few seconds.
// GNOME's setting reports its changes through GLib's main loop, which Qt's
// event loop runs.
class DoNotDisturbWatch : public QObject
{
    Q_OBJECT

public:
    // Follows the user's session bus, where there is one.
    explicit DoNotDisturbWatch(QObject *parent = nullptr);
    DoNotDisturbWatch(const QDBusConnection &sessionBus, QObject *parent);
    ~DoNotDisturbWatch() override;

    // Whether any source answered: a notification server with the property,
    // or GNOME's setting.
    bool isAvailable() const;
    bool isInhibited() const;

    // How often a server that sends no signals is asked again.
    void setPollInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void inhibitedChanged(bool inhibited);

private:
    class ServerInhibition;
    class BannerSetting;

    void update();

    std::unique_ptr<BannerSetting> m_banners;
    ServerInhibition *m_server = nullptr;
    bool m_inhibited = false;
};
