// The preferences dialog's alarm editor: loading an alarm into the controls,
// Save, Revert and Cancel, the enabling rules, the picture preview, the file
// dialogs and the spin fields.

#include "DialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"
#include "support/TestFiles.h"

#include "alarm/AlarmSetting.h"
#include "alarm/DefaultAlarm.h"
#include "alarm/PictureStore.h"
#include "desktop/FileDialog.h"
#include "platform/DataFiles.h"
#include "desktop/Sound.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QImageReader>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <memory>

#include <sndfile.h>

namespace {

// A sound that plays, as the program ships it.
const QString ShippedSound = QStringLiteral(RESTIQ_DATA_SOURCE_DIR "/sounds/Chime.wav");

const char *const WeekdayBoxes[] = {"CB_Sunday",   "CB_Monday", "CB_Tuesday", "CB_Wednesday",
                                    "CB_Thursday", "CB_Friday", "CB_Saturday"};

// A Windows bitmap header that claims the given size, with no pixels.
QByteArray bitmapHeader(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0)
        << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

class tst_SettingsDetailPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void editLoadsEveryFieldOfTheAlarm();
    void saveWritesTheAlarmChecksItAndKeepsItsPlace();
    void saveWithoutSelectionOnlyChoosesTheNextAlarm();
    void revertRestoresTheStoredValues();
    void enablingRulesFollowRealStateChanges();
    void timePickersRaiseChangesOnlyForTheUser();
    void previewFitsThePictureIntoItsFrame_data();
    void previewFitsThePictureIntoItsFrame();
    void previewShowsOnlyTheAlarmsOwnPicture();
    void aNewAlarmHasNoPicture();
    void unreadablePictureIsNamedOnceAndNotPreviewed_data();
    void unreadablePictureIsNamedOnceAndNotPreviewed();
    void chooseSoundFillsThePathUnlessCancelled();
    void keyboardAloneAddsAndSavesAnAlarm();
    void spinFieldsBringTypedValuesIntoRange_data();
    void spinFieldsBringTypedValuesIntoRange();
    void messageTakesNoMoreThanTheFileKeeps();
    void choosersOfferEveryKindTheProgramReads_data();
    void choosersOfferEveryKindTheProgramReads();
    void soundChooserOffersTheShippedSoundsFirst();
    void saveSaysWhatWillHappen_data();
    void saveSaysWhatWillHappen();

private:
    QString writePicture(const QString &name, int width, int height);
    // Adds a plain alarm and opens the editor on it; returns its record.
    TAlarmSetting *editNewAlarm(const QString &pictureFile = {}, const QString &soundFile = {});

    template <class Widget>
    Widget *control(const char *name) const { return m_driver->control<Widget>(name); }
    QRect pictureGeometry() const { return control<QLabel>("IM_Picture")->geometry(); }
    QImage shownPicture() const { return control<QLabel>("IM_Picture")->pixmap().toImage(); }

    QTemporaryDir m_files;
    std::unique_ptr<TestClock::Scope> m_clock;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TSettings> m_dialog;
    std::unique_ptr<DialogDriver> m_driver;
};

void tst_SettingsDetailPage::initTestCase()
{
    // The sound module the program finds beside itself; this test program
    // lives elsewhere in the build tree.
    Sound::setModuleFile(QStringLiteral(RESTIQ_SOUND_MODULE_FILE));
}

void tst_SettingsDetailPage::init()
{
    QVERIFY(m_files.isValid());
    // Saturday 2 March 2024, 11:30.
    m_clock = std::make_unique<TestClock::Scope>(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    m_messages = std::make_unique<MessageRecorder>();
    // Each test starts as a new run would, with no picture reported yet.
    PictureStore::instance().clear();
    m_dialog = std::make_unique<TSettings>();
    m_driver = std::make_unique<DialogDriver>(*m_dialog);
    FileDialog::clearNextFileNames();
    QVERIFY(m_driver->show());
    m_messages->clear();
}

void tst_SettingsDetailPage::cleanup()
{
    m_driver.reset();
    m_dialog.reset();
    m_messages.reset();
    m_clock.reset();
    FileDialog::clearNextFileNames();
}

QString tst_SettingsDetailPage::writePicture(const QString &name, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString path = m_files.filePath(name);
    if (!image.save(path, "BMP"))
        qFatal("Cannot write the picture %s", qPrintable(path));
    return path;
}

TAlarmSetting *tst_SettingsDetailPage::editNewAlarm(const QString &pictureFile, const QString &soundFile)
{
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->LoadPicture(pictureFile);
    alarm->SoundFile = soundFile;
    alarm->PlaySound = !soundFile.isEmpty();
    TAlarmSetting *record = alarm.get();
    const int row = m_dialog->addAlarm(std::move(alarm), false);
    m_driver->clickRow(row);
    m_driver->click("BT_Edit");
    return record;
}

void tst_SettingsDetailPage::editLoadsEveryFieldOfTheAlarm()
{
    // The editor page is made at the first Edit, with Save, Revert and
    // Cancel greyed; loading the alarm is what enables them below.
    m_driver->clickRow(0);
    m_driver->click("BT_Edit");
    QVERIFY(m_driver->onDetailPage());

    QCOMPARE(control<QTimeEdit>("ED_TimeStart")->time(), QTime(8, 0));
    QCOMPARE(control<QTimeEdit>("ED_TimeEnd")->time(), QTime(17, 0));
    QCOMPARE(control<QSpinBox>("ED_Interval")->value(), 15);
    QVERIFY(control<QCheckBox>("CB_Repeating")->isChecked());
    const bool weekdays[] = {false, true, true, true, true, true, false};
    for (int day = 0; day < 7; ++day)
        QCOMPARE(control<QCheckBox>(WeekdayBoxes[day])->isChecked(), weekdays[day]);
    QCOMPARE(control<QSpinBox>("ED_Dismiss")->value(), 1);  // 0 brought into range
    QVERIFY(!control<QCheckBox>("CB_Dismiss")->isChecked());
    QCOMPARE(control<QLineEdit>("ED_Message")->text(), QStringLiteral("Time to stretch"));
    QVERIFY(!control<QCheckBox>("CB_Dialog")->isChecked());
    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), QStringLiteral("Alarm.bmp"));
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), QString());
    QVERIFY(!control<QCheckBox>("CB_Sound")->isChecked());

    // The first Edit of a run always counts as a change.
    QVERIFY(m_driver->isEnabled("BT_Save"));
    QVERIFY(m_driver->isEnabled("BT_Revert"));
    QVERIFY(m_driver->isEnabled("BT_Cancel"));
    QVERIFY(m_driver->isEnabled("ED_Interval"));
    QVERIFY(m_driver->isEnabled("ED_TimeEnd"));
    QCOMPARE(control<QWidget>("ED_Interval")->toolTip(), QStringLiteral("Minutes between alarms"));
}

void tst_SettingsDetailPage::saveWritesTheAlarmChecksItAndKeepsItsPlace()
{
    // Add puts the new alarm ("At 12:00am ...") first, unchecked.
    m_driver->click("BT_Add");
    QVERIFY(m_driver->onDetailPage());
    TAlarmSetting *alarm = m_dialog->alarmAt(0);

    auto *start = control<QTimeEdit>("ED_TimeStart");
    start->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 9; ++i)
        QTest::keyClick(start, Qt::Key_Up);
    m_driver->click("CB_Repeating");
    m_driver->retype(control<QSpinBox>("ED_Interval"), QStringLiteral("45"));
    auto *end = control<QTimeEdit>("ED_TimeEnd");
    end->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 17; ++i)
        QTest::keyClick(end, Qt::Key_Up);
    m_driver->click("CB_Monday");
    m_driver->click("CB_Saturday");
    m_driver->retype(control<QLineEdit>("ED_Message"), QStringLiteral("Stand \"up\""));
    m_driver->click("CB_Dialog");
    m_driver->click("CB_Dismiss");
    m_driver->retype(control<QSpinBox>("ED_Dismiss"), QStringLiteral("30"));
    const QString sound = ShippedSound;
    m_driver->retype(control<QLineEdit>("ED_Sound"), sound);
    m_driver->click("CB_Sound");
    m_driver->click("BT_Save");

    QVERIFY(m_driver->onListPage());
    QCOMPARE(alarm->StartTime, 9 * DateTime::OneHour);
    QCOMPARE(alarm->EndTime, 17 * DateTime::OneHour);
    QCOMPARE(alarm->Interval, 45);
    QVERIFY(alarm->Repeating);
    QCOMPARE(alarm->Days, quint8(AlarmDays::Tuesday | AlarmDays::Wednesday | AlarmDays::Thursday
                                 | AlarmDays::Friday | AlarmDays::Saturday));
    QCOMPARE(alarm->Message, QStringLiteral("Stand \"up\""));
    QVERIFY(alarm->ShowDialog);
    QVERIFY(alarm->AutoDismiss);
    QCOMPARE(alarm->DismissSeconds, 30);
    QCOMPARE(alarm->SoundFile, sound);
    QVERIFY(alarm->PlaySound);
    QCOMPARE(alarm->PictureFile, QString());
    // Reset afresh: one interval from Saturday 11:30, inside the window.
    QCOMPARE(DateTime::toQDateTime(alarm->NextDue), QDateTime(QDate(2024, 3, 2), QTime(12, 15)));

    // Its new text sorts after the default alarm's, but the item stays put,
    // selected, and saving checked it.
    const QString text = QStringLiteral(
        "From 9:00am to 5:00pm on TWTFS, \"Stand \"up\"\" every 45 minutes");
    QCOMPARE(m_driver->itemTexts().at(0), text);
    QCOMPARE(m_driver->selectedRow(), 0);
    QVERIFY(m_dialog->isAlarmChecked(0));
    QCOMPARE(m_dialog->alarmAt(0), alarm);
    QVERIFY(!m_driver->isEnabled("BT_Save"));
    QVERIFY(!m_driver->isEnabled("BT_Revert"));
    QVERIFY(m_driver->isEnabled("BT_Cancel"));
    QCOMPARE(m_dialog->nextAlarm(), alarm);
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_SettingsDetailPage::saveWithoutSelectionOnlyChoosesTheNextAlarm()
{
    QCOMPARE(m_dialog->nextAlarm(), nullptr);
    const QString text = m_driver->itemTexts().at(0);
    m_dialog->BT_SaveClick();
    QCOMPARE(m_dialog->nextAlarm(), m_dialog->alarmAt(0));
    QCOMPARE(m_driver->itemTexts().at(0), text);
    QVERIFY(m_driver->onListPage());
}

void tst_SettingsDetailPage::revertRestoresTheStoredValues()
{
    m_driver->clickRow(0);
    m_driver->click("BT_Edit");
    TAlarmSetting *alarm = m_dialog->alarmAt(0);
    const TDateTime due = alarm->NextDue;
    m_driver->retype(control<QLineEdit>("ED_Message"), QStringLiteral("Changed"));
    m_driver->click("CB_Repeating");
    m_driver->click("CB_Sunday");

    m_driver->click("BT_Revert");
    QVERIFY(m_driver->onListPage());
    QCOMPARE(alarm->Message, QStringLiteral("Time to stretch"));
    QVERIFY(alarm->Repeating);
    QCOMPARE(alarm->Days, AlarmDays::MondayToFriday);
    QCOMPARE(alarm->NextDue, due);
    QVERIFY(!m_driver->isEnabled("BT_Save"));
    QVERIFY(!m_driver->isEnabled("BT_Revert"));
    QVERIFY(m_driver->isEnabled("BT_Cancel"));

    // The controls already hold the stored values: Edit changes nothing.
    m_driver->click("BT_Edit");
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(control<QLineEdit>("ED_Message")->text(), QStringLiteral("Time to stretch"));
    QVERIFY(control<QCheckBox>("CB_Repeating")->isChecked());
    QVERIFY(!control<QCheckBox>("CB_Sunday")->isChecked());
    QVERIFY(!m_driver->isEnabled("BT_Save"));
    QVERIFY(!m_driver->isEnabled("BT_Revert"));
    QVERIFY(m_driver->isEnabled("BT_Cancel"));

    // Cancel is Revert by another name.
    m_driver->retype(control<QLineEdit>("ED_Message"), QStringLiteral("Changed again"));
    QVERIFY(m_driver->isEnabled("BT_Save"));
    m_driver->click("BT_Cancel");
    QVERIFY(m_driver->onListPage());
    QCOMPARE(alarm->Message, QStringLiteral("Time to stretch"));
    QVERIFY(!m_driver->isEnabled("BT_Save"));
}

void tst_SettingsDetailPage::enablingRulesFollowRealStateChanges()
{
    // The editor starts with the repeat fields greyed, while the dismiss
    // time is not, although Auto Dismiss is clear; a new alarm leaves both
    // check boxes clear: no state changes, no rule.
    editNewAlarm();
    QVERIFY(!m_driver->isEnabled("ED_Interval"));
    QVERIFY(!m_driver->isEnabled("ED_TimeEnd"));
    QVERIFY(m_driver->isEnabled("ED_Dismiss"));

    m_driver->click("CB_Repeating");
    QVERIFY(m_driver->isEnabled("ED_Interval"));
    QVERIFY(m_driver->isEnabled("ED_TimeEnd"));
    m_driver->click("CB_Repeating");
    QVERIFY(!m_driver->isEnabled("ED_Interval"));
    QVERIFY(!m_driver->isEnabled("ED_TimeEnd"));

    m_driver->click("CB_Dismiss");
    QVERIFY(m_driver->isEnabled("ED_Dismiss"));
    m_driver->click("CB_Dismiss");
    QVERIFY(!m_driver->isEnabled("ED_Dismiss"));

    // Loading a repeating alarm runs the rule through the state change.
    m_driver->click("BT_Cancel");
    const int defaultRow = m_driver->itemTexts().indexOf(
        QRegularExpression(QStringLiteral("^From 8:00am.*")));
    m_driver->clickRow(defaultRow);
    m_driver->click("BT_Edit");
    QVERIFY(m_driver->isEnabled("ED_Interval"));
    QVERIFY(m_driver->isEnabled("ED_TimeEnd"));
}

void tst_SettingsDetailPage::timePickersRaiseChangesOnlyForTheUser()
{
    // Two alarms that differ only in their start time.
    TAlarmSetting *first = editNewAlarm();
    m_driver->click("BT_Cancel");
    auto second = std::make_unique<TAlarmSetting>();
    second->SetStartTime(10 * DateTime::OneHour + 20 * DateTime::OneMinute);
    TAlarmSetting *secondRecord = second.get();
    m_dialog->addAlarm(std::move(second), false);
    QVERIFY(!m_driver->isEnabled("BT_Save"));

    m_driver->clickRow(m_driver->itemTexts().indexOf(QRegularExpression(QStringLiteral("^At 10:20am.*"))));
    m_driver->click("BT_Edit");
    QCOMPARE(control<QTimeEdit>("ED_TimeStart")->time(), QTime(10, 20));
    QVERIFY(!m_driver->isEnabled("BT_Save"));

    auto *start = control<QTimeEdit>("ED_TimeStart");
    start->setFocus(Qt::TabFocusReason);
    QTest::keyClick(start, Qt::Key_Up);
    QVERIFY(m_driver->isEnabled("BT_Save"));
    m_driver->click("BT_Save");
    QCOMPARE(secondRecord->StartTime, 11 * DateTime::OneHour + 20 * DateTime::OneMinute);
    QCOMPARE(first->StartTime, 0.0);
}

void tst_SettingsDetailPage::previewFitsThePictureIntoItsFrame_data()
{
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QRect>("shown");
    QTest::newRow("wide") << QSize(400, 100) << QRect(1, 50, 202, 51);
    QTest::newRow("tall") << QSize(100, 400) << QRect(83, 1, 38, 150);
    QTest::newRow("square") << QSize(100, 100) << QRect(26, 1, 152, 150);
    QTest::newRow("tiny wide") << QSize(3, 2) << QRect(1, 8, 202, 136);
    QTest::newRow("frame shaped") << QSize(204, 152) << QRect(1, 0, 202, 152);
}

void tst_SettingsDetailPage::previewFitsThePictureIntoItsFrame()
{
    QFETCH(QSize, picture);
    QFETCH(QRect, shown);
    const QString path = writePicture(QStringLiteral("picture.bmp"), picture.width(), picture.height());

    editNewAlarm();
    m_driver->click("BT_Cancel");
    m_driver->click("BT_Edit");
    QVERIFY(!m_driver->isEnabled("BT_Save"));
    FileDialog::setNextFileName(path);
    m_driver->click("SB_ChoosePicture");

    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), path);
    QCOMPARE(control<QWidget>("PA_Image")->size(), QSize(204, 152));
    QCOMPARE(pictureGeometry(), shown);
    QCOMPARE(control<QLabel>("IM_Picture")->pixmap().size(), picture);
    QVERIFY(m_driver->isEnabled("BT_Save"));
    QVERIFY(m_messages->texts().isEmpty());
}

// An alarm whose picture is missing shows an empty preview, never the
// picture of the alarm edited before it.
void tst_SettingsDetailPage::previewShowsOnlyTheAlarmsOwnPicture()
{
    const QString wide = writePicture(QStringLiteral("wide.bmp"), 400, 100);
    const QString tall = writePicture(QStringLiteral("tall.bmp"), 100, 400);
    const QString gone = m_files.filePath(QStringLiteral("gone.bmp"));
    editNewAlarm(wide);
    QCOMPARE(pictureGeometry(), QRect(1, 50, 202, 51));
    QCOMPARE(shownPicture().size(), QSize(400, 100));
    m_driver->click("BT_Cancel");

    editNewAlarm();
    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), QString());
    QVERIFY(shownPicture().isNull());
    m_driver->click("BT_Cancel");

    editNewAlarm(wide);
    m_driver->click("BT_Cancel");
    m_messages->clear();
    editNewAlarm(gone);
    QVERIFY(shownPicture().isNull());

    // Typing a path does not refresh the preview; Choose does, and a
    // cancelled Choose changes nothing.
    m_driver->retype(control<QPlainTextEdit>("ED_Picture"), tall);
    QVERIFY(shownPicture().isNull());
    FileDialog::setNextFileName(QString());
    m_driver->click("SB_ChoosePicture");
    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), tall);
    QVERIFY(shownPicture().isNull());
    FileDialog::setNextFileName(tall);
    m_driver->click("SB_ChoosePicture");
    QCOMPARE(pictureGeometry(), QRect(83, 1, 38, 150));
    QCOMPARE(shownPicture().size(), QSize(100, 400));
    // The missing picture was told of once, when the alarm named it.
    QCOMPARE(m_messages->texts(), QStringList{QStringLiteral("I had problems loading the picture ") + gone});
}

// Add gives the new alarm no picture, and the editor shows none rather than
// the picture of the alarm edited before, nor the default picture, even
// where that is at hand; saved, it stays without one.
void tst_SettingsDetailPage::aNewAlarmHasNoPicture()
{
    // The default picture is looked for in the current folder first.
    const QString previousFolder = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_files.path()));
    const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });
    writePicture(DefaultPictureName(), 30, 60);
    PictureStore::instance().clear();

    editNewAlarm(writePicture(QStringLiteral("wide.bmp"), 400, 100));
    QCOMPARE(shownPicture().size(), QSize(400, 100));
    m_driver->click("BT_Cancel");

    m_driver->click("BT_Add");
    QVERIFY(m_driver->onDetailPage());
    TAlarmSetting *alarm = m_dialog->alarmAt(m_driver->selectedRow());
    QCOMPARE(alarm->PictureFile, QString());
    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), QString());
    QVERIFY(shownPicture().isNull());

    m_driver->click("CB_Dialog");
    m_driver->click("BT_Save");
    QVERIFY(m_driver->onListPage());
    QCOMPARE(alarm->PictureFile, QString());
    QVERIFY(alarm->picture().isNull());
    QVERIFY(m_messages->texts().isEmpty());
}

void tst_SettingsDetailPage::unreadablePictureIsNamedOnceAndNotPreviewed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("not a picture") << QByteArray("This is a letter, not a picture.\n");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("zero width") << bitmapHeader(0, 10);
    QTest::newRow("zero height") << bitmapHeader(10, 0);
}

// A file that exists but gives no picture is named in an error box once in
// a run, whether the editor meets it first or an alarm does, and not again
// on every Edit, Revert, Cancel or Choose; Edit still loads every other
// control, and the preview stays empty.
void tst_SettingsDetailPage::unreadablePictureIsNamedOnceAndNotPreviewed()
{
    QFETCH(QByteArray, content);
    const QString good = writePicture(QStringLiteral("good.bmp"), 100, 400);
    const QString bad = m_files.filePath(QStringLiteral("bad.bmp"));
    QFile file(bad);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    const QStringList reported{QStringLiteral("I had problems loading the picture ") + bad};

    editNewAlarm(good);
    m_driver->click("BT_Cancel");
    QVERIFY(m_messages->texts().isEmpty());

    // First met by the editor, through Choose.
    m_driver->click("BT_Edit");
    FileDialog::setNextFileName(bad);
    m_driver->click("SB_ChoosePicture");
    QCOMPARE(m_messages->texts(), reported);
    QCOMPARE(m_messages->messages().at(0).kind, MessageBox::Kind::Error);
    QVERIFY(shownPicture().isNull());
    m_driver->click("BT_Cancel");

    // Then by alarms that name it, and by every way the editor shows them.
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->LoadPicture(bad);
    alarm->SoundFile = QStringLiteral("/sounds/after-the-picture.wav");
    alarm->PlaySound = true;
    const int row = m_dialog->addAlarm(std::move(alarm), false);
    m_driver->clickRow(row);
    for (const char *button : {"BT_Edit", "BT_Revert", "BT_Edit", "BT_Cancel", "BT_Edit"}) {
        if (m_driver->isEnabled(button))
            m_driver->click(button);
        else
            QVERIFY2(qstrcmp(button, "BT_Revert") == 0, button);
    }
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(control<QPlainTextEdit>("ED_Picture")->toPlainText(), bad);
    QVERIFY(shownPicture().isNull());
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), QStringLiteral("/sounds/after-the-picture.wav"));
    QVERIFY(control<QCheckBox>("CB_Sound")->isChecked());
    FileDialog::setNextFileName(bad);
    m_driver->click("SB_ChoosePicture");
    m_driver->click("BT_Save");
    QCOMPARE(m_messages->texts(), reported);
}

void tst_SettingsDetailPage::chooseSoundFillsThePathUnlessCancelled()
{
    editNewAlarm(QString(), QStringLiteral("/old.wav"));
    m_driver->click("BT_Cancel");
    m_driver->click("BT_Edit");
    QVERIFY(!m_driver->isEnabled("BT_Save"));

    const int asked = FileDialog::requestCount();
    FileDialog::setNextFileName(QString());
    m_driver->click("SB_ChooseSound");
    QCOMPARE(FileDialog::requestCount(), asked + 1);
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), QStringLiteral("/old.wav"));
    QVERIFY(!m_driver->isEnabled("BT_Save"));

    const QString chosen = m_files.filePath(QStringLiteral("chime.wav"));
    FileDialog::setNextFileName(chosen);
    m_driver->click("SB_ChooseSound");
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), chosen);
    QVERIFY(m_driver->isEnabled("BT_Save"));

    // Play with a file that does not exist does nothing, and fails nothing.
    m_driver->click("BT_PlaySound");
    QVERIFY(m_messages->texts().isEmpty());
}

namespace {

QString focusName()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QString();
}

void press(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}

} // namespace

// Tab goes through each page from top to bottom, skipping greyed fields, and
// every page change puts the keyboard where the work goes on.
void tst_SettingsDetailPage::keyboardAloneAddsAndSavesAnAlarm()
{
    QCOMPARE(focusName(), QStringLiteral("AlarmList"));
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("BT_Add"));
    press(Qt::Key_Space);
    QVERIFY(m_driver->onDetailPage());
    QCOMPARE(focusName(), QStringLiteral("ED_TimeStart"));
    TAlarmSetting *alarm = m_dialog->alarmAt(m_driver->selectedRow());

    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12"));
    press(Qt::Key_Tab);
    QCOMPARE(control<QTimeEdit>("ED_TimeStart")->time(), QTime(12, 0));
    QCOMPARE(focusName(), QStringLiteral("CB_Repeating"));
    for (const char *next : { "CB_Monday", "CB_Tuesday", "CB_Wednesday", "CB_Thursday",
                             "CB_Friday", "CB_Saturday", "CB_Sunday", "CB_Dialog"}) {
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QLatin1String(next));
    }
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("ED_Message"));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Stretch now"));
    for (const char *next : {"CB_Dismiss", "ED_Dismiss", "ED_Picture", "SB_ChoosePicture", "CB_Sound"}) {
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QLatin1String(next));
    }
    press(Qt::Key_Space);
    press(Qt::Key_Tab);
    QCOMPARE(focusName(), QStringLiteral("ED_Sound"));
    const QString sound = ShippedSound;
    QTest::keyClicks(QApplication::focusWidget(), sound);
    for (const char *next : {"SB_ChooseSound", "BT_PlaySound", "BT_Save"}) {
        press(Qt::Key_Tab);
        QCOMPARE(focusName(), QLatin1String(next));
    }
    press(Qt::Key_Space);

    QVERIFY(m_driver->onListPage());
    QCOMPARE(focusName(), QStringLiteral("AlarmList"));
    QCOMPARE(alarm->StartTime, 12 * DateTime::OneHour);
    QVERIFY(alarm->ShowDialog);
    QCOMPARE(alarm->Message, QStringLiteral("Stretch now"));
    QVERIFY(alarm->PlaySound);
    QCOMPARE(alarm->SoundFile, sound);
    QVERIFY(m_dialog->isAlarmChecked(m_driver->selectedRow()));
    QCOMPARE(DateTime::toQDateTime(alarm->NextDue), QDateTime(QDate(2024, 3, 4), QTime(12, 0)));

    press(Qt::Key_Escape);
    QVERIFY(!m_dialog->isVisible());
}

void tst_SettingsDetailPage::spinFieldsBringTypedValuesIntoRange_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");
    QTest::newRow("interval 0") << QByteArray("ED_Interval") << QStringLiteral("0") << 1;
    QTest::newRow("interval 700") << QByteArray("ED_Interval") << QStringLiteral("700") << 600;
    QTest::newRow("interval 600") << QByteArray("ED_Interval") << QStringLiteral("600") << 600;
    QTest::newRow("interval empty") << QByteArray("ED_Interval") << QString() << 1;
    QTest::newRow("interval sign") << QByteArray("ED_Interval") << QStringLiteral("-") << 1;
    QTest::newRow("interval negative") << QByteArray("ED_Interval") << QStringLiteral("-5") << 1;
    QTest::newRow("dismiss 0") << QByteArray("ED_Dismiss") << QStringLiteral("0") << 1;
    QTest::newRow("dismiss 2000") << QByteArray("ED_Dismiss") << QStringLiteral("2000") << 999;
    QTest::newRow("dismiss 999") << QByteArray("ED_Dismiss") << QStringLiteral("999") << 999;
}

void tst_SettingsDetailPage::spinFieldsBringTypedValuesIntoRange()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, typed);
    QFETCH(int, value);

    TAlarmSetting *alarm = editNewAlarm();
    m_driver->click("CB_Repeating");
    m_driver->click("CB_Dismiss");
    auto *spin = control<QSpinBox>(field.constData());
    m_driver->retype(spin, typed);
    QCOMPARE(spin->text(), typed);
    QVERIFY(m_driver->isEnabled("BT_Save"));

    // Letters are refused as they are typed.
    QTest::keyClicks(spin, QStringLiteral("x"));
    QCOMPARE(spin->text(), typed);

    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(!spin->hasFocus());
    QCOMPARE(spin->value(), value);
    QCOMPARE(spin->text(), QString::number(value));

    m_driver->click("BT_Save");
    QCOMPARE(field == "ED_Interval" ? alarm->Interval : alarm->DismissSeconds, value);
}

// The settings file keeps 1,023 characters of a value; the field takes no
// more, so what the user sees after Save is what the next start shows.
void tst_SettingsDetailPage::messageTakesNoMoreThanTheFileKeeps()
{
    TAlarmSetting *alarm = editNewAlarm();
    auto *message = control<QLineEdit>("ED_Message");
    const QString longest = QStringLiteral("  ") + QString(1019, QLatin1Char('x')) + QStringLiteral("yz");
    QCOMPARE(longest.size(), 1023);
    message->setFocus();
    message->selectAll();
    QTest::keyClicks(message, longest + QStringLiteral("cut"));
    QCOMPARE(message->text(), longest);

    m_driver->click("BT_Save");
    QCOMPARE(alarm->Message, longest);
}

void tst_SettingsDetailPage::choosersOfferEveryKindTheProgramReads_data()
{
    QTest::addColumn<QByteArray>("button");
    // What the program reads, as its decoders list it.
    QTest::addColumn<QStringList>("suffixes");
    QTest::addColumn<QString>("oneKind");

    QStringList pictureSuffixes;
    const QList<QByteArray> imageFormats = QImageReader::supportedImageFormats();
    for (const QByteArray &format : imageFormats)
        pictureSuffixes << QString::fromLatin1(format);
    QTest::newRow("picture") << QByteArray("SB_ChoosePicture") << pictureSuffixes
                             << QStringLiteral("Bitmap Files (*.bmp)");

    // libsndfile's own list, less its header-less raw samples, which no file
    // dialog can tell from any other file; and the usual other names of Ogg
    // and MPEG files.
    QStringList soundSuffixes = {QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("mp3")};
    int majorCount = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &majorCount, sizeof majorCount);
    for (int index = 0; index < majorCount; ++index) {
        SF_FORMAT_INFO info = {};
        info.format = index;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info);
        if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
            soundSuffixes << QString::fromLatin1(info.extension);
    }
    QVERIFY(soundSuffixes.contains(QStringLiteral("flac")));
    QTest::newRow("sound") << QByteArray("SB_ChooseSound") << soundSuffixes << QStringLiteral("Wave Files (*.wav)");
}

// Each chooser opens on every kind of file the program reads, and also
// offers the kind it always offered and every file.
void tst_SettingsDetailPage::choosersOfferEveryKindTheProgramReads()
{
    QFETCH(QByteArray, button);
    QFETCH(QStringList, suffixes);
    QFETCH(QString, oneKind);

    editNewAlarm();
    FileDialog::setNextFileName(QString());
    m_driver->click(button.constData());
    const QStringList offered = FileDialog::lastFilter().split(QStringLiteral(";;"));
    QVERIFY2(offered.size() >= 3, qPrintable(offered.join(QStringLiteral(" | "))));
    const QRegularExpression patternList(QStringLiteral("^[^(]+ \\(([^)]*)\\)$"));
    const QRegularExpressionMatch first = patternList.match(offered.constFirst());
    QVERIFY2(first.hasMatch(), qPrintable(offered.constFirst()));
    const QStringList patterns = first.captured(1).split(QLatin1Char(' '));
    for (const QString &suffix : suffixes) {
        QVERIFY2(patterns.contains(QStringLiteral("*.") + suffix.toLower()),
                 qPrintable(suffix + QStringLiteral(" missing from ") + offered.constFirst()));
    }
    QVERIFY(offered.contains(oneKind));
    QCOMPARE(offered.constLast(), QStringLiteral("All files (*)"));
}

// With no sound chosen, the sound chooser opens among the sounds that ship
// with the program; one of them is stored by its bare name, which finds it
// wherever the program is installed, while any other file keeps its path.
void tst_SettingsDetailPage::soundChooserOffersTheShippedSoundsFirst()
{
    QTemporaryDir desktopData;  // as $XDG_DATA_DIRS: an installed program's data
    QVERIFY(desktopData.isValid());
    const QString shippedFolder = desktopData.filePath(QStringLiteral("restiq-alarm"));
    QVERIFY(QDir().mkpath(shippedFolder));
    for (const QString &name : DataFiles::soundNames())
        QVERIFY(QFile::copy(QStringLiteral(RESTIQ_DATA_SOURCE_DIR "/sounds/") + name, shippedFolder + QLatin1Char('/') + name));
    const QByteArray previousDataDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_DIRS", QFile::encodeName(desktopData.path()));
    const auto restoreDataDirs = qScopeGuard([&] { qputenv("XDG_DATA_DIRS", previousDataDirs); });

    editNewAlarm();
    const QString shippedBell = shippedFolder + QStringLiteral("/Bell.wav");
    FileDialog::setNextFileName(shippedBell);
    m_driver->click("SB_ChooseSound");
    QCOMPARE(FileDialog::lastFolder(), shippedFolder);
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), QStringLiteral("Bell.wav"));

    // A copy of a shipped sound elsewhere is the user's own file.
    const QString ownCopy = m_files.filePath(QStringLiteral("Chime.wav"));
    QVERIFY(QFile::copy(shippedFolder + QStringLiteral("/Chime.wav"), ownCopy));
    FileDialog::setNextFileName(ownCopy);
    m_driver->click("SB_ChooseSound");
    // Opened where the chosen sound is.
    QCOMPARE(FileDialog::lastFolder(), shippedFolder);
    QCOMPARE(control<QLineEdit>("ED_Sound")->text(), ownCopy);

    m_driver->click("CB_Sound");
    m_driver->click("CB_Dialog");
    FileDialog::setNextFileName(shippedBell);
    m_driver->click("SB_ChooseSound");
    m_driver->click("BT_Save");
    QVERIFY(m_driver->onListPage());
    TAlarmSetting *alarm = m_dialog->alarmAt(m_driver->selectedRow());
    QCOMPARE(alarm->SoundFile, QStringLiteral("Bell.wav"));
}

void tst_SettingsDetailPage::saveSaysWhatWillHappen_data()
{
    QTest::addColumn<bool>("popup");
    QTest::addColumn<bool>("audible");
    // Sound and picture files: "good", "missing", "garbage" or none.
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<bool>("repeating");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QStringList>("lines");

    const QTime eight(8, 0);
    const QTime five(17, 0);
    const QString neither = QStringLiteral("This alarm will neither show nor sound");
    QTest::newRow("pop-up") << true << false << "" << "" << false << eight << eight << QStringList();
    QTest::newRow("sound") << false << true << "good" << "" << false << eight << eight << QStringList();
    QTest::newRow("pop-up with picture and sound") << true << true << "good" << "good" << true << eight << five
                                                   << QStringList();
    QTest::newRow("neither pop-up nor sound") << false << false << "good" << "" << false << eight << eight
                                              << QStringList{neither};
    QTest::newRow("sound, no file named") << true << true << "" << "" << false << eight << eight
                                          << QStringList{QStringLiteral("The sound file cannot be played: no file is named")};
    QTest::newRow("sound missing") << true << true << "missing" << "" << false << eight << eight
                                   << QStringList{QStringLiteral("The sound file cannot be played: no such file or directory")};
    QTest::newRow("sound not a sound") << true << true << "garbage" << "" << false << eight << eight
                                       << QStringList{QStringLiteral("The sound file cannot be played: format not recognised")};
    QTest::newRow("only a sound, and it cannot play") << false << true << "garbage" << "" << false << eight << eight
        << QStringList{neither, QStringLiteral("The sound file cannot be played: format not recognised")};
    QTest::newRow("sound off: its file is not used") << true << false << "missing" << "" << false << eight << eight
                                                     << QStringList();
    QTest::newRow("picture missing") << true << false << "" << "missing" << false << eight << eight
        << QStringList{QStringLiteral("The picture file cannot be shown: there is no such file")};
    QTest::newRow("picture not a picture") << true << false << "" << "garbage" << false << eight << eight
        << QStringList{QStringLiteral("The picture file cannot be shown: it holds no picture the program can read")};
    QTest::newRow("no pop-up: its picture is not used") << false << true << "good" << "garbage" << false << eight
                                                        << eight << QStringList();
    // The schedule runs a window whose end comes before its start across
    // midnight: the alarm repeats through the night.
    QTest::newRow("ends before it starts") << true << false << "" << "" << true << QTime(22, 0) << QTime(6, 0)
        << QStringList{QStringLiteral("Ends before it starts: it repeats from 10:00pm through midnight until 6:00am the next morning")};
    QTest::newRow("ends as it starts") << true << false << "" << "" << true << QTime(9, 30) << QTime(9, 30)
                                       << QStringList{QStringLiteral("Ends when it starts: it fires only at its start")};
    QTest::newRow("not repeating: no end") << true << false << "" << "" << false << QTime(22, 0) << QTime(6, 0)
                                           << QStringList();
}

// Save stores the alarm whatever it holds; where the alarm will not do what
// its fields suggest, the editor stays open on a line that says what will
// happen, and no box is shown.
void tst_SettingsDetailPage::saveSaysWhatWillHappen()
{
    QFETCH(bool, popup);
    QFETCH(bool, audible);
    QFETCH(QString, sound);
    QFETCH(QString, picture);
    QFETCH(bool, repeating);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QStringList, lines);

    const auto fileFor = [this](const QString &kind, const QString &goodFile, const QString &suffix) {
        if (kind == QLatin1String("good"))
            return goodFile;
        if (kind == QLatin1String("missing"))
            return m_files.filePath(QStringLiteral("missing.") + suffix);
        if (kind == QLatin1String("garbage"))
            return TestFiles::writeBytes(m_files.filePath(QStringLiteral("garbage.") + suffix), QByteArray(4096, '\x5a'));
        return QString();
    };
    auto alarm = std::make_unique<TAlarmSetting>();
    alarm->ShowDialog = popup;
    alarm->PlaySound = audible;
    alarm->SoundFile = fileFor(sound, ShippedSound, QStringLiteral("wav"));
    alarm->Repeating = repeating;
    alarm->SetStartTime(DateTime::encodeTimeClamped(start.hour(), start.minute()));
    alarm->SetEndTime(DateTime::encodeTimeClamped(end.hour(), end.minute()));
    alarm->Message = QStringLiteral("Stand up");
    TAlarmSetting *record = alarm.get();
    const int row = m_dialog->addAlarm(std::move(alarm), false);
    m_driver->clickRow(row);
    m_driver->click("BT_Edit");
    // The picture typed in, as the user does: Save is the first to read it.
    const QString pictureFile = fileFor(picture, writePicture(QStringLiteral("good.bmp"), 40, 30), QStringLiteral("bmp"));
    m_driver->retype(control<QPlainTextEdit>("ED_Picture"), pictureFile);
    m_messages->clear();
    m_driver->click("BT_Save");

    // Saved as it stands, and enabled, whatever the line says.
    QVERIFY(m_dialog->isAlarmChecked(row));
    QCOMPARE(record->ShowDialog, popup);
    QCOMPARE(record->PlaySound, audible);
    QCOMPARE(record->PictureFile, pictureFile);
    QVERIFY(!m_driver->isEnabled("BT_Save"));
    QVERIFY2(m_messages->texts().isEmpty(), qPrintable(m_messages->texts().join(QLatin1Char('\n'))));
    auto *line = control<QLabel>("LB_Warning");
    if (lines.isEmpty()) {
        QVERIFY(m_driver->onListPage());
    } else {
        QVERIFY(m_driver->onDetailPage());
        QVERIFY(line->isVisible());
        QCOMPARE(line->text().split(QLatin1Char('\n')), lines);
        // Cancel goes back to the list, the alarm still saved.
        m_driver->click("BT_Cancel");
        QVERIFY(m_driver->onListPage());
        QVERIFY(m_dialog->isAlarmChecked(row));
        QCOMPARE(m_dialog->alarmAt(row), record);
    }
}

QTEST_MAIN(tst_SettingsDetailPage)
#include "tst_settingsdetailpage.moc"
