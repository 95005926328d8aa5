#include "clock/AlarmForm.h"

#include "alarm/AlarmSetting.h"
#include "desktop/Sound.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>
#include <tuple>

// The alarm pop-up on its own: what it shows, how it sizes itself to the
// picture, and how it counts down and closes. The clock stands still unless a
// test moves it; the pop-up's timer events are run by hand where the exact
// moment matters.
class TestAlarmForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void texts_data();
    void texts();
    void buttonsComeAliveASecondAfterShowing_data();
    void buttonsComeAliveASecondAfterShowing();
    void keys_data();
    void keys();
    void typingOnIntoThePopup_data();
    void typingOnIntoThePopup();
    void closingStopsTheSound_data();
    void closingStopsTheSound();
    void countdown_data();
    void countdown();
    void closesItselfAtTheDeadline_data();
    void closesItselfAtTheDeadline();
    void withoutAutoDismissItStays();
    void countdownPastMidnight();
    void size_data();
    void size();
    void everyTextShowsWhole_data();
    void everyTextShowsWhole();
    void fitsTheFreeArea_data();
    void fitsTheFreeArea();
    void shrunkPictureKeepsItsShape_data();
    void shrunkPictureKeepsItsShape();
    void timerRunsOnlyWhileShown();
    void agressiveTakesTheForegroundBack_data();
    void agressiveTakesTheForegroundBack();

private:
    void showPopup() { m_form->show(); }
    QWidget *bottomStrip() const { return m_form->findChild<QWidget *>(QStringLiteral("PN_bottom")); }

    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // What the tests use of the windows: the dialog, the pop-up and the
    // alarm it shows.
    TSettings *m_settings = nullptr;
    TAlarm_Form *m_form = nullptr;
    TAlarmSetting *m_alarm = nullptr;
    // How often the pop-up asked for the alarm's sound to stop.
    int m_soundStops = 0;
};

namespace {

// Sends a key as the window system does: to the window with the keyboard,
// where a press is first offered to the shortcut map (the mnemonics), then
// reaches the focused control and goes up its parents.
void sendKey(QWindow *window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat = false)
{
    QString text;
    if (key == Qt::Key_Space)
        text = QStringLiteral(" ");
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (key == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    else if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(QLatin1Char('a' + (key - Qt::Key_A)));
    qt_handleKeyEvent(window, type, key, modifiers, text, autoRepeat);
    QCoreApplication::processEvents();
}

} // namespace

void TestAlarmForm::initTestCase()
{
    QVERIFY(useTestHome(m_home));
}

void TestAlarmForm::init()
{
    m_soundStops = 0;
    Sound::setStopFunction([this] { ++m_soundStops; });
    m_windows.emplace(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)), TestWindows::Windows{});
    m_settings = m_windows->settings.get();
    m_form = m_windows->popup.get();
    m_alarm = &m_windows->setNextAlarm();
}

void TestAlarmForm::cleanup()
{
    m_windows.reset();
    Sound::setStopFunction({});
}

void TestAlarmForm::texts_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("next");

    QTest::newRow("one-time") << false << 15 << QString();
    QTest::newRow("every minute") << true << 1 << QStringLiteral("Next alarm in 1 minute(s)");
    QTest::newRow("every 90 minutes") << true << 90 << QStringLiteral("Next alarm in 90 minute(s)");
}

void TestAlarmForm::texts()
{
    QFETCH(bool, repeating);
    QFETCH(int, interval);
    QFETCH(QString, next);

    m_alarm->Repeating = repeating;
    m_alarm->SetInterval(interval);
    m_alarm->SetAutoDismiss(true);
    m_alarm->DismissSeconds = 30;
    showPopup();

    QCOMPARE(m_form->TimeLB->text(), QStringLiteral("It is now 14:05:07"));
    QCOMPARE(m_form->MessageLB->text(), QStringLiteral("Time to stretch"));
    QCOMPARE(m_form->NextLB->text(), next);
    // The countdown appears with the first timer event, not before.
    QCOMPARE(m_form->LB_AutodismissTime->text(), QString());

    // Shown again for another alarm, every text is replaced.
    m_form->hide();
    TAlarmSetting other;
    other.Message = QStringLiteral("Drink some water");
    SettingsTestAccess::setNextAlarm(*m_settings, &other);
    TestClock::advanceSecs(60);
    showPopup();
    QCOMPARE(m_form->TimeLB->text(), QStringLiteral("It is now 14:06:07"));
    QCOMPARE(m_form->MessageLB->text(), QStringLiteral("Drink some water"));
    QCOMPARE(m_form->NextLB->text(), QString());
    m_form->hide();
    SettingsTestAccess::setNextAlarm(*m_settings, m_alarm);
}

void TestAlarmForm::buttonsComeAliveASecondAfterShowing_data()
{
    // The clock's moves after showing, each followed by a timer event, and
    // whether the buttons take keys and clicks after each.
    QTest::addColumn<QList<qint64>>("moves");
    QTest::addColumn<QList<bool>>("alive");

    QTest::newRow("quarter-second timer events")
        << QList<qint64>{250, 250, 250, 250} << QList<bool>{false, false, false, true};
    QTest::newRow("to the millisecond") << QList<qint64>{999, 1} << QList<bool>{false, true};
    QTest::newRow("a timer event late") << QList<qint64>{750, 400} << QList<bool>{false, true};
    // Set back while shown, the clock must neither hold the buttons dead for
    // an hour nor bring them alive at once.
    QTest::newRow("clock set back an hour")
        << QList<qint64>{250, -3600000, 999, 1} << QList<bool>{false, false, false, true};
    QTest::newRow("clock put forward a day") << QList<qint64>{86400000} << QList<bool>{true};
}

void TestAlarmForm::buttonsComeAliveASecondAfterShowing()
{
    QFETCH(QList<qint64>, moves);
    QFETCH(QList<bool>, alive);

    showPopup();
    QVERIFY(!m_form->BT_OK->isEnabled());
    QVERIFY(!m_form->BT_Snooze->isEnabled());
    for (int i = 0; i < moves.size(); ++i) {
        TestClock::advanceMSecs(moves[i]);
        m_form->TM_DismissTimerTimer();
        QCOMPARE(m_form->BT_OK->isEnabled(), alive[i]);
        QCOMPARE(m_form->BT_Snooze->isEnabled(), alive[i]);
        // A click meant for another window lands on the dead button.
        if (!alive[i]) {
            QTest::mouseClick(m_form->BT_OK, Qt::LeftButton);
            QTest::mouseClick(m_form->BT_Snooze, Qt::LeftButton);
            QVERIFY(m_form->isVisible());
        }
    }
    // Alive, OK has the focus, ready for Enter or Space.
    QCOMPARE(m_form->focusWidget(), m_form->BT_OK);
    QTest::mouseClick(m_form->BT_OK, Qt::LeftButton);
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
}

void TestAlarmForm::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // "first second": pressed and released in the first second.
    // "fresh": pressed and released after it.
    // "held from before": pressed in another window before the pop-up
    //   appeared (it never sees the press), repeating and released after
    //   the first second.
    // "held from the first second": pressed in the first second, repeating
    //   and released after it.
    QTest::addColumn<QString>("story");
    QTest::addColumn<int>("result");  // -1: the pop-up stays open
    QTest::addColumn<int>("soundStops");

    const int stays = -1;
    const int ok = QDialog::Accepted;
    const int snooze = TAlarm_Form::SnoozeResult;
    const int none = Qt::NoModifier;
    const int alt = Qt::AltModifier;
    for (const auto &[name, key, modifiers, answer] :
         {std::make_tuple("Return", int(Qt::Key_Return), none, ok), std::make_tuple("Enter", int(Qt::Key_Enter), none, ok),
          std::make_tuple("Space", int(Qt::Key_Space), none, ok), std::make_tuple("Alt+O", int(Qt::Key_O), alt, ok),
          std::make_tuple("Alt+S", int(Qt::Key_S), alt, snooze)}) {
        QTest::addRow("%s in the first second", name) << key << modifiers << "first second" << stays << 0;
        // Closing the pop-up stops the sound.
        QTest::addRow("%s fresh", name) << key << modifiers << "fresh" << answer << 1;
        QTest::addRow("%s held from before", name) << key << modifiers << "held from before" << stays << 0;
        QTest::addRow("%s held from the first second", name) << key << modifiers << "held from the first second"
                                                              << stays << 0;
    }
    // Escape never closes the pop-up; once it takes keys, Escape silences
    // the alarm's sound.
    const int escape = Qt::Key_Escape;
    QTest::newRow("Escape in the first second") << escape << none << "first second" << stays << 0;
    QTest::newRow("Escape fresh") << escape << none << "fresh" << stays << 1;
    QTest::newRow("Escape held from before") << escape << none << "held from before" << stays << 0;
}

// Keys typed by someone at another window as the pop-up appears, and keys
// meant for it: only a key pressed afresh once its first second is over
// reaches the buttons, by whichever road (the focused button, the pop-up,
// the mnemonics' shortcuts).
void TestAlarmForm::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, story);
    QFETCH(int, result);
    QFETCH(int, soundStops);
    const auto mods = Qt::KeyboardModifiers(modifiers);

    showPopup();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QWindow *window = m_form->windowHandle();
    QSignalSpy okPressed(m_form->BT_OK, &QAbstractButton::pressed);
    QSignalSpy snoozePressed(m_form->BT_Snooze, &QAbstractButton::pressed);

    if (story == QLatin1String("first second")) {
        sendKey(window, QEvent::KeyPress, key, mods);
        sendKey(window, QEvent::KeyRelease, key, mods);
    } else if (story == QLatin1String("held from the first second")) {
        sendKey(window, QEvent::KeyPress, key, mods);
    }

    TestClock::advanceSecs(1);
    QTRY_VERIFY(m_form->BT_OK->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_form->BT_OK);

    if (story == QLatin1String("fresh")) {
        sendKey(window, QEvent::KeyPress, key, mods);
        sendKey(window, QEvent::KeyRelease, key, mods);
    } else if (story.startsWith(QLatin1String("held"))) {
        // A held key repeats as pairs of a release and a press, both marked
        // as repeats, and ends with a plain release.
        for (int repeat = 0; repeat < 3; ++repeat) {
            sendKey(window, QEvent::KeyRelease, key, mods, true);
            sendKey(window, QEvent::KeyPress, key, mods, true);
        }
        sendKey(window, QEvent::KeyRelease, key, mods);
    }

    if (result == -1) {
        // No button was as much as pressed (a mnemonic presses its button
        // at once and clicks it a moment later).
        QCOMPARE(okPressed.count() + snoozePressed.count(), 0);
        QVERIFY(m_form->isVisible());
    } else {
        QTRY_VERIFY(!m_form->isVisible());
        QCOMPARE(m_form->result(), result);
    }
    QCOMPARE(m_soundStops, soundStops);
    m_form->hide();
}

void TestAlarmForm::typingOnIntoThePopup_data()
{
    // The desktop's idle time as the pop-up appears: the user was typing in
    // another window, or the desktop does not say.
    QTest::addColumn<qint64>("idleAtShow");
    QTest::addColumn<QString>("answer");  // how the user finally answers

    QTest::newRow("typing elsewhere, then a pause and Return") << qint64(0) << "Return after a pause";
    QTest::newRow("idle time unknown, then a pause and Return") << qint64(-1) << "Return after a pause";
    QTest::newRow("typing elsewhere, a click on OK") << qint64(0) << "click";
}

// Someone typing at about 20 keys a second ("abc def " and lines ended by
// Return) as the alarm falls due types on into the pop-up for seconds:
// none of those keys answers it, however long the typing goes on after its
// first second. A key after a second's pause does, and a click on OK counts
// while the typing goes on.
void TestAlarmForm::typingOnIntoThePopup()
{
    QFETCH(qint64, idleAtShow);
    QFETCH(QString, answer);

    qint64 desktopIdle = idleAtShow;
    m_form->setDesktopIdleTime([&desktopIdle] { return desktopIdle; });
    QCOMPARE(m_form->userIsBusy(), idleAtShow == 0);
    showPopup();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    QWindow *window = m_form->windowHandle();
    QSignalSpy okPressed(m_form->BT_OK, &QAbstractButton::pressed);
    QSignalSpy snoozePressed(m_form->BT_Snooze, &QAbstractButton::pressed);

    const QList<int> typed{Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_Space, Qt::Key_D, Qt::Key_E, Qt::Key_F,
                           Qt::Key_Space, Qt::Key_Return};
    const int keys = answer == QLatin1String("click") ? 30 : 100;  // 1.5 s or 5 s
    for (int i = 0; i < keys; ++i) {
        const int key = typed[i % typed.size()];
        sendKey(window, QEvent::KeyPress, key, Qt::NoModifier);
        TestClock::advanceMSecs(20);
        sendKey(window, QEvent::KeyRelease, key, Qt::NoModifier);
        TestClock::advanceMSecs(30);
        if (idleAtShow >= 0)
            desktopIdle = 30;
        if (i % 5 == 4)
            m_form->TM_DismissTimerTimer();
        QVERIFY2(m_form->isVisible(), qPrintable(QStringLiteral("closed by key %1").arg(i)));
    }
    QVERIFY(m_form->BT_OK->isEnabled());
    QCOMPARE(okPressed.count() + snoozePressed.count(), 0);

    if (answer == QLatin1String("click")) {
        QTest::mouseClick(m_form->BT_OK, Qt::LeftButton);
    } else {
        TestClock::advanceMSecs(1000);
        if (idleAtShow >= 0)
            desktopIdle = 1000;
        m_form->TM_DismissTimerTimer();
        sendKey(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        sendKey(window, QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    }
    QTRY_VERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
}

void TestAlarmForm::closingStopsTheSound_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "OK";
    QTest::newRow("Snooze") << "Snooze";
    QTest::newRow("close box") << "close box";
    QTest::newRow("auto-dismiss") << "auto-dismiss";
}

// However the pop-up is closed the alarm's sound goes with it, and nothing
// before that stops it: it plays while the pop-up is shown.
void TestAlarmForm::closingStopsTheSound()
{
    QFETCH(QString, how);

    m_alarm->SetAutoDismiss(how == QLatin1String("auto-dismiss"));
    m_alarm->DismissSeconds = 5;
    showPopup();
    TestClock::advanceSecs(1);
    m_form->TM_DismissTimerTimer();
    QVERIFY(m_form->BT_OK->isEnabled());
    QCOMPARE(m_soundStops, 0);

    if (how == QLatin1String("OK")) {
        QTest::mouseClick(m_form->BT_OK, Qt::LeftButton);
    } else if (how == QLatin1String("Snooze")) {
        QTest::mouseClick(m_form->BT_Snooze, Qt::LeftButton);
    } else if (how == QLatin1String("close box")) {
        m_form->close();
    } else {
        TestClock::advanceSecs(3);
        m_form->TM_DismissTimerTimer();
        QCOMPARE(m_soundStops, 0);
        TestClock::advanceSecs(1);
        m_form->TM_DismissTimerTimer();
    }
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_soundStops, 1);
}

void TestAlarmForm::countdown_data()
{
    QTest::addColumn<int>("dismissSeconds");
    QTest::addColumn<int>("elapsedMSecs");
    QTest::addColumn<QString>("text");

    QTest::newRow("64.9 s left") << 65 << 100 << QStringLiteral("Auto Dismiss in 1:04");
    QTest::newRow("60.0 s left") << 60 << 0 << QStringLiteral("Auto Dismiss in 1:00");
    QTest::newRow("59.99 s left") << 60 << 10 << QStringLiteral("Auto Dismiss in 59");
    QTest::newRow("9 s left") << 10 << 250 << QStringLiteral("Auto Dismiss in 9");
    QTest::newRow("0.25 s left") << 1 << 750 << QStringLiteral("Auto Dismiss in 0");
    QTest::newRow("longest the page offers") << 999 << 250 << QStringLiteral("Auto Dismiss in 16:38");
    QTest::newRow("longest one hour can hold") << 3599 << 0 << QStringLiteral("Auto Dismiss in 59:59");
    QTest::newRow("beyond an hour") << 5000 << 0 << QStringLiteral("Auto Dismiss in 83:20");
}

void TestAlarmForm::countdown()
{
    QFETCH(int, dismissSeconds);
    QFETCH(int, elapsedMSecs);
    QFETCH(QString, text);

    m_alarm->SetAutoDismiss(true);
    m_alarm->DismissSeconds = dismissSeconds;
    showPopup();
    TestClock::advanceMSecs(elapsedMSecs);
    m_form->TM_DismissTimerTimer();

    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->LB_AutodismissTime->text(), text);
    // Nothing of the line is hidden under the OK button.
    QVERIFY(m_form->LB_AutodismissTime->geometry().right()
            < m_form->BT_OK->mapTo(bottomStrip(), QPoint(0, 0)).x());
    m_form->hide();
}

void TestAlarmForm::closesItselfAtTheDeadline_data()
{
    QTest::addColumn<int>("dismissSeconds");
    QTest::addColumn<int>("lifetimeMSecs");

    QTest::newRow("two minutes") << 120 << 120000;
    QTest::newRow("no seconds: at the first timer event") << 0 << 0;
    // Only a hand-edited settings file holds a negative value: it counts as none.
    QTest::newRow("negative seconds count as none") << -5 << 0;
}

void TestAlarmForm::closesItselfAtTheDeadline()
{
    QFETCH(int, dismissSeconds);
    QFETCH(int, lifetimeMSecs);

    m_alarm->SetAutoDismiss(true);
    m_alarm->DismissSeconds = dismissSeconds;
    showPopup();

    if (lifetimeMSecs > 0) {
        TestClock::advanceMSecs(lifetimeMSecs - 1);
        m_form->TM_DismissTimerTimer();
        QVERIFY(m_form->isVisible());
        QCOMPARE(m_form->LB_AutodismissTime->text(), QStringLiteral("Auto Dismiss in 0"));
        TestClock::advanceMSecs(1);
    }
    m_form->TM_DismissTimerTimer();
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_form->result(), int(QDialog::Accepted));
    QVERIFY(!m_form->TM_DismissTimer->isActive());
}

void TestAlarmForm::withoutAutoDismissItStays()
{
    m_alarm->SetAutoDismiss(false);
    m_alarm->DismissSeconds = 10;
    showPopup();
    TestClock::advanceSecs(3600);
    m_form->TM_DismissTimerTimer();
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->LB_AutodismissTime->text(), QString());
    m_form->hide();
}

void TestAlarmForm::countdownPastMidnight()
{
    // The deadline carries its date: a countdown that runs past midnight
    // neither wraps round nor waits for ever.
    TestClock::set(2024, 3, 2, 23, 59, 50);
    m_alarm->SetAutoDismiss(true);
    m_alarm->DismissSeconds = 30;
    showPopup();

    TestClock::advanceSecs(20);
    m_form->TM_DismissTimerTimer();
    QCOMPARE(m_form->LB_AutodismissTime->text(), QStringLiteral("Auto Dismiss in 10"));
    QVERIFY(m_form->isVisible());

    TestClock::advanceSecs(10);
    m_form->TM_DismissTimerTimer();
    QVERIFY(!m_form->isVisible());
}

void TestAlarmForm::size_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QSize>("expectedOuter");       // empty: not fixed by the row
    QTest::addColumn<QSize>("expectedPictureArea"); // empty: not fixed by the row

    const QString stretch = QStringLiteral("Time to stretch");
    const QString longMessage = QStringLiteral("Stand up, walk to the window, look at something far away "
                                               "for twenty seconds and roll your shoulders back");
    QTest::newRow("no picture") << QSize(0, 0) << QString() << QSize(250, 150) << QSize();
    QTest::newRow("16 x 16") << QSize(16, 16) << QString() << QSize(250, 150) << QSize();
    QTest::newRow("16 x 16 with a message") << QSize(16, 16) << stretch << QSize() << QSize();
    QTest::newRow("16 x 16 with a long message") << QSize(16, 16) << longMessage << QSize() << QSize();
    // As large as fits the test screen (800 x 600); larger ones: fitsTheFreeArea.
    QTest::newRow("500 x 360") << QSize(500, 360) << stretch << QSize() << QSize(500, 360);
    QTest::newRow("tall and narrow") << QSize(20, 300) << stretch << QSize() << QSize();
}

void TestAlarmForm::size()
{
    QFETCH(QSize, picture);
    QFETCH(QString, message);
    QFETCH(QSize, expectedOuter);
    QFETCH(QSize, expectedPictureArea);

    if (!picture.isEmpty()) {
        m_alarm->Bitmap = QImage(picture, QImage::Format_RGB32);
        m_alarm->Bitmap.fill(Qt::darkCyan);
    }
    m_alarm->Message = message;
    showPopup();
    QCoreApplication::processEvents();

    const QSize outer = m_form->frameGeometry().size();
    const QSize area = m_form->IM_Alarm->size();
    const QSize around = outer - area;
    // The picture area takes the picture's own size, within a window never
    // smaller than 250 x 150; a smaller picture is stretched to the area.
    QCOMPARE(outer.width(), qMax(250, picture.width() + around.width()));
    const int pictureHeight = qMax(150, picture.height() + around.height());
    if (message.isEmpty())
        QCOMPARE(outer.height(), pictureHeight);
    else
        QVERIFY(outer.height() >= pictureHeight);
    if (!expectedOuter.isEmpty())
        QCOMPARE(outer, expectedOuter);
    if (!expectedPictureArea.isEmpty())
        QCOMPARE(area, expectedPictureArea);
    QCOMPARE(m_form->IM_Alarm->pixmap().size(), picture);
    QVERIFY(m_form->IM_Alarm->hasScaledContents());

    // Whatever the picture, the whole message can be read.
    QLabel *text = m_form->MessageLB;
    QVERIFY2(text->height() >= text->heightForWidth(text->width()),
             qPrintable(QStringLiteral("%1 high, needs %2").arg(text->height()).arg(text->heightForWidth(text->width()))));

    // Centred on the free area of the screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_form->frameGeometry().topLeft(),
             screen.topLeft() + QPoint((screen.width() - outer.width()) / 2, (screen.height() - outer.height()) / 2));
    m_form->hide();
}

namespace {

// A label shows its whole text when it is at least as wide as the text's
// advance in the font the label is drawn with (a wider face than the design's
// cut "Auto Dismiss in 1:59" to "1:5"), and lies wholly inside its parent.
void verifyWhole(const QLabel *label)
{
    const int needed = label->fontMetrics().horizontalAdvance(label->text());
    QVERIFY2(label->width() >= needed, qPrintable(QStringLiteral("%1 \"%2\": %3 px wide, the text needs %4")
                                                      .arg(label->objectName(), label->text())
                                                      .arg(label->width())
                                                      .arg(needed)));
    QVERIFY2(label->parentWidget()->rect().contains(label->geometry()),
             qPrintable(label->objectName() + QStringLiteral(" reaches out of its panel")));
    QVERIFY(label->isVisibleTo(label->window()));
}

} // namespace

void TestAlarmForm::everyTextShowsWhole_data()
{
    QTest::addColumn<int>("dismissSeconds");
    QTest::addColumn<int>("interval");
    QTest::addColumn<QString>("countdown");  // a quarter of a second after showing

    QTest::newRow("two minutes") << 120 << 15 << QStringLiteral("Auto Dismiss in 1:59");
    QTest::newRow("999 seconds, the longest the page offers")
        << 999 << 999 << QStringLiteral("Auto Dismiss in 16:38");
    QTest::newRow("ten minutes") << 600 << 60 << QStringLiteral("Auto Dismiss in 9:59");
    QTest::newRow("beyond an hour, from a hand-edited file")
        << 5000 << 1440 << QStringLiteral("Auto Dismiss in 83:19");
}

// The pop-up at its smallest (no picture, a short message): the countdown,
// the time and the next-alarm line are shown whole, in whatever face stands in
// for the design's fonts, and the countdown stays clear of the OK button for
// as long as it runs.
void TestAlarmForm::everyTextShowsWhole()
{
    QFETCH(int, dismissSeconds);
    QFETCH(int, interval);
    QFETCH(QString, countdown);

    m_alarm->Repeating = true;
    m_alarm->SetInterval(interval);
    m_alarm->SetAutoDismiss(true);
    m_alarm->DismissSeconds = dismissSeconds;
    m_alarm->Message = QStringLiteral("Stretch");
    // Hours with two digits make the longest time line.
    TestClock::set(2024, 3, 2, 23, 58, 58);
    showPopup();
    QCoreApplication::processEvents();
    TestClock::advanceMSecs(250);
    m_form->TM_DismissTimerTimer();
    QCOMPARE(m_form->LB_AutodismissTime->text(), countdown);

    verifyWhole(m_form->TimeLB);
    verifyWhole(m_form->NextLB);
    // Every text the countdown shows, from the first to the last, and the
    // buttons (Snooze left of OK) stay clear of them.
    const int buttonLeft = m_form->BT_Snooze->mapTo(bottomStrip(), QPoint(0, 0)).x();
    QVERIFY(buttonLeft + m_form->BT_Snooze->width() < m_form->BT_OK->mapTo(bottomStrip(), QPoint(0, 0)).x());
    for (qint64 left : {qint64(dismissSeconds) - 1, qint64(dismissSeconds) / 2, 60LL, 59LL, 10LL, 1LL}) {
        TestClock::set(2024, 3, 2, 23, 58, 58);
        TestClock::advanceSecs(dismissSeconds - left);
        TestClock::advanceMSecs(-1);
        m_form->TM_DismissTimerTimer();
        QVERIFY(m_form->isVisible());
        verifyWhole(m_form->LB_AutodismissTime);
        QVERIFY(m_form->LB_AutodismissTime->geometry().right() < buttonLeft);
    }
    m_form->hide();
}

void TestAlarmForm::fitsTheFreeArea_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<int>("messageLength");
    QTest::addColumn<bool>("scrolls");

    QTest::newRow("2,000-character message") << QSize() << 2000 << true;
    QTest::newRow("2,000 characters beside a picture") << QSize(300, 200) << 2000 << true;
    QTest::newRow("picture larger than the screen") << QSize(3000, 2000) << 20 << false;
    QTest::newRow("message that fits") << QSize() << 200 << false;
}

// However long the message or large the picture, the pop-up lies within the
// free area of its screen and centred on it; a message that does not fit
// scrolls inside it, and the OK button stays in view.
void TestAlarmForm::fitsTheFreeArea()
{
    QFETCH(QSize, picture);
    QFETCH(int, messageLength);
    QFETCH(bool, scrolls);

    if (!picture.isEmpty()) {
        m_alarm->Bitmap = QImage(picture, QImage::Format_RGB32);
        m_alarm->Bitmap.fill(Qt::darkCyan);
    }
    QString message;
    while (message.size() < messageLength)
        message += QStringLiteral("Stand up and stretch your arms, then your legs. ");
    message.truncate(messageLength);
    m_alarm->Message = message;
    showPopup();
    QCoreApplication::processEvents();

    const QRect area = m_form->screen()->availableGeometry();
    const QRect frame = m_form->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4 outside the free area %5x%6")
                                                  .arg(frame.x()).arg(frame.y()).arg(frame.width())
                                                  .arg(frame.height()).arg(area.width()).arg(area.height())));
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - area.center().y()) <= 1);

    // The whole message, in a scroll area that scrolls only when it must.
    auto *scroll = m_form->findChild<QScrollArea *>(QStringLiteral("MessageScroll"));
    QVERIFY(scroll);
    QCOMPARE(m_form->MessageLB->text(), message);
    QCOMPARE(scroll->widget(), m_form->MessageLB);
    QCOMPARE(scroll->verticalScrollBar()->maximum() > 0, scrolls);
    QVERIFY(m_form->MessageLB->height() >= m_form->MessageLB->heightForWidth(m_form->MessageLB->width()));
    if (!scrolls)
        QVERIFY(scroll->viewport()->height() >= m_form->MessageLB->height());

    // The OK and Snooze buttons and the time and next-alarm rows keep their
    // full size.
    for (const QPushButton *shown : {m_form->BT_OK, m_form->BT_Snooze}) {
        const QRect button(shown->mapTo(m_form, QPoint(0, 0)), shown->size());
        QVERIFY(m_form->rect().contains(button));
        QVERIFY(shown->isVisibleTo(m_form));
    }
    // Snooze is as wide as its text needs in the face drawn.
    QVERIFY(m_form->BT_Snooze->width() >= m_form->BT_Snooze->sizeHint().width());
    QCOMPARE(m_form->findChild<QWidget *>(QStringLiteral("Panel6"))->height(), 41);
    QCOMPARE(m_form->findChild<QWidget *>(QStringLiteral("Panel4"))->height(), 41);
    m_form->hide();
}

void TestAlarmForm::shrunkPictureKeepsItsShape_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QString>("message");

    QTest::newRow("4000 x 3000 photo") << QSize(4000, 3000) << QStringLiteral("Stretch");
    QTest::newRow("wide panorama") << QSize(3000, 600) << QStringLiteral("Stretch");
    QTest::newRow("tall, beside a long message") << QSize(700, 2100) << QString(300, QLatin1Char('x'));
}

// A picture larger than the screen is shrunk in proportion: what is drawn of
// it keeps the picture's shape, as large as the pop-up's picture area allows.
void TestAlarmForm::shrunkPictureKeepsItsShape()
{
    QFETCH(QSize, picture);
    QFETCH(QString, message);

    m_alarm->Bitmap = QImage(picture, QImage::Format_RGB32);
    m_alarm->Bitmap.fill(Qt::darkCyan);
    m_alarm->Message = message;
    showPopup();
    QCoreApplication::processEvents();
    QVERIFY(m_form->screen()->availableGeometry().contains(m_form->frameGeometry()));

    // The drawn picture: the extent of its colour in the picture area.
    const QImage drawn = m_form->IM_Alarm->grab().toImage();
    QRect extent;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            if (drawn.pixelColor(x, y) == QColor(Qt::darkCyan))
                extent |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!extent.isEmpty());
    const double expectedRatio = double(picture.width()) / picture.height();
    const double drawnRatio = double(extent.width()) / extent.height();
    QVERIFY2(qAbs(drawnRatio / expectedRatio - 1) < 0.01,
             qPrintable(QStringLiteral("drawn %1 x %2, ratio %3 instead of %4")
                            .arg(extent.width()).arg(extent.height()).arg(drawnRatio).arg(expectedRatio)));
    // As large as it fits: it meets the edges of its area one way or the other.
    const QSize area = m_form->IM_Alarm->size();
    QVERIFY2(extent.width() >= area.width() - 1 || extent.height() >= area.height() - 1,
             qPrintable(QStringLiteral("drawn %1 x %2 in an area of %3 x %4")
                            .arg(extent.width()).arg(extent.height()).arg(area.width()).arg(area.height())));
    m_form->hide();
}

void TestAlarmForm::timerRunsOnlyWhileShown()
{
    QVERIFY(!m_form->TM_DismissTimer->isActive());
    showPopup();
    QVERIFY(m_form->TM_DismissTimer->isActive());
    QCOMPARE(m_form->TM_DismissTimer->interval(), 250);
    m_form->close();
    QVERIFY(!m_form->TM_DismissTimer->isActive());
}

void TestAlarmForm::agressiveTakesTheForegroundBack_data()
{
    QTest::addColumn<bool>("agressive");
    QTest::addColumn<bool>("optionEnabled");

    QTest::newRow("agressive") << true << true;
    // The option counts whether or not its check box can be changed.
    QTest::newRow("agressive, box disabled") << true << false;
    QTest::newRow("not agressive") << false << true;
}

void TestAlarmForm::agressiveTakesTheForegroundBack()
{
    QFETCH(bool, agressive);
    QFETCH(bool, optionEnabled);

    m_settings->findChild<QCheckBox *>(QStringLiteral("CB_Agressive"))->setChecked(agressive);
    m_settings->findChild<QCheckBox *>(QStringLiteral("CB_Agressive"))->setEnabled(optionEnabled);
    showPopup();
    m_form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), m_form);

    // Another window takes the foreground between two timer events.
    m_form->TM_DismissTimer->stop();
    QWidget elsewhere;
    elsewhere.setWindowTitle(QStringLiteral("Another program"));
    elsewhere.show();
    elsewhere.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &elsewhere);
    QSignalSpy ticks(m_form->TM_DismissTimer, &QTimer::timeout);
    m_form->TM_DismissTimer->start();
    if (agressive) {
        QTRY_COMPARE(QApplication::activeWindow(), m_form);
    } else {
        QTRY_VERIFY(ticks.count() >= 2);
        QCOMPARE(QApplication::activeWindow(), &elsewhere);
        QVERIFY(m_form->isVisible());
    }
    m_form->hide();
}

QTEST_MAIN(TestAlarmForm)
#include "tst_alarmform.moc"
