// The event loop's edge: a program error raised inside a handler is shown in
// the error box and the event loop goes on; any other exception ends the
// program instead of reaching Qt.

#include "desktop/ErrorReportingApplication.h"
#include "desktop/MessageBox.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "support/MessageRecorder.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>

namespace {

// Set in the environment of a child run of this executable, which then
// raises a foreign exception from a handler instead of running the tests.
const char ForeignErrorVariable[] = "RESTIQ_TEST_RAISE_FOREIGN_ERROR";
const char ForeignErrorText[] = "the disk caught fire";

enum class Route { MouseClick, KeyPress, Timer, QueuedCall };

// A handler that raises the error it was given, every time it runs.
class FailingHandler : public QObject
{
    Q_OBJECT

public:
    explicit FailingHandler(std::function<void()> raise) : m_raise(std::move(raise)) {}
    int runs() const { return m_runs; }

public Q_SLOTS:
    void fail()
    {
        ++m_runs;
        m_raise();
    }

private:
    std::function<void()> m_raise;
    int m_runs = 0;
};

} // namespace

Q_DECLARE_METATYPE(Route)

class TestErrorReportingApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void errorInAHandlerIsShown_data();
    void errorInAHandlerIsShown();
    void realBoxWhileTheLoopGoesOn();
    void foreignErrorEndsTheProgram();

private:
    // Reaches the handler the way the row says; returns when it has run.
    void reach(Route route, QPushButton *button, FailingHandler *handler);

    std::unique_ptr<QTimer> m_heartbeat;
    int m_beats = 0;
};

void TestErrorReportingApplication::init()
{
    // A timer that ticks all along shows whether the event loop goes on.
    m_beats = 0;
    m_heartbeat = std::make_unique<QTimer>();
    m_heartbeat->setInterval(20);
    connect(m_heartbeat.get(), &QTimer::timeout, this, [this] { ++m_beats; });
    m_heartbeat->start();
}

void TestErrorReportingApplication::cleanup()
{
    m_heartbeat.reset();
}

void TestErrorReportingApplication::reach(Route route, QPushButton *button, FailingHandler *handler)
{
    const int before = handler->runs();
    switch (route) {
    case Route::MouseClick:
        QTest::mouseClick(button, Qt::LeftButton);
        break;
    case Route::KeyPress:
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        break;
    case Route::Timer:
        QTimer::singleShot(0, handler, &FailingHandler::fail);
        break;
    case Route::QueuedCall:
        QMetaObject::invokeMethod(handler, &FailingHandler::fail, Qt::QueuedConnection);
        break;
    }
    QTRY_COMPARE(handler->runs(), before + 1);
}

void TestErrorReportingApplication::errorInAHandlerIsShown_data()
{
    QTest::addColumn<Route>("route");
    QTest::addColumn<bool>("fileError");

    QTest::newRow("button clicked") << Route::MouseClick << true;
    QTest::newRow("button pressed by key") << Route::KeyPress << false;
    QTest::newRow("timer") << Route::Timer << true;
    QTest::newRow("queued call") << Route::QueuedCall << false;
}

void TestErrorReportingApplication::errorInAHandlerIsShown()
{
    QFETCH(Route, route);
    QFETCH(bool, fileError);

    MessageRecorder messages;
    // A file error is one kind of the program's errors; the base class is
    // caught alike.
    const QString text = fileError ? QStringLiteral("Unable to write to /tmp/locked/RestiqAlarm.INI")
                                   : QStringLiteral("Invalid property value");
    FailingHandler handler([fileError, text] {
        if (fileError)
            throw EIniFileException(text);
        throw Exception(text);
    });
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Fail"), &window);
    connect(button, &QPushButton::clicked, &handler, &FailingHandler::fail);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    reach(route, button, &handler);
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().first().kind, MessageBox::Kind::Error);
    QCOMPARE(messages.messages().first().text, text);

    // The loop goes on: the heartbeat keeps ticking, and the same handler
    // reached again fails again and is shown again.
    const int beats = m_beats;
    QTRY_VERIFY(m_beats >= beats + 2);
    reach(route, button, &handler);
    QCOMPARE(messages.texts(), QStringList({text, text}));
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isDown());
}

void TestErrorReportingApplication::realBoxWhileTheLoopGoesOn()
{
    // With no recorder the real box opens, in a loop of its own that holds
    // up this test function; a polling timer, which runs inside that loop,
    // reads the box, waits for the heartbeat to go on, and presses OK.
    const QString text = QStringLiteral("Unable to write to /tmp/locked/RestiqAlarm.INI");
    FailingHandler handler([text] { throw EIniFileException(text); });

    QString shownText, shownTitle;
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    int beatsAtOpening = -1;
    bool beatsWhileOpen = false;
    QTimer inspector;
    inspector.setInterval(10);
    connect(&inspector, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (beatsAtOpening < 0) {
            shownText = box->text();
            shownTitle = box->windowTitle();
            shownIcon = box->icon();
            beatsAtOpening = m_beats;
        } else if (m_beats >= beatsAtOpening + 2) {
            beatsWhileOpen = true;
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    inspector.start();
    // A box left open by a failure cannot hang the test.
    QTimer::singleShot(10000, &inspector, [] {
        if (QWidget *stuck = QApplication::activeModalWidget())
            stuck->close();
    });

    QTimer::singleShot(0, &handler, &FailingHandler::fail);
    QTRY_VERIFY_WITH_TIMEOUT(handler.runs() == 1 && beatsAtOpening >= 0 && !QApplication::activeModalWidget(),
                             15000);
    QCOMPARE(shownText, text);
    QCOMPARE(shownTitle, QStringLiteral("Error"));
    QCOMPARE(shownIcon, QMessageBox::Critical);
    QVERIFY(beatsWhileOpen);

    const int beats = m_beats;
    QTRY_VERIFY(m_beats >= beats + 2);
    QCOMPARE(handler.runs(), 1);
}

void TestErrorReportingApplication::foreignErrorEndsTheProgram()
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ForeignErrorVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(30000));

    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    QVERIFY2(errors.contains(QLatin1String(ForeignErrorText)), qPrintable(errors));
}

int main(int argc, char *argv[])
{
    ErrorReportingApplication app(argc, argv);
    if (qEnvironmentVariableIsSet(ForeignErrorVariable)) {
        // A programming error, not one of the program's: it must end the
        // program, with what happened on standard error. Leaving the loop
        // normally would be the fault.
        QTimer::singleShot(0, &app, [] { throw std::logic_error(ForeignErrorText); });
        QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(0); });
        return app.exec();
    }
    TestErrorReportingApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorreportingapplication.moc"
