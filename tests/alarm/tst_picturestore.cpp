// The pictures alarms show: one decoded copy per file shared by every alarm,
// only regular files opened and never in a way that blocks, and each file
// that gives no picture reported once.

#include "alarm/AlarmSetting.h"
#include "alarm/PictureStore.h"
#include "support/PictureReportRecorder.h"
#include "support/TestFiles.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using TestFiles::writeBytes;
using TestFiles::writePicture;

// A Windows bitmap header that claims the given size, with no pixels.
QByteArray bitmapHeader(qint32 width, qint32 height)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << quint8('B') << quint8('M') << quint32(54) << quint32(0) << quint32(54);
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0) << quint32(0)
        << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
    return bytes;
}

} // namespace

class TestPictureStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
        PictureStore::instance().clear();
    }

    void alarmsNamingOneFileShareOnePicture()
    {
        const QString path = writePicture(filePath("shared.bmp"), 40, 30);
        PictureReportRecorder reporter;
        TAlarmSetting first;
        TAlarmSetting second;
        TAlarmSetting third;
        first.LoadPicture(path);
        second.LoadPicture(path);
        // The same file by a relative name is the same picture.
        const QString previousFolder = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_folder->path()));
        third.LoadPicture(QStringLiteral("shared.bmp"));
        QDir::setCurrent(previousFolder);

        QCOMPARE(first.picture().size(), QSize(40, 30));
        QCOMPARE(second.picture().cacheKey(), first.picture().cacheKey());
        QCOMPARE(third.picture().cacheKey(), first.picture().cacheKey());
        QVERIFY(!first.picture().isDetached());

        // So is the same file by another name of its own (a hard link).
        const QString linked = filePath("linked.bmp");
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(linked).constData()) == 0);
        TAlarmSetting fourth;
        fourth.LoadPicture(linked);
        QCOMPARE(fourth.picture().cacheKey(), first.picture().cacheKey());
        QVERIFY(reporter.names.isEmpty());
    }

    // A picture larger than the largest area it is shown in is decoded to fit
    // it, keeping its shape; a smaller one as it is. A small file can hold a
    // picture that would take a gigabyte to decode whole.
    void largePicturesAreDecodedToFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("decoded");
        const QSize largest(400, 300);
        QTest::newRow("smaller") << "small.png" << QSize(320, 200) << QSize(320, 200);
        QTest::newRow("exactly the largest") << "same.png" << largest << largest;
        QTest::newRow("too wide") << "wide.png" << QSize(1600, 200) << QSize(400, 50);
        QTest::newRow("too tall") << "tall.png" << QSize(300, 900) << QSize(100, 300);
        QTest::newRow("a bitmap, both too large") << "big.bmp" << QSize(2000, 1200) << QSize(400, 240);
        QTest::newRow("a long thin line") << "line.png" << QSize(4000, 1) << QSize(400, 1);
    }

    void largePicturesAreDecodedToFit()
    {
        QFETCH(QString, name);
        QFETCH(QSize, stored);
        QFETCH(QSize, decoded);
        PictureStore::instance().setLargestSize(QSize(400, 300));
        QImage picture(stored, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        const QString path = filePath(name.toLatin1().constData());
        QVERIFY(picture.save(path));
        const PictureStore::Result loaded = PictureStore::instance().load(path);
        PictureStore::instance().setLargestSize(QSize());
        QVERIFY(loaded.loaded());
        QCOMPARE(loaded.picture.size(), decoded);
        QCOMPARE(loaded.picture.pixelColor(decoded.width() / 2, decoded.height() / 2), QColor(Qt::darkGreen));
    }

    // Whatever the reason a file gives no picture, it is reported once, by
    // the name the alarms use, however many alarms name it.
    void eachFileThatGivesNoPictureIsReportedOnce()
    {
        const QString bad = writeBytes(filePath("bad.bmp"), "BM this is no picture");
        const QString missing = filePath("missing.bmp");
        PictureReportRecorder reporter;

        TAlarmSetting alarms[3];
        for (TAlarmSetting &alarm : alarms)
            alarm.LoadPicture(bad);
        QCOMPARE(reporter.names, QStringList{bad});

        // Asked for again, by the editor's preview among others: no new report.
        QCOMPARE(PictureStore::instance().loadExisting(bad).status, PictureStore::Status::Unreadable);
        QCOMPARE(PictureStore::instance().load(bad).status, PictureStore::Status::Unreadable);
        QCOMPARE(reporter.names, QStringList{bad});

        // A missing file is no failure for the preview, but is for an alarm.
        QCOMPARE(PictureStore::instance().loadExisting(missing).status, PictureStore::Status::Missing);
        QCOMPARE(reporter.names, QStringList{bad});
        alarms[0].LoadPicture(missing);
        alarms[1].LoadPicture(missing);
        QCOMPARE(reporter.names, (QStringList{bad, missing}));

        // A new run reports afresh.
        PictureStore::instance().clear();
        alarms[2].LoadPicture(missing);
        QCOMPARE(reporter.names, (QStringList{bad, missing, missing}));
    }

    void whatGivesAPicture_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        const int loaded = int(PictureStore::Status::Loaded);
        const int missing = int(PictureStore::Status::Missing);
        const int unreadable = int(PictureStore::Status::Unreadable);
        QTest::newRow("a bitmap") << "bitmap" << loaded;
        QTest::newRow("a symbolic link to a bitmap") << "link to bitmap" << loaded;
        // The suffix chooses the decoder tried first; the contents decide.
        QTest::newRow("a PNG named .png") << "png as .png" << loaded;
        QTest::newRow("a PNG named .bmp") << "png as .bmp" << loaded;
        QTest::newRow("a bitmap named .JPG") << "bitmap as .JPG" << loaded;
        QTest::newRow("a letter named .png") << "text as .png" << unreadable;
        QTest::newRow("no file") << "missing" << missing;
        QTest::newRow("a folder on the way") << "under a file" << missing;
        QTest::newRow("an empty file") << "empty" << unreadable;
        QTest::newRow("a letter") << "text" << unreadable;
        QTest::newRow("a bitmap of no width") << "zero width" << unreadable;
        QTest::newRow("a bitmap of no height") << "zero height" << unreadable;
        QTest::newRow("a folder") << "folder" << unreadable;
        QTest::newRow("a pipe nobody writes to") << "fifo" << unreadable;
        QTest::newRow("a symbolic link to a pipe") << "link to fifo" << unreadable;
        QTest::newRow("an endless device") << "link to /dev/zero" << unreadable;
        QTest::newRow("a device read directly") << "/dev/null" << unreadable;
    }

    // Nothing but a regular file is opened, so a pipe or a device named as
    // a picture can never hold up the program.
    void whatGivesAPicture()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        const QString path = filePath("picture");
        const QString other = filePath("other");
        QString name = path;
        if (kind == QLatin1String("bitmap")) {
            writePicture(path, 3, 2);
        } else if (kind == QLatin1String("link to bitmap")) {
            writePicture(other, 3, 2);
            QVERIFY(QFile::link(other, path));
        } else if (kind.startsWith(QLatin1String("png as ")) || kind.startsWith(QLatin1String("bitmap as "))) {
            name = path + kind.mid(kind.lastIndexOf(QLatin1Char(' ')) + 1);
            QImage picture(3, 2, QImage::Format_RGB32);
            picture.fill(Qt::red);
            QVERIFY(picture.save(name, kind.startsWith(QLatin1String("png")) ? "PNG" : "BMP"));
        } else if (kind == QLatin1String("text as .png")) {
            name = path + QStringLiteral(".png");
            writeBytes(name, "This is a letter, not a picture.\n");
        } else if (kind == QLatin1String("under a file")) {
            writeBytes(other, "x");
            name = other + QStringLiteral("/picture.bmp");
        } else if (kind == QLatin1String("empty")) {
            writeBytes(path, QByteArray());
        } else if (kind == QLatin1String("text")) {
            writeBytes(path, "This is a letter, not a picture.\n");
        } else if (kind == QLatin1String("zero width")) {
            writeBytes(path, bitmapHeader(0, 10));
        } else if (kind == QLatin1String("zero height")) {
            writeBytes(path, bitmapHeader(10, 0));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("link to fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(other).constData(), 0600), 0);
            QVERIFY(QFile::link(other, path));
        } else if (kind == QLatin1String("link to /dev/zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else if (kind == QLatin1String("/dev/null")) {
            name = kind;
        }

        PictureReportRecorder reporter;
        QElapsedTimer timer;
        timer.start();
        const PictureStore::Result result = PictureStore::instance().load(name);
        QVERIFY2(timer.elapsed() < 5000, "Loading the picture took seconds");
        QCOMPARE(int(result.status), status);
        QCOMPARE(result.loaded(), !result.picture.isNull());
        if (result.loaded())
            QCOMPARE(result.picture.size(), QSize(3, 2));
        QCOMPARE(reporter.names, result.loaded() ? QStringList() : QStringList{name});
    }

    void aFileChangedOnDiskIsReadAgain()
    {
        const QString path = writePicture(filePath("changing.bmp"), 4, 3);
        PictureReportRecorder reporter;
        TAlarmSetting before;
        before.LoadPicture(path);
        QCOMPARE(before.picture().size(), QSize(4, 3));

        writePicture(path, 5, 7, Qt::blue);
        TAlarmSetting after;
        after.LoadPicture(path);
        QCOMPARE(after.picture().size(), QSize(5, 7));
        QCOMPARE(after.picture().pixelColor(0, 0), QColor(Qt::blue));
        // An alarm holding the name keeps the picture it loaded.
        before.LoadPicture(path);
        QCOMPARE(before.picture().size(), QSize(4, 3));

        // A file that was broken and is mended gives its picture.
        writeBytes(path, "broken");
        QVERIFY(!PictureStore::instance().load(path).loaded());
        writePicture(path, 6, 6);
        QCOMPARE(PictureStore::instance().load(path).picture.size(), QSize(6, 6));
        QCOMPARE(reporter.names, QStringList{path});
    }

private:
    QString filePath(const char *name) const { return m_folder->filePath(QLatin1String(name)); }

    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TestPictureStore)
#include "tst_picturestore.moc"
