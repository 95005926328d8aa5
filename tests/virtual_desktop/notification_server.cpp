// A desktop notification server for the desktop tests, on the session bus
// named in DBUS_SESSION_BUS_ADDRESS:
//
//   notification_server
//
// Owns org.freedesktop.Notifications, prints "ready" once it does, and then
// one line for each call it takes:
//   notify <id> urgency=<byte or none> actions=<key=label,...> <summary> | <body>
//   close <id>
// (line breaks in the texts as " / "). A line "action <id> <key>" on its
// standard input sends the server's ActionInvoked signal, as a click on that
// notice's button would. Runs until its standard input ends.

#include "support/FakeNotificationServer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QStringLiteral(" / "));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    FakeNotificationServer server(QDBusConnection::sessionBus());
    if (!server.start()) {
        say(QStringLiteral("cannot own the name"));
        return 1;
    }
    server.notified = [&server] {
        const FakeNotificationServer::Notice &notice = server.notices.last();
        QStringList pairs;
        for (qsizetype i = 0; i + 1 < notice.actions.size(); i += 2)
            pairs << notice.actions.at(i) + QLatin1Char('=') + notice.actions.at(i + 1);
        const QVariant urgency = notice.hints.value(QStringLiteral("urgency"));
        say(QStringLiteral("notify %1 urgency=%2 actions=%3 %4 | %5")
                .arg(server.ids.last())
                .arg(urgency.isValid() ? QString::number(urgency.toUInt()) : QStringLiteral("none"),
                     pairs.join(QLatin1Char(',')), oneLine(notice.summary), oneLine(notice.body)));
    };
    server.closed = [&server] { say(QStringLiteral("close %1").arg(server.closedIds.last())); };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[512];
        const ssize_t length = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (length <= 0) {
            QCoreApplication::quit();
            return;
        }
        for (const QByteArray &line : QByteArray(buffer, int(length)).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() == 3 && words.at(0) == "action")
                server.sendActionInvoked(words.at(1).toUInt(), QString::fromUtf8(words.at(2)));
        }
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
