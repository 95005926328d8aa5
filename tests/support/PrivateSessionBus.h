#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A session bus of the test's own, named in DBUS_SESSION_BUS_ADDRESS while
// it lives (children started meanwhile inherit it). A bus shared between
// users lets every user connect, as a bus for the whole machine would. A bus
// with a services folder starts the services described there when asked to
// (and only those): a test can see whether a program asked for one.
class PrivateSessionBus
{
public:
    enum class Users { One, All };

    explicit PrivateSessionBus(Users users = Users::One, const QString &servicesFolder = QString())
    {
        m_previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        QStringList arguments{QStringLiteral("--nofork"), QStringLiteral("--print-address=1")};
        if (users == Users::All || !servicesFolder.isEmpty()) {
            QFile config(m_configFolder.filePath(QStringLiteral("bus.conf")));
            if (!m_configFolder.isValid() || !config.open(QIODevice::WriteOnly))
                return;
            // The rest as a session bus has it.
            config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:tmpdir=/tmp</listen>\n"
                         "  <auth>EXTERNAL</auth>\n");
            if (!servicesFolder.isEmpty())
                config.write("  <servicedir>" + servicesFolder.toHtmlEscaped().toUtf8() + "</servicedir>\n");
            config.write("  <policy context=\"default\">\n");
            if (users == Users::All)
                config.write("    <allow user=\"*\"/>\n");
            config.write("    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n");
            config.close();
            arguments << QStringLiteral("--config-file=") + config.fileName();
        } else {
            arguments << QStringLiteral("--session");
        }
        m_daemon.start(QStringLiteral("dbus-daemon"), arguments);
        if (!m_daemon.waitForStarted())
            return;
        QDeadlineTimer deadline(10000);
        while (!m_daemon.canReadLine() && !deadline.hasExpired())
            m_daemon.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        if (!m_address.isEmpty())
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    }
    ~PrivateSessionBus()
    {
        for (const QString &name : std::as_const(m_connections))
            QDBusConnection::disconnectFromBus(name);
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_previous);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    Q_DISABLE_COPY_MOVE(PrivateSessionBus)

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A connection to the bus under that name, closed with the bus.
    QDBusConnection connection(const QString &name = QStringLiteral("test")) const
    {
        if (!m_connections.contains(name))
            m_connections << name;
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    QTemporaryDir m_configFolder;
    QProcess m_daemon;
    QString m_address;
    QByteArray m_previous;
    mutable QStringList m_connections;
};
