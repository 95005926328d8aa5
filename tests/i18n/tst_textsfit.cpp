#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "clock/AlarmForm.h"
#include "clock/MainForm.h"
#include "desktop/Translations.h"
#include "platform/DateTimeFormat.h"
#include "settings/Settings.h"
#include "settings/SettingsTestAccess.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

// The program's windows in German, whose words run longer than the English
// ones the windows were drawn for: every text fits the control that shows it,
// no label runs into the field it names, and no control sticks out of its
// window. Each window at the size it opens with (the dialogs cannot be made
// smaller), with long texts where the user supplies them.
class TestTextsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void textsFitTheirControls_data();
    void textsFitTheirControls();

private:
    QWidget *showWindow(const QString &window);

    QTemporaryDir m_home;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TSettings> m_settings;
    std::unique_ptr<QWidget> m_window;
    TAlarmSetting m_alarm;
};

namespace {

QString describe(const QWidget *widget, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(widget->objectName(), text);
}

// The width a text takes, its mnemonic's & not counted.
int textWidth(const QWidget *widget, const QString &text)
{
    return widget->fontMetrics().size(Qt::TextShowMnemonic, text).width();
}

// The width a control needs to show its text whole: check boxes and radio
// buttons as the style lays them out; buttons their text and icon clear of
// their frame by two pixels a side (push buttons without the style's minimum
// width, which the windows' designs go below).
int neededWidth(const QAbstractButton *button)
{
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button))
        return button->sizeHint().width();
    QStyleOptionButton option;
    option.initFrom(button);
    const int frame = qobject_cast<const QToolButton *>(button)
                        ? 0
                        : button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, button);
    const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return textWidth(button, button->text()) + iconWidth + 2 * (frame + 2);
}

QRect inWindow(const QWidget *widget, const QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

void verifyTextsFit(QWidget *window)
{
    const QRect windowRect(QPoint(0, 0), window->size());
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisibleTo(window) || widget->isWindow())
            continue;
        if (auto *button = qobject_cast<QAbstractButton *>(widget); button && !button->text().isEmpty()) {
            QVERIFY2(neededWidth(button) <= button->width(),
                     qPrintable(describe(button, button->text())
                                + QStringLiteral(" needs %1 pixels, has %2").arg(neededWidth(button)).arg(button->width())));
            QVERIFY2(windowRect.contains(inWindow(button, window)),
                     qPrintable(describe(button, button->text()) + QStringLiteral(" sticks out of its window")));
        }
        if (auto *label = qobject_cast<QLabel *>(widget);
            label && !label->text().isEmpty() && !label->wordWrap() && label->pixmap().isNull()) {
            QVERIFY2(label->minimumSizeHint().width() <= label->width(),
                     qPrintable(describe(label, label->text())
                                + QStringLiteral(" needs %1 pixels, has %2").arg(label->minimumSizeHint().width()).arg(label->width())));
            if (QWidget *buddy = label->buddy(); buddy && buddy->isVisibleTo(window)) {
                // The text's end, not the label's box, must stand clear of
                // the field: a few pixels of space between them.
                const QRect labelRect = inWindow(label, window);
                const QRect buddyRect = inWindow(buddy, window);
                const int textRight = labelRect.left() + label->contentsRect().left() + textWidth(label, label->text());
                QVERIFY2(!labelRect.intersects(buddyRect),
                         qPrintable(describe(label, label->text()) + QStringLiteral(" overlaps its field")));
                if (buddyRect.top() < labelRect.bottom() && labelRect.top() < buddyRect.bottom()) {
                    QVERIFY2(buddyRect.left() - textRight >= 4,
                             qPrintable(describe(label, label->text())
                                        + QStringLiteral(" ends %1 pixels before its field").arg(buddyRect.left() - textRight)));
                }
            }
        }
        if (auto *box = qobject_cast<QGroupBox *>(widget); box && !box->title().isEmpty()) {
            QStyleOptionGroupBox option;
            option.initFrom(box);
            option.text = box->title();
            option.subControls = QStyle::SC_GroupBoxLabel;
            const QRect title =
                box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
            QVERIFY2(title.width() >= textWidth(box, box->title()) && title.right() < box->width(),
                     qPrintable(describe(box, box->title()) + QStringLiteral(" has no room for its title")));
        }
    }
}

} // namespace

void TestTextsFit::initTestCase()
{
    QVERIFY(useTestHome(m_home));
    QCOMPARE(Translations::install(*qApp, QLocale::system().uiLanguages(), {QStringLiteral(RESTIQ_TRANSLATIONS_DIR)}),
             QStringLiteral("de"));

    // The longest texts the user gives an alarm shown in one line or a few.
    m_alarm.Message = QStringLiteral("Stand up, roll your shoulders back, look out of the window for twenty seconds");
    m_alarm.PictureFile = m_home.filePath(QStringLiteral("Pictures of a long working day/Look out of the window.bmp"));
    m_alarm.SoundFile = m_home.filePath(QStringLiteral("Sounds of a long working day/A gentle rising chime.wav"));
    m_alarm.Repeating = true;
    m_alarm.SetInterval(45);
    m_alarm.ShowDialog = true;
    m_alarm.SetAutoDismiss(true);
    m_alarm.DismissSeconds = 999;
}

void TestTextsFit::init()
{
    TestClock::install(QDateTime(QDate(2024, 3, 2), QTime(12, 58, 59)));
    m_messages = std::make_unique<MessageRecorder>();
    m_settings = std::make_unique<TSettings>();
}

void TestTextsFit::cleanup()
{
    m_window.reset();
    m_settings.reset();
    m_messages.reset();
    TestClock::uninstall();
}

QWidget *TestTextsFit::showWindow(const QString &window)
{
    if (window == QLatin1String("alarm list") || window == QLatin1String("alarm editor")) {
        m_settings->show();
        if (window == QLatin1String("alarm editor")) {
            m_settings->BT_AddClick();
            m_settings->findChild<QLineEdit *>(QStringLiteral("ED_Message"))->setText(m_alarm.Message);
            m_settings->findChild<QPlainTextEdit *>(QStringLiteral("ED_Picture"))->setPlainText(m_alarm.PictureFile);
            m_settings->findChild<QLineEdit *>(QStringLiteral("ED_Sound"))->setText(m_alarm.SoundFile);
            m_settings->findChild<QCheckBox *>(QStringLiteral("CB_Repeating"))->setChecked(true);
        }
        return m_settings.get();
    }
    if (window == QLatin1String("clock window")) {
        // Its value under the longest of its titles, which the first tick
        // puts there.
        auto clock = std::make_unique<TMain_Form>();
        clock->setSettings(m_settings.get());
        m_window = std::move(clock);
    } else if (window == QLatin1String("pop-up")) {
        SettingsTestAccess::setNextAlarm(*m_settings, &m_alarm);
        m_window = std::make_unique<TAlarm_Form>(m_settings.get());
    } else if (window == QLatin1String("About box"))
        m_window = std::make_unique<TFR_AboutBox>();
    m_window->show();
    return m_window.get();
}

void TestTextsFit::textsFitTheirControls_data()
{
    QTest::addColumn<QString>("window");
    for (const char *window : {"alarm list", "alarm editor", "clock window", "pop-up", "About box"})
        QTest::newRow(window) << QString::fromLatin1(window);
}

void TestTextsFit::textsFitTheirControls()
{
    QFETCH(QString, window);
    QWidget *shown = showWindow(window);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    if (window == QLatin1String("clock window")) {
        auto *indicator = shown->findChild<QGroupBox *>(QStringLiteral("IndicatorGB"));
        QTRY_COMPARE(indicator->title(), QStringLiteral("N\u00e4chster Alarm"));
    }
    verifyTextsFit(shown);
}

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
