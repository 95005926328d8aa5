// The application facade and the foreground window on a real X display with a
// window manager (run-qtest.sh --desktop): minimise and restore as the window
// manager sees them, the taskbar button, and the active window across
// programs.

#include "desktop/Application.h"
#include "desktop/Foreground.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstring>
#include <memory>

namespace {

// Runs the command to its end and returns its trimmed standard output. The exit code is not looked
// at, so a command that cannot start yields an empty string, and one still running after 10 s
// yields what it had printed so far. The wait runs no event loop: this program's own windows
// handle no events until it returns.
QString tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The windows the window manager manages (its taskbar lists them).
QStringList managedWindows()
{
    QStringList ids;
    const QString list = tool(QStringLiteral("wmctrl"), {QStringLiteral("-l")});
    // The first column is the window id in hexadecimal; it is turned into decimal so that it
    // compares with QString::number of an id. A line starting with 0x03a00007 gives "60817415".
    for (const QString &line : list.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        ids << QString::number(line.section(QLatin1Char(' '), 0, 0).toULongLong(nullptr, 16));
    return ids;
}

bool isManaged(Foreground::WindowId id)
{
    // Asks wmctrl afresh on each call, so a QTRY_VERIFY around it sees the list change. Whole
    // decimal strings are compared, so an id never matches as part of a longer one.
    return managedWindows().contains(QString::number(id));
}

// The active window as xdotool reads it, to check our own reading against.
Foreground::WindowId activeByXdotool()
{
    // xdotool prints the id in decimal. Empty output, as when it finds no active window, converts
    // to 0.
    return tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).toULongLong();
}

// A window of another program: a plain X window made on a connection of its
// own, managed by the window manager like any other program's window.
class ForeignWindow
{
public:
    // Opens its own X connection, so that the server and the window manager see a separate client
    // although it lives in this process. If the connection fails, the id stays 0.
    ForeignWindow()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(m_connection))
            return;
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        const uint32_t values[] = {screen->white_pixel};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 600, 100,
                          300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, values);
        const char title[] = "Another program";
        // Format 8 makes the length a count of bytes; strlen leaves out the terminating null,
        // which is not part of the property.
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, std::strlen(title), title);
        xcb_map_window(m_connection, m_window);
        // xcb only queues requests, and nothing later on this connection would send them. The
        // window manager takes the window on some time after this, so tests wait for isManaged
        // before they activate it.
        xcb_flush(m_connection);
    }
    ~ForeignWindow()
    {
        // Closing the connection makes the X server destroy the window. A connection that failed
        // has to be released this way too, since xcb_connect returns an object even then.
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    Foreground::WindowId id() const { return m_window; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = 0;
};

} // namespace

// Each test runs between init and cleanup with a new main window, but all share the one
// Application instance, so its state carries over unless it is set again. What passes through the
// window manager arrives late and is awaited with the QTRY macros; plain QCOMPARE marks what must
// already hold.
class TestDesktopServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void titleIsShownOnTheMainWindow();
    void minimizeAndRestoreRaiseOneEventPerTransition();
    void windowManagerMinimizeAndRestoreRaiseTheEvents();
    void taskbarButtonFollowsTheMainWindow();
    void foregroundIsReadAndGivenAcrossPrograms();
    void bringToFrontActivatesTheProgramsLastWindow();

private:
    // Owned here; Application is handed only the raw pointer, so it must be detached before this
    // is reset.
    std::unique_ptr<QWidget> m_main;
};

void TestDesktopServices::initTestCase()
{
    // A skip in initTestCase skips all the tests of the class.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X display with a window manager (run-qtest.sh --desktop)");
}

void TestDesktopServices::init()
{
    m_main = std::make_unique<QWidget>();
    m_main->resize(200, 100);
    Application::instance().setMainWindow(m_main.get());
    Application::instance().setTitle(QStringLiteral("Restiq Alarm"));
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    // Being exposed does not yet mean being in the window manager's list, and the tests act
    // through that list.
    QTRY_VERIFY(isManaged(Foreground::idOf(m_main.get())));
}

void TestDesktopServices::cleanup()
{
    // Detached first, because the Application instance outlives the widget and would otherwise be
    // left with a pointer to a deleted window.
    Application::instance().setMainWindow(nullptr);
    m_main.reset();
}

void TestDesktopServices::titleIsShownOnTheMainWindow()
{
    Application &app = Application::instance();
    app.setTitle(QStringLiteral("12:34:56"));
    QCOMPARE(app.title(), QStringLiteral("12:34:56"));
    const QString id = QString::number(Foreground::idOf(m_main.get()));
    QTRY_COMPARE(tool(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id}),
                 QStringLiteral("12:34:56"));

    // A title set while there is no main window appears on the next one.
    app.setMainWindow(nullptr);
    app.setTitle(QStringLiteral("Next alarm 13:00"));
    QWidget other;
    app.setMainWindow(&other);
    QCOMPARE(other.windowTitle(), QStringLiteral("Next alarm 13:00"));
    // The local widget is destroyed on return, so the main window is put back while both still
    // exist.
    app.setMainWindow(m_main.get());
}

void TestDesktopServices::minimizeAndRestoreRaiseOneEventPerTransition()
{
    Application &app = Application::instance();
    QSignalSpy minimized(&app, &Application::minimized);
    QSignalSpy restored(&app, &Application::restored);
    const Foreground::WindowId id = Foreground::idOf(m_main.get());

    app.minimize();
    // The repeated call must raise no second event: the count below is 1, not 2.
    app.minimize();
    // WM_STATE is the window manager's own record on the window, so this waits for the real
    // transition and not only for Qt's view of it.
    QTRY_VERIFY(!tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                                QStringLiteral("WM_STATE")})
                     .contains(QLatin1String("Normal")));
    QCOMPARE(minimized.count(), 1);
    QCOMPARE(restored.count(), 0);
    QVERIFY(app.isMinimized());

    app.restore();
    app.restore();
    QTRY_VERIFY(tool(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(id),
                                               QStringLiteral("WM_STATE")})
                    .contains(QLatin1String("Normal")));
    QTRY_VERIFY(m_main->isActiveWindow());
    QCOMPARE(minimized.count(), 1);
    QCOMPARE(restored.count(), 1);
    QVERIFY(!app.isMinimized());

    // Other state changes are no minimise or restore.
    m_main->showMaximized();
    QTRY_VERIFY(m_main->isMaximized());
    m_main->showNormal();
    QTRY_VERIFY(!m_main->isMaximized());
    QCOMPARE(minimized.count(), 1);
    QCOMPARE(restored.count(), 1);
}

void TestDesktopServices::windowManagerMinimizeAndRestoreRaiseTheEvents()
{
    Application &app = Application::instance();
    QSignalSpy minimized(&app, &Application::minimized);
    QSignalSpy restored(&app, &Application::restored);
    const QString id = QString::number(Foreground::idOf(m_main.get()));

    // The window's minimise box, as the window manager carries it out.
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), id});
    // The request came from another process, so the signal can only follow from X events; the
    // retrying compare runs the event loop that delivers them.
    QTRY_COMPARE(minimized.count(), 1);
    QVERIFY(app.isMinimized());
    // A click on the taskbar button activates the window, which restores it.
    tool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-a"), id});
    QTRY_COMPARE(restored.count(), 1);
    QVERIFY(!app.isMinimized());
    QCOMPARE(minimized.count(), 1);
}

void TestDesktopServices::taskbarButtonFollowsTheMainWindow()
{
    Application &app = Application::instance();
    QSignalSpy restored(&app, &Application::restored);
    const Foreground::WindowId id = Foreground::idOf(m_main.get());

    // Minimised to the tray: minimised, then the taskbar button goes.
    app.minimize();
    QTRY_VERIFY(app.isMinimized());
    app.setTaskbarButtonVisible(false);
    // Losing the button means leaving the window manager's list altogether, and the facade must
    // still report the window as minimised.
    QTRY_VERIFY(!isManaged(id));
    QVERIFY(app.isMinimized());

    // Restoring from the tray brings the window and its button back.
    app.restore();
    // Checked without waiting: the signal must have been raised by the time restore returns, while
    // the button is still hidden.
    QCOMPARE(restored.count(), 1);
    app.setTaskbarButtonVisible(true);
    QTRY_VERIFY(isManaged(id));
    QTRY_VERIFY(m_main->isVisible() && !m_main->isMinimized());
    QTRY_COMPARE(Foreground::current(), id);
}

void TestDesktopServices::foregroundIsReadAndGivenAcrossPrograms()
{
    QWidget popup;
    popup.setWindowTitle(QStringLiteral("Alarm"));
    popup.resize(250, 150);
    const Foreground::WindowId mainId = Foreground::idOf(m_main.get());
    // The id is taken before the pop-up is first shown and compared after it, so showing must not
    // give the widget a different native window.
    const Foreground::WindowId popupId = Foreground::idOf(&popup);
    QVERIFY(mainId != 0 && popupId != 0 && mainId != popupId);

    ForeignWindow other;
    QVERIFY(other.id() != 0);
    QTRY_VERIFY(isManaged(other.id()));
    Foreground::activate(other.id());
    QTRY_COMPARE(Foreground::current(), other.id());
    QCOMPARE(activeByXdotool(), other.id());

    // What the alarm pop-up does: remember the foreground, take it, and give
    // it back when the pop-up closes.
    const Foreground::WindowId before = Foreground::current();
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    Foreground::activate(&popup);
    QTRY_COMPARE(Foreground::current(), popupId);
    QCOMPARE(activeByXdotool(), popupId);
    QTRY_VERIFY(popup.isActiveWindow());
    // The pop-up goes first, then the remembered window is activated by its id alone, as there is
    // no widget for another program's window.
    popup.hide();
    Foreground::activate(before);
    QTRY_COMPARE(Foreground::current(), other.id());
    QCOMPARE(activeByXdotool(), other.id());

    Foreground::activate(m_main.get());
    QTRY_COMPARE(Foreground::current(), mainId);
    // No widget gives id 0, the value that the checks above treat as no window.
    QCOMPARE(Foreground::idOf(nullptr), Foreground::WindowId(0));
}

void TestDesktopServices::bringToFrontActivatesTheProgramsLastWindow()
{
    QWidget settings;
    settings.setWindowTitle(QStringLiteral("Preferences"));
    settings.resize(300, 200);
    settings.show();
    QVERIFY(QTest::qWaitForWindowExposed(&settings));
    Foreground::activate(&settings);
    QTRY_VERIFY(settings.isActiveWindow());

    ForeignWindow other;
    QTRY_VERIFY(isManaged(other.id()));
    Foreground::activate(other.id());
    QTRY_COMPARE(Foreground::current(), other.id());
    // Waits until Qt too has noticed the loss of activation; otherwise the last check could pass
    // on the old state.
    QTRY_VERIFY(!settings.isActiveWindow());

    Application::instance().bringToFront();
    // The main window is open as well, but the one last active, the settings window, must come
    // forward.
    QTRY_COMPARE(Foreground::current(), Foreground::idOf(&settings));
    QTRY_VERIFY(settings.isActiveWindow());
}

QTEST_MAIN(TestDesktopServices)
#include "tst_desktopservices.moc"
