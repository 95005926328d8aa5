// The alarm editor's Play button: a sound file that is there but cannot be
// played is named in the error box with the reason, while an empty or missing
// path does nothing at all. Runs with no sound server, so nothing here plays.

#include "DialogDriver.h"
#include "support/MessageRecorder.h"
#include "support/TestClock.h"

#include "alarm/AlarmSetting.h"
#include "desktop/Sound.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>

class tst_PlaySoundButton : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void namesTheReasonOfWhatCannotPlay_data();
    void namesTheReasonOfWhatCannotPlay();

private:
    QTemporaryDir m_files;
};

void tst_PlaySoundButton::initTestCase()
{
    // The sound module the program finds beside itself; this test program
    // lives elsewhere in the build tree.
    Sound::setModuleFile(QStringLiteral(RESTIQ_SOUND_MODULE_FILE));
    QVERIFY(m_files.isValid());
    QFile garbage(m_files.filePath(QStringLiteral("garbage.wav")));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    QVERIFY(garbage.write(QByteArray(4096, '\x5a')) == 4096);
    garbage.close();
    QVERIFY(QDir(m_files.path()).mkpath(QStringLiteral("folder.wav")));
    QCOMPARE(::mkfifo(QFile::encodeName(m_files.filePath(QStringLiteral("fifo.wav"))).constData(), 0600), 0);
}

void tst_PlaySoundButton::namesTheReasonOfWhatCannotPlay_data()
{
    QTest::addColumn<QString>("name");
    // Empty when no box may be shown.
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a sound file") << QStringLiteral("garbage.wav") << QStringLiteral("format not recognised");
    QTest::newRow("a FIFO") << QStringLiteral("fifo.wav") << QStringLiteral("not a regular file");
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("not a regular file");
    QTest::newRow("a folder") << QStringLiteral("folder.wav") << QStringLiteral("folder");
    QTest::newRow("missing file") << QStringLiteral("missing.wav") << QString();
    QTest::newRow("empty path") << QString() << QString();
}

void tst_PlaySoundButton::namesTheReasonOfWhatCannotPlay()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);

    TestClock::Scope clock(QDateTime(QDate(2024, 3, 2), QTime(11, 30)));
    MessageRecorder messages;
    TSettings dialog;
    DialogDriver driver(dialog);
    QVERIFY(driver.show());

    auto alarm = std::make_unique<TAlarmSetting>();
    const QString path = name.isEmpty() ? QString() : QDir(m_files.path()).filePath(name);
    alarm->SoundFile = path;
    const int row = dialog.addAlarm(std::move(alarm), false);
    driver.clickRow(row);
    driver.click("BT_Edit");
    QCOMPARE(driver.control<QLineEdit>("ED_Sound")->text(), path);
    messages.clear();

    driver.click("BT_PlaySound");
    if (reason.isEmpty()) {
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('\n'))));
        return;
    }
    QCOMPARE(messages.messages().size(), 1);
    QCOMPARE(messages.messages().constFirst().kind, MessageBox::Kind::Error);
    const QString text = messages.texts().constFirst();
    QVERIFY2(text.startsWith(QStringLiteral("Cannot play the sound %1: ").arg(path)), qPrintable(text));
    QVERIFY2(text.contains(reason), qPrintable(text));
}

QTEST_MAIN(tst_PlaySoundButton)
#include "tst_playsoundbutton.moc"
