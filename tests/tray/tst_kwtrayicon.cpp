/*
 * Tests TKwTrayIcon from both of its sides. Where a RecordingNotifyArea is installed, the
 * component's calls land in a list, and a test compares them with the property writes that caused
 * them or sends mouse reports back through the window a call carried. The tests whose names begin
 * with "desktop" install no recorder: they find the QSystemTrayIcon under the main window and look
 * at it or emit its activation signal. The showOnTaskbar tests watch the main window instead.
 * init() and cleanup() put a fresh main window and a known title in place around each run, which
 * these lookups and the tips for an empty hint depend on.
 */
#include "support/ErrorReportingTestMain.h"

#include "desktop/Application.h"
#include "desktop/NotifyIcon.h"
#include "tray/KwTrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// Stands in for the desktop's notification area: records every call with
// the tip it carried, and can play the desktop's part of reporting mouse
// actions to the window the calls named.
class RecordingNotifyArea
{
public:
    // The data is stored by value, so the tip of an early call can still be checked after the
    // component's hint has changed. The window in it is a pointer, and it is the way back to the
    // component: a test sends mouse reports through it.
    struct Call
    {
        NotifyIcon::Operation operation;
        NotifyIcon::Data data;
    };

    // The function captures this, so the destructor has to take it out again. Declare the recorder
    // before the component under test: locals are destroyed in reverse order, so the Delete from a
    // component destroyed while shown still finds the recorder alive.
    RecordingNotifyArea()
    {
        NotifyIcon::setCallFunction([this](NotifyIcon::Operation operation, const NotifyIcon::Data &data) {
            calls.append({operation, data});
            // Each call is answered with success, so with the recorder in place the component is
            // tested only against an area that accepts its icon.
            return true;
        });
    }
    ~RecordingNotifyArea() { NotifyIcon::setCallFunction({}); }

    // The calls as words: "Add Modify Delete".
    QString operations() const
    {
        QStringList words;
        for (const Call &call : calls) {
            switch (call.operation) {
            case NotifyIcon::Operation::Add: words << QStringLiteral("Add"); break;
            case NotifyIcon::Operation::Modify: words << QStringLiteral("Modify"); break;
            case NotifyIcon::Operation::Delete: words << QStringLiteral("Delete"); break;
            }
        }
        return words.join(QLatin1Char(' '));
    }

    QList<Call> calls;
};

// The whole 16 by 16 picture has one colour, so reading a single pixel, such as 8,8 in the middle,
// is enough to tell which picture arrived.
QIcon filledIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Records the component's events in the order they come.
struct EventLog
{
    // The handlers hold references to both the log and the component, so both must still exist
    // whenever a click can be reported.
    void attach(TKwTrayIcon &trayIcon)
    {
        trayIcon.setOnClick([this, &trayIcon](QObject *sender) {
            words << QStringLiteral("click");
            // Once a wrong sender has been seen this stays false, so one check at the end covers
            // the whole run. With no events at all it is still true.
            senderWasComponent = senderWasComponent && sender == &trayIcon;
        });
        trayIcon.setOnDblClick([this, &trayIcon](QObject *sender) {
            words << QStringLiteral("dblclick");
            senderWasComponent = senderWasComponent && sender == &trayIcon;
        });
    }
    QString text() const { return words.join(QLatin1Char(' ')); }

    QStringList words;
    bool senderWasComponent = true;
};

} // namespace

// Qt Test runs the private slots in the order declared here, and calls a slot ending in _data
// first to get the rows for its namesake. init() and cleanup() run around each row, not just
// around each function.
class tst_KwTrayIcon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void newComponent();
    void notifyCalls_data();
    void notifyCalls();
    void iconDataOfEveryCall();
    void tip_data();
    void tip();
    void emptyHintFollowsTitleAtEachUpdate();
    void callbackTable_data();
    void callbackTable();
    void removedMenuIsForgotten();
    void desktopDoubleClickOrder_data();
    void desktopDoubleClickOrder();
    void desktopClickHandlerMayDestroyComponent();
    void desktopRightClickOpensMenu();
    void desktopIconBelongsToMainWindowAndGoesWithComponent();
    void desktopEmptyPictureShowsEmptySlot();
    void showOnTaskbar();
    void showOnTaskbarKeepsMinimisedState();
    void showOnTaskbarWhileDesigning();

private:
    std::unique_ptr<QWidget> m_mainWindow;
};

void tst_KwTrayIcon::init()
{
    // The window is left hidden. newComponent() relies on that to show that the constructor does
    // not touch it, and the taskbar tests that need it visible show it themselves.
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->setWindowTitle(QStringLiteral("Main"));
    Application::instance().setMainWindow(m_mainWindow.get());
    // This title is also the tip expected wherever the hint is empty.
    Application::instance().setTitle(QStringLiteral("Restiq Alarm"));
}

void tst_KwTrayIcon::cleanup()
{
    // The application lets go of the window before it is destroyed, so it is not left with a
    // pointer to a deleted widget.
    Application::instance().setMainWindow(nullptr);
    m_mainWindow.reset();
    // A recording function left behind would keep the desktop tests from getting their
    // QSystemTrayIcon, and it would call into a recorder that no longer exists.
    NotifyIcon::setCallFunction({});
}

void tst_KwTrayIcon::newComponent()
{
    RecordingNotifyArea area;
    QObject owner;
    // The owner deletes the component as its child, so the test must not. The owner is declared
    // after the recorder and therefore goes first.
    auto *trayIcon = new TKwTrayIcon(&owner);
    QCOMPARE(trayIcon->parent(), &owner);
    QVERIFY(trayIcon->icon().isNull());
    QVERIFY(trayIcon->hint().isEmpty());
    QVERIFY(!trayIcon->visible());
    QVERIFY(!trayIcon->popUpMenu());
    QVERIFY(trayIcon->showDesigning());
    QVERIFY(trayIcon->showOnTaskbar());
    QVERIFY(!trayIcon->onClick());
    QVERIFY(!trayIcon->onDblClick());
    QVERIFY(!trayIcon->iconAdded());
    // Creating the component neither calls the notification area nor touches
    // the taskbar button.
    QVERIFY(area.calls.isEmpty());
    QVERIFY(m_mainWindow->isHidden());
}

// Each step writes one property: "Visible=1", "Hint=text", "ShowDesigning=0",
// "Designing=1", "Icon" (a new picture), "SameIcon" (another object with the
// same picture), "OwnIcon" (the component's own picture), "Destroy".
void tst_KwTrayIcon::notifyCalls_data()
{
    // The steps are applied from left to right to one new component, and the expected text lists
    // the calls of all steps together. It does not say which step made which call, so a row that
    // fails is best read against the shorter rows before it.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");

    QTest::newRow("shown twice adds once") << QStringList{"Visible=1", "Visible=1"} << "Add";
    QTest::newRow("shown and hidden") << QStringList{"Visible=1", "Visible=0"} << "Add Delete";
    QTest::newRow("shown again after hiding adds again")
        << QStringList{"Visible=1", "Visible=0", "Visible=1"} << "Add Delete Add";
    QTest::newRow("new tip while shown modifies")
        << QStringList{"Visible=1", "Hint=Later"} << "Add Modify";
    QTest::newRow("same tip again changes nothing")
        << QStringList{"Visible=1", "Hint=Later", "Hint=Later"} << "Add Modify";
    // A changed tip reaches the area even when no icon is shown, as a Delete. That is why the next
    // row starts with Delete before its Add.
    QTest::newRow("tip while hidden deletes") << QStringList{"Hint=Later"} << "Delete";
    QTest::newRow("tip before showing is carried by the add")
        << QStringList{"Hint=Later", "Visible=1"} << "Delete Add";
    QTest::newRow("new picture while shown modifies")
        << QStringList{"Visible=1", "Icon"} << "Add Modify";
    // This row and the next belong together: a copy of the current icon counts as a change
    // although the picture is the same, while writing back what icon() returns does not. A
    // comparison by picture would break this row.
    QTest::newRow("same picture in another object modifies")
        << QStringList{"Visible=1", "Icon", "SameIcon"} << "Add Modify Modify";
    QTest::newRow("own picture written back does nothing")
        << QStringList{"Visible=1", "OwnIcon"} << "Add";
    // Visible is set, yet no Add follows: while designing, the icon also needs ShowDesigning. The
    // next row turns that on and gets its Add without Visible being written again.
    QTest::newRow("designing without show-designing shows nothing")
        << QStringList{"Designing=1", "ShowDesigning=0", "Visible=1"} << "Delete Delete";
    QTest::newRow("designing, then show-designing adds")
        << QStringList{"Designing=1", "ShowDesigning=0", "Visible=1", "ShowDesigning=1"}
        << "Delete Delete Add";
    QTest::newRow("show-designing does not matter while running")
        << QStringList{"ShowDesigning=0", "Visible=1"} << "Delete Add";
    QTest::newRow("destroyed while shown deletes")
        << QStringList{"Visible=1", "Destroy"} << "Add Delete";
    // Unlike a property write on a hidden icon, destruction sends a Delete only if the icon is
    // there to be removed.
    QTest::newRow("destroyed while hidden calls nothing") << QStringList{"Destroy"} << "";
    QTest::newRow("destroyed after hiding calls nothing more")
        << QStringList{"Visible=1", "Visible=0", "Destroy"} << "Add Delete";
}

void tst_KwTrayIcon::notifyCalls()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);

    RecordingNotifyArea area;
    auto trayIcon = std::make_unique<TKwTrayIcon>();
    for (const QString &step : steps) {
        // "Hint=Later" gives the name "Hint" and the value "Later". A step without an equals sign,
        // such as "Icon", gives its whole text as the name and an empty value.
        const QString name = step.section(QLatin1Char('='), 0, 0);
        const QString value = step.section(QLatin1Char('='), 1);
        if (name == "Visible")
            trayIcon->setVisible(value == "1");
        else if (name == "Hint")
            trayIcon->setHint(value);
        else if (name == "ShowDesigning")
            trayIcon->setShowDesigning(value == "1");
        else if (name == "Designing")
            trayIcon->setDesigning(value == "1");
        else if (name == "Icon")
            trayIcon->setIcon(filledIcon(Qt::red));
        else if (name == "SameIcon")
            trayIcon->setIcon(QIcon(trayIcon->icon()));
        else if (name == "OwnIcon")
            trayIcon->setIcon(trayIcon->icon());
        else if (name == "Destroy")
            trayIcon.reset();
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(area.operations(), expected);
    // The last call decides whether the icon is there: "Add Modify" leaves it added, while "Add
    // Delete" and no calls at all do not. Rows that end with Destroy have no component left to
    // ask.
    if (trayIcon)
        QCOMPARE(trayIcon->iconAdded(), expected.endsWith("Add") || expected.endsWith("Modify"));
}

void tst_KwTrayIcon::iconDataOfEveryCall()
{
    RecordingNotifyArea area;
    TKwTrayIcon first;
    TKwTrayIcon second;
    first.setIcon(filledIcon(Qt::green));
    first.setHint(QStringLiteral("First"));
    // Preparing the hidden icon already made calls, such as the Delete for its new hint. Dropping
    // them makes the positions below start at the first Add.
    area.calls.clear();

    // These four writes become calls 0 to 3: Add for the first icon, Add for the second, then
    // Modify and Delete for the first. The checks below depend on that order.
    first.setVisible(true);
    second.setVisible(true);
    first.setHint(QStringLiteral("Changed"));
    first.setVisible(false);

    QCOMPARE(area.operations(), QStringLiteral("Add Add Modify Delete"));
    // Every call names the component's own message window and callback
    // message, so several icons can be shown side by side.
    const NotifyIcon::Window *firstWindow = area.calls.at(0).data.window;
    QVERIFY(firstWindow);
    QVERIFY(area.calls.at(1).data.window);
    QVERIFY(area.calls.at(1).data.window != firstWindow);
    QCOMPARE(area.calls.at(2).data.window, firstWindow);
    QCOMPARE(area.calls.at(3).data.window, firstWindow);
    for (const RecordingNotifyArea::Call &call : std::as_const(area.calls))
        QCOMPARE(call.data.callbackMessage, 3024);

    QCOMPARE(area.calls.at(0).data.tip, QStringLiteral("First"));
    QCOMPARE(area.calls.at(0).data.icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::green));
    // The second icon was given no picture, and the call passes that on as a null icon. What the
    // desktop shows in that case is checked in desktopEmptyPictureShowsEmptySlot().
    QVERIFY(area.calls.at(1).data.icon.isNull());
    QCOMPARE(area.calls.at(2).data.tip, QStringLiteral("Changed"));
}

void tst_KwTrayIcon::tip_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("expected");

    // 60 letters and "xyz" make exactly 63 characters. The distinct ending shows whether the cut
    // falls in the right place: one character too few would lose the "z".
    const QString sixtyThree = QString(60, QLatin1Char('a')) + QStringLiteral("xyz");
    QTest::newRow("program's tip") << "Restiq Alarm" << "Restiq Alarm";
    QTest::newRow("63 characters kept") << sixtyThree << sixtyThree;
    QTest::newRow("64 characters cut to 63") << sixtyThree + "!" << sixtyThree;
    QTest::newRow("long text cut to its first 63") << sixtyThree + QString(200, 'b') << sixtyThree;
    // Each of these characters takes two bytes in UTF-8, so a limit counted in bytes would keep
    // only 31 of them instead of 63.
    QTest::newRow("non-ASCII counted as characters")
        << QString(70, QChar(0x00E9)) << QString(63, QChar(0x00E9));
    // A character outside the basic plane takes two code units; cutting
    // between them would leave half a character.
    const QString clef = QString::fromUtf8("\xF0\x9D\x84\x9E");
    // 62 letters, two units for the clef and one for the "d" make 65. A plain cut at 63 would fall
    // between the halves of the clef, so the tip ends after the 62 letters.
    QTest::newRow("two-unit character at the cut dropped whole")
        << QString(62, 'c') + clef + "d" << QString(62, 'c');
    QTest::newRow("empty: the application title") << "" << "Restiq Alarm";
}

void tst_KwTrayIcon::tip()
{
    QFETCH(QString, hint);
    QFETCH(QString, expected);

    RecordingNotifyArea area;
    TKwTrayIcon trayIcon;
    trayIcon.setHint(hint);
    trayIcon.setVisible(true);
    // Setting a hint on the hidden icon can record a Delete first, so the Add to check is the last
    // call, not the first.
    QCOMPARE(area.calls.last().data.tip, expected);
    QVERIFY(area.calls.last().data.tip.size() <= 63);
    // The component keeps the whole text; only what reaches the desktop is cut.
    QCOMPARE(trayIcon.hint(), hint);
}

void tst_KwTrayIcon::emptyHintFollowsTitleAtEachUpdate()
{
    RecordingNotifyArea area;
    TKwTrayIcon trayIcon;
    trayIcon.setVisible(true);
    QCOMPARE(area.calls.last().data.tip, QStringLiteral("Restiq Alarm"));

    Application::instance().setTitle(QStringLiteral("11:30 Tea"));
    QCOMPARE(area.calls.size(), 1);  // a new title alone updates nothing

    // The title is read when a call is made. The new picture causes a Modify, and that call brings
    // the new title along although the hint was never written.
    trayIcon.setIcon(filledIcon(Qt::blue));
    QCOMPARE(area.operations(), QStringLiteral("Add Modify"));
    QCOMPARE(area.calls.last().data.tip, QStringLiteral("11:30 Tea"));
}

// The desktop's reports on the icon, and what each makes the component do.
void tst_KwTrayIcon::callbackTable_data()
{
    QTest::addColumn<int>("message");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<QString>("expected");

    const int callback = NotifyIcon::CallbackMessage;
    QTest::newRow("left release: click") << callback << int(NotifyIcon::LeftButtonUp) << "click";
    QTest::newRow("left double-click") << callback << int(NotifyIcon::LeftButtonDoubleClick) << "dblclick";
    QTest::newRow("right release: menu") << callback << int(NotifyIcon::RightButtonUp) << "menu";
    QTest::newRow("left press") << callback << int(NotifyIcon::LeftButtonDown) << "";
    QTest::newRow("right press") << callback << int(NotifyIcon::RightButtonDown) << "";
    QTest::newRow("right double-click") << callback << int(NotifyIcon::RightButtonDoubleClick) << "";
    QTest::newRow("middle release") << callback << int(NotifyIcon::MiddleButtonUp) << "";
    QTest::newRow("mouse move") << callback << int(NotifyIcon::MouseMove) << "";
    // The release code is one that would otherwise click, so this row shows that the message
    // number is checked before the parameter.
    QTest::newRow("other message with a release code")
        << callback + 1 << int(NotifyIcon::LeftButtonUp) << "";
}

void tst_KwTrayIcon::callbackTable()
{
    QFETCH(int, message);
    QFETCH(int, parameter);
    QFETCH(QString, expected);

    RecordingNotifyArea area;
    TKwTrayIcon trayIcon;
    EventLog log;
    log.attach(trayIcon);
    QMenu menu;
    menu.addAction(QStringLiteral("E&xit"));
    trayIcon.setPopUpMenu(&menu);
    trayIcon.setVisible(true);

    // Showing the icon made the only call so far, so the first one carries this component's
    // window.
    area.calls.first().data.window->send(message, parameter);

    // The menu has no handler to log it, so its visibility is added as a word. One comparison then
    // covers clicks and menu, and also catches a report that causes both.
    QStringList happened = log.words;
    if (menu.isVisible())
        happened << QStringLiteral("menu");
    QCOMPARE(happened.join(QLatin1Char(' ')), expected);
    QVERIFY(log.senderWasComponent);
    // Mouse reports must not lead to further calls to the area; the Add is from showing the icon.
    QCOMPARE(area.operations(), QStringLiteral("Add"));
    menu.hide();

    // Without handlers and menu the same report does nothing at all.
    TKwTrayIcon bare;
    // The same recorder also takes the Add of this second component, which makes its window the
    // one in the last call.
    bare.setVisible(true);
    area.calls.last().data.window->send(message, parameter);
    QVERIFY(!menu.isVisible());
}

void tst_KwTrayIcon::removedMenuIsForgotten()
{
    RecordingNotifyArea area;
    TKwTrayIcon trayIcon;
    auto *menu = new QMenu;
    trayIcon.setPopUpMenu(menu);
    trayIcon.setVisible(true);
    // The test owns the menu and deletes it while the component still refers to it. popUpMenu()
    // must turn null by itself, without setPopUpMenu(nullptr).
    delete menu;
    QVERIFY(!trayIcon.popUpMenu());
    // A right-button release now does nothing, and does not crash.
    area.calls.first().data.window->send(NotifyIcon::CallbackMessage, NotifyIcon::RightButtonUp);
    QCOMPARE(area.operations(), QStringLiteral("Add"));
}

// Through the desktop's own call: Qt's tray icon reports a click on the
// press and a double-click on the second press; every left release counts
// as a click, as the component's users expect.
void tst_KwTrayIcon::desktopDoubleClickOrder_data()
{
    QTest::addColumn<QList<int>>("activations");
    QTest::addColumn<QString>("expected");

    QTest::newRow("click") << QList<int>{QSystemTrayIcon::Trigger} << "click";
    // The first press gives "click". The second press is reported as a double-click and gives
    // "dblclick", followed by the "click" of its release, so two activations make three events.
    QTest::newRow("double-click")
        << QList<int>{QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick} << "click dblclick click";
    QTest::newRow("middle click") << QList<int>{QSystemTrayIcon::MiddleClick} << "";
    QTest::newRow("unknown") << QList<int>{QSystemTrayIcon::Unknown} << "";
}

void tst_KwTrayIcon::desktopDoubleClickOrder()
{
    QFETCH(QList<int>, activations);
    QFETCH(QString, expected);

    TKwTrayIcon trayIcon;
    trayIcon.setIcon(filledIcon(Qt::red));
    EventLog log;
    log.attach(trayIcon);
    trayIcon.setVisible(true);
    // Showing the component has created this icon as a child of the main window made in init(),
    // which is why it can be found there without asking the component.
    auto *desktopIcon = m_mainWindow->findChild<QSystemTrayIcon *>();
    QVERIFY(desktopIcon);
    for (int activation : activations)
        Q_EMIT desktopIcon->activated(QSystemTrayIcon::ActivationReason(activation));
    QCOMPARE(log.text(), expected);
}

// Exit chosen from a handler ends the program while the desktop is still
// reporting the click: the rest of the report must go nowhere.
void tst_KwTrayIcon::desktopClickHandlerMayDestroyComponent()
{
    auto *trayIcon = new TKwTrayIcon;
    trayIcon->setIcon(filledIcon(Qt::red));
    int clicks = 0;
    // This counts the click that would normally follow a double-click. It must stay at 0, because
    // the component is deleted before that click is due.
    trayIcon->setOnClick([&clicks](QObject *) { ++clicks; });
    trayIcon->setOnDblClick([&trayIcon](QObject *) {
        delete trayIcon;
        // The pointer is captured by reference so that the test can see below that the handler
        // really ran.
        trayIcon = nullptr;
    });
    trayIcon->setVisible(true);
    QPointer<QSystemTrayIcon> desktopIcon = m_mainWindow->findChild<QSystemTrayIcon *>();
    QVERIFY(desktopIcon);

    // The double-click's closing release comes after the component is gone.
    Q_EMIT desktopIcon->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(!trayIcon);
    QCOMPARE(clicks, 0);
    // The desktop icon is the sender of the signal that led to the deletion, so it need not vanish
    // within the emit. QTRY_VERIFY keeps processing events until it is gone or the time runs out.
    QTRY_VERIFY(!desktopIcon);
}

void tst_KwTrayIcon::desktopRightClickOpensMenu()
{
    TKwTrayIcon trayIcon;
    trayIcon.setIcon(filledIcon(Qt::red));
    QMenu menu;
    menu.addAction(QStringLiteral("&Restore"));
    trayIcon.setPopUpMenu(&menu);
    trayIcon.setVisible(true);
    auto *desktopIcon = m_mainWindow->findChild<QSystemTrayIcon *>();
    QVERIFY(desktopIcon);

    // The menu goes to the desktop with the icon: a StatusNotifierItem
    // exports it for the host to open at the icon, and on an XEmbed tray Qt
    // opens it at the click.
    QCOMPARE(desktopIcon->contextMenu(), &menu);
    // So the desktop's report of the right click opens no second one.
    QCursor::setPos(120, 140);
    Q_EMIT desktopIcon->activated(QSystemTrayIcon::Context);
    // A menu opened through a queued event would appear only now, so events are processed before
    // checking that none did.
    QCoreApplication::processEvents();
    QVERIFY(!menu.isVisible());

    // Another menu, or none, reaches the shown icon.
    QMenu other;
    trayIcon.setPopUpMenu(&other);
    QCOMPARE(desktopIcon->contextMenu(), &other);
    trayIcon.setPopUpMenu(nullptr);
    QVERIFY(!desktopIcon->contextMenu());
}

void tst_KwTrayIcon::desktopIconBelongsToMainWindowAndGoesWithComponent()
{
    // The main window is the parent, but the unique_ptr destroys the component first, either at
    // the reset below or when the function ends. cleanup() then finds no child left to delete a
    // second time.
    auto trayIcon = std::make_unique<TKwTrayIcon>(m_mainWindow.get());
    trayIcon->setIcon(filledIcon(Qt::red));
    trayIcon->setHint(QStringLiteral("Restiq Alarm"));
    trayIcon->setVisible(true);

    QPointer<QSystemTrayIcon> desktopIcon = m_mainWindow->findChild<QSystemTrayIcon *>();
    QVERIFY(desktopIcon);
    QCOMPARE(desktopIcon->toolTip(), QStringLiteral("Restiq Alarm"));
    trayIcon->setHint(QStringLiteral("Later"));
    QCOMPARE(desktopIcon->toolTip(), QStringLiteral("Later"));
    // The changed hint must update the existing icon. A second one beside it would show twice in
    // the tray.
    QCOMPARE(m_mainWindow->findChildren<QSystemTrayIcon *>().size(), 1);

    trayIcon.reset();
    // The icon has to leave the tray together with the component, even if the object itself lives
    // a little longer. The next line waits for the object.
    QVERIFY(!desktopIcon || !desktopIcon->isVisible());
    QTRY_VERIFY(!desktopIcon);
}

void tst_KwTrayIcon::desktopEmptyPictureShowsEmptySlot()
{
    TKwTrayIcon trayIcon;
    trayIcon.setVisible(true);
    auto *desktopIcon = m_mainWindow->findChild<QSystemTrayIcon *>();
    QVERIFY(desktopIcon);
    QVERIFY(desktopIcon->isVisible());
    // The icon handed to the desktop is not null although the component has none; its middle pixel
    // is fully transparent, so the slot is taken but looks empty.
    QVERIFY(!desktopIcon->icon().isNull());
    QCOMPARE(desktopIcon->icon().pixmap(16).toImage().pixelColor(8, 8).alpha(), 0);
}

void tst_KwTrayIcon::showOnTaskbar()
{
    RecordingNotifyArea area;
    // The property works by hiding and showing the main window, so the window has to be visible
    // before false can have an effect to check.
    m_mainWindow->show();
    TKwTrayIcon trayIcon;

    trayIcon.setShowOnTaskbar(false);
    QVERIFY(!trayIcon.showOnTaskbar());
    QVERIFY(m_mainWindow->isHidden());

    trayIcon.setShowOnTaskbar(true);
    QVERIFY(trayIcon.showOnTaskbar());
    QVERIFY(m_mainWindow->isVisible());

    // Writing the current value does not touch the window: one hidden by
    // someone else stays hidden.
    m_mainWindow->hide();
    trayIcon.setShowOnTaskbar(true);
    QVERIFY(m_mainWindow->isHidden());
    // The taskbar button is not the icon: no notification-area call.
    QVERIFY(area.calls.isEmpty());
}

void tst_KwTrayIcon::showOnTaskbarKeepsMinimisedState()
{
    m_mainWindow->show();
    Application::instance().minimize();
    QVERIFY(m_mainWindow->isMinimized());
    TKwTrayIcon trayIcon;
    // Hiding and showing again must not restore the window: it comes back visible, still
    // minimised, and the application agrees.
    trayIcon.setShowOnTaskbar(false);
    QVERIFY(m_mainWindow->isHidden());
    trayIcon.setShowOnTaskbar(true);
    QVERIFY(m_mainWindow->isVisible());
    QVERIFY(m_mainWindow->isMinimized());
    QVERIFY(Application::instance().isMinimized());
}

void tst_KwTrayIcon::showOnTaskbarWhileDesigning()
{
    m_mainWindow->show();
    TKwTrayIcon trayIcon;
    trayIcon.setDesigning(true);
    // While designing, the value is stored but not carried out: the property reads false and the
    // window stays visible.
    trayIcon.setShowOnTaskbar(false);
    QVERIFY(!trayIcon.showOnTaskbar());
    QVERIFY(m_mainWindow->isVisible());
}

// The class has Q_OBJECT in a source file, so the moc file is included below, after the class
// definition it needs.
RESTIQ_TEST_MAIN(tst_KwTrayIcon)
#include "tst_kwtrayicon.moc"
