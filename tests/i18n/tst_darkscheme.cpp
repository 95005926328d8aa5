#include "about/AboutBox.h"
#include "alarm/AlarmSetting.h"
#include "desktop/ContrastStyle.h"
#include "settings/Settings.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"
#include "support/TestWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

// The program's controls under the colour schemes a desktop hands to Qt, a
// light one and dark ones: the boxes of check boxes and radio buttons (in the
// dialog and in the alarm list) and the About box's coloured lines stand out
// from what is around them. Measured on the drawn pixels, as a user sees
// them, by the contrast ratio of their colours: 3:1 for the boundary of a
// control, 4.5:1 for text.
class TestDarkScheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void boxesStandOutFromTheWindow_data();
    void boxesStandOutFromTheWindow();
    void aboutBoxLinesCanBeRead_data();
    void aboutBoxLinesCanBeRead();

private:
    static void addSchemes();

    QTemporaryDir m_home;
    QPalette m_startPalette;
    std::unique_ptr<MessageRecorder> m_messages;
};

namespace {

double luminance(QRgb rgb)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb first, QRgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (qMax(a, b) + 0.05) / (qMin(a, b) + 0.05);
}

// A desktop's scheme as its platform theme gives it: every role set, the
// bevel shades made from the button colour as Qt makes them.
QPalette scheme(QColor window, QColor text, QColor base, QColor button, QColor highlight)
{
    QPalette palette(text, button, button.lighter(150), button.darker(200), button.darker(150), text,
                     QColor(Qt::white), base, window);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::AlternateBase, base.lighter(115));
    palette.setColor(QPalette::PlaceholderText, text.darker(160));
    QColor disabledText = text;
    disabledText.setAlpha(110);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, disabledText);
    return palette;
}

// The strongest contrast with the background among the pixels from the
// indicator's left edge a few pixels inwards, across its middle: where its
// boundary is drawn.
double boundaryContrast(const QImage &image, QPoint leftMiddle, QRgb background)
{
    double strongest = 1;
    for (int dx = 0; dx < 3; ++dx) {
        for (int dy = -1; dy <= 1; ++dy)
            strongest = qMax(strongest, contrast(image.pixel(leftMiddle + QPoint(dx, dy)), background));
    }
    return strongest;
}

} // namespace

void TestDarkScheme::initTestCase()
{
    QVERIFY(useTestHome(m_home));
    // The style Qt picks on Linux desktops other than KDE's, as the program
    // is given it there.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    ContrastStyle::install();
    QVERIFY(qobject_cast<ContrastStyle *>(QApplication::style()));
    m_startPalette = QApplication::palette();
}

void TestDarkScheme::init()
{
    TestClock::install(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    m_messages = std::make_unique<MessageRecorder>();
}

void TestDarkScheme::cleanup()
{
    m_messages.reset();
    TestClock::uninstall();
    QApplication::setPalette(m_startPalette);
}

void TestDarkScheme::addSchemes()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light (Fusion's own)") << QApplication::style()->standardPalette();
    QTest::newRow("KDE Breeze Dark") << scheme(QColor(42, 46, 50), QColor(252, 252, 252), QColor(27, 30, 32),
                                               QColor(49, 54, 59), QColor(61, 174, 233));
    QTest::newRow("GTK Adwaita-dark") << scheme(QColor(53, 53, 53), QColor(238, 238, 236), QColor(45, 45, 45),
                                                QColor(53, 53, 53), QColor(21, 83, 158));
    // Only the main colours made dark, the bevel shades left light: a scheme
    // a platform theme fills in part.
    QPalette partial = QApplication::style()->standardPalette();
    partial.setColor(QPalette::Window, QColor(30, 30, 30));
    partial.setColor(QPalette::WindowText, QColor(220, 220, 220));
    partial.setColor(QPalette::Base, QColor(20, 20, 20));
    partial.setColor(QPalette::Text, QColor(220, 220, 220));
    QTest::newRow("dark in part") << partial;
}

void TestDarkScheme::boxesStandOutFromTheWindow_data()
{
    addSchemes();
}

void TestDarkScheme::boxesStandOutFromTheWindow()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);

    TSettings dialog;
    // One alarm unticked in the list, beside the ticked first-start alarm.
    dialog.addAlarm(std::make_unique<TAlarmSetting>(), false);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QStringList faint;
    const auto checkPage = [&](const QString &page) {
        const QImage image = dialog.grab().toImage();
        const QRgb window = dialog.palette().color(QPalette::Window).rgb();
        const auto checkButtons = [&](auto *button, QStyle::SubElement indicator) {
            // A disabled control is drawn faint on purpose, to say so (here:
            // the away option, with no idle time to be had offscreen).
            if (!button->isVisible() || !button->isEnabled())
                return;
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            const QRect rect = button->style()->subElementRect(indicator, &option, button);
            const QPoint leftMiddle = button->mapTo(&dialog, QPoint(rect.left(), rect.center().y()));
            const double ratio = boundaryContrast(image, leftMiddle, window);
            if (ratio < 3)
                faint << QStringLiteral("%1: %2 (%3:1)").arg(page, button->objectName()).arg(ratio, 0, 'f', 2);
        };
        for (QCheckBox *check : dialog.findChildren<QCheckBox *>())
            checkButtons(check, QStyle::SE_CheckBoxIndicator);
        for (QRadioButton *radio : dialog.findChildren<QRadioButton *>())
            checkButtons(radio, QStyle::SE_RadioButtonIndicator);
    };
    checkPage(QStringLiteral("list"));

    // The list's check marks stand on the list's own background.
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("AlarmList"));
    QVERIFY(list);
    QCOMPARE(list->count(), 2);
    const QImage image = dialog.grab().toImage();
    for (int row = 0; row < list->count(); ++row) {
        const QRect item = list->visualItemRect(list->item(row));
        const QRgb base = list->palette().color(QPalette::Base).rgb();
        double strongest = 1;
        const QPoint origin = list->viewport()->mapTo(&dialog, item.topLeft());
        for (int x = 0; x < qMin(item.width(), 24); ++x)
            strongest = qMax(strongest, contrast(image.pixel(origin + QPoint(x, item.height() / 2)), base));
        if (strongest < 3)
            faint << QStringLiteral("list: check mark of row %1 (%2:1)").arg(row).arg(strongest, 0, 'f', 2);
    }

    dialog.BT_AddClick();
    QCoreApplication::processEvents();
    checkPage(QStringLiteral("editor"));
    QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QStringLiteral("; "))));
}

void TestDarkScheme::aboutBoxLinesCanBeRead_data()
{
    addSchemes();
}

void TestDarkScheme::aboutBoxLinesCanBeRead()
{
    QFETCH(QPalette, palette);
    QApplication::setPalette(palette);

    TFR_AboutBox about;
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    for (const char *name : {"Label1", "Label2", "LB_Version"}) {
        auto *label = about.findChild<QLabel *>(QLatin1String(name));
        QVERIFY(label);
        const QRgb text = label->palette().color(QPalette::WindowText).rgb();
        // The background as drawn behind the label, at its corner.
        const QRgb background = about.grab().toImage().pixel(label->mapTo(&about, QPoint(0, 0)));
        QVERIFY2(contrast(text, background) >= 4.5,
                 qPrintable(QStringLiteral("%1 \"%2\": %3:1")
                                .arg(QLatin1String(name), label->text())
                                .arg(contrast(text, background), 0, 'f', 2)));
    }
}

QTEST_MAIN(TestDarkScheme)
#include "tst_darkscheme.moc"
