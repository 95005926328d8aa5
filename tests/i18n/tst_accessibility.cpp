#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "platform/DateTime.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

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
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TSettings> m_settings;
    std::unique_ptr<TMain_Form> m_clock;
    std::unique_ptr<TAlarm_Form> m_popup;
    std::unique_ptr<TAlarmSetting> m_alarm;
};

void TestAccessibility::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(m_home.path()));
    applyProgramDateTimeDefaults();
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
    TestClock::install(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)));
    m_messages = std::make_unique<MessageRecorder>();
    m_settings = std::make_unique<TSettings>();
    m_clock = std::make_unique<TMain_Form>();
    m_clock->setSettings(m_settings.get());
    m_popup = std::make_unique<TAlarm_Form>(m_settings.get());
    m_clock->setAlarmForm(m_popup.get());
    m_alarm = std::make_unique<TAlarmSetting>();
    m_alarm->Message = QStringLiteral("Time to stretch");
    m_alarm->Repeating = true;
    m_alarm->ShowDialog = true;
    m_alarm->SetAutoDismiss(true);
    // Due tomorrow: no tick of the clock window fires it during a test.
    m_alarm->NextDue = DateTime::Now() + 1;
    SettingsTestAccess::setNextAlarm(*m_settings, m_alarm.get());
    heardEvents().clear();
}

void TestAccessibility::cleanup()
{
    m_popup.reset();
    m_clock.reset();
    m_settings.reset();
    m_alarm.reset();
    m_messages.reset();
    TestClock::uninstall();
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
        shown = m_clock.get();
    } else if (window == QLatin1String("menu")) {
        m_clock->show();
        shown = m_clock->MN_Main;
    } else if (window == QLatin1String("list") || window == QLatin1String("editor")) {
        shown = m_settings.get();
        if (window == QLatin1String("editor")) {
            m_settings->findChild<QAbstractButton *>(QStringLiteral("BT_Add"))->click();
            QCOMPARE(m_settings->findChild<QStackedWidget *>(QStringLiteral("PC_Pages"))->currentWidget()->objectName(),
                     QStringLiteral("TS_AlarmDetail"));
        }
    } else if (window == QLatin1String("popup")) {
        shown = m_popup.get();
    } else {
        shown = &about;
    }
    if (shown == m_clock->MN_Main)
        m_clock->MN_Main->popup(m_clock->mapToGlobal(QPoint(5, 5)));
    else
        shown->show();
    QTRY_VERIFY(shown->isVisible());
    // The pop-up's buttons come alive one second after it appeared.
    if (shown == m_popup.get()) {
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
    QAccessibleInterface *popup = QAccessible::queryAccessibleInterface(m_popup.get());
    QCOMPARE(popup->role(), QAccessible::AlertMessage);
    QVERIFY(heard(m_popup.get(), QAccessible::Alert));
    // What it reads: the time, the message and when the alarm comes back.
    const QString description = popup->text(QAccessible::Description);
    QVERIFY2(description.contains(QStringLiteral("Time to stretch")), qPrintable(description));
    QVERIFY2(description.contains(m_popup->TimeLB->text()), qPrintable(description));
    QVERIFY2(description.contains(m_popup->NextLB->text()), qPrintable(description));
    m_popup->hide();
}

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
