// The About box: its design, the version label, the note the user may type
// into, and how it closes. Built twice: in a program whose file carries the
// program's version data, and in one whose file has none.
#include "desktop/ContrastStyle.h"
#include "about/AboutBox.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace {

template<typename T>
T *child(QWidget &box, const char *name)
{
    T *found = box.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("The About box has no %s", name);
    return found;
}

} // namespace

class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void design();
    void versionLabel();
    void contactLinesAreWhole();
    void okClosesWithOk();
    void typedNoteSurvivesReopening();
};

void TestAboutBox::design()
{
    TFR_AboutBox box;
    QCOMPARE(box.objectName(), QStringLiteral("FR_AboutBox"));
    QCOMPARE(box.windowTitle(), QStringLiteral("FR_AboutBox"));
    QCOMPARE(box.size(), QSize(346, 271));
    QCOMPARE(box.minimumSize(), box.maximumSize());
    QVERIFY(!box.isVisible());

    auto *memo = child<QPlainTextEdit>(box, "Memo1");
    QCOMPARE(memo->geometry(), QRect(0, 57, 346, 144));
    QVERIFY(!memo->isReadOnly());
    QCOMPARE(memo->toPlainText(), TFR_AboutBox::noteText());
    // Six paragraphs; the sign-off ends with the maker and the address on
    // lines of their own.
    QCOMPARE(memo->toPlainText().split(QStringLiteral("\n\n")).size(), 6);
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("\nThe Restiq project\nalarm@restiq.org")));

    QVERIFY(!child<QLabel>(box, "Image2")->pixmap().isNull());
    QCOMPARE(child<QLabel>(box, "Image2")->pixmap().size(), QSize(120, 38));
    QCOMPARE(child<QLabel>(box, "Image1")->pixmap().size(), QSize(100, 43));
    auto *ok = child<QToolButton>(box, "SpeedButton1");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QVERIFY(!ok->icon().isNull());
    QVERIFY(ok->autoRaise());
    QCOMPARE(ok->geometry(), QRect(75, 44, 81, 25));
}

void TestAboutBox::versionLabel()
{
    TFR_AboutBox box;
    auto *label = child<QLabel>(box, "LB_Version");
#ifdef WITHOUT_VERSION_BLOCK
    // A program file without version data: both parts read 0, nothing is shown.
    QCOMPARE(label->text(), QStringLiteral("v0.0"));
#else
    // Only the first two parts of 1.4.2.6.
    QCOMPARE(label->text(), QStringLiteral("v1.4"));
#endif
    // Red, dark enough to read as small text on its panel.
    const QColor colour = label->palette().color(QPalette::WindowText);
    QCOMPARE(colour.hslHue(), 0);
    QCOMPARE(colour.green(), 0);
    QVERIFY(colour.red() >= 200);
    QVERIFY2(ContrastStyle::contrastRatio(colour, label->parentWidget()->palette().color(QPalette::Window)) >= 4.5,
             qPrintable(colour.name()));
    QCOMPARE(label->geometry().right(), 280 + 53 - 1);
    QCOMPARE(label->geometry().top(), 32);
    QVERIFY(label->alignment() & Qt::AlignRight);
}

void TestAboutBox::contactLinesAreWhole()
{
    TFR_AboutBox box;
    const auto *logoPanel = child<QWidget>(box, "Panel1");
    for (const char *name : {"Label2", "Label1"}) {
        auto *label = child<QLabel>(box, name);
        QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), name);
        QVERIFY2(label->geometry().left() >= 0 && label->geometry().right() < logoPanel->x(), name);
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::blue));
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(child<QLabel>(box, "Label2")->text(), QStringLiteral("https://restiq.org/alarm/"));
    QCOMPARE(child<QLabel>(box, "Label1")->text(), QStringLiteral("alarm@restiq.org"));
    // A line wider than its design box grows around the box's centre.
    for (const auto &[name, design] : {std::pair{"Label2", QRect(25, 8, 180, 13)}, std::pair{"Label1", QRect(69, 25, 92, 13)}})
        QVERIFY2(qAbs(child<QLabel>(box, name)->geometry().center().x() - design.center().x()) <= 1, name);
}

void TestAboutBox::okClosesWithOk()
{
    TFR_AboutBox box;
    QTimer::singleShot(0, &box, [&box] {
        QVERIFY(box.isVisible());
        QTest::mouseClick(child<QToolButton>(box, "SpeedButton1"), Qt::LeftButton);
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QVERIFY(!box.isVisible());
}

void TestAboutBox::typedNoteSurvivesReopening()
{
    TFR_AboutBox box;
    auto *memo = child<QPlainTextEdit>(box, "Memo1");
    QTimer::singleShot(0, &box, [&box, memo] {
        // The note has the keyboard: typing goes into it.
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        memo->moveCursor(QTextCursor::End);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("My own line"));
        box.reject(); // the title bar's close button
    });
    QCOMPARE(box.exec(), int(QDialog::Rejected));

    QString seen;
    QTimer::singleShot(0, &box, [&box, memo, &seen] {
        QTRY_COMPARE(QApplication::focusWidget(), memo);
        seen = memo->toPlainText();
        QTest::mouseClick(child<QToolButton>(box, "SpeedButton1"), Qt::LeftButton);
    });
    QCOMPARE(box.exec(), int(QDialog::Accepted));
    QCOMPARE(seen, TFR_AboutBox::noteText() + QStringLiteral("\nMy own line"));
}

QTEST_MAIN(TestAboutBox)
#include "tst_aboutbox.moc"
