/*
 * Merges two D-Bus sources into one locked flag. Each source is a BusFlagWatch that queries its
 * service with callOwner() and hands the result to report(), or calls reportMissing() when no
 * usable answer came; signals from the service feed report() too. The changed signals of both lead
 * to update(), which combines the two values and emits lockedChanged when the result differs from
 * the stored one. The session source must first find its object path, and listens and reads only
 * once it has one.
 */
#include "ScreenLockWatch.h"

#include "BusFlagWatch.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
// Where desktops put the screen saver's object: most at the first, some
// older ones only at the second.
const QStringList ScreenSaverPaths = {QStringLiteral("/org/freedesktop/ScreenSaver"),
                                      QStringLiteral("/ScreenSaver")};

const QString LoginService = QStringLiteral("org.freedesktop.login1");
const QString LoginPath = QStringLiteral("/org/freedesktop/login1");
const QString LoginManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString LoginSessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString LockedHintProperty = QStringLiteral("LockedHint");
const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString PropertiesChanged = QStringLiteral("PropertiesChanged");

// Reads a yes or no from either reply shape used here: GetActive answers with a plain bool, while
// Properties.Get wraps its value in a variant. On an error reply, an empty one or another type it
// returns false and leaves *value untouched.
bool boolReply(const QDBusMessage &reply, bool *value)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant answer = reply.arguments().constFirst();
    if (answer.userType() == qMetaTypeId<QDBusVariant>())
        answer = answer.value<QDBusVariant>().variant();
    // Checked strictly, because toBool() would also convert numbers and strings.
    if (answer.userType() != QMetaType::Bool)
        return false;
    *value = answer.toBool();
    return true;
}

} // namespace

// The session bus's screen saver: GetActive, and its ActiveChanged signal.
class ScreenLockWatch::ScreenSaverActive : public BusFlagWatch
{
    Q_OBJECT

public:
    ScreenSaverActive(const QDBusConnection &bus, QObject *parent)
        : BusFlagWatch(bus, ScreenSaverService, parent)
    {
        // Which path the service uses is not known yet, so both are listened to.
        for (const QString &path : ScreenSaverPaths) {
            listen(path, ScreenSaverInterface, QStringLiteral("ActiveChanged"), {},
                   SLOT(onActiveChanged(QDBusMessage)));
        }
        // Called from this constructor, since a virtual call made in the base class's constructor
        // would not reach the overrides below.
        start();
    }

protected:
    void read() override { ask(m_pathIndex < 0 ? 0 : m_pathIndex); }
    // The next owner of the name may use the other path, so the search begins again at the first.
    void forgetOwner() override { m_pathIndex = -1; }

private Q_SLOTS:
    void onActiveChanged(const QDBusMessage &signal)
    {
        const QVariantList arguments = signal.arguments();
        if (arguments.isEmpty() || arguments.constFirst().userType() != QMetaType::Bool || !acceptSignal(signal))
            return;
        report(arguments.constFirst().toBool());
    }

private:
    // Tries the paths in turn, each step started by the failed reply to the one before. If path 0
    // fails, path 1 is asked; if that fails too, 1 + 1 is not below the list's size of 2 and the
    // service is reported missing. Once a path has answered, a later failure there is reported at
    // once, without trying the other.
    void ask(int pathIndex)
    {
        callOwner(ScreenSaverPaths.at(pathIndex), ScreenSaverInterface, QStringLiteral("GetActive"), {},
                  [this, pathIndex](const QDBusMessage &reply) {
                      bool active = false;
                      if (boolReply(reply, &active)) {
                          // Done at the first answer from an owner only, so this test has to come
                          // before m_pathIndex is set.
                          if (m_pathIndex < 0)
                              checkAnnouncement(ScreenSaverPaths.at(pathIndex), ScreenSaverInterface,
                                                QStringLiteral("ActiveChanged"), Announcement::Signal);
                          m_pathIndex = pathIndex;
                          report(active);
                      } else if (m_pathIndex < 0 && pathIndex + 1 < ScreenSaverPaths.size()) {
                          ask(pathIndex + 1);
                      } else {
                          reportMissing();
                      }
                  });
    }

    // The path where the current owner answered; -1 before it has.
    int m_pathIndex = -1;
};

// logind's word on this session: its LockedHint, which the desktop's locker
// sets, and PropertiesChanged on the session's object.
class ScreenLockWatch::SessionLockedHint : public BusFlagWatch
{
    Q_OBJECT

public:
    SessionLockedHint(const QDBusConnection &bus, QObject *parent)
        : BusFlagWatch(bus, LoginService, parent)
    {
        start();
    }

protected:
    // Takes two stages: without a session path it looks for the session, and takeSession() then
    // goes on to read the hint; later reads go straight to the hint.
    void read() override
    {
        if (m_sessionPath.isEmpty())
            findSession();
        else
            readHint();
    }

    // Clearing the path also ends the subscription to the old session's object, and makes the next
    // read() search again.
    void forgetOwner() override { setSessionPath(QString()); }

private Q_SLOTS:
    void onPropertiesChanged(const QDBusMessage &signal)
    {
        bool locked = false;
        bool invalidated = false;
        // A signal for a path given up meanwhile is dropped here.
        if (signal.path() != m_sessionPath
            || !propertyChange(signal, LockedHintProperty, &locked, &invalidated) || !acceptSignal(signal)) {
            return;
        }
        // An invalidated property is announced without its new value, so it has to be fetched.
        if (invalidated)
            readHint();
        else
            report(locked);
    }

private:
    // The session named in the environment, as the session's programs
    // inherit it; else the session logind finds this process in (none for
    // a program the user's service manager started outside the session).
    void findSession()
    {
        const QString sessionId = qEnvironmentVariable("XDG_SESSION_ID");
        if (sessionId.isEmpty()) {
            findSessionByProcess();
            return;
        }
        // An id that logind does not accept is no dead end: the search by process follows.
        callOwner(LoginPath, LoginManagerInterface, QStringLiteral("GetSession"), {sessionId},
                  [this](const QDBusMessage &reply) {
                      if (!takeSession(reply))
                          findSessionByProcess();
                  });
    }

    void findSessionByProcess()
    {
        // The method takes an unsigned 32-bit number; the qint64 that applicationPid() returns
        // would be sent as a different D-Bus type and not match.
        const uint pid = uint(QCoreApplication::applicationPid());
        callOwner(LoginPath, LoginManagerInterface, QStringLiteral("GetSessionByPID"), {pid},
                  [this](const QDBusMessage &reply) {
                      if (!takeSession(reply))
                          reportMissing();
                  });
    }

    // Adopts the session named in the reply and starts reading its hint. False means that nothing
    // was changed, which leaves the caller free to try its next step.
    bool takeSession(const QDBusMessage &reply)
    {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return false;
        // An argument of another type converts to an empty path, which the next test refuses.
        const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
        if (path.isEmpty())
            return false;
        setSessionPath(path);
        checkAnnouncement(path, LoginSessionInterface, LockedHintProperty, Announcement::Property);
        readHint();
        return true;
    }

    // The one place that changes m_sessionPath, so that the subscription always belongs to the
    // current path. Setting the same path again does nothing and so adds no second subscription;
    // an empty path just unsubscribes.
    void setSessionPath(const QString &path)
    {
        if (path == m_sessionPath)
            return;
        // Has to run before the assignment, while the old path is still known.
        if (!m_sessionPath.isEmpty())
            stopListening(m_sessionPath, PropertiesInterface, PropertiesChanged, {LoginSessionInterface},
                          SLOT(onPropertiesChanged(QDBusMessage)));
        m_sessionPath = path;
        // Listening before the first read, so that no change falls between.
        if (!m_sessionPath.isEmpty())
            listen(m_sessionPath, PropertiesInterface, PropertiesChanged, {LoginSessionInterface},
                   SLOT(onPropertiesChanged(QDBusMessage)));
    }

    void readHint()
    {
        callOwner(m_sessionPath, PropertiesInterface, QStringLiteral("Get"),
                  {LoginSessionInterface, LockedHintProperty}, [this](const QDBusMessage &reply) {
                      bool locked = false;
                      // logind before version 230 has no LockedHint.
                      if (boolReply(reply, &locked))
                          report(locked);
                      else
                          reportMissing();
                  });
    }

    QString m_sessionPath;
};

ScreenLockWatch::ScreenLockWatch(QObject *parent)
    : ScreenLockWatch(BusFlagWatch::userSessionBus(), QDBusConnection::systemBus(), parent)
{
}

ScreenLockWatch::ScreenLockWatch(const QDBusConnection &sessionBus, const QDBusConnection &systemBus,
                                 QObject *parent)
    : QObject(parent)
    , m_screenSaver(new ScreenSaverActive(sessionBus, this))
    , m_session(new SessionLockedHint(systemBus, this))
{
    connect(m_screenSaver, &BusFlagWatch::changed, this, &ScreenLockWatch::update);
    connect(m_session, &BusFlagWatch::changed, this, &ScreenLockWatch::update);
}

ScreenLockWatch::~ScreenLockWatch() = default;

bool ScreenLockWatch::isAvailable() const
{
    // One answering service is enough, as many desktops offer just one of the two.
    return m_screenSaver->isAvailable() || m_session->isAvailable();
}

bool ScreenLockWatch::isLocked() const
{
    return m_locked;
}

void ScreenLockWatch::setPollInterval(std::chrono::milliseconds interval)
{
    m_screenSaver->setPollInterval(interval);
    m_session->setPollInterval(interval);
}

void ScreenLockWatch::update()
{
    // Either source alone keeps the screen locked: if the screen saver turns false while logind's
    // hint is still true, the result stays true and no signal goes out.
    const bool locked = m_screenSaver->value() || m_session->value();
    if (locked == m_locked)
        return;
    // Stored before the signal, so that a slot calling isLocked() sees the new state.
    m_locked = locked;
    Q_EMIT lockedChanged(locked);
}

#include "ScreenLockWatch.moc"
