#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "desktop/Translations.h"
#include "settings/Settings.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

// Sends a key as the keyboard does: to the widget that has the focus.
void pressKey(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

// The widgets Tab visits, from the one with the focus round to it again.
QStringList tabCycle(QWidget *window)
{
    QStringList visited;
    QWidget *first = QApplication::focusWidget();
    if (!first)
        return visited;
    visited << first->objectName();
    for (int i = 0; i < 100; ++i) {
        pressKey(window, Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || now == first)
            break;
        visited << now->objectName();
    }
    return visited;
}

bool takesTab(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
        && !widget->focusProxy() && !widget->objectName().isEmpty();
}

// The key of a text's mnemonic, as the user presses it with Alt.
Qt::Key mnemonicKey(const QString &text);

// The mnemonic letter of a text ("Re&peat" is 'p'), or none.
QChar mnemonicOf(const QString &text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (text.at(i + 1) != QLatin1Char('&'))
                return text.at(i + 1).toLower();
            ++i;
        }
    }
    return {};
}

Qt::Key mnemonicKey(const QString &text)
{
    const QKeySequence sequence = QKeySequence::mnemonic(text);
    return sequence.isEmpty() ? Qt::Key_unknown : sequence[0].key();
}

} // namespace

// The program without a mouse: the clock window's commands and menu, every
// control of the preferences dialog by Tab and by its mnemonic, and the
// pop-up's buttons by Enter, Space and their mnemonics.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void menuOpensFromTheKeyboard_data();
    void menuOpensFromTheKeyboard();
    void menuItemsHaveTheirOwnMnemonic();
    void setupAndAboutByTabAndSpace_data();
    void setupAndAboutByTabAndSpace();
    void tabReachesEveryDialogControl_data();
    void tabReachesEveryDialogControl();
    void labelledControlsHaveTheirOwnMnemonic_data();
    void labelledControlsHaveTheirOwnMnemonic();
    void popupButtonsByKey_data();
    void popupButtonsByKey();
    void aboutBoxClosesFromTheKeyboard();

private:
    bool showActive(QWidget *window);
    void openEditor();

    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // The windows the keys reach, from m_windows.
    TSettings *m_settings = nullptr;
    TMain_Form *m_clock = nullptr;
    TAlarm_Form *m_popup = nullptr;
    TFR_AboutBox *m_about = nullptr;
};

void TestKeyboard::initTestCase()
{
    QVERIFY(useTestHome(m_home));
    // The desktop's language (LANGUAGE=de runs this test in German): the
    // mnemonics of every language must work and must not clash.
    Translations::install(*qApp, QLocale::system().uiLanguages(), {QStringLiteral(RESTIQ_TRANSLATIONS_DIR)});
}

void TestKeyboard::init()
{
    m_windows.emplace(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)),
                      TestWindows::Windows{/*clockWindow=*/true, /*aboutBox=*/true});
    m_settings = m_windows->settings.get();
    m_clock = m_windows->clockWindow.get();
    m_popup = m_windows->popup.get();
    m_about = m_windows->aboutBox.get();
    m_windows->setNextAlarm(/*dueTomorrow=*/true);
}

void TestKeyboard::cleanup()
{
    m_windows.reset();
}

bool TestKeyboard::showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void TestKeyboard::openEditor()
{
    m_settings->findChild<QAbstractButton *>(QStringLiteral("BT_Add"))->click();
}

void TestKeyboard::menuOpensFromTheKeyboard_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
}

void TestKeyboard::menuOpensFromTheKeyboard()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    QVERIFY(showActive(m_clock));
    pressKey(m_clock, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(m_clock->MN_Main->isVisible());
    // The first command is ready for Enter; the arrows move on from it.
    QCOMPARE(m_clock->MN_Main->activeAction(), m_clock->minimizeAction);
    // A mnemonic chooses a command: the one of Preferences opens them.
    bool preferencesOpened = false;
    QTimer::singleShot(0, this, [&] {
        preferencesOpened = QApplication::activeModalWidget() == m_settings;
        m_settings->reject();
    });
    QTest::keyClick(m_clock->MN_Main, mnemonicKey(m_clock->preferencesAction->text()));
    QTRY_VERIFY(preferencesOpened);
    QVERIFY(!m_clock->MN_Main->isVisible());
}

// In the menu and its "Pause Alarms" submenu each item has a key of its own,
// in every language: a key two items share only moves between them.
void TestKeyboard::menuItemsHaveTheirOwnMnemonic()
{
    for (const QMenu *menu : {m_clock->MN_Main, m_clock->MN_Pause}) {
        QMap<QChar, QString> taken;
        for (const QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QChar letter = mnemonicOf(item->text());
            QVERIFY2(!letter.isNull(), qPrintable(QStringLiteral("no mnemonic: ") + item->text()));
            QVERIFY2(!taken.contains(letter),
                     qPrintable(QStringLiteral("%1 and %2 share %3").arg(taken.value(letter), item->text(), letter)));
            taken.insert(letter, item->text());
        }
    }
}

void TestKeyboard::setupAndAboutByTabAndSpace_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::newRow("Setup") << "SpeedButton2" << "Settings";
    QTest::newRow("About") << "SpeedButton3" << "FR_AboutBox";
}

void TestKeyboard::setupAndAboutByTabAndSpace()
{
    QFETCH(QString, button);
    QFETCH(QString, window);

    QVERIFY(showActive(m_clock));
    const QStringList cycle = tabCycle(m_clock);
    QVERIFY2(cycle.contains(button), qPrintable(cycle.join(QLatin1Char(' '))));
    while (QApplication::focusWidget()->objectName() != button)
        pressKey(m_clock, Qt::Key_Tab);

    QString opened;
    QTimer::singleShot(0, this, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened = modal->objectName();
            static_cast<QDialog *>(modal)->reject();
        }
    });
    pressKey(m_clock, Qt::Key_Space);
    QTRY_COMPARE(opened, window);
}

void TestKeyboard::tabReachesEveryDialogControl_data()
{
    QTest::addColumn<bool>("editor");
    QTest::newRow("list page") << false;
    QTest::newRow("alarm page") << true;
}

void TestKeyboard::tabReachesEveryDialogControl()
{
    QFETCH(bool, editor);

    QVERIFY(showActive(m_settings));
    if (editor)
        openEditor();
    QWidget *page = m_settings->findChild<QStackedWidget *>(QStringLiteral("PC_Pages"))->currentWidget();
    // A change enables Save, Revert and Cancel, so they are in the round too.
    if (editor)
        m_settings->findChild<QAbstractButton *>(QStringLiteral("CB_Monday"))->toggle();

    const QStringList cycle = tabCycle(m_settings);
    QStringList missed;
    for (QWidget *control : page->findChildren<QWidget *>()) {
        // A group of radio buttons is one stop: the arrows choose within it.
        if (takesTab(control) && !cycle.contains(control->objectName())
            && !(qobject_cast<QRadioButton *>(control) && !static_cast<QRadioButton *>(control)->isChecked()))
            missed << control->objectName();
    }
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("not reached: %1; cycle: %2")
                                              .arg(missed.join(QLatin1Char(' ')), cycle.join(QLatin1Char(' ')))));

    // The round goes through the page from top to bottom: each stop lies no
    // higher than the group it follows, apart from the wrap at the end.
    if (editor) {
        QCOMPARE(cycle.first(), QStringLiteral("ED_TimeStart"));
        QVERIFY(cycle.indexOf(QStringLiteral("CB_Sunday")) < cycle.indexOf(QStringLiteral("CB_Dialog")));
        QVERIFY(cycle.indexOf(QStringLiteral("ED_Picture")) < cycle.indexOf(QStringLiteral("CB_Sound")));
        QVERIFY(cycle.indexOf(QStringLiteral("BT_PlaySound")) < cycle.indexOf(QStringLiteral("BT_Save")));
    } else {
        QCOMPARE(cycle.first(), QStringLiteral("AlarmList"));
        QVERIFY(cycle.indexOf(QStringLiteral("BT_Test")) < cycle.indexOf(QStringLiteral("CB_AlarmInFront")));
    }
}

void TestKeyboard::labelledControlsHaveTheirOwnMnemonic_data()
{
    QTest::addColumn<bool>("editor");
    QTest::addColumn<QStringList>("without");
    // The radio buttons carry the same words in both caption groups; their
    // group's mnemonic takes the focus to them. The editor has one labelled
    // control more than its words have letters: Cancel goes without.
    QTest::newRow("list page") << false << QStringList{};
    QTest::newRow("alarm page") << true << QStringList{QStringLiteral("BT_Cancel")};
}

void TestKeyboard::labelledControlsHaveTheirOwnMnemonic()
{
    QFETCH(bool, editor);
    QFETCH(QStringList, without);

    QVERIFY(showActive(m_settings));
    if (editor)
        openEditor();
    QWidget *page = m_settings->findChild<QStackedWidget *>(QStringLiteral("PC_Pages"))->currentWidget();

    QMap<QChar, QString> owners;
    QStringList missing;
    QStringList clashes;
    const auto check = [&](const QString &name, const QString &text) {
        const QChar letter = mnemonicOf(text);
        if (letter.isNull()) {
            if (!without.contains(name))
                missing << name;
            return;
        }
        if (owners.contains(letter))
            clashes << QStringLiteral("%1 and %2 on %3").arg(owners.value(letter), name, letter);
        owners.insert(letter, name);
    };
    for (QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
        const bool hasWords = button->text().contains(QRegularExpression(QStringLiteral("\\w")));
        if (button->isVisible() && hasWords && !qobject_cast<QRadioButton *>(button))
            check(button->objectName(), button->text());
    }
    for (QLabel *label : page->findChildren<QLabel *>()) {
        if (label->isVisible() && label->buddy())
            check(label->objectName(), label->text());
    }
    for (QGroupBox *group : page->findChildren<QGroupBox *>()) {
        if (group->isVisible() && !group->findChildren<QRadioButton *>(Qt::FindDirectChildrenOnly).isEmpty())
            check(group->objectName(), group->title());
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no mnemonic: ") + missing.join(QLatin1Char(' '))));
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QStringLiteral("; "))));

    // A mnemonic does what a click does: on the list, Add's adds an alarm.
    if (!editor) {
        const QString add = m_settings->findChild<QAbstractButton *>(QStringLiteral("BT_Add"))->text();
        pressKey(m_settings, mnemonicKey(add), Qt::AltModifier);
        QTRY_COMPARE(m_settings->findChild<QStackedWidget *>(QStringLiteral("PC_Pages"))->currentWidget()->objectName(),
                     QStringLiteral("TS_AlarmDetail"));
    }
}

void TestKeyboard::popupButtonsByKey_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("OK by Enter") << "BT_OK" << int(Qt::Key_Enter) << int(Qt::NoModifier);
    QTest::newRow("OK by Return") << "BT_OK" << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("OK by Space") << "BT_OK" << int(Qt::Key_Space) << int(Qt::NoModifier);
    // Key_unknown: the button's own mnemonic, whatever the language.
    QTest::newRow("OK by its mnemonic") << "BT_OK" << int(Qt::Key_unknown) << int(Qt::AltModifier);
    QTest::newRow("Snooze by its mnemonic") << "BT_Snooze" << int(Qt::Key_unknown) << int(Qt::AltModifier);
    QTest::newRow("Snooze by Tab, Space") << "BT_Snooze" << int(Qt::Key_Tab) << int(Qt::NoModifier);
}

void TestKeyboard::popupButtonsByKey()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, modifiers);

    auto *pressed = m_popup->findChild<QPushButton *>(button);
    if (!pressed)
        QSKIP("The pop-up has no such button in this build");
    QSignalSpy clicks(pressed, &QAbstractButton::clicked);
    m_popup->open();
    QVERIFY(QTest::qWaitForWindowActive(m_popup));
    // The buttons take keys one second after the pop-up appeared.
    TestClock::advanceSecs(1);
    QTRY_VERIFY(m_popup->BT_OK->isEnabled());
    QCOMPARE(QApplication::focusWidget(), m_popup->BT_OK);

    if (key == Qt::Key_Tab) {
        // Tab from OK comes to Snooze, and Space presses it.
        for (int i = 0; i < 5 && QApplication::focusWidget() != pressed; ++i)
            pressKey(m_popup, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), pressed);
        pressKey(m_popup, Qt::Key_Space);
    } else if (key == Qt::Key_unknown) {
        const Qt::Key letter = mnemonicKey(pressed->text());
        QVERIFY(letter != Qt::Key_unknown);
        pressKey(m_popup, letter, Qt::KeyboardModifiers(modifiers));
    } else {
        pressKey(m_popup, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QTRY_VERIFY(!m_popup->isVisible());
    QCOMPARE(clicks.count(), 1);
}

void TestKeyboard::aboutBoxClosesFromTheKeyboard()
{
    // The note takes the keyboard first; Tab leaves it for OK, Space presses OK.
    m_about->open();
    QVERIFY(QTest::qWaitForWindowActive(m_about));
    const QStringList cycle = tabCycle(m_about);
    QVERIFY2(cycle.contains(QStringLiteral("SpeedButton1")), qPrintable(cycle.join(QLatin1Char(' '))));
    while (QApplication::focusWidget()->objectName() != QLatin1String("SpeedButton1"))
        pressKey(m_about, Qt::Key_Tab);
    pressKey(m_about, Qt::Key_Space);
    QTRY_VERIFY(!m_about->isVisible());
    QCOMPARE(m_about->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
