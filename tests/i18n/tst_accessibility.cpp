#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "settings/Settings.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/qpa/qplatformaccessibility.h>
#include <QtGui/qpa/qplatformintegration.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

// The roles a user operates: each needs a name a screen reader can say.
bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::SpinBox:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::MenuItem:
    case QAccessible::List:
    case QAccessible::ListItem:
    case QAccessible::Slider:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return QStringLiteral("%1 (role %2, text \"%3\")")
        .arg(object ? object->objectName() : QStringLiteral("<no object>"))
        .arg(int(node->role()))
        .arg(object && object->inherits("QAbstractButton") ? static_cast<const QAbstractButton *>(object)->text()
                                                           : QString());
}

// Every shown control of a window, through the accessibility tree as a
// screen reader walks it, that has no name.
void collectUnnamed(QAccessibleInterface *node, QStringList &unnamed, int depth = 0)
{
    if (!node || depth > 40)
        return;
    if (node->state().invisible)
        return;
    if (isInteractive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
        unnamed << describe(node);
    for (int i = 0; i < node->childCount(); ++i)
        collectUnnamed(node->child(i), unnamed, depth + 1);
}

QStringList unnamedControls(QObject *window)
{
    QStringList unnamed;
    collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed);
    return unnamed;
}

// The accessibility events the program sends, as a screen reader hears them.
std::vector<std::pair<QObject *, QAccessible::Event>> &heardEvents()
{
    static std::vector<std::pair<QObject *, QAccessible::Event>> events;
    return events;
}

void recordEvent(QAccessibleEvent *event)
{
    heardEvents().emplace_back(event->object(), event->type());
}

bool heard(QObject *object, QAccessible::Event type)
{
    for (const auto &[who, what] : heardEvents()) {
        if (who == object && what == type)
            return true;
    }
    return false;
}

} // namespace

// Every window as a screen reader sees it: no control without a name, the
// clock's value read with what it means and heard when it changes, and the
// pop-up read out as an alert when it opens.
class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void everyControlHasAName_data();
    void everyControlHasAName();
    void clockValueIsNamedAndHeard();
    void describedWhereTheTextIsNotEnough_data();
    void describedWhereTheTextIsNotEnough();
    void popupIsReadOutWhenItOpens();

private:
    QTemporaryDir m_home;
    std::optional<TestWindows> m_windows;
    // The windows a screen reader reads, from m_windows.
    TSettings *m_settings = nullptr;
    TMain_Form *m_clock = nullptr;
    TAlarm_Form *m_popup = nullptr;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(useTestHome(m_home));
    // As when a screen reader is running: the program's events are delivered,
    // here to the test. Only the platform's own accessibility switch turns
    // that on, as Qt's own tests do.
    QAccessible::installUpdateHandler(recordEvent);
    QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY(platform);
    platform->setActive(true);
}

void TestAccessibility::init()
{
    m_windows.emplace(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)),
                      TestWindows::Windows{/*clockWindow=*/true, /*aboutBox=*/false});
    m_settings = m_windows->settings.get();
    m_clock = m_windows->clockWindow.get();
    m_popup = m_windows->popup.get();
    // A repeating alarm that closes itself: the pop-up shows its countdown.
    TAlarmSetting &alarm = m_windows->setNextAlarm(/*dueTomorrow=*/true);
    alarm.Repeating = true;
    alarm.SetAutoDismiss(true);
    heardEvents().clear();
}

void TestAccessibility::cleanup()
{
    m_windows.reset();
}

void TestAccessibility::everyControlHasAName_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("clock window") << "clock";
    QTest::newRow("clock window's menu") << "menu";
    QTest::newRow("preferences, list") << "list";
    QTest::newRow("preferences, alarm") << "editor";
    QTest::newRow("pop-up") << "popup";
    QTest::newRow("About box") << "about";
}

void TestAccessibility::everyControlHasAName()
{
    QFETCH(QString, window);

    TFR_AboutBox about;
    QWidget *shown = nullptr;
    if (window == QLatin1String("clock")) {
        shown = m_clock;
    } else if (window == QLatin1String("menu")) {
        m_clock->show();
        shown = m_clock->MN_Main;
    } else if (window == QLatin1String("list") || window == QLatin1String("editor")) {
        shown = m_settings;
        if (window == QLatin1String("editor")) {
            m_settings->findChild<QAbstractButton *>(QStringLiteral("BT_Add"))->click();
            QCOMPARE(m_settings->findChild<QStackedWidget *>(QStringLiteral("PC_Pages"))->currentWidget()->objectName(),
                     QStringLiteral("TS_AlarmDetail"));
        }
    } else if (window == QLatin1String("popup")) {
        shown = m_popup;
    } else {
        shown = &about;
    }
    if (shown == m_clock->MN_Main)
        m_clock->MN_Main->popup(m_clock->mapToGlobal(QPoint(5, 5)));
    else
        shown->show();
    QTRY_VERIFY(shown->isVisible());
    // The pop-up's buttons come alive one second after it appeared.
    if (shown == m_popup) {
        TestClock::advanceSecs(1);
        QTRY_VERIFY(m_popup->BT_OK->isEnabled());
    }

    const QStringList unnamed = unnamedControls(shown);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
    shown->hide();
}

void TestAccessibility::clockValueIsNamedAndHeard()
{
    // The value is read with what it is, and a screen reader hears of each
    // change: "Time: 2:05pm" becomes "Time: 2:06pm".
    m_settings->options().setWindowCaptionMode(1);
    m_clock->show();
    m_clock->TM_ClockTimer();
    QAccessibleInterface *value = QAccessible::queryAccessibleInterface(m_clock->IndicatorLB);
    const QString title = m_clock->IndicatorGB->title();
    QCOMPARE(value->text(QAccessible::Name), title + QStringLiteral(": ") + m_clock->IndicatorLB->text());
    const QString before = value->text(QAccessible::Name);

    heardEvents().clear();
    TestClock::advanceSecs(60);
    m_clock->TM_ClockTimer();
    QVERIFY(value->text(QAccessible::Name) != before);
    QVERIFY(heard(m_clock->IndicatorLB, QAccessible::NameChanged));

    // A tick that changes nothing says nothing.
    heardEvents().clear();
    m_clock->TM_ClockTimer();
    QVERIFY(!heard(m_clock->IndicatorLB, QAccessible::NameChanged));
}

void TestAccessibility::describedWhereTheTextIsNotEnough_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("words");
    QTest::newRow("clock value") << "IndicatorLB" << "Reset next alarm";
    QTest::newRow("Play") << "BT_PlaySound" << "sound file";
    QTest::newRow("preview") << "IM_Picture" << "picture";
}

void TestAccessibility::describedWhereTheTextIsNotEnough()
{
    QFETCH(QString, objectName);
    QFETCH(QString, words);
    QWidget *control = m_clock->findChild<QWidget *>(objectName);
    if (!control) {
        // The dialog makes its editor page at the first Add or Edit.
        m_settings->BT_AddClick();
        control = m_settings->findChild<QWidget *>(objectName);
    }
    QVERIFY(control);
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(control);
    QVERIFY(!node->text(QAccessible::Name).isEmpty());
    QVERIFY2(node->text(QAccessible::Description).contains(words, Qt::CaseInsensitive),
             qPrintable(node->text(QAccessible::Description)));
}

void TestAccessibility::popupIsReadOutWhenItOpens()
{
    m_popup->show();
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(m_popup);
    QCOMPARE(popup->role(), QAccessible::AlertMessage);
    QVERIFY(heard(m_popup, QAccessible::Alert));
    // What it reads: the time, the message and when the alarm comes back.
    const QString description = popup->text(QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("Time to stretch")), qPrintable(description));
    QVERIFY2(description.contains(m_popup->TimeLB->text()), qPrintable(description));
    QVERIFY2(description.contains(m_popup->NextLB->text()), qPrintable(description));
    m_popup->hide();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
