#include "desktop/WindowSystem.h"

#include <QTest>

// Which window system the program asks Qt for, from the environment and the
// command line, before the application object exists.
class tst_WindowSystem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void prefersX11_data();
    void prefersX11();
    void platformArgumentIsFound_data();
    void platformArgumentIsFound();
};

void tst_WindowSystem::prefersX11_data()
{
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("x11Display");
    QTest::addColumn<QString>("chosenPlatform");
    QTest::addColumn<bool>("platformArgument");
    QTest::addColumn<bool>("x11");

    // A Wayland session with XWayland: X11, where windows can be placed and raised.
    QTest::newRow("Wayland session with XWayland") << "wayland" << "wayland-0" << ":0" << "" << false << true;
    QTest::newRow("session type only") << "wayland" << "" << ":0" << "" << false << true;
    QTest::newRow("Wayland display only") << "" << "wayland-1" << ":1" << "" << false << true;
    QTest::newRow("session type in capitals") << "Wayland" << "" << ":0" << "" << false << true;
    // No XWayland: Wayland it is, or nothing could start.
    QTest::newRow("no XWayland") << "wayland" << "wayland-0" << "" << "" << false << false;
    // The user's choice always wins.
    QTest::newRow("QT_QPA_PLATFORM=wayland") << "wayland" << "wayland-0" << ":0" << "wayland" << false << false;
    QTest::newRow("QT_QPA_PLATFORM=xcb") << "wayland" << "wayland-0" << ":0" << "xcb" << false << false;
    QTest::newRow("-platform on the command line") << "wayland" << "wayland-0" << ":0" << "" << true << false;
    // An X11 session is left to Qt, which picks X11 there anyway.
    QTest::newRow("X11 session") << "x11" << "" << ":0" << "" << false << false;
    QTest::newRow("nothing known") << "" << "" << ":0" << "" << false << false;
}

void tst_WindowSystem::prefersX11()
{
    WindowSystem::Session session;
    QFETCH(QString, sessionType);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, x11Display);
    QFETCH(QString, chosenPlatform);
    QFETCH(bool, platformArgument);
    session.sessionType = sessionType;
    session.waylandDisplay = waylandDisplay;
    session.x11Display = x11Display;
    session.chosenPlatform = chosenPlatform;
    session.platformArgument = platformArgument;
    QTEST(WindowSystem::prefersX11(session), "x11");
}

void tst_WindowSystem::platformArgumentIsFound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("found");
    QTest::newRow("none") << QStringList{"restiq-alarm"} << false;
    QTest::newRow("-platform wayland") << QStringList{"restiq-alarm", "-platform", "wayland"} << true;
    QTest::newRow("--platform xcb") << QStringList{"restiq-alarm", "--platform", "xcb"} << true;
    // Qt takes the name from the next argument: a last -platform names none.
    QTest::newRow("-platform last") << QStringList{"restiq-alarm", "-platform"} << false;
    QTest::newRow("another option") << QStringList{"restiq-alarm", "-style", "Fusion"} << false;
}

void tst_WindowSystem::platformArgumentIsFound()
{
    QFETCH(QStringList, arguments);
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    QTEST(WindowSystem::Session::fromEnvironment(int(storage.size()), argv.data()).platformArgument, "found");
}

QTEST_GUILESS_MAIN(tst_WindowSystem)
#include "tst_windowsystem.moc"
