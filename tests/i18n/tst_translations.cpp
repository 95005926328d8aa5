#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "alarm/DefaultAlarm.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "desktop/Translations.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The program on a German desktop: this test runs with LANGUAGE=de (and the
// C locale for everything else), as a desktop whose language is German but
// whose formats are not. Every window shows its German texts, the texts made
// from parts (descriptions, the countdown) read as German sentences, and what
// must stay fixed (the settings file's contents, the About box's title) stays.
class TestTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void desktopLanguageIsLoaded();
    void otherLanguagesStayEnglish_data();
    void otherLanguagesStayEnglish();

    void preferencesDialog_data();
    void preferencesDialog();
    void clockWindowAndMenu_data();
    void clockWindowAndMenu();
    void popup();
    void popupShowsALongMessageWhole();
    void alarmDescriptions_data();
    void alarmDescriptions();
    void standardButtons();
    void fixedTextsStay();

private:
    static void installGerman();

    QTemporaryDir m_home;
    std::unique_ptr<MessageRecorder> m_messages;
};

void TestTranslations::installGerman()
{
    Translations::uninstall(*qApp);
    QCOMPARE(Translations::install(*qApp, QLocale::system().uiLanguages(), {QStringLiteral(RESTIQ_TRANSLATIONS_DIR)}),
             QStringLiteral("de"));
}

void TestTranslations::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("XDG_CONFIG_HOME", m_home.path().toLocal8Bit());
    QVERIFY(QDir::setCurrent(m_home.path()));
    applyProgramDateTimeDefaults();
}

void TestTranslations::init()
{
    installGerman();
    TestClock::install(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 7)));
    m_messages = std::make_unique<MessageRecorder>();
}

void TestTranslations::cleanup()
{
    m_messages.reset();
    TestClock::uninstall();
}

void TestTranslations::desktopLanguageIsLoaded()
{
    // LANGUAGE=de alone chooses German, whatever LC_ALL says of the formats.
    Translations::uninstall(*qApp);
    QCOMPARE(Translations::install(*qApp, QLocale::system().uiLanguages(), {QStringLiteral(RESTIQ_TRANSLATIONS_DIR)}),
             QStringLiteral("de"));
    QCOMPARE(QCoreApplication::translate("ProgramName", "Restiq Alarm"), QStringLiteral("Restiq Alarm"));
    QCOMPARE(QCoreApplication::translate("TMain_Form", "&Preferences"), QStringLiteral("&Einstellungen"));
    // Qt's own texts come with it.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
}

void TestTranslations::otherLanguagesStayEnglish_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("English") << QStringList{"en-GB"} << QString();
    QTest::newRow("English before German") << QStringList{"en-US", "de"} << QString();
    QTest::newRow("no translation yet") << QStringList{"fi-FI"} << QString();
    QTest::newRow("C") << QStringList{"C"} << QString();
    QTest::newRow("German after one without") << QStringList{"fi", "de-AT"} << "de";
    QTest::newRow("German of Switzerland") << QStringList{"de_CH"} << "de";
}

void TestTranslations::otherLanguagesStayEnglish()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, loaded);
    Translations::uninstall(*qApp);
    QCOMPARE(Translations::install(*qApp, languages, {QStringLiteral(RESTIQ_TRANSLATIONS_DIR)}), loaded);
    if (!loaded.isEmpty())
        return;
    // Qt's own texts stay English with the program's.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    TSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Restiq Alarm Preferences"));
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("BT_Add"))->text(), QStringLiteral("&Add"));
}

void TestTranslations::preferencesDialog_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("german");

    QTest::newRow("add") << "BT_Add" << "&Hinzufügen";
    QTest::newRow("edit") << "BT_Edit" << "&Bearbeiten";
    QTest::newRow("remove") << "BT_Remove" << "&Entfernen";
    QTest::newRow("test") << "BT_Test" << "&Testen";
    QTest::newRow("taskbar group") << "ApplicationCaptionRG" << "Tas&kleiste";
    QTest::newRow("minimize to tray") << "CB_MinToTray" << "&Ins Tray minimieren";
    QTest::newRow("repeating") << "CB_Repeating" << "Wieder&holen";
    QTest::newRow("visual") << "CB_Dialog" << "Sichtba&r";
    QTest::newRow("audible") << "CB_Sound" << "Hör&bar";
    QTest::newRow("auto dismiss") << "CB_Dismiss" << "A&utomatisch schließen";
    QTest::newRow("monday") << "CB_Monday" << "&Mo";
    QTest::newRow("save") << "BT_Save" << "S&peichern";
    QTest::newRow("cancel") << "BT_Cancel" << "Abbre&chen";
}

void TestTranslations::preferencesDialog()
{
    QFETCH(QString, objectName);
    QFETCH(QString, german);

    TSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Restiq-Alarm-Einstellungen"));
    // The dialog makes its editor page at the first Add or Edit.
    dialog.BT_AddClick();
    QWidget *control = dialog.findChild<QWidget *>(objectName);
    QVERIFY(control);
    if (auto *button = qobject_cast<QAbstractButton *>(control))
        QCOMPARE(button->text(), german);
    else
        QCOMPARE(qobject_cast<QGroupBox *>(control)->title(), german);
}

void TestTranslations::clockWindowAndMenu_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("german");

    QTest::newRow("minimize") << "Minimize1" << "&Minimieren";
    QTest::newRow("restore") << "ReStore1" << "&Wiederherstellen";
    QTest::newRow("reset") << "Reset1" << "Alarm &zurücksetzen";
    QTest::newRow("preferences") << "Settings1" << "&Einstellungen";
    QTest::newRow("about") << "About1" << "&Über";
    QTest::newRow("exit") << "Exit1" << "&Beenden";
}

void TestTranslations::clockWindowAndMenu()
{
    QFETCH(QString, objectName);
    QFETCH(QString, german);

    TMain_Form clock;
    auto *item = clock.MN_Main->findChild<QAction *>(objectName);
    if (!item) {
        // Menu items are the menu's actions, not always its children.
        for (QAction *action : clock.MN_Main->actions()) {
            if (action->objectName() == objectName)
                item = action;
        }
    }
    QVERIFY(item);
    QCOMPARE(item->text(), german);
    QCOMPARE(clock.findChild<QAbstractButton *>(QStringLiteral("SpeedButton2"))->text(), QStringLiteral("Optionen"));
    QCOMPARE(clock.findChild<QAbstractButton *>(QStringLiteral("SpeedButton3"))->text(), QStringLiteral("Über"));
}

void TestTranslations::popup()
{
    TSettings settings;
    TAlarm_Form popup(&settings);
    TAlarmSetting alarm;
    alarm.Message = QStringLiteral("Time to stretch");
    alarm.Repeating = true;
    alarm.SetInterval(15);
    alarm.ShowDialog = true;
    alarm.SetAutoDismiss(true);
    alarm.DismissSeconds = 90;
    SettingsTestAccess::setNextAlarm(settings, &alarm);

    popup.show();
    QCOMPARE(popup.TimeLB->text(), QStringLiteral("Es ist jetzt 14:05:07"));
    // The user's own message is shown as it was written.
    QCOMPARE(popup.MessageLB->text(), QStringLiteral("Time to stretch"));
    QCOMPARE(popup.NextLB->text(), QStringLiteral("Nächster Alarm in 15 Minute(n)"));
    QCOMPARE(popup.BT_OK->text(), QStringLiteral("&OK"));
    QCOMPARE(TAlarm_Form::countdownText(90000), QStringLiteral("Schließt sich in 1:30"));
    QCOMPARE(TAlarm_Form::countdownText(9000), QStringLiteral("Schließt sich in 9"));
    popup.hide();
}

void TestTranslations::popupShowsALongMessageWhole()
{
    // The German next-alarm line is wider than the English one and widens
    // the text column; the message still shows whole, without scrolling.
    TSettings settings;
    TAlarm_Form popup(&settings);
    TAlarmSetting alarm;
    alarm.Message = QStringLiteral("Zeit für eine Pause: aufstehen, strecken, etwas trinken und aus dem Fenster schauen");
    alarm.Repeating = true;
    alarm.SetInterval(45);
    alarm.ShowDialog = true;
    alarm.SetAutoDismiss(true);
    alarm.DismissSeconds = 119;
    SettingsTestAccess::setNextAlarm(settings, &alarm);

    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    auto *scroll = popup.findChild<QScrollArea *>(QStringLiteral("MessageScroll"));
    QVERIFY(scroll);
    // Its buttons come alive a second after it appeared.
    TestClock::advanceSecs(1);
    QTRY_VERIFY(popup.BT_OK->isEnabled());
    QVERIFY2(!scroll->verticalScrollBar()->isVisible(),
             qPrintable(QStringLiteral("viewport %1x%2, message needs %3")
                            .arg(scroll->viewport()->width())
                            .arg(scroll->viewport()->height())
                            .arg(popup.MessageLB->heightForWidth(scroll->viewport()->width()))));
    popup.hide();
}

void TestTranslations::alarmDescriptions_data()
{
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("description");

    QTest::newRow("weekdays") << true << int(AlarmDays::Monday | AlarmDays::Tuesday | AlarmDays::Wednesday
                                             | AlarmDays::Thursday | AlarmDays::Friday)
                              << "Von 8:00 bis 17:00 an MDMDF, \"Time to stretch\" alle 15 Minuten";
    QTest::newRow("two days") << true << int(AlarmDays::Saturday | AlarmDays::Sunday)
                              << "Von 8:00 bis 17:00 an Sonntag, Samstag, \"Time to stretch\" alle 15 Minuten";
    QTest::newRow("no day") << true << 0 << "Von 8:00 bis 17:00 an <nie>, \"Time to stretch\" alle 15 Minuten";
    // A one-time alarm's date names its month in German, though the formats
    // (LC_ALL) are the C locale's.
    QTest::newRow("once") << false << int(AlarmDays::Saturday) << "Um 8:00 am 9. März 2024";
    QTest::newRow("once, in December") << false << -1 << "Um 8:00 am 14. Dez. 2026";
}

void TestTranslations::alarmDescriptions()
{
    QFETCH(bool, repeating);
    QFETCH(int, days);
    QFETCH(QString, description);

    if (days < 0) {
        TestClock::set(QDateTime(QDate(2026, 12, 14), QTime(7, 0)));
        days = AlarmDays::All;
    }
    const std::unique_ptr<TAlarmSetting> alarm = CreateDefaultAlarm();
    alarm->Repeating = repeating;
    alarm->SetDays(quint8(days));
    QCOMPARE(alarm->Describe(), description);
}

void TestTranslations::standardButtons()
{
    // Qt's own texts come in the program's language: the standard buttons
    // of message boxes and file dialogs.
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Fehler"), QStringLiteral("Text"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Abbrechen"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Öffnen"));
}

void TestTranslations::fixedTextsStay()
{
    // The About box's title is fixed whatever the language, and so are the
    // first alarm's message and the alarm a settings file leaves without
    // one: they are the settings file's contents, not the program's words.
    TFR_AboutBox about;
    QCOMPARE(about.windowTitle(), QStringLiteral("FR_AboutBox"));
    QCOMPARE(CreateDefaultAlarm()->Message, QStringLiteral("Time to stretch"));
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
