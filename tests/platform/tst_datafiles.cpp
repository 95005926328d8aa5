// Files that ship with the program: where they are looked for, how a picture
// or sound name an alarm stores is resolved, and the shipped files themselves.

#include "platform/DataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Missing parent folders are made first, and an old file of that name is emptied by the open. The
// result is true only when all four bytes were taken, so callers can wrap the call in QVERIFY.
bool writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("data") == 4;
}

} // namespace

class TestDataFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void locateLooksInTheDataFolders();
    void locateTakesBareNamesOnly_data();
    void locateTakesBareNamesOnly();
    void resolve_data();
    void resolve();
    void shippedPictureIsATrueColourBitmap();
    void iconComesInEveryThemeSize();

private:
    QTemporaryDir m_work;     // the current folder during the tests
    QTemporaryDir m_xdgData;  // a desktop data folder ($XDG_DATA_DIRS)
    QString m_besideBinary;   // a data file beside the test binary
    QString m_relocated;      // one in ../share/restiq-alarm of the binary
    // Taken before init() first changes the current folder, and restored in cleanupTestCase().
    QString m_originalFolder;
};

void TestDataFiles::initTestCase()
{
    QVERIFY(m_work.isValid() && m_xdgData.isValid());
    m_originalFolder = QDir::currentPath();
    const QString binary = QCoreApplication::applicationDirPath();
    m_besideBinary = binary + QStringLiteral("/tst_datafiles-beside.bmp");
    // Results of locate() are compared as plain text, so the ".." has to go: /b/tests/../share/x
    // becomes /b/share/x.
    m_relocated = QDir::cleanPath(binary + QStringLiteral("/../share/restiq-alarm/tst_datafiles-relocated.bmp"));
    QVERIFY(writeFile(m_besideBinary));
    QVERIFY(writeFile(m_relocated));
    QVERIFY(writeFile(m_xdgData.filePath(QStringLiteral("restiq-alarm/tst_datafiles-xdg.bmp"))));
    // This replaces the variable for the whole process, so m_xdgData is the one folder it names
    // from here on.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_xdgData.path()));
}

void TestDataFiles::cleanupTestCase()
{
    // The current folder is still m_work, which is deleted together with this object, so the
    // process steps out of it first.
    QDir::setCurrent(m_originalFolder);
    QFile::remove(m_besideBinary);
    QFile::remove(m_relocated);
    // rmpath() goes upwards and stops at the first folder that is not empty, so a share folder
    // that holds anything else stays.
    QDir().rmpath(QFileInfo(m_relocated).absolutePath());
}

void TestDataFiles::init()
{
    QVERIFY(QDir::setCurrent(m_work.path()));
}

void TestDataFiles::locateLooksInTheDataFolders()
{
    QCOMPARE(DataFiles::locate(QStringLiteral("tst_datafiles-beside.bmp")), m_besideBinary);
    QCOMPARE(DataFiles::locate(QStringLiteral("tst_datafiles-relocated.bmp")), m_relocated);
    QCOMPARE(DataFiles::locate(QStringLiteral("tst_datafiles-xdg.bmp")),
             m_xdgData.filePath(QStringLiteral("restiq-alarm/tst_datafiles-xdg.bmp")));
    QCOMPARE(DataFiles::locate(QStringLiteral("tst_datafiles-nowhere.bmp")), QString());
    // A folder of that name is not a data file.
    QCOMPARE(DataFiles::locate(QStringLiteral("restiq-alarm")), QString());
}

void TestDataFiles::locateTakesBareNamesOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // Joined to a binary folder called platform, this path leads back to the existing file, so the
    // folder part alone has to make locate() refuse it.
    QTest::newRow("up and back") << QStringLiteral("../platform/tst_datafiles-beside.bmp");
    QTest::newRow("relative folder") << QStringLiteral("restiq-alarm/tst_datafiles-relocated.bmp");
    // initTestCase() has already made this file, so the empty answer comes from the form of the
    // name and not from a missing file.
    QTest::newRow("absolute") << m_besideBinary;
}

void TestDataFiles::locateTakesBareNamesOnly()
{
    QFETCH(QString, name);
    QCOMPARE(DataFiles::locate(name), QString());
}

void TestDataFiles::resolve_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inWorkFolder");  // file made in the current folder first
    QTest::addColumn<QString>("expected");       // "<shipped>": the file beside the binary

    const QString shipped = QStringLiteral("tst_datafiles-beside.bmp");
    QTest::newRow("bare name found only among the shipped files")
        << shipped << QString() << QStringLiteral("<shipped>");
    // The name exists in both places here. The expected result is the bare name unchanged, not the
    // full path of either file.
    QTest::newRow("bare name in the current folder wins")
        << shipped << shipped << shipped;
    QTest::newRow("bare name found nowhere stays as it is")
        << QStringLiteral("Missing.bmp") << QString() << QStringLiteral("Missing.bmp");
    QTest::newRow("relative name with a folder is never looked up")
        << QStringLiteral("pictures/") + shipped << QString() << QStringLiteral("pictures/") + shipped;
    QTest::newRow("absolute name is never looked up")
        << QStringLiteral("/nonexistent/") + shipped << QString()
        << QStringLiteral("/nonexistent/") + shipped;
    QTest::newRow("empty name") << QString() << QString() << QString();
}

void TestDataFiles::resolve()
{
    QFETCH(QString, name);
    QFETCH(QString, inWorkFolder);
    QFETCH(QString, expected);
    if (!inWorkFolder.isEmpty())
        QVERIFY(writeFile(m_work.filePath(inWorkFolder)));
    if (expected == QLatin1String("<shipped>"))
        expected = m_besideBinary;

    QCOMPARE(DataFiles::resolve(name), expected);
    // Left behind, this copy would be found in m_work by any later lookup of the same bare name.
    if (!inWorkFolder.isEmpty())
        QFile::remove(m_work.filePath(inWorkFolder));
}

// The default picture as alarms have always stored theirs: a 24-bit Windows
// bitmap of a size that the pop-up shows whole.
void TestDataFiles::shippedPictureIsATrueColourBitmap()
{
    const QString path = QStringLiteral(RESTIQ_DATA_SOURCE_DIR "/Alarm.bmp");
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("bmp"));
    const QImage picture = reader.read();
    QVERIFY2(!picture.isNull(), qPrintable(reader.errorString()));
    QVERIFY(!picture.hasAlphaChannel());
    QVERIFY(picture.width() >= 120 && picture.width() <= 200);
    QVERIFY(picture.height() >= 120 && picture.height() <= 160);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // A bitmap starts with a 14-byte file header, and the bit count lies 14 bytes into the header
    // after it, at offset 28. It is a little-endian 16-bit number, so for 24 the low byte is
    // enough.
    const QByteArray header = file.read(30);
    QCOMPARE(quint8(header.at(28)), quint8(24));  // bits per pixel
}

void TestDataFiles::iconComesInEveryThemeSize()
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(QStringLiteral(":/icons/restiq-alarm-%1.png").arg(size));
        // A missing or unreadable resource gives a null image of size 0 x 0, so this check fails
        // for it too.
        QCOMPARE(icon.size(), QSize(size, size));
        QVERIFY(icon.hasAlphaChannel());
    }
}

// The application object made here has to exist before applicationDirPath() can be asked in
// initTestCase().
QTEST_MAIN(TestDataFiles)
#include "tst_datafiles.moc"
