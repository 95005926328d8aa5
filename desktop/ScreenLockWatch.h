#pragma once

#include <QObject>

#include <chrono>

class QDBusConnection;

// Whether the user's screen is locked: the desktop's screen saver says it is
// active (org.freedesktop.ScreenSaver's GetActive on the session bus), or
// logind marks the session as locked (its LockedHint, on the system bus).
//
// Both services are followed as they come and go; nothing here starts a bus
// or a service, and start-up never waits for one. Changes come from the
// services' signals (ActiveChanged, PropertiesChanged), or, from a service
// that neither declares its signal nor has sent one, from asking again
// every few seconds.
class ScreenLockWatch : public QObject
{
    Q_OBJECT

public:
    // Follows the user's session bus, where there is one, and the system bus.
    explicit ScreenLockWatch(QObject *parent = nullptr);
    ScreenLockWatch(const QDBusConnection &sessionBus, const QDBusConnection &systemBus, QObject *parent);
    ~ScreenLockWatch() override;

    // Whether the screen saver or logind answered.
    bool isAvailable() const;
    bool isLocked() const;

    // How often a service that sends no signals is asked again.
    void setPollInterval(std::chrono::milliseconds interval);

Q_SIGNALS:
    void lockedChanged(bool locked);

private:
    class ScreenSaverActive;
    class SessionLockedHint;

    void update();

    ScreenSaverActive *m_screenSaver = nullptr;
    SessionLockedHint *m_session = nullptr;
    bool m_locked = false;
};
