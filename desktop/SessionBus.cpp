#include "SessionBus.h"

#include <QDir>
#include <QFile>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace SessionBus {

namespace {

// libdbus refuses an address of a kind it does not know, at once and
// without starting anything.
const char NoBusAddress[] = "disabled:";

// The user bus in the runtime folder, where systemd and dbus-broker sessions
// keep it; empty where it is not a socket of this user's.
QString userBusAddress()
{
#ifdef Q_OS_UNIX
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!QDir::isAbsolutePath(runtime))
        return {};
    const QByteArray socketPath = QFile::encodeName(runtime + QStringLiteral("/bus"));
    struct stat status = {};
    if (::lstat(socketPath.constData(), &status) == 0 && S_ISSOCK(status.st_mode)
        && status.st_uid == ::geteuid()) {
        return QStringLiteral("unix:path=") + QFile::decodeName(socketPath);
    }
#endif
    return {};
}

} // namespace

QString address()
{
    const QString fromEnvironment = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment == QLatin1String(NoBusAddress) ? QString() : fromEnvironment;
    return userBusAddress();
}

void keepFromStarting()
{
    if (!qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty())
        return;
    const QString found = userBusAddress();
    qputenv("DBUS_SESSION_BUS_ADDRESS", found.isEmpty() ? QByteArray(NoBusAddress) : found.toUtf8());
}

} // namespace SessionBus
